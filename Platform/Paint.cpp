// Update regions and the paint cycle.
#include "Platform/Paint.h"

#include "Platform/DcTarget.h"
#include "Platform/DeviceContext.h"
#include "Platform/Desktop.h"
#include "Platform/Frame.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/PaintState.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"

#include <utility>
#include <vector>

namespace Platform
{

namespace
{

// Caller holds the lock. Whether the window and its ancestors are shown with drawing on.
bool IsShown(CDesktop& desktop, const CWindowRecord& record)
{
    // Climbs from the window itself to just below the root. One hidden or redraw-off ancestor is
    // enough for false, so a visible child in a hidden parent does not count as shown.
    for (const CWindowRecord* r = &record; r != nullptr && !desktop.IsRoot(r->handle);
         r = desktop.Find(r->parent))
        if ((r->style & Style::Visible) == 0 || r->isRedrawOff)
            return false;
    return true;
}

// Rdw::AllChildren wins over Rdw::NoChildren; with neither flag the window's own
// Style::ClipChildren decides.
bool IncludesChildren(const CWindowRecord& record, unsigned flags)
{
    if ((flags & Rdw::AllChildren) != 0)
        return true;
    return (flags & Rdw::NoChildren) == 0 && (record.style & Style::ClipChildren) == 0;
}

// The frame mark counts by itself: a window with an empty update region must still get Msg::Paint,
// since its BeginPaint is what draws a pending frame.
bool NeedsPaint(const CWindowRecord& record)
{
    return !record.updateRegion.IsEmpty() || record.isFramePending;
}

// Whether a redraw with these flags over the area (client coordinates) reaches the frame.
bool ReachesFrame(const CWindowRecord& record, const CRegion& area, unsigned flags)
{
    if ((flags & Rdw::Frame) == 0 || !HasFrame(record))
        return false;
    // The frame is the window bounds less the client area. With a 100 x 50 client, borders of 4
    // and a title of 20, the bounds run from (-4, -20) to (104, 54), so an area of (0, 0) to (100,
    // 50) misses the frame and one starting at x = -1 reaches it.
    CRegion frame(GetWindowBoundsInClient(record));
    frame.Subtract(CRegion(GetClientBounds(record)));
    frame.Intersect(area);
    return !frame.IsEmpty();
}

// Caller holds the lock. Applies the Rdw flags to the area (client coordinates; with Rdw::Frame
// it may reach out over the frame) of the window and, as the flags say, of its children; touched
// collects the windows, parents first.
void ApplyRedraw(CDesktop& desktop, CWindowRecord& record, const CRegion& area, unsigned flags,
    std::vector<WindowHandle>& touched)
{
    // Only the client part may enter the update region; the uncut area is kept for the frame test.
    CRegion inside = area;
    inside.Intersect(CRegion(GetClientBounds(record)));
    const bool isFrameReached = ReachesFrame(record, area, flags);
    // A window that is not shown takes no marks at all, so whatever changes while it is hidden has
    // to be invalidated again once it shows.
    if ((flags & Rdw::Invalidate) != 0 && (!inside.IsEmpty() || isFrameReached) &&
        IsShown(desktop, record))
    {
        // When only the frame was reached, inside is empty: the region stays as it was and no
        // erase is asked for.
        record.updateRegion.Unite(inside);
        if ((flags & Rdw::Erase) != 0 && !inside.IsEmpty())
            record.isErasePending = true;
        record.isFramePending = record.isFramePending || isFrameReached;
        // No paint message is queued here. The marks are found later by FindWindowToPaint, so the
        // owning thread has to be woken to look.
        if (record.queue != nullptr)
            record.queue->Wake();
    }
    if ((flags & Rdw::Validate) != 0)
    {
        // Unlike invalidating, this also works on a window that is not shown. A pending erase
        // outlives a partial validation: with 0..100 invalid, validating 0..40 leaves 40..100
        // still to be erased.
        record.updateRegion.Subtract(inside);
        if (record.updateRegion.IsEmpty() || (flags & Rdw::NoErase) != 0)
            record.isErasePending = false;
        // Touching any part of the frame clears the mark for all of it, but only with Rdw::Frame;
        // without that flag a pending frame survives.
        record.isFramePending = record.isFramePending && !isFrameReached;
    }
    // Added even when nothing changed, because the window may have been invalid before;
    // RedrawWindow sorts out those without anything to paint.
    touched.push_back(record.handle);
    if (!IncludesChildren(record, flags))
        return;
    for (const WindowHandle child : record.children)
    {
        CWindowRecord* const other = desktop.Find(child);
        if (other == nullptr)
            continue;
        // Children start from the client part, so an area over this window's frame never spills
        // into them.
        CRegion childArea = inside;
        childArea.Intersect(CRegion(other->rect));
        if (childArea.IsEmpty())
            continue;
        const CRect childClient = GetClientArea(*other);
        // From the parent's client coordinates to the child's: with the child at x = 30 and its
        // client area 4 further in, the parent's 50 becomes 16. The parent's 31 becomes -3, which
        // lies on the child's frame and lets ReachesFrame see it.
        childArea.Offset(-other->rect.left - childClient.left, -other->rect.top - childClient.top);
        ApplyRedraw(desktop, *other, childArea, flags, touched);
    }
}

// The area a redraw call names (whole: what stands in without rectangle and region); false for
// a dead region handle.
bool ReadArea(const CRect* rect, GdiHandle region, const CRect& whole, CRegion& area)
{
    // A rectangle takes precedence; the region handle is then not even looked up.
    if (rect != nullptr)
    {
        area = CRegion(*rect);
        return true;
    }
    if (region != kNoGdiObject)
    {
        const auto object = FindGdiObject<CRegionObject>(region);
        if (object == nullptr)
            return false;
        area = object->region;
        return true;
    }
    area = CRegion(whole);
    return true;
}

// Takes the lock itself and is asked right before each send, because an earlier Msg::Paint handler
// may have validated, hidden or destroyed the window.
bool HasUpdateRegion(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    return record != nullptr && NeedsPaint(*record) && IsShown(desktop, *record);
}

// Caller holds the lock. Parents first, top windows first.
WindowHandle FindInTree(CDesktop& desktop, const CWindowRecord& record, const CThreadQueue& queue,
    WindowHandle filter)
{
    // Cuts off the whole subtree, which gives the same answer as IsShown without climbing to the
    // root for each window.
    if ((record.style & Style::Visible) == 0 || record.isRedrawOff)
        return kNoWindow;
    // A window of another queue, or one the filter rejects, is passed over, but its children are
    // still searched.
    if (record.queue.get() == &queue && NeedsPaint(record) &&
        (filter == kNoWindow || filter == record.handle))
        return record.handle;
    for (const WindowHandle child : record.children)
        if (const CWindowRecord* const other = desktop.Find(child))
            if (const WindowHandle found = FindInTree(desktop, *other, queue, filter);
                found != kNoWindow)
                return found;
    return kNoWindow;
}

// A context drawing on the window's client area inside region only.
DcHandle OpenPaintDc(WindowHandle window, const CRegion& region)
{
    // The context belongs to the caller, who gives it back with ReleaseDC, as EraseNow and
    // EndPaint do.
    auto dc = std::make_shared<CDcObject>();
    dc->window = window;
    dc->paintRegion = region;
    const CGdiTable& table = CGdiTable::Get();
    dc->state.font = table.GetStockFont();
    dc->state.brush = table.GetStockBrush();
    return DcHandle{CGdiTable::Get().Add(std::move(dc))};
}

// What a window had pending to paint when it was taken.
struct CPendingPaint
{
    CRegion region;
    bool isErasePending = false;
};

// Takes the pending erase and frame of a window (and, with isValidating, its update region),
// and draws the frame when it was pending. False for a dead handle or a root.
bool TakePendingPaint(WindowHandle window, bool isValidating, CPendingPaint& pending)
{
    bool isFramePending = false;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr || desktop.IsRoot(window))
            return false;
        // Region and marks are taken in one locked step, so anything invalidated from here on,
        // even by the handlers about to run, collects in the record and leads to another paint.
        pending.region = isValidating ? std::exchange(record->updateRegion, CRegion())
                                      : record->updateRegion;
        pending.isErasePending = std::exchange(record->isErasePending, false);
        isFramePending = std::exchange(record->isFramePending, false);
    }
    // Sent after the lock is released, since the window procedure may call back into functions
    // here that take it.
    if (isFramePending)
        SendMessage(window, Msg::NcPaint, 1, 0);
    return true;
}

// Draws a pending frame, and erases a pending background inside the update region, which stays.
void EraseNow(WindowHandle window)
{
    CPendingPaint pending;
    // The take comes first because it draws a pending frame even when there is nothing to erase.
    if (!TakePendingPaint(window, false, pending) || !pending.isErasePending ||
        pending.region.IsEmpty())
        return;
    const DcHandle dc = OpenPaintDc(window, pending.region);
    SendMessage(window, Msg::EraseBackground, static_cast<WParam>(dc), 0);
    ReleaseDC(window, dc);
}

} // namespace

// Works in two steps: marks under the lock, then messages without it. Handles are kept between the
// two, not records, as a handler may destroy a window.
bool RedrawWindow(WindowHandle window, const CRect* rect, GdiHandle region, unsigned flags)
{
    std::vector<WindowHandle> touched;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        CRegion area;
        if (record == nullptr || desktop.IsRoot(window))
            return false;
        const CRect whole = (flags & Rdw::Frame) != 0 ? GetWindowBoundsInClient(*record)
                                                      : GetClientBounds(*record);
        if (!ReadArea(rect, region, whole, area))
            return false;
        ApplyRedraw(desktop, *record, area, flags, touched);
    }
    // Either flag sends a full Msg::Paint; erasing then happens through the handler's BeginPaint.
    // Parents come first, so children paint over them.
    if ((flags & (Rdw::UpdateNow | Rdw::EraseNow)) != 0)
        for (const WindowHandle each : touched)
            if (HasUpdateRegion(each))
                SendMessage(each, Msg::Paint, 0, 0);
    return true;
}

// Passes neither a children flag nor Rdw::Frame, so Style::ClipChildren decides about the children
// and the frame is never marked.
bool InvalidateRect(WindowHandle window, const CRect* rect, bool erase)
{
    return RedrawWindow(window, rect, kNoGdiObject, Rdw::Invalidate | (erase ? Rdw::Erase : 0));
}

bool InvalidateRgn(WindowHandle window, GdiHandle region, bool erase)
{
    // A null handle means the whole client area, while a dead one makes RedrawWindow fail.
    if (region == kNoGdiObject)
        return InvalidateRect(window, nullptr, erase);
    return RedrawWindow(window, nullptr, region, Rdw::Invalidate | (erase ? Rdw::Erase : 0));
}

bool ValidateRect(WindowHandle window, const CRect* rect)
{
    // Children keep their own update regions, and a pending erase is dropped only when nothing
    // invalid remains.
    return RedrawWindow(window, rect, kNoGdiObject, Rdw::Validate | Rdw::NoChildren);
}

bool UpdateWindow(WindowHandle window)
{
    std::vector<WindowHandle> windows;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        if (desktop.Find(window) == nullptr)
            return false;
        // The tree is listed before anything is sent, so windows created by the paint handlers are
        // not visited.
        CollectTree(desktop, window, windows);
    }
    for (const WindowHandle each : windows)
        if (HasUpdateRegion(each))
            SendMessage(each, Msg::Paint, 0, 0);
    return true;
}

int GetUpdateRgn(WindowHandle window, GdiHandle region, bool erase)
{
    const auto object = FindGdiObject<CRegionObject>(region);
    if (object == nullptr)
        return RegionKind::Error;
    // Must run before the lock is taken, as it sends messages. The record is looked up afterwards
    // because those handlers may change the region or destroy the window.
    if (erase)
        EraseNow(window);
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return RegionKind::Error;
    object->region = record->updateRegion;
    return object->region.GetKind();
}

bool GetUpdateRect(WindowHandle window, CRect* rect, bool erase)
{
    if (erase)
        EraseNow(window);
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return false;
    // The rectangle is filled even when the region is empty; for a dead handle it is left
    // untouched.
    if (rect != nullptr)
        *rect = record->updateRegion.GetBox();
    return !record->updateRegion.IsEmpty();
}

// The order matters: the take empties the record's region and draws the frame, then the context is
// opened on the taken region, and that same context serves the erase and the caller's painting.
DcHandle BeginPaint(WindowHandle window, CPaintStruct& paint)
{
    paint = CPaintStruct{};
    CPendingPaint pending;
    if (!TakePendingPaint(window, true, pending))
        return kNoDc;
    paint.dc = OpenPaintDc(window, pending.region);
    paint.paintRect = pending.region.GetBox();
    if (pending.isErasePending)
        paint.isEraseNeeded =
            SendMessage(window, Msg::EraseBackground, static_cast<WParam>(paint.dc), 0) == 0;
    return paint.dc;
}

bool EndPaint(WindowHandle window, const CPaintStruct& paint)
{
    // Only the context is left to give back. BeginPaint has validated already, so what was
    // invalidated during the paint stays pending.
    return ReleaseDC(window, paint.dc);
}

// Looks without clearing anything: the same window is found again until BeginPaint or a validation
// removes its marks.
WindowHandle FindWindowToPaint(const CThreadQueue& queue, WindowHandle filter)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const root = desktop.Find(desktop.GetDesktopRoot());
    if (root == nullptr)
        return kNoWindow;
    for (const WindowHandle topLevel : root->children)
        if (const CWindowRecord* const record = desktop.Find(topLevel))
            if (const WindowHandle found = FindInTree(desktop, *record, queue, filter);
                found != kNoWindow)
                return found;
    return kNoWindow;
}

void OnWindowPlaced(WindowHandle window, const CRect& oldRect, bool wasVisible,
    std::uint32_t flags)
{
    if ((flags & Swp::NoRedraw) != 0)
        return;
    // A changed frame (new styles) moves the client area inside the window.
    const bool hasChanged = (flags & Swp::NoMove) == 0 || (flags & Swp::NoSize) == 0 ||
        (flags & Swp::FrameChanged) != 0;
    constexpr unsigned kEverything = Rdw::Invalidate | Rdw::Erase | Rdw::AllChildren | Rdw::Frame;
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return;
    const bool isVisible = (record->style & Style::Visible) != 0;
    std::vector<WindowHandle> touched;
    // A window that was just shown or changed is redrawn completely, as its old content cannot be
    // relied on. Nothing is sent from here, so touched goes unread.
    if (isVisible && (!wasVisible || hasChanged))
        ApplyRedraw(
            desktop, *record, CRegion(GetWindowBoundsInClient(*record)), kEverything, touched);
    CWindowRecord* const parent = desktop.Find(record->parent);
    // Only a child that was visible and has now moved, changed or been hidden can uncover its
    // parent.
    if (IsTopLevel(desktop, *record) || parent == nullptr || !wasVisible ||
        (isVisible && !hasChanged))
        return;
    // oldRect is in the parent's client coordinates. For a child moved from 10..60 to 40..90 the
    // parent repaints 10..60, and Rdw::AllChildren takes in siblings there even under
    // Style::ClipChildren.
    ApplyRedraw(desktop, *parent, CRegion(oldRect), kEverything, touched);
}

void InvalidateFrame(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr || !HasFrame(*record) || !IsShown(desktop, *record))
        return;
    // Only the mark is set; the update region stays as it is.
    record->isFramePending = true;
    if (record->queue != nullptr)
        record->queue->Wake();
}

void SetRedrawState(WindowHandle window, bool isOn)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    // Turning drawing on again invalidates nothing. Redraws asked for while it was off left no
    // marks, so the caller has to invalidate afterwards.
    if (CWindowRecord* const record = desktop.Find(window))
        record->isRedrawOff = !isOn;
}

} // namespace Platform
