// Callbacks as objects: listeners of events, timed and posted work items and element handlers
// are commands that call one member function of their owner. A command never owns its owner,
// which must outlive it; whoever holds the command with ownership deletes it.
#pragma once

#include <cassert>
#include <type_traits>
#include <utility>

namespace Mirren::Core
{

class ICommand
{
public:
    virtual void Execute() = 0;
    virtual ~ICommand() {}
};

template<typename Arg>
class TIArgCommand
{
public:
    virtual void Execute(Arg arg) = 0;
    virtual ~TIArgCommand() {}
};

template<typename R>
class TIReturnCommand
{
public:
    virtual R Execute() = 0;
    virtual ~TIReturnCommand() {}
};

template<typename R, typename Arg>
class TIArgReturnCommand
{
public:
    virtual R Execute(Arg arg) = 0;
    virtual ~TIArgReturnCommand() {}
};

// Calls owner->member(). Owner and member must both be set.
template<typename Owner>
class TCommand : public virtual ICommand
{
public:
    using Member = void (Owner::*)();

    TCommand(Owner* owner, Member member) : member(member), owner(owner)
    {
        assert(owner != nullptr && member != nullptr);
    }

    void Execute() override { (owner->*member)(); }

private:
    Member member;
    Owner* owner;
};

// Calls a const member on a constant owner. Owner and member must both be set.
template<typename Owner>
class TConstCommand : public virtual ICommand
{
public:
    using Member = void (Owner::*)() const;

    TConstCommand(const Owner* owner, Member member) : member(member), owner(owner)
    {
        assert(owner != nullptr && member != nullptr);
    }

    void Execute() override { (owner->*member)(); }

private:
    Member member;
    const Owner* owner;
};

// Calls owner->member(arg). A command built with a null owner or a null member does nothing, so
// that a listener slot can be filled before its target exists.
template<typename Owner, typename Arg>
class TArgCommand : public virtual TIArgCommand<Arg>
{
public:
    using Member = void (Owner::*)(Arg);

    TArgCommand(Owner* owner, Member member) : member(member), owner(owner) {}

    void Execute(Arg arg) override
    {
        if (owner == nullptr || member == nullptr)
            return;
        (owner->*member)(std::forward<Arg>(arg));
    }

private:
    Member member;
    Owner* owner;
};

// Calls a const member with the argument on a constant owner. Owner and member must both be set.
template<typename Owner, typename Arg>
class TConstArgCommand : public virtual TIArgCommand<Arg>
{
public:
    using Member = void (Owner::*)(Arg) const;

    TConstArgCommand(const Owner* owner, Member member) : member(member), owner(owner)
    {
        assert(owner != nullptr && member != nullptr);
    }

    void Execute(Arg arg) override { (owner->*member)(std::forward<Arg>(arg)); }

private:
    Member member;
    const Owner* owner;
};

template<typename Command>
class TArgCommandWrapper;

// A command without argument that runs an argument command with an argument stored at
// construction, for posting a call with its argument as one work item. An argument passed by
// constant reference is stored as a copy, since the wrapper usually runs after the caller's
// object is gone; only objects that cannot be copied (abstract events) are stored by reference
// and must outlive the wrapper.
template<typename Owner, typename Arg>
class TArgCommandWrapper<TArgCommand<Owner, Arg>> : public virtual ICommand
{
public:
    using Command = TArgCommand<Owner, Arg>;

    TArgCommandWrapper(const Command& command, Arg argument)
        : command(command), argument(std::forward<Arg>(argument))
    {
    }

    TArgCommandWrapper(Owner* owner, typename Command::Member member, Arg argument)
        : command(owner, member), argument(std::forward<Arg>(argument))
    {
    }

    // Passes the stored argument without giving it away, so that the wrapper can run again.
    void Execute() override { command.Execute(argument); }

private:
    using Value = std::remove_cvref_t<Arg>;
    static constexpr bool kIsStoredAsCopy = std::is_lvalue_reference_v<Arg> &&
                                            std::is_const_v<std::remove_reference_t<Arg>> &&
                                            std::is_copy_constructible_v<Value>;
    using Stored = std::conditional_t<kIsStoredAsCopy, Value, Arg>;

    Command command;
    Stored argument;
};

// Returns owner->member(). Owner and member must both be set.
template<typename Owner, typename R>
class TReturnCommand : public virtual TIReturnCommand<R>
{
public:
    using Member = R (Owner::*)();

    TReturnCommand(Owner* owner, Member member) : member(member), owner(owner)
    {
        assert(owner != nullptr && member != nullptr);
    }

    R Execute() override { return (owner->*member)(); }

private:
    Member member;
    Owner* owner;
};

// Returns owner->member(arg). Owner and member must both be set.
template<typename Owner, typename R, typename Arg>
class TArgReturnCommand : public virtual TIArgReturnCommand<R, Arg>
{
public:
    using Member = R (Owner::*)(Arg);

    TArgReturnCommand(Owner* owner, Member member) : member(member), owner(owner)
    {
        assert(owner != nullptr && member != nullptr);
    }

    R Execute(Arg arg) override { return (owner->*member)(std::forward<Arg>(arg)); }

private:
    Member member;
    Owner* owner;
};

} // namespace Mirren::Core
