// An invoker in front of another one whose posted commands can be run early and cut off, so that
// none of them runs after the object that posted them has gone.
#pragma once

#include "Mirren/System/ThreadInvoker.h"

#include <memory>

namespace Mirren::System
{

// Posts through the target invoker and remembers each posted command until it has run. An owner
// that goes away stops accepting (SetAccepting false) and runs what is still pending at once
// (FlushPendingCommands, on the target's thread); the target then finds those commands done and
// runs nothing. The destructor cancels whatever is still pending without running it and waits
// for a command that runs on another thread at that moment, so that none runs after the
// invoker is gone. An owned command is deleted once the target has run or discarded the work
// item that carries it.
//
// Threads: Post and SetAccepting from any thread; FlushPendingCommands on the target's thread.
// The target must outlive the invoker.
//
// Lock order: the pending list's mutex is a leaf, held only to take or cancel a command, never
// while one runs nor across a call to the target; the destructor waits for a command running
// elsewhere without holding it.
class CCancellableThreadInvoker : public virtual IThreadInvoker
{
public:
    explicit CCancellableThreadInvoker(IThreadInvoker* target);
    CCancellableThreadInvoker(const CCancellableThreadInvoker&) = delete;
    CCancellableThreadInvoker& operator=(const CCancellableThreadInvoker&) = delete;

    // Passed straight to the target, not tracked. False without a target.
    [[nodiscard]] bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override;
    // False when not accepting, without a target, or when the target refuses: the command then
    // stays with the caller.
    [[nodiscard]] bool Post(Core::ICommand* command, bool takeOwnership) override;
    // The target's answer; false without a target.
    [[nodiscard]] bool IsInvokerThread() const override;

    void SetAccepting(bool isAccepting);
    // Runs every command that is still pending, in posting order, on the calling thread, each
    // exactly once. Commands posted meanwhile wait for the target.
    void FlushPendingCommands();

    ~CCancellableThreadInvoker() override;

private:
    class CCancellableCommand;
    class CCancellableCommandWrapper;
    // Shared with the posted commands, which may outlive the invoker.
    struct CPendingCommands;

    IThreadInvoker* const target;
    const std::shared_ptr<CPendingCommands> pending;
};

} // namespace Mirren::System
