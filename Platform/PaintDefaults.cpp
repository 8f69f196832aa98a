// What the default procedure does for painting messages, scrolling, and layered opacity.
#include "Platform/PaintState.h"

#include "Platform/DcTarget.h"
#include "Platform/DeviceContext.h"
#include "Platform/Desktop.h"
#include "Platform/Drawing.h"
#include "Platform/Frame.h"
#include "Platform/Gdi.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Paint.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <vector>

namespace Platform
{

namespace
{

// A child's handle and its place in the parent's client area, noted under the lock so that callers
// can send messages and move windows after releasing it.
struct CChildPlace
{
    WindowHandle window = kNoWindow;
    CRect rect;
};

// The shown children, bottom of the z-order first.
std::vector<CChildPlace> GetShownChildrenBottomUp(WindowHandle window)
{
    std::vector<CChildPlace> places;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return places;
    // The list of children runs from top to bottom, so it is read backwards: whoever draws in this
    // order lets higher windows cover lower ones. Only the child's own visible bit is tested, so a
    // hidden parent can still be printed with its children.
    for (auto child = record->children.rbegin(); child != record->children.rend(); ++child)
        if (const CWindowRecord* const other = desktop.Find(*child);
            other != nullptr && (other->style & Style::Visible) != 0)
            places.push_back({*child, other->rect});
    return places;
}

// Moves the pixels of the window's client area inside area by (dx, dy); answers what of area
// could not be filled from moved pixels (client coordinates).
CRegion MovePixels(WindowHandle window, const CRegion& area, int dx, int dy)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    CWindowRecord* topLevel = nullptr;
    CPoint origin;
    // When no pixels can be reached, the whole area counts as uncovered and the caller repaints
    // all of it.
    if (record == nullptr || !FindTopLevelOrigin(desktop, *record, topLevel, origin))
        return area;
    CRegion reachable = GetVisibleRegion(desktop, *record);
    reachable.Intersect(area);
    // A pixel is kept where it comes from a reachable pixel and lands on one.
    CRegion moved = reachable;
    // With 0..100 reachable and dx = 30, the pixels would land on 30..130 and are cut to 30..100,
    // which leaves 0..30 uncovered. A shift of 120 keeps nothing.
    moved.Offset(dx, dy);
    moved.Intersect(reachable);
    cairo_surface_t* const store = EnsureBackingStore(*topLevel);
    if (store != nullptr && !moved.IsEmpty())
    {
        // Source and target overlap in the same store, so the pixels are read from a copy;
        // otherwise some could be overwritten before they were moved.
        cairo_surface_t* const copy = cairo_surface_create_similar_image(
            store, CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(store),
            cairo_image_surface_get_height(store));
        cairo_t* const context = cairo_create(copy);
        cairo_set_source_surface(context, store, 0, 0);
        cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
        cairo_paint(context);
        cairo_destroy(context);
        cairo_t* const target = cairo_create(store);
        // From here on the target works in client coordinates, the ones moved is given in.
        cairo_translate(target, origin.x, origin.y);
        ClipToRegion(target, moved);
        // Places the copy so that each pixel reads from its old position. With origin.x = 8 and dx
        // = 30, client x = 50 reads the copy at 28, which is client x = 20 in the store.
        cairo_set_source_surface(target, copy, dx - origin.x, dy - origin.y);
        // Replaces the target pixels, alpha included, instead of blending over them.
        cairo_set_operator(target, CAIRO_OPERATOR_SOURCE);
        cairo_paint(target);
        cairo_destroy(target);
        cairo_surface_destroy(copy);
    }
    // The pending update region moves along with the pixels it stands for.
    CRegion pending = record->updateRegion;
    // With an area of 0..100 and dx = 30, a pending 10..20 becomes 40..50. What would leave the
    // area is dropped, and pending parts outside it stay where they are.
    pending.Intersect(area);
    record->updateRegion.Subtract(area);
    pending.Offset(dx, dy);
    pending.Intersect(area);
    record->updateRegion.Unite(pending);
    // Whatever received no moved pixel needs painting, including places whose source was not
    // reachable.
    CRegion uncovered = area;
    uncovered.Subtract(moved);
    return uncovered;
}

} // namespace

void PaintFrameDefault(WindowHandle window)
{
    const DcHandle dc = GetWindowDC(window);
    if (dc == kNoDc)
        return;
    DrawWindowFrame(window, dc);
    ReleaseDC(window, dc);
}

void PrintWindowDefault(WindowHandle window, DcHandle dc, unsigned flags)
{
    if ((flags & Prf::CheckVisible) != 0 && !IsWindowVisible(window))
        return;
    // Drawn before the origin moves, while (0, 0) is still the window's corner.
    if ((flags & Prf::NonClient) != 0)
        DrawWindowFrame(window, dc);
    // The context stands for the whole window: the client area draws at its place in it.
    const CRect area = GetClientAreaOf(window);
    SaveDC(dc);
    // The origin is shifted before clipping, so the clip can start at (0, 0) and keeps the client
    // and its children off the frame.
    OffsetViewportOrgEx(dc, area.left, area.top, nullptr);
    IntersectClipRect(dc, 0, 0, area.GetWidth(), area.GetHeight());
    const auto param = static_cast<WParam>(dc);
    if ((flags & Prf::EraseBackground) != 0)
        SendMessage(window, Msg::EraseBackground, param, 0);
    if ((flags & Prf::Client) != 0)
        SendMessage(window, Msg::PrintClient, param, static_cast<LParam>(flags));
    // Children come last so that they lie over the client area. Each gets the same flags, so one
    // that uses the default procedure prints its own frame, client and children in turn.
    if ((flags & Prf::Children) != 0)
        for (const CChildPlace& child : GetShownChildrenBottomUp(window))
        {
            SaveDC(dc);
            OffsetViewportOrgEx(dc, child.rect.left, child.rect.top, nullptr);
            IntersectClipRect(dc, 0, 0, child.rect.GetWidth(), child.rect.GetHeight());
            SendMessage(child.window, Msg::Print, param, static_cast<LParam>(flags));
            // Undoes this child's origin and clip before the next one; the outer save is still in
            // place for the end.
            RestoreDC(dc, -1);
        }
    RestoreDC(dc, -1);
}

int EraseBackgroundDefault(WindowHandle window, DcHandle dc)
{
    const std::uintptr_t background = GetClassBackground(window);
    CRect client;
    // The 0 reaches BeginPaint, which then sets isEraseNeeded and leaves the erasing to the
    // painter.
    if (background == 0 || !GetClientRect(window, client))
        return 0;
    // Fills the whole client area; during a paint the context itself limits this to the update
    // region.
    return FillRect(dc, client, background) ? 1 : 0;
}

bool ScrollWindow(WindowHandle window, int dx, int dy, const CRect* rect, const CRect* clip)
{
    CRect client;
    if (!GetClientRect(window, client))
        return false;
    // Pixels are both taken from and moved within this one area, the common part of rectangle,
    // clip and client area.
    CRegion area(IntersectRects(rect != nullptr ? *rect : client, client));
    area.Intersect(CRegion(clip != nullptr ? *clip : client));
    const CRegion uncovered = MovePixels(window, area, dx, dy);
    // The list is complete before the first child moves. Swp::NoRedraw makes OnWindowPlaced return
    // at once, so neither the child nor its old place in the parent is invalidated by the move.
    if (rect == nullptr)
        for (const CChildPlace& child : GetShownChildrenBottomUp(window))
            SetWindowPos(child.window, kPlaceTop, child.rect.left + dx, child.rect.top + dy, 0, 0,
                Swp::NoSize | Swp::NoZOrder | Swp::NoActivate | Swp::NoRedraw);
    if (!uncovered.IsEmpty())
    {
        // InvalidateRgn takes a handle, so the region is wrapped in a temporary object. It is read
        // during the call and can be deleted right after.
        auto object = std::make_shared<CRegionObject>();
        object->region = uncovered;
        const GdiHandle region = AddGdiObject(std::move(object));
        InvalidateRgn(window, region, true);
        DeleteObject(region);
    }
    return true;
}

bool SetLayeredWindowAttributes(WindowHandle window, ColorRef, std::uint8_t alpha,
    unsigned flags)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr || (record->exStyle & ExStyle::Layered) == 0)
        return false;
    // Without Lwa::Alpha the opacity stays as it was and the call still succeeds.
    if ((flags & Lwa::Alpha) != 0)
        record->layeredAlpha = alpha;
    return true;
}

bool GetLayeredWindowAttributes(WindowHandle window, ColorRef* key, std::uint8_t* alpha,
    unsigned* flags)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    // On failure none of the three arguments is written.
    if (record == nullptr || (record->exStyle & ExStyle::Layered) == 0)
        return false;
    if (key != nullptr)
        *key = 0;
    if (alpha != nullptr)
        *alpha = record->layeredAlpha;
    if (flags != nullptr)
        *flags = Lwa::Alpha;
    return true;
}

} // namespace Platform
