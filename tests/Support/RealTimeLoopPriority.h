// A test's loop that stands for a host's audio thread at the priority a host runs that thread at:
// first-in-first-out real-time scheduling at a low level, where the machine grants it. At the
// ordinary level, busy threads beside the test hold the loop up now and then for tens of
// milliseconds, and the blocks it then runs back to back move what the product measures on the
// clock (the delay a route plays with), which a host's audio thread never does.
#pragma once

#include <pthread.h>
#include <sched.h>

namespace Corvex::Testing
{

// The calling thread at the level for the object's lifetime; its own scheduling again after.
// Above every ordinary thread, below the product's own time-critical threads (its audio workers,
// the sender's and the server's threads). Where the machine refuses (no root, no real-time
// budget) the thread stays as it is: IsRaised says which.
class CRealTimeLoopPriority
{
public:
    static constexpr int kLevel = 10;

    CRealTimeLoopPriority()
    {
        if (pthread_getschedparam(pthread_self(), &policy, &parameters) != 0)
            return;
        sched_param raised = {};
        raised.sched_priority = kLevel;
        isRaised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &raised) == 0;
    }
    ~CRealTimeLoopPriority()
    {
        if (isRaised)
            static_cast<void>(pthread_setschedparam(pthread_self(), policy, &parameters));
    }
    CRealTimeLoopPriority(const CRealTimeLoopPriority&) = delete;
    CRealTimeLoopPriority& operator=(const CRealTimeLoopPriority&) = delete;

    [[nodiscard]] bool IsRaised() const { return isRaised; }

private:
    int policy = SCHED_OTHER;
    sched_param parameters = {};
    bool isRaised = false;
};

} // namespace Corvex::Testing
