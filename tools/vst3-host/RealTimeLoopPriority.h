// A block loop at a real-time priority, as a sound card's callback thread runs in a host: on a
// busy machine the ordinary threads beside it then never keep it waiting.
#pragma once

#include <optional>
#include <ostream>

#include <sched.h>

namespace Corvex::VST3Host
{

// The calling thread at a first-in-first-out real-time priority for its lifetime, where the
// machine grants one; the thread's own scheduling again afterwards. Without a priority nothing
// changes; a priority refused says so on errors, and the thread keeps the ordinary one.
class CRealTimeLoopPriority
{
public:
    CRealTimeLoopPriority(const std::optional<int>& priority, std::ostream& errors);
    ~CRealTimeLoopPriority();
    CRealTimeLoopPriority(const CRealTimeLoopPriority&) = delete;
    CRealTimeLoopPriority& operator=(const CRealTimeLoopPriority&) = delete;

private:
    int policy = SCHED_OTHER;
    sched_param parameters = {};
    bool isRaised = false;
};

} // namespace Corvex::VST3Host
