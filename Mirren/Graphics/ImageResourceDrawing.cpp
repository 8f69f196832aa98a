// Drawing an image resource at a point, whole or through a region of it.
#include "Mirren/Graphics/ImageResourceDrawing.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"

namespace Mirren::Graphics
{

namespace ImageResourceDrawing
{
namespace
{

// False when the resource cannot take an opacity below 1.
bool ApplyOpacity(ISharedImageResource& image, double opacity)
{
    // NaN goes to the resource too: only an opacity of 1 or more leaves it alone.
    if (opacity >= 1.0)
        return true;
    return image.SetOpacity(opacity);
}

} // namespace
} // namespace ImageResourceDrawing

bool DrawImageRegion(ISharedImageResource& image, IDrawSurface& surface,
                     const Geometry::Rectangle<double>& region,
                     const Geometry::XYCoordinates& point, double opacity)
{
    if (!ImageResourceDrawing::ApplyOpacity(image, opacity))
        return false;
    surface.SaveState();
    IDrawTransform& transform = surface.GetTransform();
    transform.Translate(point.x, point.y);
    transform.Translate(-region.origin.x, -region.origin.y);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(region.origin.x, region.origin.y, region.size.x, region.size.y);
    surface.ClipWithPath();
    image.Draw(surface);
    surface.RestoreState();
    return true;
}

bool DrawImageRect(ISharedImageResource& image, IDrawSurface& surface,
                   const Core::C2DRectangle& region, const Core::C2DPoint& point, double opacity)
{
    const Geometry::Rectangle<double> doubleRegion{
        {static_cast<double>(region.x), static_cast<double>(region.y)},
        {static_cast<double>(region.width), static_cast<double>(region.height)}};
    const Geometry::XYCoordinates doublePoint{static_cast<double>(point.x),
                                              static_cast<double>(point.y)};
    return DrawImageRegion(image, surface, doubleRegion, doublePoint, opacity);
}

bool DrawImageAt(ISharedImageResource& image, IDrawSurface& surface, const Core::C2DPoint& point,
                 double opacity)
{
    if (!ImageResourceDrawing::ApplyOpacity(image, opacity))
        return false;
    surface.SaveState();
    surface.GetTransform().Translate(point.x, point.y);
    image.Draw(surface);
    surface.RestoreState();
    return true;
}

} // namespace Mirren::Graphics
