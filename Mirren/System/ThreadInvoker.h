// How objects that live on one thread are reached from the others: a command handed to the
// invoker runs on the thread it stands for.
#pragma once

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{

// With takeOwnership set, an invoker that accepts a command deletes it after running it, or
// without running it when it discards its queue; without it, the caller stays the owner and
// keeps the command alive until it has run. An invoker that refuses a command returns false and
// leaves it with the caller, owned or not, and does not run it.
class IThreadInvoker
{
public:
    // Runs the command on the invoker's thread and returns once it has run. False when the
    // command was not run: the caller still owns it.
    [[nodiscard]] virtual bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) = 0;
    // Arranges for the command to run on the invoker's thread and returns at once. False when
    // the invoker refused it: it will not run and the caller still owns it.
    [[nodiscard]] virtual bool Post(Core::ICommand* command, bool takeOwnership) = 0;
    // Whether the calling thread is the invoker's thread.
    [[nodiscard]] virtual bool IsInvokerThread() const = 0;
    virtual ~IThreadInvoker() {}
};

} // namespace Mirren::System
