// An event provider that merges the notifications of two sources into one event.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/CoreUtilities/CallbackHelper.h"

namespace Mirren::CoreUtilities
{

// Notifies its own listeners whenever either source notifies, on that source's notifying thread.
// Registered on both sources for its whole life; the sources are not owned and must outlive it.
class CEventProviderMux : public Core::CEventProvider
{
public:
    CEventProviderMux(Core::IEventProvider* source1, Core::IEventProvider* source2);
    ~CEventProviderMux() override;

private:
    // Declared before the registrations, which use it from construction to destruction.
    Core::TCommand<Core::INotify> relay;
    CCallbackHelper source1Registration;
    CCallbackHelper source2Registration;
};

} // namespace Mirren::CoreUtilities
