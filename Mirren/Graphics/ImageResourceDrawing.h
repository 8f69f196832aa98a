// Drawing an image resource at a point, whole or through a region of it, with an opacity.
#pragma once

#include "Mirren/Graphics/DrawGeometry.h"

namespace Mirren::Core
{
struct C2DPoint;
struct C2DRectangle;
} // namespace Mirren::Core

namespace Mirren::Graphics
{

class IDrawSurface;
class ISharedImageResource;

// An opacity below 1 (or NaN) is handed to the resource first; the opacity is not reset after
// drawing. Each function restores the surface's state, path excepted, and returns false, having
// drawn nothing, when the resource refuses the opacity.

// The region of the image (in its own units) with its top-left corner at point.
bool DrawImageRegion(ISharedImageResource& image, IDrawSurface& surface,
                     const Geometry::Rectangle<double>& region,
                     const Geometry::XYCoordinates& point, double opacity);
// DrawImageRegion in whole units.
bool DrawImageRect(ISharedImageResource& image, IDrawSurface& surface,
                   const Core::C2DRectangle& region, const Core::C2DPoint& point, double opacity);
// The whole image with its top-left corner at point, unclipped.
bool DrawImageAt(ISharedImageResource& image, IDrawSurface& surface, const Core::C2DPoint& point,
                 double opacity);

} // namespace Mirren::Graphics
