// Routing input to windows as it is retrieved: the window under the pointer (or the capture,
// or the focus), the message it becomes, and what retrieving it does (key state, Msg::SetCursor,
// activation by a click, double clicks, leave and hover tracking).
#include "Platform/InputState.h"

#include "Platform/Backend.h"
#include "Platform/Desktop.h"
#include "Platform/Focus.h"
#include "Platform/Frame.h"
#include "Platform/Keyboard.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include "Mirren/System/PerformanceCounter.h"

#include <cstdlib>
#include <vector>

namespace Platform
{

namespace
{


// Turns the raw events of a thread's input queue into window messages at the moment they are
// retrieved. TakeInputMessage takes the front event, Route finds its target and builds its
// message, and ApplyRetrieved updates keys, tracking and activation once the event is popped.
// Route leaves the shared input state alone, so a look without removal can be repeated, and its
// result is cached for the removal that follows. Events without a target, or for another thread's
// window, are popped even by a mere look. Hover messages come from elapsed time instead of the
// queue.
struct CRouted
{
    CMessage message;
    // Mouse input: the window under the pointer, whatever holds the capture, and its answer.
    WindowHandle pointerWindow = kNoWindow;
    long hitCode = HitTest::Nowhere;
    bool isNonClient = false;
    // A press: whether it made a double click.
    bool isDoubleClick = false;
};

bool Contains(const CRect& rect, CPoint point)
{
    // The right and bottom edges are outside, so of two windows side by side just one contains a
    // point on their common edge.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
        point.y < rect.bottom;
}

bool IsShownAndEnabled(const CWindowRecord& record)
{
    return (record.style & Style::Visible) != 0 && (record.style & Style::Disabled) == 0;
}

// The windows under the point inside this one, deepest and topmost first, then the window.
// Caller holds the desktop lock; the window's top-left corner is at origin.
void CollectUnder(CDesktop& desktop, const CWindowRecord& record, CPoint origin, CPoint point,
    std::vector<WindowHandle>& candidates)
{
    const CRect area = GetClientArea(record);
    // Children are placed relative to the client area. With the window at (100, 50) and its client
    // area starting at (4, 24) inside it, a child at (10, 10) lies at (114, 84) on the screen.
    const CPoint clientOrigin{origin.x + area.left, origin.y + area.top};
    // A point outside the client area, on the frame for instance, reaches no child, even one whose
    // rectangle extends that far.
    if (Contains(OffsetRect(area, origin.x, origin.y), point))
        for (const WindowHandle child : record.children)
        {
            const CWindowRecord* const childRecord = desktop.Find(child);
            // A disabled child is skipped with what it holds: the point goes to what lies below.
            if (childRecord == nullptr || !IsShownAndEnabled(*childRecord))
                continue;
            const CRect rect = OffsetRect(childRecord->rect, clientOrigin.x, clientOrigin.y);
            if (Contains(rect, point))
                CollectUnder(desktop, *childRecord, {rect.left, rect.top}, point, candidates);
        }
    // Added after its children, so the window is asked once the children under the point have let
    // it through.
    candidates.push_back(record.handle);
}

// In the order they are asked with Msg::NcHitTest. A disabled top-level window takes the point
// and gives it to nobody.
std::vector<WindowHandle> GetWindowsUnder(CPoint point)
{
    std::vector<WindowHandle> candidates;
    CDesktop& desktop = CDesktop::Get();
    // Held just while the handles are gathered. FindWindowUnder sends its messages later, without
    // this lock.
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const root = desktop.Find(desktop.GetDesktopRoot());
    for (const WindowHandle topLevel : root->children)
    {
        const CWindowRecord* const record = desktop.Find(topLevel);
        if (record == nullptr || (record->style & Style::Visible) == 0 ||
            !Contains(record->rect, point))
            continue;
        // Stops the whole walk, so windows below the disabled one are not offered the point.
        // Candidates found above it stay in the list.
        if ((record->style & Style::Disabled) != 0)
            break;
        // The walk goes on after a hit, because each window found may still answer Transparent and
        // pass the point to the next top-level window.
        CollectUnder(desktop, *record, {record->rect.left, record->rect.top}, point, candidates);
    }
    return candidates;
}

bool IsMouseEvent(const CInputEvent& event)
{
    return event.kind == CInputEvent::Kind::MouseMove ||
        event.kind == CInputEvent::Kind::MouseButton;
}
// The first message of a button's family: down; up and double click follow it.
MessageId GetButtonDownMessage(unsigned virtualKey)
{
    switch (virtualKey)
    {
    case Vk::LButton:
        return Msg::LButtonDown;
    case Vk::RButton:
        return Msg::RButtonDown;
    case Vk::MButton:
        return Msg::MButtonDown;
    default:
        // Both extra buttons share this message; RouteMouse tells them apart in the high word of
        // wParam.
        return Msg::XButtonDown;
    }
}

bool IsDoubleClick(const CInputState& state, const CInputEvent& event, WindowHandle window)
{
    // A press right after a double click does not count as another one: four quick presses in one
    // place give single, double, single, double. The distance is measured from the last press,
    // half the size to either side.
    return !state.wasLastPressDouble && state.lastPressWindow == window &&
        state.lastPressButton == event.virtualKey &&
        static_cast<std::int64_t>(event.timeMs) - state.lastPressMs <= kDoubleClickMs &&
        std::abs(event.point.x - state.lastPressPoint.x) <= kDoubleClickSize / 2 &&
        std::abs(event.point.y - state.lastPressPoint.y) <= kDoubleClickSize / 2;
}

} // namespace
WindowHandle FindWindowUnder(CPoint point, long& hitCode)
{
    for (const WindowHandle candidate : GetWindowsUnder(point))
    {
        const LResult answer =
            SendMessage(candidate, Msg::NcHitTest, 0, MakeLParam(point.x, point.y));
        // Any other answer ends the search, Nowhere included. The point is sent in screen
        // coordinates.
        if (answer != HitTest::Transparent)
        {
            hitCode = static_cast<long>(answer);
            return candidate;
        }
    }
    hitCode = HitTest::Nowhere;
    return kNoWindow;
}

namespace
{

bool RouteMouse(const CInputEvent& event, CRouted& routed)
{
    // Done before the lock is taken: the hit test runs window procedures, which may ask for key
    // states or the capture and need the same mutex.
    routed.pointerWindow = FindWindowUnder(event.point, routed.hitCode);
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    const WindowHandle capture = state.capture;
    const WindowHandle target = capture != kNoWindow ? capture : routed.pointerWindow;
    if (target == kNoWindow)
        return false;
    // While a window holds the capture, its mouse input counts as client input wherever the
    // pointer is.
    routed.isNonClient = capture == kNoWindow && routed.hitCode != HitTest::Client;
    WParam flags = GetMouseKeyFlags(state);
    MessageId id = Msg::MouseMove;
    WParam extra = 0;
    if (event.kind == CInputEvent::Kind::MouseButton)
    {
        const WParam bit = GetMouseKeyFlag(event.virtualKey);
        // The key state does not know this event yet, as ApplyRetrieved records it later. The
        // button is therefore added by hand for a press and taken out for a release.
        flags = event.isDown ? (flags | bit) : (flags & ~bit);
        routed.isDoubleClick = event.isDown && !routed.isNonClient &&
            (GetClassStyle(target) & ClassStyle::DoubleClicks) != 0 &&
            IsDoubleClick(state, event, target);
        // A release adds 1 and a double click adds 2. A double click needs a press, so the two are
        // not added together.
        id = GetButtonDownMessage(event.virtualKey) + (event.isDown ? 0 : 1) +
            (routed.isDoubleClick ? 2 : 0);
        if (event.virtualKey == Vk::XButton1 || event.virtualKey == Vk::XButton2)
            extra = WParam{event.virtualKey == Vk::XButton1 ? XButton::First : XButton::Second}
                << 16;
    }
    CMessage& message = routed.message;
    message.window = target;
    message.time = event.timeMs;
    if (routed.isNonClient)
    {
        // Non-client messages keep the screen point and carry the hit code in place of the key
        // flags. ApplyRetrieved adds the same offset back for Msg::SetCursor.
        message.id = id - Msg::NcMouseOffset;
        message.wParam = static_cast<WParam>(routed.hitCode);
        message.lParam = MakeLParam(event.point.x, event.point.y);
        return true;
    }
    CRect windowRect;
    CPoint clientOrigin;
    CRect client;
    ReadPlacement(target, windowRect, clientOrigin, client);
    message.id = id;
    message.wParam = flags | extra;
    // Under capture the point can lie outside the window and turn negative: with the client area
    // at (104, 74), the screen point (100, 80) becomes (-4, 6).
    message.lParam = MakeLParam(event.point.x - clientOrigin.x, event.point.y - clientOrigin.y);
    return true;
}

bool RouteKeyboard(const CInputEvent& event, CRouted& routed)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    const bool hasFocus = state.focus != kNoWindow;
    // Without a focus window the active window gets the keys, and isSystem below then turns them
    // into system keys.
    const WindowHandle target = hasFocus ? state.focus : state.active;
    if (target == kNoWindow)
        return false;
    CMessage& message = routed.message;
    message.window = target;
    message.time = event.timeMs;
    // A character event already holds its text unit and leaves the key table out of account.
    if (event.kind == CInputEvent::Kind::Char)
    {
        message.id = Msg::Char;
        message.wParam = event.unit;
        message.lParam = 1;
        return true;
    }
    const unsigned generic = GetGenericKey(event.virtualKey);
    // Read before the event is applied, so a repeated press of a held key is marked as WasDown.
    const bool wasDown = (state.keys[generic] & kKeyDownBit) != 0;
    // The event is tried on a copy, so that Alt and Control are judged as they stand after it
    // while the real table waits for ApplyRetrieved. Releasing Alt thus gives a SysKeyUp without
    // the AltDown flag.
    std::array<std::uint8_t, 256> after = state.keys;
    ApplyKey(after, event.virtualKey, event.scanCode, event.isDown);
    const bool isAltDown = (after[Vk::Menu] & kKeyDownBit) != 0;
    const bool isControlDown = (after[Vk::Control] & kKeyDownBit) != 0;
    // Alt alone makes system keys; with Control it stands for the alternate graphic shift.
    const bool isSystem = !hasFocus || generic == Vk::Menu || generic == Vk::F10 ||
        (isAltDown && !isControlDown);
    message.id = event.isDown ? (isSystem ? Msg::SysKeyDown : Msg::KeyDown)
                              : (isSystem ? Msg::SysKeyUp : Msg::KeyUp);
    message.wParam = generic;
    // The lowest bit is a repeat count of 1. A first press with scan code 0x1E and no Alt gives
    // 0x001E0001; its release adds WasDown and Released. A scan code of 0xE01D puts 0x1D in the
    // same place and sets Extended.
    message.lParam = 1 | (static_cast<LParam>(event.scanCode & 0xFF) << 16) |
        ((event.scanCode & 0xE000) != 0 ? KeyFlag::Extended : 0) |
        (isAltDown && isSystem ? KeyFlag::AltDown : 0) |
        (wasDown || !event.isDown ? KeyFlag::WasDown : 0) | (event.isDown ? 0 : KeyFlag::Released);
    return true;
}

// The event a look without removal routed last on this thread: removing it next takes that
// routing instead of asking the windows again.
struct CLastRouting
{
    // Zero means nothing is stored; Route does not match an event numbered 0 against it.
    std::uint64_t sequence = 0;
    bool hasTarget = false;
    CRouted routed;
};
thread_local CLastRouting lastRouting;

// The wheel turns the window that holds the capture, else the window under the pointer (whether
// or not it has the focus), else the focus window; the message carries the screen point.
bool RouteWheel(const CInputEvent& event, CRouted& routed)
{
    // The hit test comes before the lock, for the same reason as in RouteMouse.
    long hitCode = HitTest::Nowhere;
    const WindowHandle pointed = FindWindowUnder(event.point, hitCode);
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    WindowHandle target = state.capture;
    if (target == kNoWindow)
        target = pointed != kNoWindow ? pointed : state.focus;
    if (target == kNoWindow)
        return false;
    CMessage& message = routed.message;
    message.window = target;
    message.time = event.timeMs;
    message.id = Msg::MouseWheel;
    // Narrowing to 16 bits first keeps the sign from spreading beyond its word: -120 becomes
    // 0xFF88 and lands as 0xFF880000 above the key flags.
    message.wParam = (static_cast<WParam>(static_cast<std::uint16_t>(event.wheelDelta)) << 16) |
        GetMouseKeyFlags(state);
    message.lParam = MakeLParam(event.point.x, event.point.y);
    return true;
}

bool Route(const CInputEvent& event, CRouted& routed)
{
    // Asking again would send the hit-test messages twice, and a changed answer could make the
    // removed message differ from the one just seen.
    if (lastRouting.sequence == event.sequence && event.sequence != 0)
    {
        routed = lastRouting.routed;
        return lastRouting.hasTarget;
    }
    bool hasTarget = false;
    if (IsMouseEvent(event))
        hasTarget = RouteMouse(event, routed);
    else if (event.kind == CInputEvent::Kind::Wheel)
        hasTarget = RouteWheel(event, routed);
    else
        hasTarget = RouteKeyboard(event, routed);
    // A failed routing is stored as well, with hasTarget false.
    lastRouting = {event.sequence, hasTarget, routed};
    return hasTarget;
}

// Leave and hover tracking follow the pointer.
void TrackPointer(const CInputEvent& event, WindowHandle pointerWindow)
{
    WindowHandle leaving = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        // This is the window really under the pointer, even when another holds the capture.
        // TrackMouseEvent compares against it to see whether a window has been left already.
        state.pointerWindow = pointerWindow;
        // Tracking ends when the pointer leaves, both kinds at once, and a window that wants more
        // must ask again. A pending hover is dropped without a message.
        if (state.tracked != kNoWindow && pointerWindow != state.tracked)
        {
            if (state.isTrackingLeave)
                leaving = state.tracked;
            state.isTrackingLeave = false;
            state.isTrackingHover = false;
            state.tracked = kNoWindow;
        }
        // Small movements around the origin let the hover time run on. Going beyond half the box
        // on either axis starts it again from the new point.
        if (state.isTrackingHover &&
            (std::abs(event.point.x - state.hoverOrigin.x) > kHoverSize / 2 ||
                std::abs(event.point.y - state.hoverOrigin.y) > kHoverSize / 2))
        {
            state.hoverOrigin = event.point;
            state.hoverStartMs = event.timeMs;
        }
    }
    if (leaving != kNoWindow)
        PostMessage(leaving, Msg::MouseLeave, 0, 0);
}

void RecordPress(const CInputEvent& event, const CRouted& routed)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    // The window that got the press is stored, which under capture may not be the one below the
    // pointer. IsDoubleClick compares the next press with it.
    state.lastPressWindow = routed.message.window;
    state.lastPressButton = event.virtualKey;
    state.lastPressMs = event.timeMs;
    state.lastPressPoint = event.point;
    state.wasLastPressDouble = routed.isDoubleClick;
}

// A press activates the top-level window under it, unless it asks not to be.
void ActivateOnPress(WindowHandle window)
{
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    // A window that is active already is not activated again.
    if (topLevel == kNoWindow || topLevel == GetActiveWindow() ||
        (GetWindowLongPtr(topLevel, Gwlp::ExStyle) & ExStyle::NoActivate) != 0)
        return;
    if (IsWindowEnabled(topLevel))
        ActivateWindow(topLevel, Wa::ClickActive);
}

// What retrieving the routed event does besides handing out its message.
void ApplyRetrieved(const CInputEvent& event, const CRouted& routed)
{
    {
        // The key table changes here, at retrieval, so GetKeyState agrees with the messages a
        // thread has taken so far. Characters and wheel turns leave it as it is.
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        if (event.kind == CInputEvent::Kind::Key)
            ApplyKey(state.keys, event.virtualKey, event.scanCode, event.isDown);
        else if (event.kind == CInputEvent::Kind::MouseButton)
            ApplyKey(state.keys, event.virtualKey, 0, event.isDown);
    }
    if (!IsMouseEvent(event))
        return;
    // Runs even when the event had no target, so moving from a tracked window onto empty desktop
    // still reports the leave.
    TrackPointer(event, routed.pointerWindow);
    if (routed.message.window == kNoWindow)
        return;
    const bool isPress = event.kind == CInputEvent::Kind::MouseButton && event.isDown;
    if (isPress)
    {
        // The event was routed before this, so its double-click test used the press before it and
        // not itself.
        RecordPress(event, routed);
        ActivateOnPress(routed.message.window);
    }
    // Both are asked afresh, since activation can run window code that takes the capture or
    // destroys the window. While the capture is held no cursor message is sent.
    if (GetCapture() == kNoWindow && IsWindow(routed.message.window))
    {
        const MessageId mouseMessage =
            routed.isNonClient ? routed.message.id + Msg::NcMouseOffset : routed.message.id;
        // The low word of lParam holds the hit code, the high word the mouse message as its
        // client-area id.
        SendMessage(routed.message.window, Msg::SetCursor,
            static_cast<WParam>(routed.message.window),
            MakeLParam(static_cast<int>(routed.hitCode), static_cast<int>(mouseMessage)));
    }
}

} // namespace
bool TakeInputMessage(CThreadQueue& queue, const CMessageFilter& filter, bool remove,
    CMessage& message)
{
    CInputEvent event;
    while (queue.PeekInput(event))
    {
        CRouted routed;
        if (!Route(event, routed))
        {
            // Dropped even when the caller only looks, or it would block the events behind it. Its
            // effect on keys and tracking still counts.
            queue.PopInput();
            ApplyRetrieved(event, routed);
            continue;
        }
        // Input for a window of another thread goes on to that thread's queue.
        if (GetWindowThreadProcessId(routed.message.window, nullptr) != queue.GetThreadId())
        {
            queue.PopInput();
            // The effects are applied on this thread, because the other one receives an ordinary
            // posted message that does not pass through ApplyRetrieved.
            ApplyRetrieved(event, routed);
            const CMessage& forwarded = routed.message;
            PostMessage(forwarded.window, forwarded.id, forwarded.wParam, forwarded.lParam);
            continue;
        }
        // A front event the filter rejects stays where it is and ends the search, so later input
        // cannot overtake it.
        if (!PassesFilter(filter, routed.message.window, routed.message.id))
            return false;
        if (remove)
        {
            // Popped before its effects, which send messages: a procedure that retrieves input
            // meanwhile must not find this event again.
            queue.PopInput();
            ApplyRetrieved(event, routed);
        }
        message = routed.message;
        return true;
    }
    return false;
}

std::int64_t GetHoverDueCount(const CThreadQueue& queue)
{
    WindowHandle tracked = kNoWindow;
    std::int64_t dueMs = 0;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        // A negative answer stands for no hover to wait for, either because none is tracked or
        // because the window belongs to another thread.
        if (!state.isTrackingHover)
            return -1;
        tracked = state.tracked;
        dueMs = state.hoverStartMs + state.hoverMs;
    }
    if (GetWindowThreadProcessId(tracked, nullptr) != queue.GetThreadId())
        return -1;
    // The state counts in milliseconds, the clock in finer steps. A hover of 400 ms started at
    // 1000 is due at 1400 times kClockCountsPerMs.
    return dueMs * kClockCountsPerMs;
}

bool TakeHoverMessage(const CThreadQueue& queue, const CMessageFilter& filter, bool remove,
    CMessage& message)
{
    const std::int64_t due = GetHoverDueCount(queue);
    if (due < 0 || GetClock().GetCount() < due)
        return false;
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    // The lock was released after the due time was read, so tracking is checked again before the
    // state is used.
    if (!state.isTrackingHover || state.pointerWindow != state.tracked ||
        !PassesFilter(filter, state.tracked, Msg::MouseHover))
        return false;
    CRect windowRect;
    CPoint clientOrigin;
    CRect client;
    ReadPlacement(state.tracked, windowRect, clientOrigin, client);
    // Reports the point where the hover began, in client coordinates, not where the pointer has
    // drifted since.
    message = {state.tracked, Msg::MouseHover, GetMouseKeyFlags(state),
        MakeLParam(state.hoverOrigin.x - clientOrigin.x, state.hoverOrigin.y - clientOrigin.y),
        static_cast<std::uint32_t>(GetClockMs())};
    // One request gives one hover message. Leave tracking for the same window goes on.
    if (remove)
        state.isTrackingHover = false;
    return true;
}
} // namespace Platform
