// Holds a lock for the span of one scope, so that every exit path releases it, unwinding included.
#pragma once

#include "Mirren/Core/Lock.h"

#include <cassert>

namespace Mirren::Core
{

// Takes the lock when built and releases it when destroyed. The lock must outlive the guard;
// the guard is used by the thread that built it and is neither copied nor moved.
class CScopedLock
{
public:
    explicit CScopedLock(ILock* lock) : lock(lock)
    {
        assert(lock != nullptr);
        lock->Lock();
    }

    CScopedLock(const CScopedLock&) = delete;
    CScopedLock& operator=(const CScopedLock&) = delete;

    ~CScopedLock() { lock->Unlock(); }

private:
    ILock* const lock;
};

} // namespace Mirren::Core
