// A timer of a timer provider that runs a member function of the object holding it, as the
// values that sample or mirror other values on the GUI thread's ticks keep one.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/System/TimerProvider.h"

#include <cassert>
#include <memory>

namespace Mirren::DataModel
{

// Each Start registers a new command and each removal hands the command to the provider to be
// deleted, since a provider never owns its timer commands. Declared after the members its
// member function uses, the timer is removed before they are destroyed.
//
// Single thread: the provider's. The provider and the owner must outlive the timer.
template<typename Owner>
class TMemberTimer
{
public:
    using Member = void (Owner::*)();

    // Registers nothing until Start. Neither provider, owner nor member may be null.
    TMemberTimer(System::ITimerProvider* provider, Owner* owner, Member member) noexcept
        : provider(provider), owner(owner), member(member)
    {
        assert(provider != nullptr);
    }
    TMemberTimer(const TMemberTimer&) = delete;
    TMemberTimer& operator=(const TMemberTimer&) = delete;
    // Removes the timer, if any.
    ~TMemberTimer() { Stop(); }

    // Removes the current timer, if any, and registers a new one running the member every
    // periodMs as given, also when the period is unchanged.
    void Start(int periodMs)
    {
        Stop();
        command = std::make_unique<Core::TCommand<Owner>>(owner, member);
        provider->AddTimer(periodMs, command.get());
        this->periodMs = periodMs;
    }

    // Removes the timer and deletes its command; does nothing when none is registered.
    void Stop()
    {
        if (command == nullptr)
            return;
        provider->RemoveTimer(command.release(), true);
    }

    // The period the last Start was given; 0 before the first.
    [[nodiscard]] int GetPeriodMs() const noexcept { return periodMs; }

private:
    System::ITimerProvider* const provider;
    Owner* const owner;
    const Member member;
    // Registered with the provider; handed to it for deletion when it is removed.
    std::unique_ptr<Core::ICommand> command;
    int periodMs = 0;
};

} // namespace Mirren::DataModel
