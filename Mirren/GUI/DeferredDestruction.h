// Destroying an object later, on its own thread: a window cannot be destroyed from inside one of
// its own handlers, so the call is posted to the thread's invoker and runs once the handler ended.
#pragma once

#include "Mirren/System/AsyncCommand.h"
#include "Mirren/System/ThreadInvoker.h"

namespace Mirren::GUI
{

// Posts object->member(argument) to the invoker, which owns the command from then on. False when
// the invoker refuses it (the call will not happen) or the object or member is null.
template<typename T, typename Arg>
bool PostDeferredCall(System::IThreadInvoker& invoker, T* object, Arg argument,
    typename System::TAsyncCommand<T, Arg>::Member member)
{
    std::unique_ptr<Core::ICommand> command =
        System::TAsyncCommand<T, Arg>::Create(object, std::move(argument), member);
    if (command == nullptr || !invoker.Post(command.get(), true))
        return false;
    command.release();
    return true;
}

} // namespace Mirren::GUI
