// The headless backend: the virtual clock, idle steps, the stall check and the spies.
#include "Platform/Headless/HeadlessBackend.h"

#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/ThreadQueue.h"
#include "Platform/Window.h"

#include "Mirren/System/ThreadWaiter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Platform::Headless
{

// Lets the GUI thread wait without sleeping towards its timers. OnIdle runs one queued step or
// else moves the clock to the next timer; when neither is possible it returns false, and OnStall
// can stop the process. The mutex guards the waiter, queue, steps and spies, while the clock,
// thread id and stall limit are atomics. MoveTo retries until the count has reached newCount, so
// an Advance past it on another thread is kept.
void CVirtualClock::MoveTo(std::int64_t newCount)
{
    std::int64_t current = count.load();
    while (current < newCount && !count.compare_exchange_weak(current, newCount))
    {
    }
}

CHeadlessBackend& CHeadlessBackend::Get()
{
    // Never destroyed: the window system may still read the clock during static destruction.
    static CHeadlessBackend* const backend = []
    {
        auto* const made = new CHeadlessBackend();
        // Set before the backend is installed, since the member starts at 0.
        made->SetStallLimitMs(kDefaultStallLimitMs);
        SetBackend(made);
        return made;
    }();
    return *backend;
}

bool CHeadlessBackend::IsGuiThread() const
{
    return guiThreadId.load() == GetCurrentThreadId();
}

void CHeadlessBackend::SetGuiThread()
{
    guiThreadId.store(GetCurrentThreadId());
    const std::shared_ptr<CThreadQueue> queue = GetCurrentQueue();
    const std::lock_guard lock(mutex);
    // Has to run on the GUI thread itself, as it fetches the calling thread's waiter.
    guiWaiter = Mirren::System::GetThreadWaiter();
    guiQueue = queue;
}

std::shared_ptr<CThreadQueue> CHeadlessBackend::GetGuiQueue() const
{
    const std::lock_guard lock(mutex);
    return guiQueue;
}

void CHeadlessBackend::WakeGuiThread()
{
    // The copy keeps the waiter alive while it is signalled outside the lock.
    std::shared_ptr<Mirren::System::CThreadWaiter> waiter;
    {
        const std::lock_guard lock(mutex);
        waiter = guiWaiter;
    }
    if (waiter != nullptr)
        waiter->Signal();
}

void CHeadlessBackend::AddStep(std::function<void()> step)
{
    {
        const std::lock_guard lock(mutex);
        steps.push_back(std::move(step));
    }
    // Wakes a wait already in progress so that it can run the step. The lock is released first
    // because WakeGuiThread takes the same mutex, which is not recursive.
    WakeGuiThread();
}

void CHeadlessBackend::ClearSteps()
{
    const std::lock_guard lock(mutex);
    steps.clear();
}

bool CHeadlessBackend::OnIdle(std::int64_t earliestDueCount)
{
    if (!IsGuiThread())
        return false;
    std::function<void()> step;
    {
        const std::lock_guard lock(mutex);
        if (!steps.empty())
        {
            // Taken out of the queue before it runs, and run unlocked, so a step may add steps or
            // wait itself without being run twice.
            step = std::move(steps.front());
            steps.pop_front();
        }
    }
    if (step)
    {
        step();
        return true;
    }
    // A negative count stands for no timer to jump to.
    if (earliestDueCount < 0)
        return false;
    // Time is free here: the wait jumps to the next timer instead of sleeping towards it.
    clock.MoveTo(earliestDueCount);
    return true;
}

int CHeadlessBackend::GetStallLimitMs() const
{
    return IsGuiThread() ? stallLimitMs.load() : -1;
}

void CHeadlessBackend::OnStall(const char* what)
{
    std::fprintf(stderr,
        "Headless desktop: the GUI thread waits in %s and nothing can end the wait (no idle step, "
        "no timer, no watched descriptor, no other thread within %d ms)\n",
        what, stallLimitMs.load());
    std::fflush(stderr);
    std::abort();
}

void CHeadlessBackend::OnDeliver(WindowHandle window, MessageId message, WParam wParam,
    LParam lParam)
{
    // Held while the spies record: RemoveSpy needs the same mutex, so a spy can't be destroyed in
    // the middle of Record.
    const std::lock_guard lock(mutex);
    for (CMessageSpy* const spy : spies)
        spy->Record({window, message, wParam, lParam});
}

void CHeadlessBackend::AddSpy(CMessageSpy* spy)
{
    const std::lock_guard lock(mutex);
    spies.push_back(spy);
}

void CHeadlessBackend::RemoveSpy(const CMessageSpy* spy)
{
    const std::lock_guard lock(mutex);
    std::erase(spies, spy);
}

} // namespace Platform::Headless
