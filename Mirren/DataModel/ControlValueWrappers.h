// The value wrappers through which the plug-in GUI publishes plain values and the pause switches
// of timer proxies to skins as parameters (created by the functions of
// CaptureValueWrapperCreation.h); those of the plug-in's control interfaces are the plug-in core's
// (Mirren/Audio/Plugin/PluginControlWrappers.h).
#pragma once

#include "Mirren/Core/ValueInterfaces.h"
#include "Mirren/DataModel/CaptureParamTimerProxy.h"
#include "Mirren/DataModel/ConstCaptureObjectTimerProxy.h"
#include "Mirren/DataModel/ValueWrapperForms.h"

namespace Mirren::Math
{
class IFunction;
class IBinaryFunction;
} // namespace Mirren::Math

namespace Mirren::DataModel
{

namespace Objects
{
class IConstCurveInfo;
class IConstStringInfo;
class IConstSurfaceInfo;
class IConstCustomPropertyInfo;
class IDynamicPropertyValue;
} // namespace Objects

// Plain values of the plug-in: counts, latency, sample rate, block size, the selected I/O
// configuration. GetValue is declared by the read-only value interface, a virtual base.
using CConstIntValueWrapper = TConstParamValueWrapper<Core::TIConstValue<int>, int>;
using CConstDoubleValueWrapper = TConstParamValueWrapper<Core::TIConstValue<double>, double>;
using CIntValueWrapper = TParamValueWrapper<Core::TIValue<int>, int, Core::TIConstValue<int>>;

// The pause switches of the timer proxies (IsPaused and SetPaused), one per proxy class; a
// writable proxy is switched through its read-only class.
using CParamProxyPauseSwitch = TParamValueWrapper<Objects::CCaptureParamTimerProxy, bool>;
using CConstParamProxyPauseSwitch = TParamValueWrapper<Objects::CConstCaptureParamTimerProxy, bool>;
using CCurveProxyPauseSwitch = TParamValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>, bool>;
using CStringProxyPauseSwitch =
    TParamValueWrapper<TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>, bool>;
using CSurfaceProxyPauseSwitch = TParamValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>, bool>;
using CCustomPropertyProxyPauseSwitch =
    TParamValueWrapper<TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                                     Objects::IConstCustomPropertyInfo>,
                       bool>;

// The classes above, each with the read-only base of a writable one, are compiled once, in the
// library.
extern template class TConstCaptureValueWrapper<Core::TIConstValue<int>, Objects::IConstParamInfo,
                                                Objects::CParamInfo, int, TReadConverter<int>>;
extern template class TConstCaptureValueWrapper<Core::TIConstValue<double>,
                                                Objects::IConstParamInfo, Objects::CParamInfo,
                                                double, TReadConverter<double>>;
extern template class TConstCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                                Objects::CParamInfo, int, TWriteConverter<int>,
                                                Core::TIConstValue<int>>;
extern template class TCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                           Objects::CParamInfo, int, int, TWriteConverter<int>,
                                           Core::TIConstValue<int>>;
extern template class TConstCaptureValueWrapper<Objects::CCaptureParamTimerProxy,
                                                Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                                TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<Objects::CCaptureParamTimerProxy,
                                           Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                           bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy,
                                                Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                                TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy,
                                           Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                           bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>, Objects::IConstParamInfo,
    Objects::CParamInfo, bool, TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>, Objects::IConstParamInfo,
    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
extern template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
extern template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;

} // namespace Mirren::DataModel
