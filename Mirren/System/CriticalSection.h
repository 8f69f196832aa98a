// The recursive lock behind every ILock of the framework.
#pragma once

#include "Mirren/Core/Lock.h"

#include <mutex>

namespace Mirren::System
{

// A recursive lock: the owning thread may take it again, and each Lock or successful TryLock is
// matched by one Unlock. Built unlocked; not copyable. Any thread may lock it; it must be
// unlocked by the thread that locked it and be free when destroyed.
class CCriticalSection : public virtual Core::ILock
{
public:
    CCriticalSection() = default;
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Takes the lock without blocking; true when the calling thread now owns it (one more level
    // when it already did), false when another thread holds it.
    [[nodiscard]] virtual bool TryLock();

    void Lock() override;
    void Unlock() override;

    ~CCriticalSection() override;

private:
    std::recursive_mutex mutex;
};

} // namespace Mirren::System
