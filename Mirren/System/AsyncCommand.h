// A call of one member function with an argument, packed as a command so that another thread's
// invoker can run it later (deferred destruction of windows, for one).
#pragma once

#include "Mirren/Core/Command.h"

#include <memory>
#include <type_traits>
#include <utility>

namespace Mirren::System
{

// Calls object->member(argument) when executed, as often as it is executed. The object is
// borrowed and must outlive every run; the argument is stored as a copy.
template<typename T, typename Arg>
class TAsyncCommand : public virtual Core::ICommand
{
public:
    using Member = void (T::*)(Arg);

    // Null when the object or the member is null. The command is owned by the caller, who
    // usually hands it to an invoker with ownership.
    [[nodiscard]] static std::unique_ptr<Core::ICommand> Create(T* object, Arg argument,
        Member member)
    {
        if (object == nullptr || member == nullptr)
            return nullptr;
        return std::unique_ptr<Core::ICommand>(
            new TAsyncCommand(object, std::move(argument), member));
    }

    void Execute() override { (object->*member)(argument); }

private:
    TAsyncCommand(T* object, Arg argument, Member member)
        : object(object), argument(std::move(argument)), member(member)
    {
    }

    T* object;
    std::remove_cvref_t<Arg> argument;
    Member member;
};

} // namespace Mirren::System
