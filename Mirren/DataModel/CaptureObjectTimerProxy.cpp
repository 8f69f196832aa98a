// The writable timer proxies of the model's texts, curves, surfaces and custom properties,
// compiled once here rather than in every file that uses them.
#include "Mirren/DataModel/CaptureObjectTimerProxy.h"

#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel
{

template class TCaptureObjectTimerProxy<const char*, Objects::IConstStringInfo>;
template class TCaptureObjectTimerProxy<const Math::IFunction&, Objects::IConstCurveInfo>;
template class TCaptureObjectTimerProxy<const Math::IBinaryFunction&, Objects::IConstSurfaceInfo>;
template class TCaptureObjectTimerProxy<const Objects::IDynamicPropertyValue&,
                                        Objects::IConstCustomPropertyInfo>;

} // namespace Mirren::DataModel
