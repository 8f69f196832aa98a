// The window tree: relations, z-order, placement, visibility and the enabled state.
#include "Platform/WindowTree.h"

#include "Platform/Desktop.h"
#include "Platform/Dpi.h"
#include "Platform/Focus.h"
#include "Platform/InputState.h"
#include "Platform/Mouse.h"
#include "Platform/Frame.h"
#include "Platform/GdiFlags.h"
#include "Platform/GdiTypes.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Paint.h"
#include "Platform/PaintState.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <algorithm>

namespace Platform
{

namespace
{

// The window's top-left corner in screen coordinates. Caller holds the desktop lock.
CPoint GetScreenOrigin(CDesktop& desktop, const CWindowRecord& record)
{
    // Sums positions on the way up to the root. A child at (5, 5) in a top-level window at (100,
    // 50) whose client area begins at (8, 30) gives 5 + 8 + 100 = 113 and 5 + 30 + 50 = 85.
    CPoint origin;
    for (const CWindowRecord* r = &record; r != nullptr && !desktop.IsRoot(r->handle);)
    {
        origin.x += r->rect.left;
        origin.y += r->rect.top;
        // The step is made inside the body because the parent's client area must be added before
        // the next round adds the parent's own position. The root adds nothing, so a top-level
        // position is already a screen position.
        r = desktop.Find(r->parent);
        // A child's position counts from its parent's client area.
        if (r != nullptr && !desktop.IsRoot(r->handle))
        {
            const CRect area = GetClientArea(*r);
            origin.x += area.left;
            origin.y += area.top;
        }
    }
    return origin;
}

} // namespace

bool ReadPlacement(WindowHandle window, CRect& windowRect, CPoint& clientOrigin, CRect& client)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return false;
    // All three results are computed under one lock, so they describe the same moment. They are in
    // physical pixels; the public functions below convert them for the calling thread.
    const CPoint origin = GetScreenOrigin(desktop, *record);
    const CRect area = GetClientArea(*record);
    windowRect = OffsetRect(GetWindowBounds(*record), origin.x, origin.y);
    // The client origin is on the screen, while the client rectangle stays in the window's own
    // client coordinates.
    clientOrigin = {origin.x + area.left, origin.y + area.top};
    client = GetClientBounds(*record);
    return true;
}

namespace
{

// Whether candidate is window itself or lies below it. Caller holds the desktop lock.
bool IsSelfOrDescendant(CDesktop& desktop, WindowHandle window, WindowHandle candidate)
{
    // Climbs from the candidate instead of searching down, so the cost is the depth of the tree
    // and not its size. A dead candidate gives false.
    for (const CWindowRecord* r = desktop.Find(candidate); r != nullptr;
         r = desktop.Find(r->parent))
        if (r->handle == window)
            return true;
    return false;
}

// Puts the top-level windows that the window owns just above it, keeping their order. Caller
// holds the desktop lock.
void RaiseOwnedWindows(CDesktop& desktop, const CWindowRecord& record)
{
    // Must be called with a record that has a live parent, and relies on the children lists naming
    // live windows only, as neither lookup is checked.
    CWindowRecord* const parent = desktop.Find(record.parent);
    std::vector<WindowHandle>& siblings = parent->children;
    // Collected first in their present order, then removed and inserted as one block. With W
    // owning O1 and O2, the siblings A, W, B, O1, O2 become A, O1, O2, W, B, the front of the list
    // being the top.
    std::vector<WindowHandle> owned;
    for (const WindowHandle sibling : siblings)
        if (const CWindowRecord* const other = desktop.Find(sibling); other->owner == record.handle)
            owned.push_back(sibling);
    if (owned.empty())
        return;
    std::erase_if(siblings, [&owned](WindowHandle w)
        { return std::find(owned.begin(), owned.end(), w) != owned.end(); });
    // Searched only after the removal, which shifts the elements; an iterator taken earlier would
    // no longer be valid.
    const auto position = std::find(siblings.begin(), siblings.end(), record.handle);
    siblings.insert(position, owned.begin(), owned.end());
}

// A window hidden or disabled gives up the focus (and the activation) it or a window inside it
// held; a disabled one gives up the capture too.
void GiveUpInput(WindowHandle window, bool isDisabled)
{
    // Runs after the change is done and without the desktop lock held by the caller, since
    // changing the focus or the activation may reach window handlers.
    if (IsSelfOrChildOf(GetFocus(), window))
        SetFocus(kNoWindow);
    if (GetActiveWindow() == window)
        SetActiveWindow(kNoWindow);
    if (isDisabled && IsSelfOrChildOf(GetCapture(), window))
        ReleaseCapture();
}

// Changes the z-order as SetWindowPos asks. Caller holds the desktop lock.
void ApplyZOrder(CDesktop& desktop, CWindowRecord& record, WindowHandle insertAfter,
    std::uint32_t flags)
{
    const bool isTopLevel = IsTopLevel(desktop, record);
    WindowHandle place = insertAfter;
    // These two values choose a topmost state as well as a place. A child window never gains the
    // topmost bit this way; it is only brought to the top among its siblings.
    if (insertAfter == kPlaceTopMost || insertAfter == kPlaceNoTopMost)
    {
        if (isTopLevel && insertAfter == kPlaceTopMost)
            record.exStyle |= ExStyle::TopMost;
        else
            record.exStyle &= ~ExStyle::TopMost;
        place = kPlaceTop;
    }
    else if (insertAfter == kPlaceBottom && isTopLevel)
    {
        // A top-level window sent to the bottom also stops being topmost, since the two contradict
        // each other.
        record.exStyle &= ~ExStyle::TopMost;
    }
    // The topmost bit is settled before this call, so the placing sees the record in its new
    // state.
    PlaceInZOrder(desktop, record, place);
    // Owned windows follow their owner on each change of order unless the caller asks otherwise.
    // Children have no owned windows to take along.
    if (isTopLevel && (flags & Swp::NoOwnerZOrder) == 0)
        RaiseOwnedWindows(desktop, record);
}

// Applies the placement and returns the flags of what actually happened: Swp::NoMove and
// Swp::NoSize are added when position or size stayed. False for a window gone meanwhile.
bool ApplyPlacement(CWindowPlacement& placement)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    // Looked up anew, because the Msg::WindowPosChanging handlers ran without the lock and may
    // have destroyed the window.
    CWindowRecord* const record = desktop.Find(placement.window);
    if (record == nullptr)
        return false;
    // A copy, while rect below refers to the record itself: the old values are needed for the size
    // during a move and for the comparison at the end.
    const CRect old = record->rect;
    CRect& rect = record->rect;
    // A move carries the old size along, so that position and size can change independently. From
    // (10, 20, 110, 70), a move to (30, 40) with Swp::NoSize gives (30, 40, 130, 90).
    if ((placement.flags & Swp::NoMove) == 0)
        rect = {placement.x, placement.y, placement.x + old.GetWidth(),
            placement.y + old.GetHeight()};
    if ((placement.flags & Swp::NoSize) == 0)
    {
        // Measured from the left edge just set, so this step must follow the move. A negative size
        // counts as 0 and gives an empty rectangle, never an inverted one.
        rect.right = rect.left + std::max(placement.width, 0);
        rect.bottom = rect.top + std::max(placement.height, 0);
    }
    if ((placement.flags & Swp::ShowWindow) != 0)
        record->style |= Style::Visible;
    // Comes after the show step, so a request with both flags ends hidden.
    if ((placement.flags & Swp::HideWindow) != 0)
        record->style &= ~Style::Visible;
    if ((placement.flags & Swp::NoZOrder) == 0)
        ApplyZOrder(desktop, *record, placement.insertAfter, placement.flags);
    // A move to the same place counts as no move. SetWindowPos relies on these added flags to tell
    // whether anything about the geometry changed.
    if (rect.left == old.left && rect.top == old.top)
        placement.flags |= Swp::NoMove;
    if (rect.GetWidth() == old.GetWidth() && rect.GetHeight() == old.GetHeight())
        placement.flags |= Swp::NoSize;
    // Written back even for parts that were not to change, so Msg::WindowPosChanged carries the
    // real position and size and not the unused arguments of the call.
    placement.x = rect.left;
    placement.y = rect.top;
    placement.width = rect.GetWidth();
    placement.height = rect.GetHeight();
    return true;
}

// Physical pixels as the calling thread sees them at viewDpi, and back.
int ToView(int physical, unsigned viewDpi)
{
    return ScaleForDpi(physical, kDefaultDpi, viewDpi);
}
int FromView(int value, unsigned viewDpi)
{
    return ScaleForDpi(value, viewDpi, kDefaultDpi);
}

} // namespace

WindowHandle GetParent(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return kNoWindow;
    // For a top-level window this is the owner and not the root it hangs from; GetAncestor with
    // Ga::Parent gives the root instead.
    return IsTopLevel(desktop, *record) ? record->owner : record->parent;
}

WindowHandle GetAncestor(WindowHandle window, unsigned relation)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* record = desktop.Find(window);
    if (record == nullptr || desktop.IsRoot(window))
        return kNoWindow;
    if (relation == Ga::Parent)
        return record->parent;
    // Stops at the window directly below a root. Roots were turned away above, because this climb
    // needs a top-level window on its path.
    while (!IsTopLevel(desktop, *record))
        record = desktop.Find(record->parent);
    if (relation == Ga::Root)
        return record->handle;
    if (relation != Ga::RootOwner)
        return kNoWindow;
    // Follows the owners until one is missing or dead. A dialog owned by a dialog owned by a main
    // window ends at the main window.
    while (const CWindowRecord* const owner = desktop.Find(record->owner))
        record = owner;
    return record->handle;
}

WindowHandle GetWindow(WindowHandle window, unsigned relation)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return kNoWindow;
    if (relation == Gw::Child)
        return record->children.empty() ? kNoWindow : record->children.front();
    // A child window has no owner to report; its parent is found through GetParent.
    if (relation == Gw::Owner)
        return IsTopLevel(desktop, *record) ? record->owner : kNoWindow;
    const CWindowRecord* const parent = desktop.Find(record->parent);
    // A root has no live parent and thus no siblings, so the sibling relations below have no
    // answer for it.
    if (parent == nullptr)
        return kNoWindow;
    const std::vector<WindowHandle>& siblings = parent->children;
    // The list runs from top to bottom: the next window is the one below, the previous one the one
    // above, and the ends give null and do not wrap around.
    const auto self = std::find(siblings.begin(), siblings.end(), window);
    switch (relation)
    {
    case Gw::HwndFirst:
        return siblings.front();
    case Gw::HwndLast:
        return siblings.back();
    case Gw::HwndNext:
        return self + 1 < siblings.end() ? *(self + 1) : kNoWindow;
    case Gw::HwndPrev:
        return self != siblings.begin() ? *(self - 1) : kNoWindow;
    default:
        return kNoWindow;
    }
}

bool IsChild(WindowHandle parent, WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    // A window is not its own child, hence the first test. Descendants at any depth count.
    return parent != window && desktop.Find(parent) != nullptr &&
        IsSelfOrDescendant(desktop, parent, window);
}

WindowHandle SetParent(WindowHandle window, WindowHandle newParent)
{
    WindowHandle oldParent = kNoWindow;
    WindowHandle newTarget = kNoWindow;
    CRect oldRect;
    bool wasInOldParent = false;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        const WindowHandle target = newParent == kNoWindow ? desktop.GetDesktopRoot() : newParent;
        CWindowRecord* const targetRecord = desktop.Find(target);
        // Besides dead handles and the roots, a target inside the window, or the window itself, is
        // refused: putting A below its own grandchild would close a loop that the climbs through
        // parents never leave.
        if (record == nullptr || desktop.IsRoot(window) || targetRecord == nullptr ||
            IsSelfOrDescendant(desktop, window, target))
            return kNoWindow;
        oldParent = record->parent;
        newTarget = target;
        // Kept in the old parent's client coordinates, which is what the redraw of that parent
        // needs later.
        oldRect = record->rect;
        wasInOldParent = !desktop.IsRoot(oldParent) && (record->style & Style::Visible) != 0;
        if (CWindowRecord* const old = desktop.Find(oldParent))
            std::erase(old->children, window);
        // The stored rectangle is left alone, so a window at (10, 10) is afterwards at (10, 10) in
        // its new parent, generally another place on the screen.
        record->parent = target;
        // Asked after the parent has changed, so it judges the new place. A window that is now a
        // child loses its owner.
        if (!IsTopLevel(desktop, *record))
            record->owner = kNoWindow;
        // The window first becomes a member of the new list; PlaceInZOrder then brings it to its
        // position there.
        targetRecord->children.push_back(window);
        PlaceInZOrder(desktop, *record, kPlaceTop);
    }
    // The window learns of its new place as of any change of z-order.
    SetWindowPos(window, kPlaceTop, 0, 0, 0, 0,
        Swp::NoMove | Swp::NoSize | Swp::NoZOrder | Swp::NoActivate);
    // Its pixels are in the old top-level window's store: it is drawn again in the new one, and
    // what it covered in the old parent is uncovered.
    if (oldParent != newTarget)
    {
        static_cast<void>(RedrawWindow(window, nullptr, kNoGdiObject,
            Rdw::Invalidate | Rdw::Erase | Rdw::AllChildren | Rdw::Frame));
        // Needed only for a child that was visible: a top-level window had a root as its parent,
        // and a hidden one covered nothing.
        if (wasInOldParent)
            static_cast<void>(RedrawWindow(oldParent, &oldRect, kNoGdiObject,
                Rdw::Invalidate | Rdw::Erase | Rdw::AllChildren));
    }
    return oldParent;
}

bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int width,
    int height, std::uint32_t flags)
{
    CRect oldRect;
    bool wasVisible = false;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr || desktop.IsRoot(window))
            return false;
        // Remembered before any handler runs, for OnWindowPlaced to compare with afterwards. The
        // lock ends with this block because the messages below run handlers that call back into
        // functions taking it.
        oldRect = record->rect;
        wasVisible = (record->style & Style::Visible) != 0;
    }
    // An unaware thread gives 96-DPI units.
    const unsigned viewDpi = GetThreadViewDpiForWindow(window);
    // Converted before the first message, so both messages carry physical pixels. Handlers of
    // Msg::WindowPosChanging may edit this structure, and ApplyPlacement uses it as they leave it.
    CWindowPlacement placement{window, insertAfter, FromView(x, viewDpi), FromView(y, viewDpi),
        FromView(width, viewDpi), FromView(height, viewDpi), flags};
    if ((flags & Swp::NoSendChanging) == 0)
        SendMessage(window, Msg::WindowPosChanging, 0, reinterpret_cast<LParam>(&placement));
    if (!ApplyPlacement(placement))
        return false;
    // Works from the flags ApplyPlacement corrected, not from those passed in, and comes before
    // the window hears of its new placement.
    OnWindowPlaced(window, oldRect, wasVisible, placement.flags);
    SendMessage(window, Msg::WindowPosChanged, 0, reinterpret_cast<LParam>(&placement));
    // Skipped when both flags are set, meaning neither position nor size changed, as after a mere
    // change of z-order or visibility.
    if ((placement.flags & (Swp::NoMove | Swp::NoSize)) != (Swp::NoMove | Swp::NoSize))
        OnTopLevelPlaced(window);
    return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height)
{
    return SetWindowPos(window, kPlaceTop, x, y, width, height, Swp::NoZOrder | Swp::NoActivate);
}

bool ShowWindow(WindowHandle window, int command)
{
    // Only the window's own style bit counts here, so a visible child of a hidden parent reports
    // true. A dead handle reads as 0 and ends as false.
    const bool wasVisible = (GetWindowLongPtr(window, Gwlp::Style) & Style::Visible) != 0;
    const bool show = command != Show::Hide;
    if (show == wasVisible || !IsWindow(window))
        return wasVisible;
    // Sent while the old state still holds; the style bit changes only in the SetWindowPos call
    // that follows.
    SendMessage(window, Msg::ShowWindow, show ? 1 : 0, 0);
    const std::uint32_t visibility = show ? Swp::ShowWindow : Swp::HideWindow;
    SetWindowPos(window, kPlaceTop, 0, 0, 0, 0,
        Swp::NoMove | Swp::NoSize | Swp::NoZOrder | Swp::NoActivate | visibility);
    // Must come after the hiding, so that the input is given up by a window that is already
    // hidden.
    if (!show)
        GiveUpInput(window, false);
    return wasVisible;
}

bool EnableWindow(WindowHandle window, bool enable)
{
    bool wasDisabled = false;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        CWindowRecord* const record = desktop.Find(window);
        if (record == nullptr)
            return false;
        wasDisabled = (record->style & Style::Disabled) != 0;
        // The two differ exactly when nothing is to be done: an enabled window (false) being
        // enabled (true), or a disabled one being disabled. No message is sent then.
        if (wasDisabled != enable)
            return wasDisabled;
        if (enable)
            record->style &= ~Style::Disabled;
        else
            record->style |= Style::Disabled;
    }
    // Sent after the bit has changed and the lock is released, so a handler that asks
    // IsWindowEnabled gets the new state.
    SendMessage(window, Msg::Enable, enable ? 1 : 0, 0);
    if (!enable)
        GiveUpInput(window, true);
    return wasDisabled;
}

bool GetWindowRect(WindowHandle window, CRect& rect)
{
    CPoint clientOrigin;
    CRect client;
    CRect physical;
    if (!ReadPlacement(window, physical, clientOrigin, client))
        return false;
    const unsigned viewDpi = GetThreadViewDpiForWindow(window);
    rect.left = ToView(physical.left, viewDpi);
    rect.top = ToView(physical.top, viewDpi);
    // The width is scaled by itself and added to the left edge. Scaling the right edge directly
    // could round differently from one position to another and make a moving window seem to change
    // its size.
    rect.right = rect.left + ToView(physical.GetWidth(), viewDpi);
    rect.bottom = rect.top + ToView(physical.GetHeight(), viewDpi);
    return true;
}

bool GetClientRect(WindowHandle window, CRect& rect)
{
    CRect windowRect;
    CPoint clientOrigin;
    CRect physical;
    if (!ReadPlacement(window, windowRect, clientOrigin, physical))
        return false;
    const unsigned viewDpi = GetThreadViewDpiForWindow(window);
    // The origin is (0, 0) by definition, so only the far corner needs converting.
    rect = {0, 0, ToView(physical.right, viewDpi), ToView(physical.bottom, viewDpi)};
    return true;
}

bool ClientToScreen(WindowHandle window, CPoint& point)
{
    CRect windowRect;
    CPoint origin;
    CRect client;
    if (!ReadPlacement(window, windowRect, origin, client))
        return false;
    const unsigned viewDpi = GetThreadViewDpiForWindow(window);
    // The origin is in physical pixels, so the point is converted to them, shifted and converted
    // back. At a view DPI of 192, x = 10 with an origin of 100 goes to 20, then 120, then 60.
    point = {ToView(FromView(point.x, viewDpi) + origin.x, viewDpi),
        ToView(FromView(point.y, viewDpi) + origin.y, viewDpi)};
    return true;
}

bool ScreenToClient(WindowHandle window, CPoint& point)
{
    CRect windowRect;
    CPoint origin;
    CRect client;
    if (!ReadPlacement(window, windowRect, origin, client))
        return false;
    const unsigned viewDpi = GetThreadViewDpiForWindow(window);
    // The reverse of ClientToScreen, again shifting in physical pixels: at 192, x = 60 goes to
    // 120, then 20, then 10. Points left of or above the client area come out negative.
    point = {ToView(FromView(point.x, viewDpi) - origin.x, viewDpi),
        ToView(FromView(point.y, viewDpi) - origin.y, viewDpi)};
    return true;
}

} // namespace Platform
