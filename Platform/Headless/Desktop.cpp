// The test API of the headless desktop.
#include "Platform/Headless/Desktop.h"

#include "Platform/Cursor.h"
#include "Platform/Desktop.h"
#include "Platform/Display.h"
#include "Platform/Dpi.h"
#include "Platform/InputState.h"
#include "Platform/Headless/HeadlessBackend.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Metrics.h"
#include "Platform/Styles.h"
#include "Platform/ThreadQueue.h"
#include "Platform/Window.h"

#include "Mirren/System/PerformanceCounter.h"

namespace Platform::Headless
{

namespace
{

// Brings the headless desktop to a known state and lets a test drive it. Reset takes the calling
// thread as GUI thread, tears down what is left over and then sets the defaults again. The clock,
// the idle steps and the stall limit live in the one CHeadlessBackend, while Pump works on the
// calling thread's own queue. The monitor functions change the display first and announce it
// afterwards, so a window handling the message sees the new layout.
constexpr std::int64_t kCountsPerMs = Mirren::System::kPerformanceCountsPerSecond / 1000;
constexpr CRect kDefaultMonitor{0, 0, 1920, 1080};

// The highest windows of the calling thread: those whose parent is not the thread's.
std::vector<WindowHandle> GetHighestWindowsOfThisThread()
{
    // The lock covers the whole walk because the records are read through plain pointers.
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CThreadQueue* const own = GetCurrentQueue().get();
    std::vector<WindowHandle> highest;
    for (const WindowHandle window : desktop.GetAllWindows())
    {
        const CWindowRecord* const record = desktop.Find(window);
        // A window whose parent has no record, or belongs to another thread, counts as highest.
        // With A and its child B both owned here, only A is returned.
        const CWindowRecord* const parent = desktop.Find(record->parent);
        if (record->queue.get() == own && (parent == nullptr || parent->queue.get() != own))
            highest.push_back(window);
    }
    return highest;
}

// Windows of other threads cannot be sent their last messages from here: they are dropped.
void DropRemainingWindows()
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    for (WindowHandle window : desktop.GetAllWindows())
        desktop.Remove(window);
    // Both roots must still have their records after the loop, as the results of Find are
    // dereferenced at once.
    const WindowHandle desktopRoot = desktop.GetDesktopRoot();
    const WindowHandle messageRoot = desktop.GetMessageRoot();
    const auto rootClass = desktop.Find(desktopRoot)->windowClass;
    const auto messageClass = desktop.Find(messageRoot)->windowClass;
    std::erase_if(desktop.classes,
        [&](const auto& c)
        { return c != rootClass && c != messageClass && !c->isSystem; });
}

} // namespace

void Reset()
{
    CHeadlessBackend& backend = CHeadlessBackend::Get();
    backend.SetGuiThread();
    // Steps go before the windows: a handler that waited during DestroyWindow could otherwise run
    // a step left by the previous test.
    backend.ClearSteps();
    for (const WindowHandle window : GetHighestWindowsOfThisThread())
        DestroyWindow(window);
    DropRemainingWindows();
    // Cleared after the windows are destroyed, so that whatever their handlers posted goes too,
    // and before the clock returns to 0, so that no timer keeps a due time of the old clock.
    GetCurrentQueue()->Clear();
    backend.GetVirtualClock().Set(0);
    backend.SetStallLimitMs(kDefaultStallLimitMs);
    RemoveAllMonitors();
    // The qualified names matter: unqualified ones would find this namespace's wrappers, and its
    // AddMonitor also announces a display change.
    Platform::AddMonitor(kDefaultMonitor, kDefaultDpi);
    Platform::SetDpiSupport(true);
    Platform::SetSwapButtons(false);
    ResetDpiAwareness();
    ResetCursor();
    ResetInputState();
    ResetDialogs();
}

void AdvanceClock(std::int64_t ms)
{
    CHeadlessBackend& backend = CHeadlessBackend::Get();
    backend.GetVirtualClock().Advance(ms * kCountsPerMs);
    // Lets a wait already in progress on the GUI thread notice the new time.
    backend.WakeGuiThread();
}

void Pump()
{
    // Called for its effect: it installs the backend on first use.
    CHeadlessBackend::Get();
    while (true)
    {
        const bool didServe = ServeCurrentThread();
        CMessage message;
        // Looks without removing, so that a quit request stays in the queue.
        if (PeekMessage(message, kNoWindow, 0, 0, Peek::NoRemove) && message.id != Msg::Quit)
        {
            if (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
                DispatchMessage(message);
            continue;
        }
        // Serving may have posted more, so the loop ends only after a pass that served nothing and
        // found no message but a quit request.
        if (!didServe)
            return;
    }
}

void WhenIdle(std::function<void()> step)
{
    CHeadlessBackend::Get().AddStep(std::move(step));
}

void SetStallLimitMs(int limitMs)
{
    CHeadlessBackend::Get().SetStallLimitMs(limitMs);
}

MonitorHandle AddMonitor(const CRect& rect, unsigned dpi)
{
    const MonitorHandle monitor = Platform::AddMonitor(rect, dpi);
    AnnounceDisplayChange();
    return monitor;
}

void RemoveMonitors()
{
    RemoveAllMonitors();
    AnnounceDisplayChange();
}

bool SetWorkArea(MonitorHandle monitor, const CRect& work)
{
    if (!SetMonitorWorkArea(monitor, work))
        return false;
    AnnounceDisplayChange();
    return true;
}

void SetDpiSupport(bool isSupported)
{
    Platform::SetDpiSupport(isSupported);
}

void SetSwapButtons(bool isSwapped)
{
    Platform::SetSwapButtons(isSwapped);
}

} // namespace Platform::Headless
