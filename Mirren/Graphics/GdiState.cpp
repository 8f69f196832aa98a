// Device-context state carried to and from cairo.
#include "Mirren/Graphics/GdiState.h"

#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiRegion.h"
#include "Platform/GdiTypes.h"

#include <cairo.h>

#include <cmath>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

// Half away from zero, then the fraction dropped.
int RoundToDevice(double value)
{
    // The cast drops the fraction towards zero, so the half must carry the value's sign: -1.2
    // becomes -1.7 and then -1, where adding 0.5 would give -0.7 and then 0.
    return static_cast<int>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// The context's matrix followed by its target's device scale and offset.
cairo_matrix_t GetDeviceMatrix(cairo_t* context)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    cairo_surface_t* const target = cairo_get_target(context);
    // With no target there is no device scale or offset to add, so the context's matrix stands
    // alone.
    if (target == nullptr)
        return matrix;
    double sx = 1.0;
    double sy = 1.0;
    double ox = 0.0;
    double oy = 0.0;
    cairo_surface_get_device_scale(target, &sx, &sy);
    cairo_surface_get_device_offset(target, &ox, &oy);
    cairo_matrix_t device;
    cairo_matrix_init(&device, sx, 0.0, 0.0, sy, ox, oy);
    cairo_matrix_t result;
    // cairo applies the first operand first, so the device offset is added after scaling and is
    // not scaled itself. A translation of 5 with a device scale of 2 and a device offset of 10
    // gives x0 = 5 * 2 + 10 = 20.
    cairo_matrix_multiply(&result, &matrix, &device);
    return result;
}

// The clip as user rectangles: the list when cairo has one, else the extents; empty when the
// clip is empty.
std::vector<cairo_rectangle_t> ReadClip(cairo_t* context)
{
    std::vector<cairo_rectangle_t> rectangles;
    // cairo reports an error status in the list when the clip cannot be expressed as user-space
    // rectangles, for instance after clipping to a curve. The extents then stand in, and they may
    // cover more than the clip itself.
    cairo_rectangle_list_t* const list = cairo_copy_clip_rectangle_list(context);
    if (list != nullptr && list->status == CAIRO_STATUS_SUCCESS)
    {
        rectangles.assign(list->rectangles, list->rectangles + list->num_rectangles);
    }
    else
    {
        double x1 = 0.0;
        double y1 = 0.0;
        double x2 = 0.0;
        double y2 = 0.0;
        cairo_clip_extents(context, &x1, &y1, &x2, &y2);
        // An empty clip has extents without area. Leaving them out lets callers tell an empty clip
        // by an empty vector.
        if (x2 - x1 != 0.0 && y2 - y1 != 0.0)
            rectangles.push_back({x1, y1, x2 - x1, y2 - y1});
    }
    // A list with an error status has to be destroyed too, so this runs after both branches; the
    // rectangles were copied out before.
    if (list != nullptr)
        cairo_rectangle_list_destroy(list);
    return rectangles;
}

} // namespace

void ApplyGdiClipToCairo(Platform::DcHandle dc, cairo_t* context)
{
    // GetClipRgn fills a region that already exists, so an empty one is made first. It stays ours
    // and is deleted whatever the result.
    const Platform::GdiHandle region = Platform::CreateRectRgn(0, 0, 0, 0);
    // 1 means that a clip region was copied; 0 means that the context has none and -1 is an error,
    // and both leave the cairo clip as it was.
    if (Platform::GetClipRgn(dc, region) == 1)
        ClipCairoToRegion(region, context);
    Platform::DeleteObject(region);
}

void ClipCairoToRegion(Platform::GdiHandle region, cairo_t* context)
{
    // The first call, without a buffer, only asks for the size. A failed call gives 0, which the
    // header check also catches.
    const std::uint32_t bytes = Platform::GetRegionData(region, 0, nullptr);
    if (bytes < sizeof(Platform::CRegionDataHeader))
        return;
    std::vector<std::uint8_t> buffer(bytes);
    auto* const header = reinterpret_cast<Platform::CRegionDataHeader*>(buffer.data());
    // A region without rectangles must return before cairo_clip, because clipping to an empty path
    // would shut out all later drawing.
    if (Platform::GetRegionData(region, bytes, header) == 0 || header->count == 0)
        return;
    const auto* const rects =
        reinterpret_cast<const Platform::CRect*>(buffer.data() + sizeof(*header));
    // A path left over in the context would otherwise become part of the clip.
    cairo_new_path(context);
    for (std::uint32_t i = 0; i < header->count; ++i)
    {
        const Platform::CRect& r = rects[i];
        // cairo takes these as user coordinates, so the context's current matrix applies to the
        // region's numbers.
        cairo_rectangle(context, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    // This narrows the existing clip rather than replacing it, and it also clears the path.
    cairo_clip(context);
}

void ClipToGdiRegion(cairo_t* context, Platform::DcHandle dc)
{
    if (context == nullptr || dc == Platform::kNoDc)
        return;
    const std::vector<cairo_rectangle_t> rectangles = ReadClip(context);
    if (rectangles.empty())
        return;
    const cairo_matrix_t matrix = GetDeviceMatrix(context);
    // A clip region is selected in device units, which ignore the viewport origin, so the origin
    // has to be added by hand. It already holds cairo's translation once
    // OffsetViewportToCairoOrigin has run, which is why only the matrix's scale is used below: x =
    // 10 at scale 2 with an origin of 30 lands at 50.
    const Core::C2DPoint viewport = GetViewportOrigin(dc);
    const Platform::GdiHandle region = Platform::CreateRectRgn(0, 0, 0, 0);
    for (const cairo_rectangle_t& r : rectangles)
    {
        // Edges are rounded, not widths, so that touching rectangles still touch: 0 to 1.4 and 1.4
        // to 2.8 become 0 to 1 and 1 to 3.
        const Platform::GdiHandle part = Platform::CreateRectRgn(
            RoundToDevice(r.x * matrix.xx) + viewport.x,
            RoundToDevice(r.y * matrix.yy) + viewport.y,
            RoundToDevice((r.x + r.width) * matrix.xx) + viewport.x,
            RoundToDevice((r.y + r.height) * matrix.yy) + viewport.y);
        Platform::CombineRgn(region, region, part, Platform::RegionOp::Or);
        Platform::DeleteObject(part);
    }
    // The device context takes a copy of the region, so ours can be deleted straight away.
    Platform::SelectClipRgn(dc, region);
    Platform::DeleteObject(region);
}

void OffsetViewportToCairoOrigin(cairo_t* context, Platform::DcHandle dc)
{
    if (context == nullptr || dc == Platform::kNoDc)
        return;
    const cairo_matrix_t matrix = GetDeviceMatrix(context);
    // The offset is added to the present origin, so a second call moves it again. Bracket the call
    // with SaveDCState and RestoreDCState to undo it.
    OffsetViewportOrigin(dc, RoundToDevice(matrix.x0), RoundToDevice(matrix.y0));
}

void SaveDCState(Platform::DcHandle dc)
{
    Platform::SaveDC(dc);
}

void RestoreDCState(Platform::DcHandle dc)
{
    // -1 names the most recent save, so pairs nest and need no saved identifier, but each restore
    // must match a save on the same context.
    Platform::RestoreDC(dc, -1);
}

void OffsetViewportOrigin(Platform::DcHandle dc, int x, int y)
{
    Platform::OffsetViewportOrgEx(dc, x, y, nullptr);
}

Core::C2DPoint GetViewportOrigin(Platform::DcHandle dc)
{
    Platform::CPoint origin;
    if (!Platform::GetViewportOrgEx(dc, &origin))
        return Core::C2DPoint();
    return Core::C2DPoint(origin.x, origin.y);
}

void IntersectClipRectangle(Platform::DcHandle dc, const Core::C2DRectangle& rect)
{
    // GDI wants right and bottom edges, which lie outside the rectangle. These are logical
    // coordinates, so unlike a selected region they do follow the viewport origin.
    Platform::IntersectClipRect(dc, rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
}

bool IsRegionEmpty(Platform::GdiHandle region)
{
    Platform::CRect box;
    if (Platform::GetRgnBox(region, box) == Platform::RegionKind::Error)
        return true;
    return box.right == box.left || box.bottom == box.top;
}

void DeleteGdiObject(Platform::GdiHandle object)
{
    if (object != Platform::kNoGdiObject)
        Platform::DeleteObject(object);
}

void ReleaseDeviceContext(Platform::DcHandle dc)
{
    if (dc == Platform::kNoDc)
        return;
    // A memory device context belongs to no window and has to be deleted, while one obtained from
    // a window has to be released to it.
    const Platform::WindowHandle window = Platform::WindowFromDC(dc);
    if (window != Platform::kNoWindow)
        Platform::ReleaseDC(window, dc);
    else
        Platform::DeleteDC(dc);
}

} // namespace Mirren::Graphics
