// The host's windows around a wrapped foreign window: the host's top-level window, which the
// window manager keeps our owned windows above, and whether a window of another client's lies in
// it (where a host moves the keyboard to its own windows); an X window's parent on the server.
#include "Platform/X11/X11Backend.h"

#include <X11/Xlib.h>

#include <vector>

namespace Platform::X11
{

XWindowId CX11Backend::QueryParent(XWindowId window)
{
    Window rootWindow = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &rootWindow, &parent, &children, &count) == 0)
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

XWindowId CX11Backend::FindHostTopLevel(XWindowId foreign)
{
    // The foreign window and its ancestors below the root, nearest first.
    std::vector<Window> chain;
    for (Window current = foreign; current != 0 && current != root; current = QueryParent(current))
        chain.push_back(current);
    if (chain.empty())
        return foreign;
    // The host's top-level window is the one the window manager manages (it marks it with its
    // state): the frame the manager put around it, nearer the root, is the manager's window. On a
    // desktop without a manager, or before the manager took the window, it stands on the root.
    for (const Window window : chain)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const bool isManaged = XGetWindowProperty(display, window, wmState, 0, 1, False,
                                                  AnyPropertyType, &type, &format, &count,
                                                  &remaining, &data) == Success &&
                               type != None;
        if (data != nullptr)
            XFree(data);
        if (isManaged)
            return window;
    }
    return chain.back();
}

bool CX11Backend::IsInsideXWindow(XWindowId window, XWindowId ancestor)
{
    for (Window current = window; current != 0 && current != root; current = QueryParent(current))
        if (current == ancestor)
            return true;
    return false;
}

} // namespace Platform::X11
