// An invoker in front of another one that delivers posted commands in batches: as soon as
// possible with one wake-up of the target per batch, or on a timer once per refresh period.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerProvider.h"

#include <atomic>
#include <deque>
#include <memory>

namespace Mirren::System
{

// Posted commands queue up and are delivered by a flush (Execute), in posting order. Untimed
// (refresh time 0 or no timer provider), a post that finds the queue empty asks the target to
// run a flush, so a burst costs the target one work item. Timed, the serializer is a timer of
// the provider at the refresh time and each tick flushes, on the provider's thread. Built
// inactive and accepting: commands accumulate until StartDelivery.
//
// Threads: Post from any thread. A flush holds the state lock while commands run but never the
// queue lock, so posting never waits for a running flush; lock order is state lock, then queue
// lock. The owner calls StopDelivery before destroying a timed serializer. A flush request still
// queued in the target when the serializer is destroyed runs nothing. Target and timer provider
// must outlive the serializer.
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
    // Deactivates delivery and, timed, unregisters from the timer provider.
    void StopDelivery();
    // Refuses posts, flushes (when active), discards whatever is left, then accepts again.
    void FlushPending();
    // Deletes the queued owned commands without running them and empties the queue.
    void ClearPending();

    // Re-registers an active timed serializer at the new period.
    void SetRefreshTime(int refreshTimeMs) override;
    [[nodiscard]] int GetRefreshTime() const override { return refreshTimeMs.load(); }

    // Discards the queue; does not unregister from the timer provider.
    ~CThreadInvokerSerializer() override;

private:
    // Shared with the flush requests posted to the target, which may outlive the serializer.
    struct CFlushGate;
    class CFlushRequest;

    [[nodiscard]] bool IsTimed() const noexcept;
    // Asks the target to run a flush.
    void RequestFlush();

    std::deque<Core::TOwnership<Core::ICommand>> queue;
    ITimerProvider* const timerProvider;
    IThreadInvoker* const target;
    CCriticalSection queueLock;
    CCriticalSection stateLock;
    // Read by Post on any thread.
    std::atomic<int> refreshTimeMs;
    // Guarded by stateLock.
    bool isActive = false;
    // Guarded by queueLock.
    bool isAccepting = true;
    const std::shared_ptr<CFlushGate> gate;
};

} // namespace Mirren::System
