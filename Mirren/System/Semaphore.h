// A counting semaphore whose release never waits: how real-time code wakes sleeping threads.
#pragma once

#include <semaphore.h>

namespace Mirren::System
{

// Built on the POSIX semaphore, whose post is async-signal-safe and therefore takes no lock that
// a waiter could hold: a release is an atomic update plus, only when a thread sleeps, a kernel
// wake-up. Any thread may release or acquire; it must have no waiter when destroyed.
//
// Lock order: the semaphore holds no lock of ours, so it may be used under any of them.
class CSemaphore
{
public:
    // Starts with no unit.
    CSemaphore();
    CSemaphore(const CSemaphore&) = delete;
    CSemaphore& operator=(const CSemaphore&) = delete;
    ~CSemaphore();

    // RT: adds one unit and wakes one waiter, if any; never blocks.
    void Release() noexcept;
    // Not RT: takes one unit, sleeping until there is one.
    void Acquire() noexcept;

private:
    sem_t semaphore;
};

} // namespace Mirren::System
