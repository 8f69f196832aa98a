// Keeps a command listening to an event until disconnected.
#include "Mirren/AppEngine/EventConnector.h"

#include "Mirren/Core/EventProvider.h"

namespace Mirren::AppEngine
{

CEventConnector::CEventConnector(Core::IEventProvider* provider, Core::ICommand* listener)
    : provider(provider), listener(listener)
{
    // Disconnect tests the same condition, so a listener is removed exactly when it was added
    // here.
    if (provider != nullptr && listener != nullptr)
        provider->AddListener(*listener);
}

CEventConnector::~CEventConnector()
{
    Disconnect();
}

void CEventConnector::Disconnect()
{
    if (provider != nullptr && listener != nullptr)
        provider->RemoveListener(*listener);
    // Clearing both pointers makes the destructor's call harmless after an explicit Disconnect,
    // when the provider may already be gone.
    provider = nullptr;
    listener = nullptr;
}

} // namespace Mirren::AppEngine
