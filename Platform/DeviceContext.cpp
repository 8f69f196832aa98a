// Device contexts: making and releasing them, the save stack, the viewport, clip regions and
// selected objects.
#include "Platform/DeviceContext.h"

#include "Platform/Backend.h"
#include "Platform/DcTarget.h"
#include "Platform/Desktop.h"
#include "Platform/GdiFlags.h"

#include <utility>

namespace Platform
{

namespace
{

// Fills in the state that a context starts with, then hands it to the table. The stock objects are
// set first, because after the move the local pointer is empty and the context can be found
// through its handle. Only a memory context gets a bitmap here, so isMemory has to be set before
// this is called.
DcHandle AddDc(std::shared_ptr<CDcObject> dc)
{
    const CGdiTable& table = CGdiTable::Get();
    dc->state.font = table.GetStockFont();
    dc->state.brush = table.GetStockBrush();
    if (dc->isMemory)
        dc->state.bitmap = table.GetStockBitmap();
    return DcHandle{CGdiTable::Get().Add(std::move(dc))};
}

// The clip region with the whole target standing in when there is none.
CRegion GetEffectiveClip(const CDcObject& dc)
{
    return dc.state.clip.has_value() ? *dc.state.clip : CRegion(GetDcBounds(dc));
}

// Replaces the clip and answers its kind. No clip answers Simple, since the whole target is then
// open. An empty region is something else than no region: it is kept as a value, and it shuts out
// all drawing.
int StoreClip(CDcObject& dc, std::optional<CRegion> clip)
{
    dc.state.clip = std::move(clip);
    return dc.state.clip.has_value() ? dc.state.clip->GetKind() : RegionKind::Simple;
}

// Marks a bitmap as selected into no DC. The stock bitmap, which any number of memory DCs hold
// at once (on any threads), carries no mark and is never written.
void ClearSelection(GdiHandle bitmap)
{
    // A handle that no longer names a bitmap is passed over, so callers can hand in whatever a
    // state held.
    if (const auto object = FindGdiObject<CBitmapObject>(bitmap);
        object != nullptr && !object->isStock)
        object->selectedInto = kNoDc;
}

// Releases the bitmap the state holds when it is not held by a saved state as well.
void FreeBitmapIfUnused(const CDcObject& dc, GdiHandle bitmap)
{
    // Call this after the state has changed, or the bitmap would still count as selected. Example:
    // bitmap A is selected, SaveDC runs, then B is selected. A stays marked because the saved
    // state holds it, and no other context can take it meanwhile.
    for (const CDcState& saved : dc.saved)
        if (saved.bitmap == bitmap)
            return;
    if (dc.state.bitmap == bitmap)
        return;
    ClearSelection(bitmap);
}

// Runs use on the context behind the handle, or answers fallback for a dead handle without calling
// use. T comes from the fallback, so its type also sets what the lambda's result is converted to;
// hence ColorRef{0} rather than 0 in the colour getters.
template <typename T, typename Use>
T WithDc(DcHandle handle, T fallback, Use use)
{
    const auto dc = FindDc(handle);
    return dc != nullptr ? use(*dc) : fallback;
}

} // namespace

DcHandle GetDC(WindowHandle window)
{
    auto dc = std::make_shared<CDcObject>();
    if (window != kNoWindow)
    {
        CDesktop& desktop = CDesktop::Get();
        // The desktop lock covers the lookup and the root check, and is let go at the end of the
        // block, before AddDc goes to the GDI table.
        const std::lock_guard lock(desktop.mutex);
        if (desktop.Find(window) == nullptr || desktop.IsRoot(window))
            return kNoDc;
        dc->window = window;
    }
    return AddDc(std::move(dc));
}

DcHandle GetWindowDC(WindowHandle window)
{
    // Unlike GetDC, a null window is refused here and does not stand for the screen.
    if (window == kNoWindow)
        return kNoDc;
    auto dc = std::make_shared<CDcObject>();
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        if (desktop.Find(window) == nullptr || desktop.IsRoot(window))
            return kNoDc;
    }
    dc->window = window;
    dc->isWholeWindow = true;
    return AddDc(std::move(dc));
}

bool ReleaseDC(WindowHandle window, DcHandle dc)
{
    const auto object = FindDc(dc);
    // The window must be the one the context was made for. A screen context is therefore released
    // with a null window, and memory contexts are left to DeleteDC.
    if (object == nullptr || object->isMemory || object->window != window)
        return false;
    if (!CGdiTable::Get().Remove(static_cast<std::uint64_t>(dc)))
        return false;
    // The backend hears of the release only for a real window, and only once the handle has been
    // removed. A second release of the same handle fails above and reports nothing.
    if (window != kNoWindow)
        GetBackend().OnWindowDrawn(window);
    return true;
}

WindowHandle WindowFromDC(DcHandle dc)
{
    return WithDc(dc, kNoWindow, [](const CDcObject& object) { return object.window; });
}

DcHandle CreateCompatibleDC(DcHandle)
{
    auto dc = std::make_shared<CDcObject>();
    dc->isMemory = true;
    return AddDc(std::move(dc));
}

bool DeleteDC(DcHandle dc)
{
    const auto object = FindDc(dc);
    if (object == nullptr || !object->isMemory)
        return false;
    if (!CGdiTable::Get().Remove(static_cast<std::uint64_t>(dc)))
        return false;
    // The bitmaps are freed after the table entry is gone, through the pointer still held in
    // object. Saved states are walked too, because a bitmap replaced after SaveDC keeps its mark
    // for as long as a saved state names it.
    for (const CDcState& saved : object->saved)
        ClearSelection(saved.bitmap);
    ClearSelection(object->state.bitmap);
    return true;
}

int SaveDC(DcHandle dc)
{
    return WithDc(dc, 0,
        [](CDcObject& object)
        {
            // The copy includes the bitmap handle, so from here on the bitmap is held by the saved
            // state as well, which is what FreeBitmapIfUnused looks for.
            object.saved.push_back(object.state);
            return static_cast<int>(object.saved.size());
        });
}

bool RestoreDC(DcHandle dc, int level)
{
    return WithDc(dc, false,
        [dc, level](CDcObject& object)
        {
            const int count = static_cast<int>(object.saved.size());
            // With three saved states, -1 gives 3 + 1 - 1 = 3, the last one, and -3 gives 1, the
            // first. Level -4 gives 0 and is refused.
            const int target = level < 0 ? count + 1 + level : level;
            if (level == 0 || target < 1 || target > count)
                return false;
            const GdiHandle oldBitmap = object.state.bitmap;
            // The state is copied out before the resize drops it. The resize removes the target
            // level and all above it: restoring level 2 of 3 leaves one saved state, and the next
            // SaveDC answers 2 again.
            object.state = object.saved[static_cast<std::size_t>(target - 1)];
            object.saved.resize(static_cast<std::size_t>(target - 1));
            if (const auto bitmap = FindGdiObject<CBitmapObject>(object.state.bitmap);
                bitmap != nullptr && object.isMemory && !bitmap->isStock)
                bitmap->selectedInto = dc;
            // Comes after both the state and the stack have changed, so that the old bitmap is
            // checked against what is still held. If the restored state names the same bitmap, the
            // mark stays.
            FreeBitmapIfUnused(object, oldBitmap);
            return true;
        });
}

bool SetViewportOrgEx(DcHandle dc, int x, int y, CPoint* previous)
{
    return WithDc(dc, false,
        [&](CDcObject& object)
        {
            // The old origin is written out before the new one is stored. The clip region is in
            // device coordinates, so moving the origin leaves it where it is.
            if (previous != nullptr)
                *previous = object.state.viewportOrigin;
            object.state.viewportOrigin = {x, y};
            return true;
        });
}

bool GetViewportOrgEx(DcHandle dc, CPoint* origin)
{
    return WithDc(dc, false,
        [&](const CDcObject& object)
        {
            if (origin != nullptr)
                *origin = object.state.viewportOrigin;
            return true;
        });
}

bool OffsetViewportOrgEx(DcHandle dc, int dx, int dy, CPoint* previous)
{
    return WithDc(dc, false,
        [&](CDcObject& object)
        {
            if (previous != nullptr)
                *previous = object.state.viewportOrigin;
            object.state.viewportOrigin.x += dx;
            object.state.viewportOrigin.y += dy;
            return true;
        });
}

int GetClipRgn(DcHandle dc, GdiHandle region)
{
    const auto object = FindDc(dc);
    const auto target = FindGdiObject<CRegionObject>(region);
    if (object == nullptr || target == nullptr)
        return -1;
    // Answers 0 without touching the caller's region, which then still has its former contents.
    if (!object->state.clip.has_value())
        return 0;
    target->region = *object->state.clip;
    return 1;
}

int SelectClipRgn(DcHandle dc, GdiHandle region)
{
    return ExtSelectClipRgn(dc, region, RegionOp::Copy);
}

int ExtSelectClipRgn(DcHandle dc, GdiHandle region, int op)
{
    const auto object = FindDc(dc);
    // The range check relies on And being the lowest RegionOp value and Copy the highest.
    if (object == nullptr || op < RegionOp::And || op > RegionOp::Copy)
        return RegionKind::Error;
    const auto given = FindGdiObject<CRegionObject>(region);
    if (given == nullptr)
    {
        // Only a null handle with Copy removes the clip. A non-null handle that names no region is
        // an error, so a stale handle cannot open up the whole target by accident.
        if (region != kNoGdiObject || op != RegionOp::Copy)
            return RegionKind::Error;
        return StoreClip(*object, std::nullopt);
    }
    // The region is copied into the state, so later changes to the caller's region object, or its
    // deletion, do not alter the clip.
    if (op == RegionOp::Copy)
        return StoreClip(*object, given->region);
    return StoreClip(*object, CRegion::Combine(GetEffectiveClip(*object), given->region, op));
}

int IntersectClipRect(DcHandle dc, int left, int top, int right, int bottom)
{
    const auto object = FindDc(dc);
    if (object == nullptr)
        return RegionKind::Error;
    // The rectangle is logical but the clip is kept in device coordinates, so the origin is added.
    // With origin (10, 5), the rectangle (0, 0, 20, 20) becomes (10, 5, 30, 25).
    const CPoint& origin = object->state.viewportOrigin;
    const CRegion rect(OffsetRect({left, top, right, bottom}, origin.x, origin.y));
    return StoreClip(*object, CRegion::Combine(GetEffectiveClip(*object), rect, RegionOp::And));
}

int GetClipBox(DcHandle dc, CRect& box)
{
    box = {};
    const auto object = FindDc(dc);
    if (object == nullptr)
        return RegionKind::Error;
    CDcTarget target;
    CRegion area;
    if (OpenDcTarget(*object, false, target))
        area = target.drawable;
    if (object->state.clip.has_value())
        area.Intersect(*object->state.clip);
    // The reverse of IntersectClipRect: the area is in device coordinates and the origin is taken
    // off. With origin (10, 5), a left edge at 30 is reported as 20.
    const CPoint& origin = object->state.viewportOrigin;
    box = OffsetRect(area.GetBox(), -origin.x, -origin.y);
    return area.GetKind();
}

GdiHandle SelectObject(DcHandle dc, GdiHandle handle)
{
    const auto object = FindDc(dc);
    const auto selected = CGdiTable::Get().Find(static_cast<std::uint64_t>(handle));
    if (object == nullptr || selected == nullptr)
        return kNoGdiObject;
    CDcState& state = object->state;
    switch (selected->type)
    {
    case ObjectType::Font:
        return std::exchange(state.font, handle);
    case ObjectType::Brush:
        return std::exchange(state.brush, handle);
    case ObjectType::Region:
        // For a region the returned value is the RegionKind number in the shape of a handle, not a
        // former object. It must not be selected back or deleted.
        return GdiHandle{static_cast<std::uint64_t>(SelectClipRgn(dc, handle))};
    case ObjectType::Bitmap:
    {
        auto& bitmap = static_cast<CBitmapObject&>(*selected);
        // A bitmap already marked for this same context is accepted, so one that a saved state
        // still holds can be selected again. One marked for another context is refused before
        // anything changes.
        if (!object->isMemory || (!bitmap.isStock && bitmap.selectedInto != kNoDc &&
            bitmap.selectedInto != dc))
            return kNoGdiObject;
        const GdiHandle previous = std::exchange(state.bitmap, handle);
        if (!bitmap.isStock)
            bitmap.selectedInto = dc;
        // Runs after the exchange. When the bitmap is selected over itself, previous equals the
        // current one and its mark is kept.
        FreeBitmapIfUnused(*object, previous);
        return previous;
    }
    default:
        return kNoGdiObject;
    }
}

GdiHandle GetCurrentObject(DcHandle dc, int type)
{
    return WithDc(dc, kNoGdiObject,
        [type](const CDcObject& object)
        {
            switch (type)
            {
            case ObjectType::Bitmap:
                // The bitmap is reported for memory contexts only; window and screen contexts
                // answer null.
                return object.isMemory ? object.state.bitmap : kNoGdiObject;
            case ObjectType::Font:
                return object.state.font;
            case ObjectType::Brush:
                return object.state.brush;
            default:
                return kNoGdiObject;
            }
        });
}

ColorRef SetTextColor(DcHandle dc, ColorRef color)
{
    return WithDc(dc, kInvalidColor,
        [color](CDcObject& object) { return std::exchange(object.state.textColor, color); });
}

ColorRef GetTextColor(DcHandle dc)
{
    return WithDc(dc, ColorRef{0}, [](const CDcObject& object) { return object.state.textColor; });
}

ColorRef SetBkColor(DcHandle dc, ColorRef color)
{
    return WithDc(dc, kInvalidColor,
        [color](CDcObject& object) { return std::exchange(object.state.backgroundColor, color); });
}

ColorRef GetBkColor(DcHandle dc)
{
    return WithDc(
        dc, ColorRef{0}, [](const CDcObject& object) { return object.state.backgroundColor; });
}

int SetBkMode(DcHandle dc, int mode)
{
    // An unknown mode is refused before the lookup, so the stored mode is always left as it was. 0
    // stands for both a bad mode and a dead handle.
    if (mode != BackgroundMode::Transparent && mode != BackgroundMode::Opaque)
        return 0;
    return WithDc(dc, 0,
        [mode](CDcObject& object) { return std::exchange(object.state.backgroundMode, mode); });
}

int GetBkMode(DcHandle dc)
{
    return WithDc(dc, 0, [](const CDcObject& object) { return object.state.backgroundMode; });
}

cairo_t* CreateDcCairoContext(DcHandle dc)
{
    const auto object = FindDc(dc);
    return object != nullptr ? OpenDcContext(*object, false) : nullptr;
}

cairo_t* OpenDcContext(const CDcObject& dc, bool applyViewport)
{
    CDcTarget target;
    if (!OpenDcTarget(dc, true, target))
        return nullptr;
    cairo_t* const context = cairo_create(target.surface);
    // The order of these steps matters. The shift to the target's origin comes first, so that the
    // clip, in device coordinates, lands in the right place on the surface. The viewport shift
    // comes after clipping, so that it moves what is drawn and not the clip.
    cairo_translate(context, target.origin.x, target.origin.y);
    CRegion allowed = target.drawable;
    if (dc.state.clip.has_value())
        allowed.Intersect(*dc.state.clip);
    ClipToRegion(context, allowed);
    if (applyViewport)
        cairo_translate(context, dc.state.viewportOrigin.x, dc.state.viewportOrigin.y);
    return context;
}

} // namespace Platform
