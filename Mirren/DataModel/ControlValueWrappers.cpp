// The value wrappers of plain values and timer proxies, compiled once.
#include "Mirren/DataModel/ControlValueWrappers.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel
{

// These definitions are the counterpart of the extern template declarations in the header. Those
// stop each including unit from compiling the non-inline members itself, so a definition removed
// here shows up as an unresolved symbol at link time. The argument lists must match the header
// exactly: one different argument names a different class.
template class TConstCaptureValueWrapper<Core::TIConstValue<int>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TReadConverter<int>>;
template class TConstCaptureValueWrapper<Core::TIConstValue<double>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, double, TReadConverter<double>>;
// The read-only base of the writable int wrapper. It shares the value type int with the first
// class above, but its source is TIValue and its converter is the writing one, so it is a separate
// class and needs its own definition.
template class TConstCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                         Objects::CParamInfo, int, TWriteConverter<int>,
                                         Core::TIConstValue<int>>;
// Explicit instantiation covers a class's own members, not those it inherits; that is why each
// writable wrapper is paired with its read-only base.
template class TCaptureValueWrapper<Core::TIValue<int>, Objects::IConstParamInfo,
                                    Objects::CParamInfo, int, int, TWriteConverter<int>,
                                    Core::TIConstValue<int>>;
// The value type is bool because the wrapper publishes the proxy's pause flag, not the value of
// the parameter behind the proxy.
template class TConstCaptureValueWrapper<Objects::CCaptureParamTimerProxy, Objects::IConstParamInfo,
                                         Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<Objects::CCaptureParamTimerProxy, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
template class TConstCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy,
                                         Objects::IConstParamInfo, Objects::CParamInfo, bool,
                                         TWriteConverter<bool>>;
// Writable although the proxy is a read-only one: const concerns the parameter it stands for,
// while its pause flag can still be set.
template class TCaptureValueWrapper<Objects::CConstCaptureParamTimerProxy, Objects::IConstParamInfo,
                                    Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;
// The header only forward-declares IFunction and IConstCurveInfo; the includes above supply their
// full definitions before the members are compiled here.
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
// A further proxy class needs the same two definitions here, base and writable, and the two
// matching extern declarations in the header.
template class TConstCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, TWriteConverter<bool>>;
template class TCaptureValueWrapper<
    TConstCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                  Objects::IConstCustomPropertyInfo>,
    Objects::IConstParamInfo, Objects::CParamInfo, bool, bool, TWriteConverter<bool>>;

} // namespace Mirren::DataModel
