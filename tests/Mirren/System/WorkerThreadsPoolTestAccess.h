// The pool's back door for its tests and its benchmark, which hold the pool's own locks from
// another thread to show that triggering never waits for them.
#pragma once

#include "Mirren/System/WorkerThreadsPool.h"

namespace Mirren::System
{

// Holds the pool's locks as a registration or a claiming worker does; every LockInternals is
// followed by UnlockInternals on the same thread.
class CWorkerThreadsPoolTestAccess
{
public:
    static void LockInternals(CWorkerThreadsPool& pool)
    {
        pool.poolLock.Lock();
        pool.taskArrayLock.Lock();
    }

    static void UnlockInternals(CWorkerThreadsPool& pool)
    {
        pool.taskArrayLock.Unlock();
        pool.poolLock.Unlock();
    }
};

} // namespace Mirren::System
