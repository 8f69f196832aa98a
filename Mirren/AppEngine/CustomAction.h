// Actions implemented in code: what an ACTION element of a registered "type" becomes. An action is
// made from the element's attributes, bound to the model objects it works on through a model
// connector, run as a command, and unbound when the model goes away.
#pragma once

#include "Mirren/AppEngine/CustomActionFactory.h"
#include "Mirren/Core/Command.h"

namespace Mirren::Core
{
class IEventProvider;
class IMessageLog;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

class IAppModelConnect;

// Execute (from ICommand) runs the action. Lives on the model's thread.
class ICustomAction : public virtual Core::ICommand
{
public:
    // Stores the log (borrowed, null allowed) through which Bind reports missing objects; returns
    // the previous one. The framework sets it around every Bind and puts the previous one back.
    virtual Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) = 0;
    // Finds the objects named by the action's attributes through connector (never null) and
    // keeps them; false when a required object is missing.
    virtual bool Bind(IAppModelConnect* connector) = 0;
    // Drops every object taken by Bind and every listener registered on them.
    virtual void Unbind() = 0;
    // The event notified on the model's thread when a run has ended, for an action whose runs end
    // after Execute returns; null for an action that is done when Execute returns.
    [[nodiscard]] virtual Core::IEventProvider* GetEndEvent() = 0;
    ~ICustomAction() override {}
};

// The borrowed log that actions and their factories report through.
class CStoredMessageLog
{
protected:
    // Stores newLog and returns the previous one.
    Core::IMessageLog* ExchangeLog(Core::IMessageLog* newLog) noexcept
    {
        Core::IMessageLog* const previous = log;
        log = newLog;
        return previous;
    }
    [[nodiscard]] Core::IMessageLog* GetLog() const noexcept { return log; }

private:
    Core::IMessageLog* log = nullptr;
};

// The stored log and a null end event; the concrete action does the rest.
class CBaseCustomAction : public virtual ICustomAction, protected CStoredMessageLog
{
public:
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* newLog) override
    {
        return ExchangeLog(newLog);
    }
    [[nodiscard]] Core::IEventProvider* GetEndEvent() override { return nullptr; }
};

// The stored log of a factory; Clone and CreateAction are the concrete factory's.
class CBaseCustomActionFactory : public virtual ICustomActionFactory, protected CStoredMessageLog
{
public:
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* newLog) override
    {
        return ExchangeLog(newLog);
    }
};

} // namespace Mirren::AppEngine
