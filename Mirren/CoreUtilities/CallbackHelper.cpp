// Attaching a listener for the lifetime of one object.
#include "Mirren/CoreUtilities/CallbackHelper.h"

#include "Mirren/Core/EventProvider.h"

namespace Mirren::CoreUtilities
{

CCallbackHelper::CCallbackHelper(Core::IEventProvider* provider, Core::ICommand* listener)
    : provider(provider), listener(listener)
{
    if (provider != nullptr && listener != nullptr)
        provider->AddListener(listener);
}

CCallbackHelper::~CCallbackHelper()
{
    if (provider != nullptr && listener != nullptr)
        provider->RemoveListener(*listener);
}

} // namespace Mirren::CoreUtilities
