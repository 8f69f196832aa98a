// A thread of its own with a command queue and precise timers: the thread invoker and timer
// provider of the framework's background threads.
#pragma once

#include "Mirren/Core/Ownership.h"
#include "Mirren/System/CommandThread.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/PreciseCPUWatch.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerProvider.h"
#include "Mirren/System/TimerSerializer.h"
#include "Mirren/System/WaitableEvent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>

namespace Mirren::System
{

// Runs queued commands and timers on its thread, one at a time, from Start to Stop. Each wake-up
// runs queued commands and due timers alternately, one of each in turn, until both are
// exhausted, then looks which timers have fallen due and sleeps until the earliest of the
// others. Commands posted while the loop is stopped wait for the next Start.
//
// Threads: Post, InvokeAndWait, AddTimer, RemoveTimer and Stop may be called from any thread,
// commands included; Start and the destructor by the owner, never from the loop's own commands.
// Commands never run re-entrantly: one posted from the loop thread runs after the current one.
//
// Timers: the period counts from the moment the timer's command starts, and a timer that falls
// due late runs once, whatever number of periods it missed. A timer's command runs holding that
// timer's record lock, so RemoveTimer from another thread returns only once a running command
// of that timer has returned; removing a timer from its own command is safe. A caller of
// RemoveTimer must therefore hold no lock that the timer's command takes. AddTimer never waits
// for a running command.
//
// Lock order: a timer record's lock, then the timer lock; the timer lock is never held while
// waiting for a record's lock, nor while a command runs. A record's lock is held across its
// command and taken by RemoveTimer of that timer only. The queue lock is taken alone and never
// held while a command runs.
//
// Time is read from the performance counter given at construction (tests give a manual one).
class CMessageLoop : public virtual IThreadInvoker,
                     public virtual ITimerProvider,
                     public virtual IPreciseTimerProvider
{
public:
    // A period of 0 or less, or one that is not a number, is taken as this one: the loop would
    // otherwise never sleep.
    static constexpr double kFallbackPeriodMs = 1.0;
    // Longer periods are shortened to this (about 31 years), which keeps counts from overflowing.
    static constexpr double kMaxPeriodMs = 1.0e12;

    // Built stopped. The counter must outlive the loop.
    explicit CMessageLoop(const IPerformanceCounter& counter = GetSystemPerformanceCounter());
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Starts the loop's thread with that priority (-1 keeps the default) and returns once the
    // loop runs. False when the loop already runs or no thread could be started.
    [[nodiscard]] bool Start(float priority);
    // Ends the loop and, unless called from one of its commands, waits until its thread has
    // ended. From a command it returns at once: the loop ends after the current round of work
    // (a due timer taken in that round still runs, further queued commands do not). Nothing when
    // the loop does not run. Queued commands stay queued for the next Start; callers waiting in
    // InvokeAndWait are released with false.
    void Stop();
    [[nodiscard]] bool IsRunning() const noexcept { return isRunning.load(); }

    // On the loop thread: runs the command at once. Elsewhere: queues it and waits until the
    // loop has run it. False without running it when the loop is not running or stops before
    // reaching it; the caller then keeps the command, whatever takeOwnership says.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // Queues the command, also while the loop is stopped. False only while the loop is being
    // destroyed. A null command is accepted and runs nothing.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    [[nodiscard]] bool IsInvokerThread() const override;

    // Adding a command that already is a timer changes its period and restarts it.
    bool AddTimer(int periodMs, Core::ICommand* command) override;
    bool AddTimer(double periodMs, Core::ICommand* command) override;
    // Does not wake the loop: its next look at the timers no longer finds this one.
    void RemoveTimer(Core::ICommand* command, bool destroy) override;

    // A timer provider of coarse timers that all share one precise timer of this loop. Its
    // timers are added and removed on the loop thread.
    [[nodiscard]] CTimerSerializer& GetTimerSerializer() noexcept { return timerSerializer; }

    // Stops the loop, then deletes queued commands that it owns without running them. Timer
    // commands are never deleted here.
    ~CMessageLoop() override;

private:
    // A caller waiting in InvokeAndWait; lives on the caller's stack.
    struct CWaitingCall
    {
        CEvent done{false};
        bool hasRun = false;
    };

    struct CQueueEntry
    {
        Core::TOwnership<Core::ICommand> command;
        // Null for posted commands.
        CWaitingCall* waitingCall = nullptr;
    };

    struct CTimerRecord;
    using TimerRecordPtr = std::shared_ptr<CTimerRecord>;

    // The loop thread's procedure.
    void Run();
    void BeginRun();
    void EndRun();
    // Runs queued commands and due timers until both are exhausted or the loop is stopped.
    void RunWorkRound();
    // False when the queue was empty.
    bool RunNextQueuedCommand();
    // False when no timer was due.
    bool RunNextDueTimer();
    // Moves the timers that are due onto the due list and sets the next wait timeout.
    void ScanTimers();
    // The caller holds the timer lock.
    void RemoveFromDueList(const CTimerRecord* record);
    // Releases every waiting caller with false; the caller holds the queue lock.
    void ReleaseWaitingCalls();
    // Deletes the queued commands that the loop owns and every timer record.
    void DiscardQueueAndTimers();

    const IPerformanceCounter& counter;

    CCriticalSection queueLock;
    // Guarded by queueLock.
    std::deque<CQueueEntry> queue;
    // Guarded by queueLock: set while the loop runs, so that a waiting caller is always
    // released.
    bool isTakingWaitingCalls = false;
    // Guarded by queueLock: set by the destructor; no command is accepted any more.
    bool isClosing = false;

    CCriticalSection timerLock;
    // Guarded by timerLock.
    std::unordered_map<Core::ICommand*, TimerRecordPtr> timers;
    // Guarded by timerLock: timers that are due and not yet run, in the order they fell due.
    std::deque<TimerRecordPtr> dueTimers;

    std::atomic<bool> keepRunning{false};
    std::atomic<bool> isRunning{false};
    CWaitableEvent wakeUp{false};
    CEvent started{false};
    CCommandThread loopThread;
    std::atomic<unsigned> loopThreadId{0};
    // Loop thread only: -1 waits without limit.
    double nextWaitTimeoutMs = -1.0;
    // Loop thread only.
    CPreciseCPUWatch scanWatch;

    CTimerSerializer timerSerializer;
};

} // namespace Mirren::System
