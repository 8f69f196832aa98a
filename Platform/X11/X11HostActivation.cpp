// A box of ours being edited in a host's window when the host's window is activated again: the
// keyboard left our window for the host's top-level window, another program's or the window
// manager's, and comes back to the host's top-level window by a click on its title bar, by the
// manager's activation or by Alt+Tab. The box gets the keyboard back then, as the box being
// edited in an activated window does; a press on the host's own content leaves it to the host.
#include "Platform/X11/X11Backend.h"

#include "Platform/Controls.h"
#include "Platform/Focus.h"
#include "Platform/WindowClass.h"

#include <X11/Xlib.h>

namespace Platform::X11
{

void CX11Backend::WatchHostActivation(WindowHandle handle)
{
    const WindowHandle wrapper = FindHostWrapper(handle);
    if (wrapper == kNoWindow)
        return;
    const XWindowId host = FindHostTopLevel(windows[wrapper].xid);
    if (host != watchedHost)
        StopWatchingHost();
    interruptedWindow = handle;
    if (watchedHost != 0)
        return;
    watchedHost = host;
    // The wrapped window may be the host's top-level one itself, whose structure we follow.
    XSelectInput(display, host,
                 FocusChangeMask | (host == windows[wrapper].xid ? StructureNotifyMask : 0));
}

void CX11Backend::StopWatchingHost()
{
    interruptedWindow = kNoWindow;
    if (watchedHost == 0)
        return;
    bool isWrapped = false;
    for (const auto& [handle, window] : windows)
        isWrapped = isWrapped || (window.isForeign && window.xid == watchedHost);
    XSelectInput(display, watchedHost, isWrapped ? StructureNotifyMask : NoEventMask);
    watchedHost = 0;
}

void CX11Backend::FollowHostActivation(const XEvent& event)
{
    const int detail = event.xfocus.detail;
    // The focus moves of the manager's grab (Alt+Tab) count, not the grab itself; and only the
    // focus the manager gives the host's top-level window itself. A host that moves the keyboard
    // to a window of its own inside it (its focus window, its own box) keeps it.
    if (event.type != FocusIn || event.xfocus.mode == NotifyGrab ||
        interruptedWindow == kNoWindow ||
        (detail != NotifyNonlinear && detail != NotifyAncestor && detail != NotifyInferior))
        return;
    const WindowHandle focus = GetFocus();
    if (windows.count(interruptedWindow) == 0 || focus == kNoWindow ||
        GetClassName(focus) != kEditClass)
    {
        StopWatchingHost();
        return;
    }
    // A press on the host's own content (not on ours, not on the manager's title bar) gave the
    // host its keyboard: the musician types there now.
    Window rootReturn = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int x = 0;
    int y = 0;
    unsigned mask = 0;
    XWindowAttributes attributes{};
    if (XQueryPointer(display, watchedHost, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) &&
        XGetWindowAttributes(display, watchedHost, &attributes))
    {
        const bool isOverHost = x >= 0 && y >= 0 && x < attributes.width && y < attributes.height;
        const bool isPressed = (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
        Window under = child;
        bool isOverOurs = false;
        while (under != 0 && !isOverOurs)
        {
            isOverOurs = FindHandle(under) != kNoWindow;
            Window deeper = 0;
            int childX = 0;
            int childY = 0;
            if (!XTranslateCoordinates(display, watchedHost, under, x, y, &childX, &childY,
                                       &deeper))
                break;
            under = deeper;
        }
        if (isOverHost && isPressed && !isOverOurs)
        {
            StopWatchingHost();
            return;
        }
    }
    TakeKeyboardAt(interruptedWindow, CurrentTime);
}

} // namespace Platform::X11
