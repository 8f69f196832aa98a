// Where windows may lie on an X desktop: the work area the window manager leaves beside its
// panels and docks, and the frame it puts around a top-level window.
#include "Platform/X11/X11Backend.h"

#include "Platform/Display.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>

#include <algorithm>
#include <cstddef>

namespace Platform::X11
{

namespace
{

// What a window manager that tells no frame is taken to add: a title bar above, a thin edge
// elsewhere.
constexpr int kGuessedEdge = 4;
constexpr int kGuessedTitle = 32;

} // namespace

std::vector<long> CX11Backend::ReadCardinals(XWindowId window, XAtom property)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, XA_CARDINAL, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && type == XA_CARDINAL && format == 32)
    {
        // Xlib hands 32-bit items as longs.
        const auto* const items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr)
        XFree(data);
    return values;
}

bool CX11Backend::ReadWorkArea()
{
    const MonitorHandle monitor = GetPrimaryMonitor();
    CMonitorInfo info;
    if (!GetMonitorInfo(monitor, info))
        return false;
    // One area per virtual desktop; the current one's.
    const std::vector<long> areas = ReadCardinals(root, netWorkArea);
    const std::vector<long> current = ReadCardinals(root, netCurrentDesktop);
    std::size_t desktop = current.size() == 1 && current[0] > 0
        ? static_cast<std::size_t>(current[0]) : 0;
    if (areas.size() < 4 * (desktop + 1))
        desktop = 0;
    CRect work = info.monitor;
    if (areas.size() >= 4 * (desktop + 1) && areas[4 * desktop + 2] > 0 &&
        areas[4 * desktop + 3] > 0)
    {
        const long* const area = &areas[4 * desktop];
        work = {static_cast<int>(area[0]), static_cast<int>(area[1]),
            static_cast<int>(area[0] + area[2]), static_cast<int>(area[1] + area[3])};
    }
    SetMonitorWorkArea(monitor, work);
    const CRect before = info.work;
    return GetMonitorInfo(monitor, info) && info.work != before;
}

void CX11Backend::FollowScreenSize(int width, int height)
{
    const MonitorHandle monitor = GetPrimaryMonitor();
    CMonitorInfo info;
    const CRect screen{0, 0, width, height};
    if (width <= 0 || height <= 0 || (GetMonitorInfo(monitor, info) && info.monitor == screen))
        return;
    const unsigned dpi = GetMonitorDpi(monitor);
    RemoveAllMonitors();
    AddMonitor(screen, dpi);
    ReadWorkArea();
    AnnounceDisplayChange();
}

CRect CX11Backend::GetDesktopFrame(WindowHandle topLevel)
{
    if (!IsGuiThread())
        return {};
    const auto found = windows.find(topLevel);
    if (found == windows.end() || found->second.xid == 0)
        return {};
    // Up to the root's child (the manager's frame, or the top-level window itself while it has
    // none); the frame's extents are told on the top-level client window on the way.
    const XWindowId xid = found->second.xid;
    XWindowId outer = xid;
    std::vector<long> extents = ReadCardinals(xid, netFrameExtents);
    XWindowId extentsOwner = xid;
    for (;;)
    {
        const XWindowId parent = QueryParent(outer);
        if (parent == 0)
            return {};
        if (parent == root)
            break;
        outer = parent;
        if (extents.size() != 4)
        {
            extents = ReadCardinals(outer, netFrameExtents);
            extentsOwner = outer;
        }
    }
    Window rootWindow = 0;
    int outerX = 0;
    int outerY = 0;
    unsigned outerWidth = 0;
    unsigned outerHeight = 0;
    unsigned border = 0;
    unsigned depth = 0;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XGetGeometry(display, outer, &rootWindow, &outerX, &outerY, &outerWidth, &outerHeight,
                      &border, &depth) ||
        !XTranslateCoordinates(display, xid, rootWindow, 0, 0, &x, &y, &child))
        return {};
    // Left and above: all that lies between the outer edge and the window (the manager's frame,
    // a host's own window around a foreign one); right and below: the frame's extents.
    const int outerBorder = static_cast<int>(border);
    CRect frame{x - outerX, y - outerY, outerBorder, outerBorder};
    if (extents.size() == 4)
    {
        frame.right += static_cast<int>(extents[1]);
        frame.bottom += static_cast<int>(extents[3]);
        if (extentsOwner == outer)
        {
            // Told before the manager put the window into its frame: the frame comes around it.
            frame.left += static_cast<int>(extents[0]);
            frame.top += static_cast<int>(extents[2]);
        }
    }
    else if (IsManagerRunning())
    {
        // A manager runs and told nothing (yet): at least a guessed frame, a title bar above
        // (what lies between is taken when it is more).
        frame.left = std::max(frame.left, kGuessedEdge);
        frame.top = std::max(frame.top, kGuessedTitle);
        frame.right += kGuessedEdge;
        frame.bottom += kGuessedEdge;
    }
    return frame;
}

bool CX11Backend::IsManagerRunning()
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const bool isRunning =
        XGetWindowProperty(display, root, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &remaining, &data) == Success &&
        data != nullptr && count == 1;
    if (data != nullptr)
        XFree(data);
    return isRunning;
}

} // namespace Platform::X11
