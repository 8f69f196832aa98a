// The lock every shared structure of the framework is guarded by, seen without knowing how the
// platform implements it.
#pragma once

namespace Mirren::Core
{

// A lock that its owning thread may take again: each Lock is matched by one Unlock, and other
// threads get the lock only when every level has been released.
class ILock
{
public:
    // Blocks until the calling thread owns the lock.
    virtual void Lock() = 0;
    // Releases one level of the calling thread's ownership; the caller must own the lock.
    virtual void Unlock() = 0;
    virtual ~ILock() {}
};

} // namespace Mirren::Core
