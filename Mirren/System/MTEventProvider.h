// The event provider that several threads share: registrations, removals and notifications are
// serialised by one recursive lock.
#pragma once

#include "Mirren/Core/EventProvider.h"
#include "Mirren/System/CriticalSection.h"

namespace Mirren::System
{

// A CEventProvider whose listener operations and Notify each hold the provider's lock, released
// also when a listener throws. Listeners run while the lock is held, so a notification on one
// thread makes registrations, removals and notifications on other threads wait until all its
// listeners have returned. The lock is recursive: a listener may register, remove or notify on
// the same provider from its Execute, but must not wait for another thread that needs the
// provider. SetEnabled and destruction take no lock.
class CMTEventProvider : public Core::CEventProvider
{
public:
    CMTEventProvider() = default;

    void AddListener(Core::ICommand& listener) override;
    void AddListener(Core::ICommand* listener) override;
    void RemoveListener(Core::ICommand& listener) override;
    void RemoveListener(Core::ICommand*& listener, bool destroy) override;

    void Notify() override;

    ~CMTEventProvider() override;

private:
    CCriticalSection section;
};

} // namespace Mirren::System
