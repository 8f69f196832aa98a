// Timers: a command that a provider runs periodically on the provider's thread.
#pragma once

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{

// A provider never owns its timer commands: they are deleted only by RemoveTimer with destroy
// set. The thread on which timers may be added and removed is the provider's to say.
class ITimerProvider
{
public:
    // Runs the command every periodMs from now on. Adding a command that already is a timer of
    // this provider does what the provider documents. False only for a null command.
    virtual bool AddTimer(int periodMs, Core::ICommand* command) = 0;
    // Stops the command's timer, if any; with destroy set, then deletes the command, also when
    // it was no timer. A null command does nothing.
    virtual void RemoveTimer(Core::ICommand* command, bool destroy) = 0;
    virtual ~ITimerProvider() {}
};

// The same contract with a fractional period.
class IPreciseTimerProvider
{
public:
    virtual bool AddTimer(double periodMs, Core::ICommand* command) = 0;
    virtual void RemoveTimer(Core::ICommand* command, bool destroy) = 0;
    virtual ~IPreciseTimerProvider() {}
};

} // namespace Mirren::System
