// The value wrappers of plug-in controls and timer proxies, compiled once.
#include "Mirren/DataModel/ControlValueWrappers.h"

#include "Mirren/Audio/Plugin/AudioEngineControl.h"
#include "Mirren/Audio/Plugin/CpuMeter.h"
#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/TransportControl.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel
{

template class TConstCaptureValueWrapper<Core::TIConstValue<int>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TReadConverter<int>>;
template class TConstCaptureValueWrapper<Core::TIConstValue<double>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, double, TReadConverter<double>>;
template class TConstCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TWriteConverter<int>,
                                         Core::TIConstValue<int>>;
template class TCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                    Objects::CParamInfo, int, int, TWriteConverter<int>,
                                    Core::TIConstValue<int>>;
template class TConstCaptureValueWrapper<Audio::Plugin::ICpuMeter, Objects::IConstParamInfo,
                                         Objects::CParamInfo, double, TReadConverter<double>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IAudioEngineControl,
                                         Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                         TWriteConverter<bool>>;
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
template class TConstCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                         Objects::CParamInfo, std::int64_t,
                                         TWriteConverter<std::int64_t>>;
template class TCaptureValueWrapper<Audio::Plugin::ITransportControl, Objects::IConstParamInfo,
                                    Objects::CParamInfo, std::int64_t, std::int64_t,
                                    TWriteConverter<std::int64_t>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TWriteConverter<int>>;
template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                    Objects::CParamInfo, int, int, TWriteConverter<int>>;
template class TConstCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                         Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<Audio::Plugin::IMIDICCSetting, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<Objects::CCaptureParamTimerProxy, Objects::IConstParamInfo,
                                         Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<Objects::CCaptureParamTimerProxy, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy,
                                         Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                         TWriteConverter<bool>>;
template class TCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>, Objects::IConstParamInfo,
    Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>, Objects::IConstParamInfo,
    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;

} // namespace Mirren::DataModel
