// Keeps a command listening to an event until disconnected: a model owns one per command that a
// skin ties to a value's changes (a parameter's on_value_changed_script).
#pragma once

#include "Mirren/Core/Disconnect.h"

namespace Mirren::Core
{
class ICommand;
class IEventProvider;
} // namespace Mirren::Core

namespace Mirren::AppEngine
{

// Borrows both; deletes neither. Model thread only.
class CEventConnector final : public virtual Core::IDisconnect
{
public:
    // Adds listener to provider at once.
    CEventConnector(Core::IEventProvider* provider, Core::ICommand* listener);
    CEventConnector(const CEventConnector&) = delete;
    CEventConnector& operator=(const CEventConnector&) = delete;
    // Disconnects.
    ~CEventConnector() override;

    // Removes the listener; a second call does nothing.
    void Disconnect() override;

private:
    Core::IEventProvider* provider;
    Core::ICommand* listener;
};

} // namespace Mirren::AppEngine
