// The server's keyboard focus and the window system's: a top-level window that gets the focus
// becomes the active one, and an embedded window (a child of ours with an X window of its own)
// takes the focus a host hands it without a click, passes it on to a hosted editor's window
// inside it, and gets it from the server when our focus moves into it. A click on our window
// inside a host's window takes the server's focus from the host's window, which gets it back
// when the typing in an edit box there ends or our window goes; a box the click focused takes it
// back when the host moves it to a window of its own right after the click. A click on our window
// while a modal box of ours holds it disabled brings the box forward instead.
#include "Platform/X11/X11Backend.h"

#include "Platform/Backend.h"
#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/Keyboard.h"
#include "Platform/InputState.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <set>
#include <utility>

namespace Platform::X11
{

namespace X11FocusDetail
{

// How long after our click, and how often, a text box the click focused takes the keyboard back
// from the host's window: a host moves it within a few milliseconds of the click; a person's
// click elsewhere comes later.
constexpr std::int64_t kKeepKeyboardMs = 500;
constexpr int kMaxKeyboardRetakes = 3;

bool IsTopLevelWindow(WindowHandle window)
{
    return GetAncestor(window, Ga::Root) == window;
}

// The focus is on the event's window itself, not on a window inside it.
bool IsOnTheWindow(int detail)
{
    return detail == NotifyAncestor || detail == NotifyNonlinear || detail == NotifyInferior;
}

// The focus is on the window or inside it; the pointer's details (focus on the root) are not.
bool IsAboutTheWindow(int detail)
{
    return detail != NotifyPointer && detail != NotifyPointerRoot && detail != NotifyDetailNone;
}

} // namespace X11FocusDetail

using namespace X11FocusDetail;

void CX11Backend::RouteFocusIn(const XEvent& event)
{
    const WindowHandle handle = FindHandle(event.xfocus.window);
    if (handle == kNoWindow || windows[handle].isForeign)
        return;
    // Keys released while another window had the keyboard (or a window manager's grab) are up.
    FollowKeyboard();
    // The focus changes of a grab (our menus grab the keyboard while open) change nothing.
    if (event.xfocus.mode != NotifyNormal)
        return;
    if (IsTopLevelWindow(handle))
    {
        SetActiveWindow(handle);
        return;
    }
    // The focus our own click gave: our focus went where the click put it, which may be a window
    // the click opened meanwhile (a box to type a value in).
    const bool isOurTaking = takingSerial != 0 && event.xfocus.serial >= takingSerial;
    if (isOurTaking)
        takingSerial = 0;
    if (!IsAboutTheWindow(event.xfocus.detail))
        return;
    // A host gave the keyboard to our embedded window (or to one inside it): our focus follows,
    // so that the keys the server sends there reach the window without a click first.
    embeddedFocus = handle;
    SelectKeys(FindHostWrapper(handle), true);
    if (IsOnTheWindow(event.xfocus.detail))
        if (const XWindowId inner = FindForeignChild(windows[handle].xid); inner != 0)
            XSetInputFocus(display, inner, RevertToParent, CurrentTime);
    if (!isOurTaking && !IsSelfOrChildOf(GetFocus(), handle))
        SetFocus(handle);
}

void CX11Backend::RouteFocusOut(const XEvent& event)
{
    const WindowHandle handle = FindHandle(event.xfocus.window);
    if (handle == kNoWindow || event.xfocus.detail == NotifyInferior || windows[handle].isForeign)
        return;
    // The keyboard left a box being edited in a host's window (for the host's window, another
    // program's, or a window manager's grab that moves it on): the host's window is watched for
    // its activation. Return or Escape, which end the typing, gave the keyboard back before.
    if (isKeyboardTaken && event.xfocus.mode != NotifyUngrab &&
        IsAboutTheWindow(event.xfocus.detail) && IsInHostWindow(handle) &&
        GetFocus() != kNoWindow && GetClassName(GetFocus()) == kEditClass)
        WatchHostActivation(handle);
    // A move into one of the window's own X children keeps it active, and so do the focus
    // changes of a grab.
    if (event.xfocus.mode != NotifyNormal)
        return;
    if (IsTopLevelWindow(handle))
    {
        // The focus left the window for another program's (or for none): ours is no longer the
        // active one. Between two of our windows the next FocusIn activates the other one.
        if (GetActiveWindow() == handle)
            SetActiveWindow(kNoWindow);
        return;
    }
    if (IsAboutTheWindow(event.xfocus.detail) && embeddedFocus == handle)
    {
        embeddedFocus = kNoWindow;
        // The keys go on to the host's window, unless the keyboard moved to another window of
        // ours in it.
        Window focused = 0;
        int revert = 0;
        XGetInputFocus(display, &focused, &revert);
        const WindowHandle wrapper = FindHostWrapper(handle);
        if (const WindowHandle now = FindHandle(focused);
            now == kNoWindow || FindHostWrapper(now) != wrapper)
            SelectKeys(wrapper, false);
    }
    NoteKeyboardLeft(handle, event.xfocus.detail);
}

void CX11Backend::NoteKeyboardLeft(WindowHandle handle, int detail)
{
    if (IsAboutTheWindow(detail) && handle == takingWindow &&
        GetClockMs() - takingMs <= kKeepKeyboardMs && retakeCount < kMaxKeyboardRetakes)
        isKeyboardCheckDue = true;
}

void CX11Backend::KeepKeyboardForEdit()
{
    if (!isKeyboardCheckDue)
        return;
    const auto taking = windows.find(takingWindow);
    if (taking == windows.end() || GetClockMs() - takingMs > kKeepKeyboardMs)
    {
        isKeyboardCheckDue = false;
        return;
    }
    // The click is handled once our focus is where it put it: a box being edited keeps the
    // keyboard; until then the focus may not have reached the box.
    const WindowHandle focus = GetFocus();
    if (focus == kNoWindow || GetClassName(focus) != kEditClass ||
        FindEmbeddedWindow(focus) != takingWindow)
        return;
    isKeyboardCheckDue = false;
    const WindowHandle wrapper = GetAncestor(takingWindow, Ga::Root);
    const auto foreign = windows.find(wrapper);
    if (foreign == windows.end() || !foreign->second.isForeign)
        return;
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    const XWindowId taker = taking->second.xid;
    // Back with us already, or with another program (a real move, which stays).
    if (focused == None || focused == PointerRoot || IsInsideXWindow(focused, taker) ||
        !IsInsideXWindow(focused, FindHostTopLevel(foreign->second.xid)))
        return;
    ++retakeCount;
    SelectKeys(wrapper, true);
    takingSerial = NextRequest(display);
    XSetInputFocus(display, taker, RevertToParent, CurrentTime);
}

WindowHandle CX11Backend::FindHostWrapper(WindowHandle window) const
{
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    const auto found = windows.find(topLevel);
    return found != windows.end() && found->second.isForeign && topLevel != window ? topLevel
                                                                                   : kNoWindow;
}

bool CX11Backend::IsInHostWindow(WindowHandle window) const
{
    return FindHostWrapper(window) != kNoWindow;
}

void CX11Backend::SelectKeys(WindowHandle wrapper, bool isSelected)
{
    if (wrapper == kNoWindow ||
        (isSelected ? !keyedWrappers.insert(wrapper).second : keyedWrappers.erase(wrapper) == 0))
        return;
    for (const auto& [handle, window] : windows)
        if (!window.isForeign && window.xid != 0 && FindHostWrapper(handle) == wrapper)
            XSelectInput(display, window.xid, GetEventMask(handle));
}

void CX11Backend::ApplyAskedFocus()
{
    WindowHandle asked = std::exchange(askedFocus, kNoWindow);
    // The click is handled: our focus is where it put it (a box already focused gets no new
    // focus, yet is being edited again).
    if (std::exchange(isPressHandled, false) && asked == kNoWindow)
        asked = GetFocus();
    if (std::exchange(isFocusLost, false) && asked == kNoWindow && GetFocus() == kNoWindow &&
        embeddedFocus != kNoWindow && IsInHostWindow(embeddedFocus))
    {
        GiveKeyboardBack();
        return;
    }
    if (asked == kNoWindow || GetFocus() != asked)
        return;
    // A click in a host's window may open a box of ours of its own (a value's box), which the
    // keys reach through the window clicked.
    const bool isClicked = pressedWindow != kNoWindow && IsWindow(pressedWindow) &&
                           GetClockMs() - pressedMs <= kKeepKeyboardMs;
    const bool isBox = GetClassName(asked) == kEditClass;
    WindowHandle embedded = FindEmbeddedWindow(asked);
    if (embedded == kNoWindow && isClicked && isBox && IsTopLevelWindow(asked))
        embedded = FindEmbeddedWindow(pressedWindow);
    if (embedded == kNoWindow)
        return;
    // In a host's window the editor holds the keyboard only while a box of it is being edited:
    // the keys its controls do not use are the host's (its transport, its shortcuts).
    const bool isInHost = IsInHostWindow(embedded);
    if (isInHost && !isBox)
    {
        if (embeddedFocus == embedded && isKeyboardTaken)
            GiveKeyboardBack();
        return;
    }
    if (embedded == embeddedFocus)
        return;
    // A window not shown yet cannot take the focus: the round after it is shown gives it.
    if (!windows[embedded].isMapped)
    {
        askedFocus = asked;
        return;
    }
    if (isInHost)
    {
        // At the click's time when a click put the focus there, so that a later move of the
        // keyboard elsewhere (the musician's) stays.
        const bool isClickedHere = isClicked && FindEmbeddedWindow(pressedWindow) == embedded;
        TakeKeyboardAt(isClickedHere ? pressedWindow : embedded,
                       isClickedHere ? pressedTime : CurrentTime);
        return;
    }
    // Its FocusIn passes the focus on to a hosted editor's window inside it.
    XSetInputFocus(display, windows[embedded].xid, RevertToParent, CurrentTime);
}

void CX11Backend::FollowEmbeddedPress(WindowHandle handle, unsigned long time)
{
    const WindowHandle topLevel = GetAncestor(handle, Ga::Root);
    if (topLevel == kNoWindow || IsWindowEnabled(topLevel))
    {
        // In a host's window the keyboard is taken once the click is handled, and only for a
        // box it leaves being edited.
        if (IsInHostWindow(handle))
        {
            pressedWindow = handle;
            pressedTime = time;
            pressedMs = GetClockMs();
            return;
        }
        TakeKeyboardAt(handle, time);
        return;
    }
    // A box of ours runs modally over the editor: the keys are the box's, not the editor's. It
    // is owned by the top-level window or by a window inside it.
    for (WindowHandle owner = handle; owner != kNoWindow; owner = GetAncestor(owner, Ga::Parent))
    {
        const WindowHandle box = GetLastActivePopup(owner);
        if (box != owner)
        {
            boxAskedForward = box;
            return;
        }
        if (owner == topLevel)
            return;
    }
}


void CX11Backend::BringModalBoxForward()
{
    const WindowHandle box = std::exchange(boxAskedForward, kNoWindow);
    if (box != kNoWindow && IsWindow(box))
        SetForegroundWindow(box);
}

void CX11Backend::TakeKeyboardAt(WindowHandle handle, unsigned long time)
{
    // The box has the keyboard again: the host's window needs no watching.
    StopWatchingHost();
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    // A window of ours inside the same embedded window hands the focus on within it: the window
    // noted before stays the one to give it back to.
    const WindowHandle focusHandle = FindHandle(focus);
    const bool isOurs = focusHandle != kNoWindow &&
                        FindEmbeddedWindow(focusHandle) == FindEmbeddedWindow(handle);
    if (focus != None && !isOurs)
    {
        keyboardGiver = focus;
        isKeyboardTaken = true;
    }
    SelectKeys(FindHostWrapper(handle), true);
    if (focus != windows[handle].xid)
        takingSerial = NextRequest(display);
    XSetInputFocus(display, windows[handle].xid, RevertToParent, time);
    takingWindow = handle;
    takingMs = GetClockMs();
    retakeCount = 0;
    // A host that moved the keyboard to its own window after the click but before our request
    // reached the server has it still (a request at the click's time is refused after a later
    // move): looked at once the click is handled.
    isKeyboardCheckDue = true;
}

void CX11Backend::GiveKeyboardBack()
{
    // The typing ended: the keyboard goes where it went, not back to the box.
    takingWindow = kNoWindow;
    StopWatchingHost();
    isKeyboardCheckDue = false;
    if (!std::exchange(isKeyboardTaken, false))
        return;
    for (const WindowHandle wrapper : std::set<WindowHandle>(keyedWrappers))
        SelectKeys(wrapper, false);
    // The window may have gone meanwhile: the failed request is dropped by our error handler.
    XSetInputFocus(display, keyboardGiver,
                   keyboardGiver == PointerRoot ? RevertToPointerRoot : RevertToParent,
                   CurrentTime);
    XFlush(display);
}

void CX11Backend::FollowEditKey(WindowHandle window, unsigned virtualKey)
{
    // The box may be in a window of ours of its own (a value's box the click opened), which the
    // keys reach through the embedded window as long as it holds the server's focus.
    if ((virtualKey != Vk::Return && virtualKey != Vk::Escape) || embeddedFocus == kNoWindow ||
        GetClassName(window) != kEditClass)
        return;
    GiveKeyboardBack();
}

WindowHandle CX11Backend::FindEmbeddedWindow(WindowHandle window) const
{
    for (WindowHandle current = window; current != kNoWindow;
         current = GetAncestor(current, Ga::Parent))
    {
        const auto found = windows.find(current);
        if (found == windows.end())
            continue;
        return found->second.isForeign || IsTopLevelWindow(current) ? kNoWindow : current;
    }
    return kNoWindow;
}

XWindowId CX11Backend::FindForeignChild(XWindowId xid) const
{
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A hosted editor's window may go at any time: a failed request is dropped by our error
    // handler and finds nothing.
    if (XQueryTree(display, xid, &rootWindow, &parent, &children, &count) == 0 ||
        children == nullptr)
        return 0;
    XWindowId found = 0;
    for (unsigned i = count; i-- > 0 && found == 0;)
    {
        XWindowAttributes attributes{};
        if (handles.count(children[i]) == 0 &&
            XGetWindowAttributes(display, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable)
            found = children[i];
    }
    XFree(children);
    return found;
}

} // namespace Platform::X11
