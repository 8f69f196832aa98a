// An invoker in front of a message loop whose thread keeps running the synchronous calls
// addressed to it while it waits for a synchronous call of its own, so that two threads that call
// each other synchronously (a call that, on the far thread, calls back) do not deadlock.
#pragma once

#include "Mirren/System/ThreadInvoker.h"

#include <memory>

namespace Mirren::System
{

// Synchronous calls made through a serving invoker from another thread are put in the invoker's
// inbox, and a work item that runs the inbox is posted to the target. A thread that waits (in
// InvokeAndWait of any serving invoker, or in any other wait of its thread waiter, ThreadWaiter.h)
// runs, meanwhile, the inbox of every serving invoker whose target's thread it is; nested waits in
// both directions therefore make progress. Posted
// commands go straight to the target. Only calls made through serving invokers are served
// during a wait: calls made directly on the target wait for the target's thread as before.
//
// Threads: any thread may call it. The target must outlive the invoker; a call still waiting
// when the target discards the work item that carries it (its queue is destroyed) is released
// with false and its command stays with the caller. A target that is stopped keeps its callers
// waiting until it runs again, as its own InvokeAndWait would not.
//
// Lock order: the invoker's mutex is a leaf, held only to hand a call over, never while a command
// runs nor across a call to the target.
class CServingThreadInvoker : public virtual IThreadInvoker
{
public:
    explicit CServingThreadInvoker(IThreadInvoker* target);
    CServingThreadInvoker(const CServingThreadInvoker&) = delete;
    CServingThreadInvoker& operator=(const CServingThreadInvoker&) = delete;

    // On the target's thread: runs the command at once. Elsewhere: queues it in the inbox and
    // waits, serving the calling thread's own inboxes, until the target's thread has run it.
    // False without running it when there is no target or the target refuses or discards the
    // work item; the caller then keeps the command.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // The target's Post; false without a target.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    // The target's answer; false without a target.
    [[nodiscard]] bool IsInvokerThread() const override;

    // Calls still in the inbox are released with false.
    ~CServingThreadInvoker() override;

    // Shared with the posted work items, which may outlive the invoker.
    struct CInbox;

private:
    IThreadInvoker* const target;
    const std::shared_ptr<CInbox> inbox;
};

} // namespace Mirren::System
