// Telling the thread sanitizer that a standard mutex ends.
#pragma once

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace Mirren::System
{

// A standard mutex ends without pthread_mutex_destroy, so the thread sanitizer would take a mutex
// made later at the same address (one in the next object on a stack) for this one and join their
// lock orders into cycles that never existed. The owner's destructor calls this for each of its
// mutexes that threads take in an order; outside that sanitizer it does nothing.
inline void AnnounceMutexEnd([[maybe_unused]] void* mutex) noexcept
{
#if defined(__SANITIZE_THREAD__)
    __tsan_mutex_destroy(mutex, 0);
#endif
}

} // namespace Mirren::System
