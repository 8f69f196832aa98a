// The hit test of the empty graphics object.
#include "Mirren/Graphics/2DEmptyGraphics.h"

#include "Mirren/Core/Geometry.h"

namespace Mirren::Graphics
{

bool C2DEmptyGraphics::HitTest(const Core::C2DPoint& point)
{
    if (!hits)
        return false;
    const Core::C2DSize size = GetSize();
    return point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
}

} // namespace Mirren::Graphics
