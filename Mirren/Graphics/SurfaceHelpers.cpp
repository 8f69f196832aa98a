// The drawing steps that drawers and widgets repeat most on a draw surface.
#include "Mirren/Graphics/SurfaceHelpers.h"

#include "Mirren/Core/Geometry.h"
#include "Mirren/Graphics/DrawSurface.h"

namespace Mirren::Graphics
{

namespace SurfaceHelpers
{
namespace
{

// 1 / 255: a byte alpha as a fraction.
constexpr double kByteToUnit = 0.00392156862745098;

// Bitmap pixel source at destination, size pixels clipped; the caller paints and restores.
void SelectBitmapArea(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                      const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    // Transform, source and clip all change below, so each caller must pair this with RestoreState
    // or later drawing inherits them.
    surface.SaveState();
    surface.GetTransform().Translate(destination.x, destination.y);
    // The origin is now the destination, and the source offset is relative to it: source (32, 0)
    // with destination (5, 7) shows bitmap pixel (32, 0) at (5, 7).
    surface.GetSource().SetBitmap(bitmap, source.x, source.y, kExtendNone, kFilterBilinear);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(0.0, 0.0, size.width, size.height);
    // Without the clip, Paint would also show the bitmap's pixels around the wanted part, such as
    // a neighbouring frame.
    surface.ClipWithPath();
}

} // namespace
} // namespace SurfaceHelpers

void PaintBitmapWithAlpha(IDrawSurface& surface, const IBitmap& bitmap,
                          const Core::C2DPoint& source, const Core::C2DPoint& destination,
                          const Core::C2DSize& size, int alpha)
{
    SurfaceHelpers::SelectBitmapArea(surface, bitmap, source, destination, size);
    // An alpha of 128 paints at about 0.502.
    surface.PaintWithAlpha(alpha * SurfaceHelpers::kByteToUnit);
    surface.RestoreState();
}

void PaintBitmap(IDrawSurface& surface, const IBitmap& bitmap, const Core::C2DPoint& source,
                 const Core::C2DPoint& destination, const Core::C2DSize& size)
{
    SurfaceHelpers::SelectBitmapArea(surface, bitmap, source, destination, size);
    surface.Paint();
    surface.RestoreState();
}

void PaintScaledBitmap(IDrawSurface& surface, const IBitmap& bitmap,
                       const Core::C2DRectangle& source, const Core::C2DRectangle& destination,
                       PatternFilter filter, double alpha, bool pad)
{
    // Tested before SaveState, so that nothing needs restoring, and before the divisions by these
    // sizes.
    if (source.width == 0 || source.height == 0)
        return;
    surface.SaveState();
    IDrawTransform& transform = surface.GetTransform();
    // Translating before scaling keeps the destination position itself unscaled.
    transform.Translate(destination.x, destination.y);
    // The cast keeps the fraction: a source width of 10 on a destination width of 25 scales by
    // 2.5, where integers would give 2.
    transform.Scale(static_cast<double>(destination.width) / source.width,
                    static_cast<double>(destination.height) / source.height);
    surface.GetSource().SetBitmap(bitmap, source.x, source.y, pad ? kExtendPad : kExtendNone,
                                  filter);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // The figure is in source units because the scale is in force: a width of 10 scaled by 2.5
    // covers the 25 of the destination.
    path.Rectangle(0.0, 0.0, source.width, source.height);
    surface.ClipWithPath();
    if (alpha == 1.0)
        surface.Paint();
    else
        surface.PaintWithAlpha(alpha);
    surface.RestoreState();
}

void StrokeLine(IDrawSurface& surface, const Geometry::XYCoordinates& from,
                const Geometry::XYCoordinates& to)
{
    // No half-pixel shift here, so a caller who wants a crisp line of width 1 has to pass pixel
    // centres.
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.MoveTo(from.x, from.y);
    path.LineTo(to.x, to.y);
    surface.StrokePath();
}

void StrokePixelLine(IDrawSurface& surface, const Core::C2DPoint& from, const Core::C2DPoint& to)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // A horizontal line starts on its first pixel's left edge, so that the pixel is covered whole.
    const double startX = from.y == to.y ? from.x : from.x + 0.5;
    path.MoveTo(startX, from.y + 0.5);
    // From (2, 5) to (8, 5) the line runs from x 2 to 8.5 at y 5.5; from (3, 1) to (3, 6) it runs
    // from y 1.5 to 6.5 at x 3.5.
    path.LineTo(to.x + 0.5, to.y + 0.5);
    surface.StrokePath();
}

void StrokeRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    if (rectangle.width <= 0 || rectangle.height <= 0)
        return;
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Position 10 with width 20 puts the vertical sides at 10.5 and 29.5, so a line of width 1
    // covers pixel columns 10 and 29 and does not spill outside the rectangle.
    path.Rectangle(rectangle.x + 0.5, rectangle.y + 0.5, rectangle.width - 1, rectangle.height - 1);
    surface.StrokePath();
}

void FillRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // Integer edges lie between pixels, so a fill needs no half-pixel shift: x 2 with width 4
    // covers columns 2 to 5.
    path.Rectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    surface.FillPath();
}

void ClipToRectangle(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    IDrawPath& path = surface.GetPath();
    path.Clear();
    path.Rectangle(rectangle.x, rectangle.y, rectangle.width, rectangle.height);
    // Clipping can only narrow the clip, so a caller who needs the wider one back must save the
    // state first.
    surface.ClipWithPath();
}

bool IsClipEmpty(IDrawSurface& surface)
{
    const Geometry::Rectangle<double> extents = surface.GetClipping().GetClipExtents();
    return extents.size.x == 0.0 || extents.size.y == 0.0;
}

void ExcludeFromClip(IDrawSurface& surface, const Core::C2DRectangle& rectangle)
{
    // Under the winding rule a point belongs to the figure when its count is not 0, which the two
    // opposite outlines below rely on.
    surface.GetSettings().SetFillRule(kFillRuleWinding);
    IDrawPath& path = surface.GetPath();
    path.Clear();
    // The extents enclose the whole current clip, so the outer rectangle by itself takes nothing
    // away from it.
    const Geometry::Rectangle<double> extents = surface.GetClipping().GetClipExtents();
    path.Rectangle(extents.origin.x, extents.origin.y, extents.size.x, extents.size.y);
    // Traced the other way round, the rectangle's inside has winding number 0 and drops out.
    path.Rectangle(static_cast<double>(rectangle.x) + rectangle.width, rectangle.y,
                   -static_cast<double>(rectangle.width), rectangle.height);
    // A part of the rectangle beyond the extents has a count other than 0 and stays in the figure,
    // but the intersection with the current clip drops it.
    surface.ClipWithPath();
}

} // namespace Mirren::Graphics
