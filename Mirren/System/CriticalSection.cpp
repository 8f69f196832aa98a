// The recursive lock, on the standard recursive mutex.
#include "Mirren/System/CriticalSection.h"

namespace Mirren::System
{

bool CCriticalSection::TryLock()
{
    return mutex.try_lock();
}

void CCriticalSection::Lock()
{
    mutex.lock();
}

void CCriticalSection::Unlock()
{
    mutex.unlock();
}

CCriticalSection::~CCriticalSection() = default;

} // namespace Mirren::System
