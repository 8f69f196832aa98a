// The drawing steps that drawers and widgets repeat most on a draw surface: painting a bitmap or
// a part of it, pixel-exact lines and rectangles, fills, and narrowing, testing or cutting holes
// in the clip. Integer coordinates are used as given; only the stroking helpers move them by
// half a pixel, so that a line of width 1 covers whole pixels.
#pragma once

#include "Mirren/Graphics/DrawTypes.h"

namespace Mirren::Core
{
struct C2DPoint;
struct C2DSize;
struct C2DRectangle;
} // namespace Mirren::Core

namespace Mirren::Geometry
{
struct XYCoordinates;
}

namespace Mirren::Graphics
{

class IBitmap;
class IDrawSurface;

// Each helper that adds a figure clears the surface's path first and leaves its figure as the
// current path. None sets colour, line width or caps: the caller has selected them.

// The bitmap pixel at source lands on destination; size pixels are painted with alpha / 255
// (0 to 255). The surface's state is restored afterwards, path excepted.
void PaintBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap,
                          const Core::C2DPoint& source, const Core::C2DPoint& destination,
                          const Core::C2DSize& size, int alpha);
// As PaintBitmapWithAlpha, opaque.
void PaintBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                 const Core::C2DPoint& destination, const Core::C2DSize& size);
// Maps the source rectangle of the bitmap onto the destination rectangle, with the filter, pad
// extending the edges; an alpha of exactly 1 paints opaque. A source without width or height
// makes no call on the surface at all.
void PaintScaledBitmap(IDrawSurface& surface, const IBitmap& bitmap,
                       const Core::C2DRectangle& source, const Core::C2DRectangle& destination,
                       PatternFilter filter, double alpha, bool pad);

// Strokes from one point to the other, unchanged.
void StrokeLine(IDrawSurface& surface, const Geometry::XYCoordinates& from,
                const Geometry::XYCoordinates& to);
// Strokes through the pixel centres; a horizontal line starts at the left edge of its first
// pixel.
void StrokePixelLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to);
// With a line width of 1 the outline covers the outermost rows and columns of the rectangle's
// pixels. A rectangle without a positive width and height is not drawn and the path is left.
void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

// The clip becomes its intersection with the rectangle.
void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle);
// True when the clip's extents have a width or a height of exactly 0.
[[nodiscard]] bool IsClipEmpty(IDrawSurface& surface);
// Removes the rectangle from the clip: the fill rule becomes winding and the clip's extents with
// the rectangle traced backwards stay the current path. Restore the state to get them back.
void ExcludeFromClip(IDrawSurface& surface, const Core::C2DRectangle& rectangle);

} // namespace Mirren::Graphics
