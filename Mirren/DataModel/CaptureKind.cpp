// The descriptions that new model values start with, before their creators fill them.
#include "Mirren/DataModel/CaptureKind.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/StringInfo.h"
#include "Mirren/DataModel/SurfaceInfo.h"

namespace Mirren::DataModel
{

// A member of a full specialization, hence no template<> in front. It is defined here because the
// header only forward-declares the description classes, and returning one by value needs the
// complete type.
Objects::CParamInfo TCaptureKind<Objects::IConstParamInfo>::CreateDefaultInfo()
{
    // Minimum and maximum are both 0, so the initial range holds a single value, which is also the
    // default.
    return Objects::CParamInfo(Objects::kParamTypeReal, 0.0, 0.0, 0.0);
}

Objects::CStringInfo TCaptureKind<Objects::IConstStringInfo>::CreateDefaultInfo()
{
    return Objects::CStringInfo();
}

Objects::CCurveInfo TCaptureKind<Objects::IConstCurveInfo>::CreateDefaultInfo()
{
    return Objects::CCurveInfo("", "");
}

Objects::CSurfaceInfo TCaptureKind<Objects::IConstSurfaceInfo>::CreateDefaultInfo()
{
    return Objects::CSurfaceInfo("", "");
}

Objects::CCustomPropertyInfo TCaptureKind<Objects::IConstCustomPropertyInfo>::CreateDefaultInfo()
{
    return Objects::CCustomPropertyInfo("", "");
}

} // namespace Mirren::DataModel
