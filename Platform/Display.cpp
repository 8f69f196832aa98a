// The monitors of the desktop.
#include "Platform/Display.h"

#include "Platform/Backend.h"
#include "Platform/Desktop.h"
#include "Platform/Dpi.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

namespace Platform
{

namespace
{

// Keeps the list of monitors and answers which one a point or a window is on, what its DPI and
// work area are, and what rectangle surrounds them all. A backend fills the list with
// RemoveAllMonitors, AddMonitor and SetMonitorWorkArea, then calls AnnounceDisplayChange to tell
// the windows. The list has its own mutex, separate from the desktop's, which guards the window
// records. The functions take the two one after the other: window geometry and handles are copied
// out under the desktop's lock and used after it is released.
struct CMonitor
{
    MonitorHandle handle = kNoMonitor;
    CRect rect;
    unsigned dpi = kDefaultDpi;
    // Equal to rect when the monitor is added; SetMonitorWorkArea keeps it inside rect.
    CRect work;
};

struct CMonitors
{
    std::mutex mutex;
    // Guarded by mutex; the first is the primary monitor.
    std::vector<CMonitor> list;
    // Handles are never reused, so that a handle of a removed monitor stays dead.
    std::uint64_t nextHandle = 1;
};

CMonitors& GetMonitors()
{
    // Never destroyed: windows of threads that outlive static destruction may still ask.
    static CMonitors* const monitors = new CMonitors();
    return *monitors;
}

bool IsPointInMonitor(const CRect& rect, CPoint point)
{
    // Right and bottom are exclusive, so a point on the seam of two monitors belongs to one of
    // them: with 0..1920 and 1920..3840 side by side, x = 1920 lies on the second.
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
        point.y < rect.bottom;
}

long long OverlapArea(const CRect& a, const CRect& b)
{
    const long long width = std::min(a.right, b.right) - std::max(a.left, b.left);
    const long long height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides are checked before multiplying, because rectangles apart on both axes give two
    // negative lengths whose product would pass for an area. For 0..100 and 150..250 the width is
    // 100 - 150 = -50.
    return width > 0 && height > 0 ? width * height : 0;
}

// How far the point lies outside the rectangle (squared), 0 inside.
long long DistanceSquared(const CRect& rect, CPoint point)
{
    // Distance is counted to the last pixel inside, right - 1, so a point just past the edge is
    // not taken for one inside: for 0..1920, x = 1920 gives 1 and x = -5 gives 5.
    const long long dx = point.x < rect.left ? rect.left - point.x
        : point.x >= rect.right             ? point.x - (rect.right - 1)
                                            : 0;
    const long long dy = point.y < rect.top ? rect.top - point.y
        : point.y >= rect.bottom            ? point.y - (rect.bottom - 1)
                                            : 0;
    return dx * dx + dy * dy;
}

// Caller holds the lock.
const CMonitor* FindMonitor(const CMonitors& monitors, MonitorHandle handle)
{
    // The pointer returned leads into the list, so it holds only while the lock does: adding or
    // clearing monitors can invalidate it.
    for (const CMonitor& monitor : monitors.list)
        if (monitor.handle == handle)
            return &monitor;
    return nullptr;
}

// Caller holds the lock.
MonitorHandle Fallback(const CMonitors& monitors, unsigned flags, CPoint near)
{
    // An empty list answers null whatever the flags, which also makes the front() calls below
    // valid.
    if (monitors.list.empty() || flags == MonitorDefault::ToNull)
        return kNoMonitor;
    // Flags other than ToNull and ToNearest all count as ToPrimary.
    if (flags != MonitorDefault::ToNearest)
        return monitors.list.front().handle;
    const CMonitor* nearest = &monitors.list.front();
    // The strict comparison leaves a tie with the earlier monitor, so the primary wins over others
    // equally near.
    for (const CMonitor& monitor : monitors.list)
        if (DistanceSquared(monitor.rect, near) < DistanceSquared(nearest->rect, near))
            nearest = &monitor;
    return nearest->handle;
}

// The window's top-level rectangle in screen coordinates; false for a dead handle or a root.
bool GetTopLevelRect(WindowHandle window, CRect& rect)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* record = desktop.Find(window);
    if (record == nullptr || desktop.IsRoot(window))
        return false;
    // A child is judged by the top-level window it sits in. The climb relies on each window below
    // that level having a parent record, and the root is turned away above.
    while (!IsTopLevel(desktop, *record))
        record = desktop.Find(record->parent);
    rect = record->rect;
    return true;
}

} // namespace

MonitorHandle MonitorFromPoint(CPoint point, unsigned flags)
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    for (const CMonitor& monitor : monitors.list)
        if (IsPointInMonitor(monitor.rect, point))
            return monitor.handle;
    return Fallback(monitors, flags, point);
}

MonitorHandle MonitorFromWindow(WindowHandle window, unsigned flags)
{
    CRect rect;
    // Read before the monitors' lock is taken, so the two locks do not nest.
    const bool isWindow = GetTopLevelRect(window, rect);
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    const CMonitor* best = nullptr;
    long long bestArea = 0;
    // The area must beat bestArea, which starts at 0: a monitor the window does not touch is not
    // chosen, and equal overlaps go to the earlier monitor.
    for (const CMonitor& monitor : monitors.list)
        if (const long long area = OverlapArea(monitor.rect, rect); isWindow && area > bestArea)
        {
            best = &monitor;
            bestArea = area;
        }
    if (best != nullptr)
        return best->handle;
    // A dead handle has no position to measure from, so ToNearest becomes ToPrimary; ToNull still
    // answers null.
    if (!isWindow)
        return Fallback(monitors, flags == MonitorDefault::ToNearest ? MonitorDefault::ToPrimary
                                                                     : flags, {});
    // Reached by a window off every monitor, and by one of zero size, whose overlap is 0 even in
    // the middle of a monitor. For the latter, ToNearest still finds the monitor holding it, at
    // distance 0.
    const CPoint centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    return Fallback(monitors, flags, centre);
}

bool GetMonitorInfo(MonitorHandle handle, CMonitorInfo& info)
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    const CMonitor* const monitor = FindMonitor(monitors, handle);
    if (monitor == nullptr)
        return false;
    info.monitor = monitor->rect;
    info.work = monitor->work;
    // Being primary is a matter of place in the list, not a stored mark, so reordering the list
    // would change the primary monitor.
    info.flags = monitor == &monitors.list.front() ? MonitorInfoFlag::Primary : 0;
    return true;
}

MonitorHandle GetPrimaryMonitor()
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    return monitors.list.empty() ? kNoMonitor : monitors.list.front().handle;
}

unsigned GetMonitorDpi(MonitorHandle handle)
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    const CMonitor* const monitor = FindMonitor(monitors, handle);
    return monitor != nullptr ? monitor->dpi : 0;
}

int GetMonitorCount()
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    return static_cast<int>(monitors.list.size());
}

CRect GetVirtualScreen()
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    if (monitors.list.empty())
        return {};
    // Starts inside out, so that the first monitor replaces all four sides. With no monitors these
    // extremes would remain, hence the early return above.
    CRect bounds{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const CMonitor& monitor : monitors.list)
    {
        bounds.left = std::min(bounds.left, monitor.rect.left);
        bounds.top = std::min(bounds.top, monitor.rect.top);
        bounds.right = std::max(bounds.right, monitor.rect.right);
        bounds.bottom = std::max(bounds.bottom, monitor.rect.bottom);
    }
    return bounds;
}

void RemoveAllMonitors()
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    // nextHandle is left running; starting it again would bring old handles back to life for new
    // monitors.
    monitors.list.clear();
}

MonitorHandle AddMonitor(const CRect& rect, unsigned dpi)
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    const MonitorHandle handle{monitors.nextHandle++};
    monitors.list.push_back({handle, rect, dpi == 0 ? kDefaultDpi : dpi, rect});
    return handle;
}

bool SetMonitorWorkArea(MonitorHandle handle, const CRect& work)
{
    CMonitors& monitors = GetMonitors();
    const std::lock_guard lock(monitors.mutex);
    for (CMonitor& monitor : monitors.list)
        if (monitor.handle == handle)
        {
            const CRect& whole = monitor.rect;
            const int left = std::clamp(work.left, whole.left, whole.right);
            const int top = std::clamp(work.top, whole.top, whole.bottom);
            // Right and bottom are clamped from the already clamped left and top, so the area
            // cannot turn inside out. On a monitor 0..1920, a work area 2000..2100 becomes
            // 1920..1920, empty but well formed.
            monitor.work = {left, top, std::clamp(work.right, left, whole.right),
                std::clamp(work.bottom, top, whole.bottom)};
            return true;
        }
    return false;
}

void AnnounceDisplayChange()
{
    constexpr WParam kBitsPerPixel = 32;
    CMonitorInfo primary;
    // Width goes in the low 16 bits and height in the next 16: 1920 × 1080 gives 0x04380780.
    // Without a primary monitor the size is 0.
    const LParam size = GetMonitorInfo(GetPrimaryMonitor(), primary)
        ? static_cast<LParam>((primary.monitor.GetWidth() & 0xFFFF) |
              ((primary.monitor.GetHeight() & 0xFFFF) << 16))
        : 0;
    std::vector<WindowHandle> windows;
    {
        // The lock covers just the gathering of handles; the posting below happens after its
        // release.
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const root = desktop.Find(desktop.GetDesktopRoot());
        if (root != nullptr)
            for (const WindowHandle topLevel : root->children)
                CollectTree(desktop, topLevel, windows);
    }
    // Posted, not sent: a change made of several steps (the monitors laid anew) is read whole,
    // and no window rebuilds itself inside the backend's call.
    for (const WindowHandle window : windows)
        PostMessage(window, Msg::DisplayChange, kBitsPerPixel, size);
}

CRect GetSurroundOnDesktop(WindowHandle window)
{
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    CRect outer;
    CRect topClient;
    CRect client;
    CPoint clientOrigin;
    // One failed query gives all zeros rather than a surround computed from half-filled
    // rectangles.
    if (topLevel == kNoWindow || !GetWindowRect(topLevel, outer) ||
        !GetClientRect(topLevel, topClient) || !GetClientRect(window, client) ||
        !ClientToScreen(window, clientOrigin))
        return {};
    // The top-level window's own frame on the right and at the bottom; its children's place
    // inside it is not known beyond their left and top.
    CPoint topOrigin;
    ClientToScreen(topLevel, topOrigin);
    const CRect desktop = GetBackend().GetDesktopFrame(topLevel);
    // Left and top are measured from the window's own client area, right and bottom from the
    // top-level window's. With outer 100..500, a client origin of 108, a top-level client width of
    // 384 and 2 added by the desktop on each side, left is 108 - 100 + 2 = 10 and right is 500 -
    // (108 + 384) + 2 = 10.
    return {clientOrigin.x - outer.left + desktop.left, clientOrigin.y - outer.top + desktop.top,
        outer.right - (topOrigin.x + topClient.GetWidth()) + desktop.right,
        outer.bottom - (topOrigin.y + topClient.GetHeight()) + desktop.bottom};
}

} // namespace Platform
