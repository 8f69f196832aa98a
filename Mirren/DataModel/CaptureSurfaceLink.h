// The surface link: one surface value follows another.
#pragma once

#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/CaptureObjectLink.h"
#include "Mirren/DataModel/SurfaceInfo.h"

namespace Mirren::Math
{
class IBinaryFunction;
}

namespace Mirren::DataModel::Objects
{

using SurfaceLinkSource = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using SurfaceLinkTarget = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;

// The target receives the source's surface and keeps its own clone of it.
// Owned by whoever created it; it never owns its ends. Single thread, like every link.
class CCaptureSurfaceLink : public TCaptureObjectLink<SurfaceLinkSource, SurfaceLinkTarget>
{
public:
    // Either end may be null; the link starts disabled.
    using TCaptureObjectLink::TCaptureObjectLink;
};

} // namespace Mirren::DataModel::Objects
