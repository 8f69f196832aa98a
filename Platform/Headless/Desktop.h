// The headless desktop as tests drive it: one per process, on a virtual clock, with the thread
// that resets it as its GUI thread.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <functional>

namespace Platform::Headless
{

// How long a wait of the GUI thread that nothing can end may last before the desktop stops the
// process with a message, so that a test that would hang fails instead.
inline constexpr int kDefaultStallLimitMs = 10'000;

// Installs the headless backend when it is not yet installed and makes the calling thread the
// GUI thread. Destroys every window (those of the GUI thread with their messages, others
// silently), drops the classes registered since, the GUI thread's posted messages, quit request,
// timers and run-loop registrations, the idle steps, and sets the clock to 0 and the stall limit
// to its default. The desktop then has one monitor, (0, 0, 1920, 1080) at 96 DPI, the DPI entry
// points, unswapped mouse buttons, and the calling thread and the process are DPI unaware; the
// input state is cleared (keys and buttons up, no focus, active window, capture or tracking,
// pointer at (0, 0), the arrow cursor); menus and dialogs have no script (Dialogs.h).
void Reset();
// Moves the virtual clock forward; timers that fall due are served by the GUI thread's next
// wait or Pump.
void AdvanceClock(std::int64_t ms);
// Runs the calling thread's queue until nothing is left: sent messages, run-loop descriptors and
// timers, posted messages and due timers, each dispatched. Stops before a quit request, which
// stays in the queue.
void Pump();
// Queues a step that runs, once, the next time the GUI thread would block in a wait (before the
// clock jumps to the next timer), so that tests drive modal loops and waits from inside.
void WhenIdle(std::function<void()> step);
// Sets the stall limit (real time, milliseconds) of the GUI thread's waits.
void SetStallLimitMs(int limitMs);

// Adds a monitor at that place of the virtual screen (physical pixels) with that DPI. Windows
// already shown are told by Msg::DisplayChange, posted; their DPI stays.
MonitorHandle AddMonitor(const CRect& rect, unsigned dpi);
// Removes every monitor, the default one included, so that a test lays out its own; windows
// are told as by AddMonitor.
void RemoveMonitors();
// Sets the monitor's work area (Platform::SetMonitorWorkArea) and tells the windows as by
// AddMonitor; false for a dead handle.
bool SetWorkArea(MonitorHandle monitor, const CRect& work);
// Whether the DPI entry points exist (GetDpiApi answers null without them).
void SetDpiSupport(bool isSupported);
// Whether the primary and secondary mouse buttons are exchanged.
void SetSwapButtons(bool isSwapped);

} // namespace Platform::Headless
