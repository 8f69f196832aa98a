// Inside the window system: the message queue of one thread, with the messages other threads
// sent it, its posted messages, its quit request, its window timers and its run loop. It is the
// wait service through which every wait of the thread serves them. Not for use outside Platform.
#pragma once

#include "Platform/InputState.h"
#include "Platform/ThreadRunLoop.h"
#include "Platform/Types.h"

#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/ThreadWaiter.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Platform
{

// The counts of the backend's clock in a millisecond, the unit of timer periods and timeouts.
constexpr std::int64_t kClockCountsPerMs = Mirren::System::kPerformanceCountsPerSecond / 1000;

// The backend's clock now, in its counts.
[[nodiscard]] std::int64_t GetClockNow();

// A message sent from another thread; it lives on the sender's stack until isDone is set.
struct CSentMessage
{
    WindowHandle window = kNoWindow;
    MessageId id = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::shared_ptr<Mirren::System::CThreadWaiter> sender;
    // Written before isDone is set.
    LResult result = 0;
    bool isDelivered = false;
    std::atomic<bool> isDone{false};
};

// Which messages a retrieval takes: a window (null: any, and the thread's own messages) and a
// range of ids (both 0: any).
struct CMessageFilter
{
    WindowHandle window = kNoWindow;
    MessageId first = 0;
    MessageId last = 0;
};

// Whether a message of that window and id passes the filter.
[[nodiscard]] bool PassesFilter(const CMessageFilter& filter, WindowHandle window, MessageId id);

// Any thread may hand a queue messages and timers; the rest runs on the queue's thread.
class CThreadQueue : public Mirren::System::IThreadWaitService
{
public:
    CThreadQueue(std::uint32_t threadId, std::shared_ptr<Mirren::System::CThreadWaiter> waiter);

    [[nodiscard]] std::uint32_t GetThreadId() const noexcept { return threadId; }
    [[nodiscard]] CThreadRunLoop& GetRunLoop() noexcept { return runLoop; }

    // False once the thread has ended; the message is then not taken.
    [[nodiscard]] bool PushSent(CSentMessage* message);
    [[nodiscard]] bool PushPosted(const CMessage& message);
    // Input waiting to be routed, in arrival order. False once the thread has ended.
    bool PushInput(const CInputEvent& event);
    [[nodiscard]] bool PeekInput(CInputEvent& event) const;
    void PopInput();
    void PostQuit(int exitCode);
    // Wakes the thread's wait, so that it looks for windows to paint.
    void Wake() { waiter->Signal(); }
    // Starts or restarts the timer of that window and id.
    void SetTimer(WindowHandle window, std::uintptr_t id, unsigned periodMs);
    bool KillTimer(WindowHandle window, std::uintptr_t id);
    // Drops the window's timers and posted messages; at its destruction.
    void ForgetWindow(WindowHandle window);

    // On the queue's thread: the next message in retrieval order (posted, input, quit, paint,
    // timer, hover)
    // that passes the filter; removed with remove set (a paint message stays until the window's
    // update region is empty). False when there is none.
    [[nodiscard]] bool Take(const CMessageFilter& filter, bool remove, CMessage& message);
    // Answers the messages other threads sent; true when it answered any.
    bool ServeSent();
    // The thread ends: senders still waiting are released with a failed delivery, and nothing
    // more is taken.
    void Close();
    // Drops posted messages, input, the quit request, timers and run-loop registrations.
    void Clear();

    bool Serve() override;
    [[nodiscard]] int GetSleepLimitMs() const override;
    void CollectDescriptors(std::vector<int>& descriptors) const override;
    bool OnIdle() override;

private:
    struct CTimer
    {
        WindowHandle window = kNoWindow;
        std::uintptr_t id = 0;
        std::int64_t periodCounts = 0;
        std::int64_t dueCount = 0;
        // Due and not yet taken: at most one Msg::Timer waits per timer.
        bool isPending = false;
    };

    [[nodiscard]] bool TakePosted(const CMessageFilter& filter, bool remove, CMessage& message);
    [[nodiscard]] bool TakeQuit(bool remove, CMessage& message);
    [[nodiscard]] bool TakeTimer(const CMessageFilter& filter, bool remove, CMessage& message);
    // Caller holds mutex; true when a timer became pending.
    bool MarkDueTimers(std::int64_t now);
    // Caller holds mutex; -1 without a timer that is not pending.
    [[nodiscard]] std::int64_t GetEarliestTimerDue() const;
    [[nodiscard]] std::int64_t GetEarliestDue() const;

    const std::uint32_t threadId;
    const std::shared_ptr<Mirren::System::CThreadWaiter> waiter;
    CThreadRunLoop runLoop;

    mutable std::mutex mutex;
    // Guarded by mutex.
    std::deque<CSentMessage*> sent;
    std::deque<CMessage> posted;
    std::deque<CInputEvent> input;
    std::uint64_t inputSequence = 0;
    std::vector<CTimer> timers;
    bool isQuitPosted = false;
    int quitCode = 0;
    bool isClosed = false;
};

[[nodiscard]] std::uint32_t GetCurrentThreadIdValue() noexcept;
// The calling thread's queue, made and registered with its waiter on first use.
[[nodiscard]] const std::shared_ptr<CThreadQueue>& GetCurrentQueue();
// Blocks the calling thread in its waiter until isDone answers true, serving it meanwhile; a
// wait that watches no descriptor and passes the backend's stall limit is reported to the
// backend (what names it).
void WaitOnCurrentThread(const std::function<bool()>& isDone, const char* what);
// Delivers a message to a window of the calling thread: its procedure runs now. False when the
// window is dead or belongs to another thread.
bool DeliverHere(WindowHandle window, MessageId id, WParam wParam, LParam lParam,
    LResult& result);

} // namespace Platform
