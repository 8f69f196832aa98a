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
    // The part of the monitor left to windows (what a desktop's panels and docks leave); the
    // whole monitor until a backend says otherwise.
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

// The thicknesses (left, top, right, bottom) between the window's client area and the outer
// edge of its top-level window as the desktop shows it: the window's place inside its top-level
// window, the top-level window's own frame and what the desktop adds around it (a window
// manager's frame and title bar). A window that is to lie within a work area may take the work
// area less these. Zero for a dead handle.
[[nodiscard]] CRect GetSurroundOnDesktop(WindowHandle window);

// For backends: forgets every monitor (their handles die), or adds one. The first added is the
// primary monitor. A DPI of 0 is taken as 96.
void RemoveAllMonitors();
MonitorHandle AddMonitor(const CRect& rect, unsigned dpi);
// For backends: the monitor's work area, kept within the monitor; false for a dead handle.
bool SetMonitorWorkArea(MonitorHandle monitor, const CRect& work);
// For backends, once the monitors or a work area changed: posts Msg::DisplayChange to every
// window but the message-only ones, each top-level window before its children.
void AnnounceDisplayChange();

} // namespace Platform
