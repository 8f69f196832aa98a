// An invoker in front of another one that delivers posted commands in batches: as soon as
// possible with one wake-up of the target per batch, or on a timer once per refresh period.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerProvider.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Mirren::System
{

// Posted commands queue up and are delivered by a flush (Execute), in posting order. Untimed
// (refresh time 0 or no timer provider), a post that finds the queue empty asks the target to
// run a flush, so a burst costs the target one work item. Timed, the serializer is a timer of
// the provider at the refresh time and each tick flushes, on the provider's thread. Built
// inactive and accepting: commands accumulate until StartDelivery.
//
// Threads: every method from any thread. One flush runs at a time: a flush that finds another
// one running on another thread returns at once and leaves the queue to it, which ends only on
// an empty queue. The owner calls StopDelivery before destroying a timed serializer. A flush
// request still queued in the target when the serializer is destroyed runs nothing. Target and
// timer provider must outlive the serializer.
//
// Lock order: the state lock is a leaf. It is held only for bookkeeping, never while a command
// runs, nor across a call to the target or the timer provider: a tick holds the provider's lock
// of its timer while it flushes, so a registration made under a lock that the tick takes would
// close a cycle. One thread at a time applies registrations, outside the lock; another that
// changes the delivery meanwhile waits for it, unless it runs a flush of this serializer (the
// applying thread may be waiting in the provider for that very tick). The flush gate's lock is
// held while a flush request runs a flush; only the destructor takes it besides.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
    // Timer provider may be null; a refresh time of 0 means untimed.
    CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider,
                             int refreshTimeMs);
    CThreadInvokerSerializer(const CThreadInvokerSerializer&) = delete;
    CThreadInvokerSerializer& operator=(const CThreadInvokerSerializer&) = delete;

    // Bypasses the queue; false without a target.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // Queues the command. False while FlushPending runs: the command stays with the caller.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    // The target's answer; false without a target.
    [[nodiscard]] bool IsInvokerThread() const override;

    // The flush: while active, runs the queued commands in order, those posted meanwhile
    // included, deleting the owned ones. Inactive, it leaves the queue alone.
    void Execute() override;

    // Activates delivery: timed, registers with the timer provider; untimed, asks the target
    // for a flush when commands are waiting.
    void StartDelivery();
    // Deactivates delivery and, timed, unregisters from the timer provider. A flush running on
    // another thread stops after its current command.
    void StopDelivery();
    // Refuses posts, waits for a flush running on another thread, flushes (when active),
    // discards whatever is left, then accepts again.
    void FlushPending();
    // Deletes the queued owned commands without running them and empties the queue.
    void ClearPending();

    // Re-registers an active timed serializer at the new period; turned untimed, it asks the
    // target for a flush when commands are waiting.
    void SetRefreshTime(int refreshTimeMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return refreshTimeMs.load(); }

    // Waits for a flush running on another thread, then discards the queue; does not unregister
    // from the timer provider.
    ~CThreadInvokerSerializer() override;

private:
    // Shared with the flush requests posted to the target, which may outlive the serializer.
    struct CFlushGate;
    class CFlushRequest;

    [[nodiscard]] bool IsTimed() const noexcept;
    // Under the state lock: whether the calling thread runs a flush of this serializer.
    [[nodiscard]] bool IsFlushingThread(unsigned threadId) const noexcept;
    // Runs queued commands until the queue is empty or delivery stops; the caller has entered
    // the flush.
    void RunQueue();
    // Brings the provider's registration in line with the state; the caller holds no lock.
    void ApplyRegistration();
    // Untimed and active with commands waiting: asks the target for a flush.
    void RequestFlushIfWaiting();
    // Asks the target to run a flush.
    void RequestFlush();

    ITimerProvider* const timerProvider;
    IThreadInvoker* const target;
    std::mutex stateLock;
    // Signalled when a flush or a registration ends.
    std::condition_variable stateChanged;
    // Written under stateLock, read by Post and GetRefreshTime without it.
    std::atomic<int> refreshTimeMs;
    // Guarded by stateLock, as everything below.
    std::deque<Core::TOwnership<Core::ICommand>> queue;
    bool isActive = false;
    bool isAccepting = true;
    // Nesting of the running flush (a command may flush again on its thread); 0 when none runs.
    int flushDepth = 0;
    unsigned flushingThreadId = 0;
    // The period the provider has us at; 0 while not registered.
    int registeredPeriodMs = 0;
    // A thread is applying a registration, outside the lock.
    bool isRegistering = false;
    const std::shared_ptr<CFlushGate> gate;
};

} // namespace Mirren::System
