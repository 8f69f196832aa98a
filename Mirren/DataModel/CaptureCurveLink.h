// The curve link: one curve value follows another.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectLink.h"
#include "Mirren/DataModel/CurveInfo.h"

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

using CurveLinkSource = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using CurveLinkTarget = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;

// The target receives the source's curve and keeps its own clone of it.
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureCurveLink : public TCaptureObjectLink<CurveLinkSource, CurveLinkTarget>
{
public:
    // Either end may be null; the link starts disabled.
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Mirren::DataModel::Objects
