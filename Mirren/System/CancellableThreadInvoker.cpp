// The cancellable invoker: posted commands are tracked in a list shared with the work items
// that carry them, so that whoever comes first (the target, a flush, the destructor) takes each
// command and the others find it done.
#include "Mirren/System/CancellableThreadInvoker.h"

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/System/Thread.h"

#include <algorithm>
#include <condition_variable>
#include <list>
#include <mutex>
#include <vector>

namespace Mirren::System
{

// One posted command. isDone is guarded by the pending list's mutex.
class CCancellableThreadInvoker::CCancellableCommand
{
public:
    CCancellableCommand(Core::ICommand* command, bool takeOwnership)
        : command(command, takeOwnership)
    {
    }

    // Deletes the posted command when owned.
    Core::TOwnership<Core::ICommand> command;
    // Run, being run, or cancelled: nobody else may take it.
    bool isDone = false;
};

struct CCancellableThreadInvoker::CPendingCommands
{
    // Takes the command for running unless it is done; the caller holds the mutex.
    [[nodiscard]] bool Take(const std::shared_ptr<CCancellableCommand>& command)
    {
        if (command->isDone)
            return false;
        command->isDone = true;
        commands.remove(command);
        runningThreads.push_back(GetCurrentThreadId());
        return true;
    }

    // Runs a command taken by the calling thread, then lets a waiting destructor go on.
    void RunTaken(CCancellableCommand& command)
    {
        if (command.command.GetObject() != nullptr)
            command.command->Execute();
        const std::lock_guard lock(mutex);
        runningThreads.erase(
            std::find(runningThreads.begin(), runningThreads.end(), GetCurrentThreadId()));
        finished.notify_all();
    }

    // True while a thread other than the caller runs a command; the caller holds the mutex.
    [[nodiscard]] bool IsRunningElsewhere() const
    {
        const unsigned self = GetCurrentThreadId();
        return std::any_of(runningThreads.begin(), runningThreads.end(),
                           [self](unsigned thread) { return thread != self; });
    }

    std::mutex mutex;
    std::condition_variable finished;
    // In posting order; guarded by mutex, like everything below.
    std::list<std::shared_ptr<CCancellableCommand>> commands;
    bool isAccepting = true;
    // One entry per command being run, by the id of the thread running it.
    std::vector<unsigned> runningThreads;
};

// The work item posted to the target: runs its command unless somebody took it first.
class CCancellableThreadInvoker::CCancellableCommandWrapper : public virtual Core::ICommand
{
public:
    CCancellableCommandWrapper(std::shared_ptr<CPendingCommands> pending,
                               std::shared_ptr<CCancellableCommand> command)
        : pending(std::move(pending)), command(std::move(command))
    {
    }

    void Execute() override
    {
        {
            const std::lock_guard lock(pending->mutex);
            if (!pending->Take(command))
                return;
        }
        pending->RunTaken(*command);
    }

private:
    const std::shared_ptr<CPendingCommands> pending;
    const std::shared_ptr<CCancellableCommand> command;
};

CCancellableThreadInvoker::CCancellableThreadInvoker(IThreadInvoker* target)
    : target(target), pending(std::make_shared<CPendingCommands>())
{
}

CCancellableThreadInvoker::~CCancellableThreadInvoker()
{
    // Destroyed after the lock is released: dropping the last reference deletes an owned command,
    // whose destructor must not run under the lock.
    std::list<std::shared_ptr<CCancellableCommand>> cancelled;
    std::unique_lock lock(pending->mutex);
    pending->isAccepting = false;
    for (const auto& command : pending->commands)
        command->isDone = true;
    cancelled.swap(pending->commands);
    // A command running on this thread is the one destroying the invoker: it cannot be waited
    // for, and it no longer reaches the invoker once it returns.
    pending->finished.wait(lock, [this] { return !pending->IsRunningElsewhere(); });
}

bool CCancellableThreadInvoker::InvokeAndWait(Core::ICommand* command, bool takeOwnership)
{
    if (target == nullptr)
        return false;
    return target->InvokeAndWait(command, takeOwnership);
}

bool CCancellableThreadInvoker::Post(Core::ICommand* command, bool takeOwnership)
{
    if (target == nullptr)
        return false;
    auto cancellable = std::make_shared<CCancellableCommand>(command, takeOwnership);
    {
        const std::lock_guard lock(pending->mutex);
        if (!pending->isAccepting)
        {
            cancellable->command.Reset(command, false);
            return false;
        }
        pending->commands.push_back(cancellable);
    }
    auto* const wrapper = new CCancellableCommandWrapper(pending, cancellable);
    if (target->Post(wrapper, true))
        return true;
    delete wrapper;
    // Refused: unless a flush has taken it meanwhile, the command goes back to the caller.
    const std::lock_guard lock(pending->mutex);
    if (cancellable->isDone)
        return true;
    cancellable->isDone = true;
    pending->commands.remove(cancellable);
    cancellable->command.Reset(command, false);
    return false;
}

bool CCancellableThreadInvoker::IsInvokerThread() const
{
    return target != nullptr && target->IsInvokerThread();
}

void CCancellableThreadInvoker::SetAccepting(bool isAccepting)
{
    const std::lock_guard lock(pending->mutex);
    pending->isAccepting = isAccepting;
}

void CCancellableThreadInvoker::FlushPendingCommands()
{
    std::list<std::shared_ptr<CCancellableCommand>> flushed;
    {
        const std::lock_guard lock(pending->mutex);
        flushed = pending->commands;
    }
    for (const auto& command : flushed)
    {
        {
            const std::lock_guard lock(pending->mutex);
            if (!pending->Take(command))
                continue;
        }
        pending->RunTaken(*command);
    }
}

} // namespace Mirren::System
