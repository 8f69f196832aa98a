// Hands the send filter's lock and its sender's pool to the tests, which hold the lock on a
// thread of their own or run probes on the pool's thread.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

namespace Mirren::Audio::DSP::Filters
{

class CNetworkClientFilterTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetLock(CNetworkClientFilter& filter)
    {
        return filter.filterLock;
    }
    // The one-thread pool the sender runs on.
    [[nodiscard]] static System::CWorkerThreadsPool& GetPool(CNetworkClientFilter& filter)
    {
        return *filter.pool;
    }
};

} // namespace Mirren::Audio::DSP::Filters
