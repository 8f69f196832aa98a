// The relay between a switchable source provider and the wrapper's own listeners.
#include "Mirren/Core/EventProviderWrapper.h"

namespace Mirren::Core
{

CEventProviderWrapper::CEventProviderWrapper()
    : source(nullptr), relay(this, &CEventProviderWrapper::Notify)
{
}

CEventProviderWrapper::~CEventProviderWrapper()
{
    SetSource(nullptr);
}

void CEventProviderWrapper::SetSource(IEventProvider* newSource)
{
    if (source != nullptr)
        source->RemoveListener(relay);
    source = newSource;
    if (source != nullptr)
        source->AddListener(relay);
}

} // namespace Mirren::Core
