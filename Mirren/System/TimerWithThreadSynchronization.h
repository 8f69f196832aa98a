// Timers that tick on one thread and run their commands on another, through a thread invoker,
// with at most one call per timer waiting for that thread.
#pragma once

#include "Mirren/System/TimerProvider.h"

#include <memory>
#include <unordered_map>

namespace Mirren::System
{

class IThreadInvoker;

// Each timer command gets an adapter that is the real timer of the underlying provider. On a
// tick the adapter posts one call of the command to the invoker; while that call has not run,
// further ticks are skipped, except that after kMaxSkippedTicks skipped ticks in a row one more
// call is posted. A slow target thread is thus never flooded.
//
// Threads: ticks arrive on the provider's thread, commands run on the invoker's thread. AddTimer,
// RemoveTimer and the destructor may be called from any thread. RemoveTimer waits while the
// removed command runs on another thread, so that afterwards it may be deleted; the destructor
// waits for every running command, so that afterwards none of these timers' commands runs any
// more. Calls still queued in the invoker at that point run nothing. AddTimer never waits for a
// command.
//
// Lock order: the gate's lock, then an adapter's lock; both are leaves held only for
// bookkeeping. No command runs under either, and the provider and the invoker are called
// outside both, so a command may take any lock and may add or remove timers, and a caller may
// hold any lock a command takes while it adds timers or removes another command's timer.
//
// The owner makes sure that the provider no longer ticks the adapters before destroying this
// object (by stopping the provider or removing the timers): the destructor deletes the adapters
// without unregistering them. Provider and invoker must outlive this object.
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
    // Ticks skipped in a row before a further call is posted anyway.
    static constexpr int kMaxSkippedTicks = 16;

    // Both must be given.
    CTimerWithThreadSynchronization(ITimerProvider* provider, IThreadInvoker* invoker);
    CTimerWithThreadSynchronization(const CTimerWithThreadSynchronization&) = delete;
    CTimerWithThreadSynchronization& operator=(const CTimerWithThreadSynchronization&) = delete;

    // Adding a command again registers its adapter again, at the new period.
    bool AddTimer(int periodMs, Core::ICommand* command) override;
    // From the removed command itself, returns without waiting for its own run.
    void RemoveTimer(Core::ICommand* command, bool destroy) override;

    ~CTimerWithThreadSynchronization() override;

    // The timer of one command: the adapter the provider ticks.
    class CThreadSyncCommandAdapter;

private:
    // Shared with the calls posted to the invoker, which may outlive this object.
    struct CDispatchGate;
    class CDispatchCall;

    ITimerProvider* const provider;
    IThreadInvoker* const invoker;
    // Its lock guards the map and the list of running commands.
    const std::shared_ptr<CDispatchGate> gate;
    // Shared with the calls in flight, which check that their adapter is still the command's.
    std::unordered_map<Core::ICommand*, std::shared_ptr<CThreadSyncCommandAdapter>> adapters;
};

} // namespace Mirren::System
