// Filling, block copies and single pixels, drawn with cairo on the contexts' targets.
#include "Platform/Drawing.h"

#include "Platform/DcTarget.h"

#include <cstring>

namespace Platform
{

namespace
{

// Fills a rectangle in logical coordinates with an opaque colour, replacing what was there.
bool FillOpaque(const CDcObject& dc, const CRect& rect, ColorRef color)
{
    // The context belongs to this function from here on and must be destroyed once drawing is
    // done.
    cairo_t* const context = OpenDcContext(dc, true);
    if (context == nullptr)
        return false;
    SetSourceColor(context, color);
    // The source operator overwrites the pixels, alpha included, where the default one would
    // blend.
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_rectangle(context, rect.left, rect.top, rect.GetWidth(), rect.GetHeight());
    cairo_fill(context);
    cairo_destroy(context);
    return true;
}

// Whether the logical point lies where the context draws; device receives it in device
// coordinates.
bool IsReachable(const CDcObject& dc, const CDcTarget& target, int x, int y, CPoint& device)
{
    // With a viewport origin of (10, 0), logical (5, 3) becomes device (15, 3).
    device = {x + dc.state.viewportOrigin.x, y + dc.state.viewportOrigin.y};
    if (!target.drawable.Contains(device.x, device.y))
        return false;
    // Without a clip the whole drawable area is reachable.
    return !dc.state.clip.has_value() || dc.state.clip->Contains(device.x, device.y);
}

// A copy of part of a surface, so that a block copy within one surface reads what was there
// before it started.
cairo_surface_t* CopyArea(cairo_surface_t* surface, const CRect& area)
{
    cairo_surface_t* const copy =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, area.GetWidth(), area.GetHeight());
    cairo_t* const context = cairo_create(copy);
    // The negative offset brings the area's corner to (0, 0) of the copy: for an area at (30, 20),
    // surface pixel (30, 20) lands there.
    cairo_set_source_surface(context, surface, -area.left, -area.top);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    cairo_paint(context);
    cairo_destroy(context);
    // The caller owns the copy and destroys it.
    return copy;
}

} // namespace

bool FillRect(DcHandle dc, const CRect& rect, std::uintptr_t brush)
{
    const auto object = FindDc(dc);
    ColorRef color = 0;
    if (object == nullptr || !ResolveBrushColor(brush, color))
        return false;
    // An empty rectangle counts as success, but only after the handle and brush have been checked.
    if (IsRectEmpty(rect))
        return true;
    FillOpaque(*object, rect, color);
    return true;
}

bool BitBlt(DcHandle destination, int x, int y, int width, int height, DcHandle source,
    int sourceX, int sourceY, std::uint32_t rop)
{
    const auto to = FindDc(destination);
    const auto from = FindDc(source);
    if (to == nullptr || from == nullptr || rop != Rop::SrcCopy)
        return false;
    CDcTarget read;
    if (width <= 0 || height <= 0 || !OpenDcTarget(*from, false, read))
        return true;
    // The source block in device coordinates of the source, kept inside its target.
    const CPoint sourceDevice{sourceX + from->state.viewportOrigin.x,
        sourceY + from->state.viewportOrigin.y};
    // A block reaching outside the source is cut down rather than refused. With bounds starting at
    // 0, device x -5 and width 20, the columns 0 to 15 remain.
    const CRect block = IntersectRects(
        {sourceDevice.x, sourceDevice.y, sourceDevice.x + width, sourceDevice.y + height},
        read.bounds);
    if (IsRectEmpty(block))
        return true;
    // The origin turns the source's device coordinates into those of the surface, which CopyArea
    // reads.
    const CRect onSurface = OffsetRect(block, read.origin.x, read.origin.y);
    cairo_surface_t* const pixels = CopyArea(read.surface, onSurface);
    cairo_t* const context = OpenDcContext(*to, true);
    if (context != nullptr)
    {
        // Moves the destination by as much as was cut off the source, so the remaining pixels keep
        // their places: with x 100 and a block cut from -5 to 0, drawing starts at 105.
        const int left = x + block.left - sourceDevice.x;
        const int top = y + block.top - sourceDevice.y;
        cairo_set_source_surface(context, pixels, left, top);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_rectangle(context, left, top, block.GetWidth(), block.GetHeight());
        cairo_fill(context);
        cairo_destroy(context);
    }
    // Outside the branch, so the copy is freed even when the destination gave no context.
    cairo_surface_destroy(pixels);
    return true;
}

ColorRef GetPixel(DcHandle dc, int x, int y)
{
    const auto object = FindDc(dc);
    CDcTarget target;
    CPoint device;
    if (object == nullptr || !OpenDcTarget(*object, false, target) ||
        !IsReachable(*object, target, x, y, device))
        return kInvalidColor;
    // Cairo may hold back drawing, and requires a flush before the pixel memory is read directly.
    cairo_surface_flush(target.surface);
    const unsigned char* const data = cairo_image_surface_get_data(target.surface);
    const int stride = cairo_image_surface_get_stride(target.surface);
    std::uint32_t word = 0;
    // Rows are stride bytes apart and a pixel takes four bytes: device (3, 2) with origin (10, 0)
    // and stride 400 is read at 2 * 400 + 4 * 13 = 852. Widening before the multiplication keeps
    // the row offset from overflowing int, and memcpy avoids alignment and aliasing trouble.
    std::memcpy(&word,
        data + static_cast<std::ptrdiff_t>(device.y + target.origin.y) * stride +
            4 * (device.x + target.origin.x),
        4);
    // Red sits in bits 16 to 23 and blue in the lowest byte, so 0xFF102030 gives red 16, green 32,
    // blue 48; the top byte is dropped.
    return MakeRgb(static_cast<int>((word >> 16) & 0xFFu), static_cast<int>((word >> 8) & 0xFFu),
        static_cast<int>(word & 0xFFu));
}

// Reachability is tested first because FillOpaque reports success even when clipping leaves
// nothing drawn. The point is then filled as a rectangle of one by one.
ColorRef SetPixel(DcHandle dc, int x, int y, ColorRef color)
{
    const auto object = FindDc(dc);
    CPoint device;
    {
        CDcTarget target;
        if (object == nullptr || !OpenDcTarget(*object, false, target) ||
            !IsReachable(*object, target, x, y, device))
            return kInvalidColor;
    }
    // FillOpaque takes logical coordinates, so x and y are passed, not device. The result is the
    // colour without its top byte: 0x02112233 returns 0x00112233.
    return FillOpaque(*object, {x, y, x + 1, y + 1}, color) ? (color & 0x00FFFFFFu)
                                                            : kInvalidColor;
}

} // namespace Platform
