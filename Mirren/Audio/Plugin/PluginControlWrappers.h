// The value wrappers through which the plug-in GUI publishes the plug-in's control interfaces to
// skins as parameters (the CPU meter, the audio engine's switches, the host transport, a MIDI
// controller setting), created by the functions of Mirren/DataModel/CaptureValueWrapperCreation.h.
#pragma once

#include "Mirren/DataModel/ValueWrapperForms.h"

#include <cstdint>

namespace Mirren::Audio::Plugin
{

// Names one wrapper class for each pairing of a control interface with a value type, and keeps
// files that use them from compiling the templates again. The aliases give the short names; the
// extern declarations further down cover the classes behind them, whose code comes from the
// matching instantiations in the .cpp file. A new pairing therefore needs an alias here, extern
// lines for the class and, when it is writable, for its base, and the same lines in the .cpp file.
// Forward declarations are enough for naming the interfaces; code that calls one includes its
// header itself.
class IAudioEngineControl;
class ICpuMeter;
class IMIDICCSetting;
class ITransportControl;

using CCpuMeterValueWrapper = DataModel::TConstParamValueWrapper<ICpuMeter, double>;
using CAudioEngineSwitchWrapper = DataModel::TParamValueWrapper<IAudioEngineControl, bool>;
using CTransportSwitchWrapper = DataModel::TParamValueWrapper<ITransportControl, bool>;
using CTransportIntValueWrapper = DataModel::TParamValueWrapper<ITransportControl, int>;
using CTransportDoubleValueWrapper = DataModel::TParamValueWrapper<ITransportControl, double>;
using CTransportPositionWrapper = DataModel::TParamValueWrapper<ITransportControl, std::int64_t>;
using CMIDICCIntValueWrapper = DataModel::TParamValueWrapper<IMIDICCSetting, int>;
using CMIDICCSwitchWrapper = DataModel::TParamValueWrapper<IMIDICCSetting, bool>;

} // namespace Mirren::Audio::Plugin

namespace Mirren::DataModel
{

// The classes above, each with the read-only base of a writable one, are compiled once, in the
// plug-in core.
extern template class TConstCaptureValueWrapper<Audio::Plugin::ICpuMeter, Objects::IConstParamInfo,
                                                Objects::CParamInfo, double,
                                                TReadConverter<double>>;
// The read-only base of a writable wrapper takes TWriteConverter, where the CPU meter's read-only
// wrapper takes TReadConverter. The converter is part of the class's identity, so a line with
// TReadConverter here would name an unrelated class and leave the real base to be compiled in each
// file that uses it.
extern template class TConstCaptureValueWrapper<Audio::Plugin::IAudioEngineControl,
                                                Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                                TWriteConverter<bool>>;
// An extern line without its counterpart in the .cpp file still compiles; the mistake shows only
// as an unresolved symbol when something that uses the class is linked.
extern template class TCaptureValueWrapper<Audio::Plugin::IAudioEngineControl,
                                           Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                           bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                                Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                                TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                           Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                           bool, TWriteConverter<bool>>;
// One interface may stand behind several value types: bool, int, double and std::int64_t each make
// a separate class with a base of its own, so the transport takes eight lines for its four
// aliases.
extern template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                                Objects::IConstParamInfo, Objects::CParamInfo, int,
                                                TWriteConverter<int>>;
extern template class TCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                           Objects::IConstParamInfo, Objects::CParamInfo, int, int,
                                           TWriteConverter<int>>;
extern template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                                Objects::IConstParamInfo, Objects::CParamInfo,
                                                double, TWriteConverter<double>>;
extern template class TCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                           Objects::IConstParamInfo, Objects::CParamInfo, double,
                                           double, TWriteConverter<double>>;
// Not covered by the int lines above, since std::int64_t is another type and so gives another
// class, even though both hold whole numbers.
extern template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl,
                                                Objects::IConstParamInfo, Objects::CParamInfo,
                                                std::int64_t, TWriteConverter<std::int64_t>>;
extern template class TCaptureValueWrapper<
    Audio::Plugin::ITransportControl, Objects::IConstParamInfo, Objects::CParamInfo, std::int64_t,
    std::int64_t, TWriteConverter<std::int64_t>>;
extern template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting,
                                                Objects::IConstParamInfo, Objects::CParamInfo, int,
                                                TWriteConverter<int>>;
extern template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                           Objects::CParamInfo, int, int, TWriteConverter<int>>;
// A MIDI controller setting is wrapped for int and bool only. A wrapper of it for another type,
// such as double, would still compile without lines here, but its code would then be generated in
// every file that uses it.
extern template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting,
                                                Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                                TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                           Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;

} // namespace Mirren::DataModel
