// The semaphore on POSIX sem_t.
#include "Mirren/System/Semaphore.h"

#include <cerrno>

namespace Mirren::System
{
namespace
{

// Shared between the threads of this process only.
constexpr int kProcessPrivate = 0;

} // namespace

CSemaphore::CSemaphore()
{
    static_cast<void>(sem_init(&semaphore, kProcessPrivate, 0));
}

CSemaphore::~CSemaphore()
{
    static_cast<void>(sem_destroy(&semaphore));
}

void CSemaphore::Release() noexcept
{
    // Fails only at SEM_VALUE_MAX units, which nobody takes any more at that point anyway.
    static_cast<void>(sem_post(&semaphore));
}

void CSemaphore::Acquire() noexcept
{
    // A signal handler may interrupt the sleep; that took no unit.
    while (sem_wait(&semaphore) != 0 && errno == EINTR)
    {
    }
}

} // namespace Mirren::System
