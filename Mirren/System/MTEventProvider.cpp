// Each operation of the shared provider runs the single-threaded one under the provider's lock.
#include "Mirren/System/MTEventProvider.h"

#include "Mirren/Core/ScopedLock.h"

namespace Mirren::System
{

void CMTEventProvider::AddListener(Core::ICommand& listener)
{
    const Core::CScopedLock lock(&section);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::AddListener(Core::ICommand* listener)
{
    const Core::CScopedLock lock(&section);
    CEventProvider::AddListener(listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand& listener)
{
    const Core::CScopedLock lock(&section);
    CEventProvider::RemoveListener(listener);
}

void CMTEventProvider::RemoveListener(Core::ICommand*& listener, bool destroy)
{
    const Core::CScopedLock lock(&section);
    CEventProvider::RemoveListener(listener, destroy);
}

void CMTEventProvider::Notify()
{
    const Core::CScopedLock lock(&section);
    CEventProvider::Notify();
}

CMTEventProvider::~CMTEventProvider() = default;

} // namespace Mirren::System
