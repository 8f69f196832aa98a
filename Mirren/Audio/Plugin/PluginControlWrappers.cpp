// The value wrappers of the plug-in's control interfaces, compiled once.
#include "Mirren/Audio/Plugin/PluginControlWrappers.h"

#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/TransportControl.h"

namespace Mirren::DataModel
{

// Compiles the member functions of the wrapper classes that the header declares extern, so that
// other code including the header links to the copies made here. The CPU meter has a read-only
// wrapper alone; each of the other pairings of interface and value type has two lines, the
// read-only base and then the writable class. The four control headers are included because
// instantiating a class compiles its member functions, and those that call an interface need its
// full definition, where the header has forward declarations.
template class TConstCaptureValueWrapper<Audio::Plugin::ICpuMeter, Objects::IConstParamInfo,
                                         Objects::CParamInfo, double, TReadConverter<double>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IAudioEngineControl,
                                         Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                         TWriteConverter<bool>>;
// Instantiating a class does not instantiate the members it inherits, so this line does not cover
// the one before it. Without the base's own line, its extern declaration in the header would have
// no definition to link to.
template class TCaptureValueWrapper<Audio::Plugin::IAudioEngineControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                         Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TWriteConverter<int>>;
template class TCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, int, int, TWriteConverter<int>>;
template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                         Objects::CParamInfo, double, TWriteConverter<double>>;
template class TCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, double, double, TWriteConverter<double>>;
// Spelled std::int64_t as in the header: the type behind that name differs between platforms, and
// another 64-bit integer type could name a different class.
template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                         Objects::CParamInfo, std::int64_t,
                                         TWriteConverter<std::int64_t>>;
template class TCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, std::int64_t, std::int64_t,
                                    TWriteConverter<std::int64_t>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TWriteConverter<int>>;
// The arguments have to match the header's extern line exactly, converter included; a differing
// one would compile another class and leave the declared one undefined at link time.
template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                    Objects::CParamInfo, int, int, TWriteConverter<int>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                         Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;

} // namespace Mirren::DataModel
