// The manual-reset event on a standard mutex and condition variable.
#include "Mirren/System/Event.h"

#include "Mirren/System/MutexEnd.h"

#include <chrono>

namespace Mirren::System
{

CEvent::CEvent(bool isInitiallySet) : isSet(isInitiallySet) {}

CEvent::~CEvent()
{
    // Events on stacks follow one another at the same addresses.
    AnnounceMutexEnd(&mutex);
}

bool CEvent::Set()
{
    // The waiters are woken with the mutex held: a waiter that destroys the event after its Wait
    // can only get the mutex once this call is done with the event.
    const std::lock_guard lock(mutex);
    isSet = true;
    changed.notify_all();
    return true;
}

bool CEvent::Reset()
{
    const std::lock_guard lock(mutex);
    isSet = false;
    return true;
}

bool CEvent::Wait(int timeoutMs)
{
    std::unique_lock lock(mutex);
    // The predicate is tested again after every wake-up, so spurious ones are absorbed.
    const auto isSetNow = [this] { return isSet; };
    if (timeoutMs < 0)
    {
        changed.wait(lock, isSetNow);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return changed.wait_until(lock, deadline, isSetNow);
}

} // namespace Mirren::System
