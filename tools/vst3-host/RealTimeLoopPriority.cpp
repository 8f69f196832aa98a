// The block loop's real-time priority, taken and given back.
#include "tools/vst3-host/RealTimeLoopPriority.h"

#include <pthread.h>

namespace Corvex::VST3Host
{

CRealTimeLoopPriority::CRealTimeLoopPriority(const std::optional<int>& priority,
                                             std::ostream& errors)
{
    // The thread's current scheduling is saved before any change; if it cannot be read, nothing is
    // raised, as the destructor would have nothing to restore.
    if (!priority || pthread_getschedparam(pthread_self(), &policy, &parameters) != 0)
        return;
    sched_param raised = {};
    raised.sched_priority = *priority;
    isRaised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &raised) == 0;
    if (!isRaised)
        errors << "(no real-time priority here: the block loop runs at the ordinary one)\n";
}

CRealTimeLoopPriority::~CRealTimeLoopPriority()
{
    // pthread_self() here is the destroying thread, so the object must end on the thread that made
    // it.
    if (isRaised)
        (void)pthread_setschedparam(pthread_self(), policy, &parameters);
}

} // namespace Corvex::VST3Host
