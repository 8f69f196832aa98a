// A thread's message queue and the wait service that serves it from every wait of the thread.
#include "Platform/ThreadQueue.h"

#include "Platform/Backend.h"
#include "Platform/Desktop.h"
#include "Platform/HostRunLoop.h"
#include "Platform/Messages.h"
#include "Platform/PaintState.h"
#include "Platform/Window.h"

#include "Mirren/System/PerformanceCounter.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

namespace Platform
{

namespace
{

// The earlier of two clock counts, -1 meaning none.
std::int64_t EarlierDue(std::int64_t a, std::int64_t b)
{
    // A negative count is left out before the comparison, since std::min would pick it: (-1, 500)
    // gives 500, (-1, -1) gives -1.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

void Finish(CSentMessage& message, bool isDelivered, LResult result)
{
    // The sender may return as soon as isDone is set: its waiter is kept alive here.
    const std::shared_ptr<Mirren::System::CThreadWaiter> sender = message.sender;
    // The answer goes in before the release store, so that a sender reading isDone with acquire
    // also sees it. After the store the message may be gone, and only the local waiter is touched.
    message.result = result;
    message.isDelivered = isDelivered;
    message.isDone.store(true, std::memory_order_release);
    sender->Signal();
}

// Destroys the windows the ending thread made, each tree from its highest window of the thread.
void DestroyWindowsOfThread(const CThreadQueue& queue)
{
    std::vector<WindowHandle> highest;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        for (const WindowHandle window : desktop.GetAllWindows())
        {
            const CWindowRecord* const record = desktop.Find(window);
            if (record->queue.get() != &queue)
                continue;
            const CWindowRecord* const parent = desktop.Find(record->parent);
            // A window whose parent belongs to this thread too is left to that parent's
            // destruction. One with no parent, or under another thread's window, starts a tree of
            // its own.
            if (parent == nullptr || parent->queue.get() != &queue)
                highest.push_back(window);
        }
    }
    // Destroyed only now, with the walk over the window table finished and its lock released.
    for (const WindowHandle window : highest)
        DestroyWindow(window);
}

// Ends the thread's queue when the thread ends.
struct CQueueHolder
{
    std::shared_ptr<CThreadQueue> queue;

    ~CQueueHolder()
    {
        // The windows go first, while the queue still takes messages and is still registered with
        // the waiter; Close ends both.
        DestroyWindowsOfThread(*queue);
        queue->Close();
    }
};

std::shared_ptr<CThreadQueue> MakeQueueOfThisThread()
{
    const std::shared_ptr<Mirren::System::CThreadWaiter>& waiter =
        Mirren::System::GetThreadWaiter();
    auto queue = std::make_shared<CThreadQueue>(GetCurrentThreadIdValue(), waiter);
    waiter->AddService(queue);
    return queue;
}

} // namespace

std::int64_t GetClockNow()
{
    return GetClock().GetCount();
}

// The queue and its run loop share one waiter, so a new registration wakes the same wait as a new
// message.
CThreadQueue::CThreadQueue(std::uint32_t threadId,
    std::shared_ptr<Mirren::System::CThreadWaiter> waiter)
    : threadId(threadId), waiter(waiter), runLoop(waiter)
{
}

// Only the pointer is queued, so the message must outlive its answer. isClosed is tested under the
// mutex Close holds while it empties the queue: a message is either refused here or released
// there, and no sender is left waiting.
bool CThreadQueue::PushSent(CSentMessage* message)
{
    {
        const std::lock_guard lock(mutex);
        if (isClosed)
            return false;
        sent.push_back(message);
    }
    waiter->Signal();
    return true;
}

bool CThreadQueue::PushPosted(const CMessage& message)
{
    {
        const std::lock_guard lock(mutex);
        if (isClosed)
            return false;
        posted.push_back(message);
    }
    waiter->Signal();
    return true;
}

bool CThreadQueue::PushInput(const CInputEvent& event)
{
    {
        const std::lock_guard lock(mutex);
        if (isClosed)
            return false;
        input.push_back(event);
        // Numbered under the lock, so the numbers follow arrival order, from 1 on. Clear does not
        // reset the count, so no number comes twice.
        input.back().sequence = ++inputSequence;
    }
    waiter->Signal();
    return true;
}

bool CThreadQueue::PeekInput(CInputEvent& event) const
{
    const std::lock_guard lock(mutex);
    if (input.empty())
        return false;
    event = input.front();
    return true;
}

// Other threads add only at the back, so this drops the event PeekInput showed, unless the queue
// was cleared in between; an empty queue is left as it is.
void CThreadQueue::PopInput()
{
    const std::lock_guard lock(mutex);
    if (!input.empty())
        input.pop_front();
}

// The request is a flag and not a posted message, which lets Take hand it out after posted
// messages and input. A second request before the first is taken replaces its exit code.
void CThreadQueue::PostQuit(int exitCode)
{
    {
        const std::lock_guard lock(mutex);
        isQuitPosted = true;
        quitCode = exitCode;
    }
    waiter->Signal();
}

void CThreadQueue::SetTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs)
{
    {
        const std::lock_guard lock(mutex);
        // Erasing first keeps one timer for each window and id; a restart also drops an expiry
        // that was not yet taken.
        std::erase_if(timers, [&](const CTimer& t) { return t.window == window && t.id == id; });
        const std::int64_t periodCounts = static_cast<std::int64_t>(periodMs) * kClockCountsPerMs;
        timers.push_back({window, id, periodCounts, GetClockNow() + periodCounts, false});
    }
    // A wait already asleep must work out its sleep limit again with the new timer.
    waiter->Signal();
}

// An expiry not yet taken goes too, since it is a flag in the timer and not a message in the
// queue.
bool CThreadQueue::KillTimer(WindowHandle window, std::uintptr_t id)
{
    const std::lock_guard lock(mutex);
    const auto removed =
        std::erase_if(timers, [&](const CTimer& t) { return t.window == window && t.id == id; });
    return removed > 0;
}

void CThreadQueue::ForgetWindow(WindowHandle window)
{
    const std::lock_guard lock(mutex);
    std::erase_if(timers, [window](const CTimer& t) { return t.window == window; });
    std::erase_if(posted, [window](const CMessage& m) { return m.window == window; });
}

// Pending timers are skipped, so an expiry counts as news once and Serve does not report it again
// in each round.
bool CThreadQueue::MarkDueTimers(std::int64_t now)
{
    bool marked = false;
    for (CTimer& timer : timers)
    {
        if (timer.isPending || now < timer.dueCount)
            continue;
        timer.isPending = true;
        marked = true;
    }
    return marked;
}

// Called without the mutex: the steps that need it lock it themselves, and it cannot be locked
// twice by one thread.
bool CThreadQueue::Take(const CMessageFilter& filter, bool remove, CMessage& message)
{
    if (TakePosted(filter, remove, message))
        return true;
    // Routed without the queue's lock: routing sends messages.
    if (TakeInputMessage(*this, filter, remove, message))
        return true;
    if (TakeQuit(remove, message))
        return true;
    // Looked for without the queue's lock: the window table's lock comes first.
    if (PassesFilter({kNoWindow, filter.first, filter.last}, kNoWindow, Msg::Paint))
        if (const WindowHandle window = FindWindowToPaint(*this, filter.window);
            window != kNoWindow)
        {
            message = {window, Msg::Paint, 0, 0, static_cast<std::uint32_t>(GetClockMs())};
            return true;
        }
    if (TakeTimer(filter, remove, message))
        return true;
    return TakeHoverMessage(*this, filter, remove, message);
}

// Takes the oldest message that passes; those skipped keep their places for a later retrieval.
bool CThreadQueue::TakePosted(const CMessageFilter& filter, bool remove, CMessage& message)
{
    const std::lock_guard lock(mutex);
    const auto found = std::find_if(posted.begin(), posted.end(),
        [&filter](const CMessage& m) { return PassesFilter(filter, m.window, m.id); });
    if (found == posted.end())
        return false;
    message = *found;
    if (remove)
        posted.erase(found);
    return true;
}

bool CThreadQueue::TakeQuit(bool remove, CMessage& message)
{
    const std::lock_guard lock(mutex);
    // A quit request passes every filter.
    if (isQuitPosted)
    {
        message = {kNoWindow, Msg::Quit, static_cast<WParam>(quitCode), 0,
            static_cast<std::uint32_t>(GetClockMs())};
        if (remove)
            isQuitPosted = false;
        return true;
    }
    return false;
}

bool CThreadQueue::TakeTimer(const CMessageFilter& filter, bool remove, CMessage& message)
{
    const std::lock_guard lock(mutex);
    const std::int64_t now = GetClockNow();
    // Marked here as well as in Serve, so that a thread which retrieves without waiting still gets
    // its timers.
    MarkDueTimers(now);
    for (CTimer& timer : timers)
    {
        if (!timer.isPending || !PassesFilter(filter, timer.window, Msg::Timer))
            continue;
        message = {timer.window, Msg::Timer, timer.id, 0, static_cast<std::uint32_t>(GetClockMs())};
        if (remove)
        {
            // No catch-up: the next period counts from now.
            timer.isPending = false;
            // With a period of 10 ms, a timer due at 100 ms and taken at 135 ms is next due at 145
            // ms.
            timer.dueCount = now + timer.periodCounts;
        }
        return true;
    }
    return false;
}

bool CThreadQueue::ServeSent()
{
    bool answered = false;
    while (true)
    {
        CSentMessage* message = nullptr;
        {
            const std::lock_guard lock(mutex);
            if (sent.empty())
                return answered;
            // Removed from the queue before delivery, and delivered without the lock: the window
            // procedure may send, post or wait, and a nested call must not find the same message
            // again.
            message = sent.front();
            sent.pop_front();
        }
        LResult result = 0;
        const bool isDelivered =
            DeliverHere(message->window, message->id, message->wParam, message->lParam, result);
        Finish(*message, isDelivered, result);
        answered = true;
    }
}

void CThreadQueue::Close()
{
    std::deque<CSentMessage*> unanswered;
    {
        const std::lock_guard lock(mutex);
        isClosed = true;
        // Taken out under the lock that sets isClosed, then answered outside it, so that waking
        // the senders does not hold the mutex.
        unanswered.swap(sent);
        posted.clear();
        input.clear();
        timers.clear();
    }
    for (CSentMessage* const message : unanswered)
        Finish(*message, false, 0);
    runLoop.Clear();
    waiter->RemoveService(this);
}

// Messages sent by other threads stay, since their senders still wait for an answer. The queue
// stays open.
void CThreadQueue::Clear()
{
    {
        const std::lock_guard lock(mutex);
        posted.clear();
        input.clear();
        timers.clear();
        isQuitPosted = false;
    }
    runLoop.Clear();
}

bool CThreadQueue::Serve()
{
    // Each source is served before the results are joined; calls written straight into the ||
    // would be skipped after the first true.
    const bool answered = ServeSent();
    const bool ranLoop = runLoop.Serve();
    bool timerFellDue = false;
    {
        const std::lock_guard lock(mutex);
        timerFellDue = MarkDueTimers(GetClockNow());
    }
    return answered || ranLoop || timerFellDue;
}

std::int64_t CThreadQueue::GetEarliestTimerDue() const
{
    std::int64_t earliest = -1;
    for (const CTimer& timer : timers)
        if (!timer.isPending)
            earliest = EarlierDue(earliest, timer.dueCount);
    return earliest;
}

std::int64_t CThreadQueue::GetEarliestDue() const
{
    // Both are asked before the mutex is taken, so neither call runs under it.
    const std::int64_t earliest =
        EarlierDue(runLoop.GetEarliestDueCount(), GetHoverDueCount(*this));
    const std::lock_guard lock(mutex);
    return EarlierDue(earliest, GetEarliestTimerDue());
}

int CThreadQueue::GetSleepLimitMs() const
{
    // Due counts of a virtual clock do not measure real time to sleep; OnIdle hands them to the
    // backend instead.
    if (GetBackend().IsClockVirtual())
        return -1;
    const std::int64_t earliest = GetEarliestDue();
    if (earliest < 0)
        return -1;
    const std::int64_t leftCounts = std::max<std::int64_t>(earliest - GetClockNow(), 0);
    // Rounded up: one count left gives 1 ms. Rounding down would give 0 and wake the thread again
    // and again before the timer is due. An overdue timer gives 0.
    const std::int64_t leftMs = (leftCounts + kClockCountsPerMs - 1) / kClockCountsPerMs;
    return static_cast<int>(std::min<std::int64_t>(leftMs, INT_MAX));
}

void CThreadQueue::CollectDescriptors(std::vector<int>& descriptors) const
{
    runLoop.CollectDescriptors(descriptors);
}

bool CThreadQueue::OnIdle()
{
    return GetBackend().OnIdle(GetEarliestDue());
}

// A filter with a window takes that window alone, neither its children nor the thread's own
// messages. The range includes both ends, so first equal to last takes one id.
bool PassesFilter(const CMessageFilter& filter, WindowHandle window, MessageId id)
{
    if (filter.window != kNoWindow && filter.window != window)
        return false;
    if (filter.first == 0 && filter.last == 0)
        return true;
    return id >= filter.first && id <= filter.last;
}

std::uint32_t GetCurrentThreadIdValue() noexcept
{
    thread_local const auto id = static_cast<std::uint32_t>(syscall(SYS_gettid));
    return id;
}

const std::shared_ptr<CThreadQueue>& GetCurrentQueue()
{
    // Made on the thread's first call and destroyed at its end, which closes the queue. Another
    // thread must keep its own shared pointer, as the reference returned lives no longer than this
    // thread.
    thread_local const CQueueHolder holder{MakeQueueOfThisThread()};
    return holder.queue;
}

void WaitOnCurrentThread(const std::function<bool()>& isDone, const char* what)
{
    // Inside a round of the pump a host's loop called, the host's loop itself runs while the
    // wait lasts.
    if (WaitInHostPump(isDone))
        return;
    const std::shared_ptr<CThreadQueue>& queue = GetCurrentQueue();
    const std::shared_ptr<Mirren::System::CThreadWaiter>& waiter =
        Mirren::System::GetThreadWaiter();
    // A run loop handed to a host's loop is served here while the wait lasts: the host's loop is
    // not running then, since the thread waits inside one of its calls.
    struct CWaitScope
    {
        explicit CWaitScope(CThreadRunLoop& loop) : loop(loop) { loop.EnterWait(); }
        ~CWaitScope() { loop.LeaveWait(); }
        CThreadRunLoop& loop;
    } const scope(queue->GetRunLoop());
    while (true)
    {
        IBackend& backend = GetBackend();
        // A wait that watches descriptors may rightly last long, so it has no stall limit. Asked
        // anew each round, as handlers served in the wait may change the registrations.
        const int limitMs = queue->GetRunLoop().HasDescriptors() ? -1 : backend.GetStallLimitMs();
        if (waiter->Wait(isDone, limitMs))
            return;
        // The wait passed its limit with isDone still false; when the backend returns from the
        // report, the wait goes on.
        backend.OnStall(what);
    }
}

} // namespace Platform
