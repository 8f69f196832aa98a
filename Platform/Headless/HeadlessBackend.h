// Inside the headless desktop: the backend it installs. Tests use Desktop.h and MessageSpy.h.
#pragma once

#include "Platform/Backend.h"

#include "Mirren/System/PerformanceCounter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Mirren::System
{
class CThreadWaiter;
}

namespace Platform
{
class CThreadQueue;
}

namespace Platform::Headless
{

class CMessageSpy;

// Installs the scripted provider of menus and dialogs (Dialogs.h) and forgets every script,
// reporter and beep.
void ResetDialogs();

// A clock that moves only when told.
class CVirtualClock : public Mirren::System::IPerformanceCounter
{
public:
    [[nodiscard]] std::int64_t GetCount() const override { return count.load(); }
    void Set(std::int64_t newCount) { count.store(newCount); }
    // Never moves backwards.
    void MoveTo(std::int64_t newCount);
    void Advance(std::int64_t counts) { count.fetch_add(counts); }

private:
    std::atomic<std::int64_t> count{0};
};

class CHeadlessBackend : public IBackend
{
public:
    // Installed on first use; lives as long as the process.
    static CHeadlessBackend& Get();

    const Mirren::System::IPerformanceCounter& GetClock() const override { return clock; }
    bool IsClockVirtual() const override { return true; }
    bool OnIdle(std::int64_t earliestDueCount) override;
    int GetStallLimitMs() const override;
    void OnStall(const char* what) override;
    void OnDeliver(WindowHandle window, MessageId message, WParam wParam,
        LParam lParam) override;

    [[nodiscard]] CVirtualClock& GetVirtualClock() noexcept { return clock; }
    // Makes the calling thread the GUI thread.
    void SetGuiThread();
    // The GUI thread's queue, where injected input goes; null before SetGuiThread.
    [[nodiscard]] std::shared_ptr<CThreadQueue> GetGuiQueue() const;
    // Wakes the GUI thread's wait, if any.
    void WakeGuiThread();
    void AddStep(std::function<void()> step);
    void ClearSteps();
    void SetStallLimitMs(int limitMs) { stallLimitMs.store(limitMs); }
    void AddSpy(CMessageSpy* spy);
    void RemoveSpy(const CMessageSpy* spy);

private:
    CHeadlessBackend() = default;
    [[nodiscard]] bool IsGuiThread() const;

    CVirtualClock clock;
    std::atomic<std::uint32_t> guiThreadId{0};
    std::atomic<int> stallLimitMs{0};
    mutable std::mutex mutex;
    // Guarded by mutex.
    std::shared_ptr<Mirren::System::CThreadWaiter> guiWaiter;
    std::shared_ptr<CThreadQueue> guiQueue;
    std::deque<std::function<void()>> steps;
    std::vector<CMessageSpy*> spies;
};

} // namespace Platform::Headless
