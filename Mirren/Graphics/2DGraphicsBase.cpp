// The size, redraw requests and opaque-area cut shared by every graphics object.
#include "Mirren/Graphics/2DGraphicsBase.h"

#include "Mirren/Graphics/DrawSurface.h"

namespace Mirren::Graphics
{

void C2DGraphicsBase::SetSize(const Core::C2DSize& newSize)
{
    // Compared before the clamp: a negative size given twice is stored and notified twice.
    if (newSize == size)
        return;
    size.width = newSize.width > 0 ? newSize.width : 0;
    size.height = newSize.height > 0 ? newSize.height : 0;
    sizeEvents.Notify();
}

void C2DGraphicsBase::InvalidateAll()
{
    redrawEvents.Notify(Core::C2DRectangle(0, 0, size.width, size.height));
}

void C2DGraphicsBase::ExcludeOpaqueArea(IDrawSurface& surface, const Core::C2DPoint& origin,
                                        const Core::C2DRectangle& area)
{
    if (IsTransparent())
        return;
    const Core::C2DRectangle covered = Core::Intersection(Core::C2DRectangle(origin, size), area);
    if (covered.width < 1 || covered.height < 1)
        return;
    // The clip extents and the covered rectangle traced the other way round: under the winding
    // rule the covered part has winding number 0 and drops out of the clip.
    surface.GetSettings().SetFillRule(kFillRuleWinding);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    const Geometry::Rectangle<double> extents = surface.GetClipping().GetClipExtents();
    path.Rectangle(extents.origin.x, extents.origin.y, extents.size.x, extents.size.y);
    path.Rectangle(static_cast<double>(covered.x) + covered.width, covered.y, -covered.width,
                   covered.height);
    surface.ClipWithPath();
}

} // namespace Mirren::Graphics
