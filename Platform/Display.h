// Monitors: where they lie on the virtual screen (in physical pixels), their DPI, and which
// monitor a point or a window is on.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Platform
{

// MonitorFromPoint and MonitorFromWindow: what to answer when nothing matches.
namespace MonitorDefault
{
inline constexpr unsigned ToNull = 0;
inline constexpr unsigned ToPrimary = 1;
inline constexpr unsigned ToNearest = 2;
} // namespace MonitorDefault

// CMonitorInfo::flags.
namespace MonitorInfoFlag
{
inline constexpr std::uint32_t Primary = 1;
} // namespace MonitorInfoFlag

struct CMonitorInfo
{
    // Physical pixels on the virtual screen.
    CRect monitor;
    // The same: the desktop keeps no task bars.
    CRect work;
    std::uint32_t flags = 0;
};

// The monitor holding the point (physical pixels); otherwise as flags say.
[[nodiscard]] MonitorHandle MonitorFromPoint(CPoint point, unsigned flags);
// The monitor that the window's top-level window overlaps most; otherwise, also for a dead
// handle, as flags say.
[[nodiscard]] MonitorHandle MonitorFromWindow(WindowHandle window, unsigned flags);
// False for a dead handle.
bool GetMonitorInfo(MonitorHandle monitor, CMonitorInfo& info);
// The first monitor added; null when there is none.
[[nodiscard]] MonitorHandle GetPrimaryMonitor();
// The monitor's DPI (the same on both axes); 0 for a dead handle.
[[nodiscard]] unsigned GetMonitorDpi(MonitorHandle monitor);
[[nodiscard]] int GetMonitorCount();
// The rectangle around every monitor; empty without monitors.
[[nodiscard]] CRect GetVirtualScreen();

// For backends: forgets every monitor (their handles die), or adds one. The first added is the
// primary monitor. A DPI of 0 is taken as 96.
void RemoveAllMonitors();
MonitorHandle AddMonitor(const CRect& rect, unsigned dpi);

} // namespace Platform
