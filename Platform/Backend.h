// What a backend of the window system decides: its clock, what a thread does when it would block,
// how long a wait may last, and who sees each message delivered to a window.
#pragma once

#include "Platform/Types.h"

#include <cstdint>

namespace Mirren::System
{
class IPerformanceCounter;
}

namespace Platform
{

// One backend serves the whole process; it is installed once and lives as long as the process.
// Every operation may be called from any thread.
class IBackend
{
public:
    // The clock of timers, message times and run-loop timers, in nanoseconds.
    [[nodiscard]] virtual const Mirren::System::IPerformanceCounter& GetClock() const = 0;
    // True when the clock moves only when told: waits then never sleep towards a timer, and
    // OnIdle is where time passes.
    [[nodiscard]] virtual bool IsClockVirtual() const = 0;
    // The calling thread would block in a wait. earliestDueCount: the clock count at which the
    // next of its timers falls due, -1 without one. True when the backend did something instead,
    // so that the wait looks around again.
    virtual bool OnIdle(std::int64_t earliestDueCount) = 0;
    // How long (real time) a blocking wait of the calling thread that watches no descriptor may
    // last before the backend is told of it; -1 without limit.
    [[nodiscard]] virtual int GetStallLimitMs() const = 0;
    // Such a wait passed its limit; what names the wait. It may return, and the wait goes on.
    virtual void OnStall(const char* what) = 0;
    // A message is about to reach the window's procedure, on the window's thread.
    virtual void OnDeliver(WindowHandle window, MessageId message, WParam wParam,
        LParam lParam) = 0;
    // A context drawing on the window's pixels was released (EndPaint included): what it drew
    // may be shown. Any thread.
    virtual void OnWindowDrawn(WindowHandle /*window*/) {}
    // The calling thread handled everything that was ready and returns to a host's run loop
    // (PumpReady, HostRunLoop.h).
    virtual void OnPumped() {}
    // A press of the left button at point (screen coordinates) on the caption of the top-level
    // window asks to move it, on the window's thread. True when the backend hands the move to
    // the desktop (its window manager moves the window while the button is held).
    virtual bool OnCaptionPressed(WindowHandle /*window*/, CPoint /*point*/) { return false; }
    // What the desktop adds around the top-level window, outside its own frame (a window
    // manager's frame and title bar), as thicknesses (left, top, right, bottom); on the window's
    // thread. None by default.
    virtual CRect GetDesktopFrame(WindowHandle /*topLevel*/) { return {}; }
    // The top-level window was brought to the front and activated (SetForegroundWindow), on
    // its thread: a desktop of the backend's raises it there too and gives it the keyboard.
    virtual void OnBroughtForward(WindowHandle /*topLevel*/) {}
    virtual ~IBackend() {}
};

// Until a backend is installed: the system clock, nothing done when idle, no wait limit.
[[nodiscard]] IBackend& GetBackend() noexcept;
// Installs the process's backend (not owned; it must outlive every use). Null restores the
// default.
void SetBackend(IBackend* backend) noexcept;

// The backend's clock, for stopwatches and loops that must follow the windows' time.
[[nodiscard]] const Mirren::System::IPerformanceCounter& GetClock() noexcept;
// The backend's clock in whole milliseconds.
[[nodiscard]] std::int64_t GetClockMs() noexcept;

} // namespace Platform
