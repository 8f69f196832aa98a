// The priority scale's mapping, and the levels as Linux scheduling: nice values for the ordinary
// levels, real-time scheduling for the time-critical one.
#include "Mirren/System/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>

namespace Mirren::System
{
namespace
{

constexpr float kHighestPriority = 1.0f;
// The scale is cut into this many equal steps below 1; 1 itself is one index further.
constexpr float kPriorityStepsBelowHighest = 6.0f;

constexpr int kMostFavourableNice = -20;
// RLIMIT_NICE counts from this value: a limit of n lets a process go down to nice 20 - n.
constexpr int kNiceLimitBase = 20;
// Time-critical threads (the audio workers) pre-empt ordinary real-time helpers, yet stay below
// the top of the range (1 to 99) that the kernel's own watchdog threads use.
constexpr int kTimeCriticalRealtimePriority = 70;

// Nice values run from 19 (least favourable) to -20. The ordinary levels are spread over that
// range in their own order, normal staying at the default 0.
int NiceOf(EThreadPriorityLevel level) noexcept
{
    switch (level)
    {
    case EThreadPriorityLevel::kIdle:
        return 19;
    case EThreadPriorityLevel::kLowest:
        return 10;
    case EThreadPriorityLevel::kBelowNormal:
        return 5;
    case EThreadPriorityLevel::kNormal:
        return 0;
    case EThreadPriorityLevel::kAboveNormal:
        return -5;
    case EThreadPriorityLevel::kHighest:
        return -10;
    case EThreadPriorityLevel::kTimeCritical:
        break;
    }
    return kMostFavourableNice;
}

// The most favourable nice value that the process's RLIMIT_NICE grants without privilege.
int GetMostFavourableAllowedNice() noexcept
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0)
        return INT_MAX;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kNiceLimitBase - kMostFavourableNice)
        return kMostFavourableNice;
    return kNiceLimitBase - static_cast<int>(limit.rlim_cur);
}

// True when the nice value itself was set. When the system refuses it, the thread moves toward
// it as far as the process is allowed, and never away from it.
bool SetNice(pid_t threadId, int nice) noexcept
{
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) == 0)
        return true;
    // getpriority may legitimately answer -1, so only errno tells a failure.
    errno = 0;
    const int currentNice = getpriority(PRIO_PROCESS, static_cast<id_t>(threadId));
    if (errno != 0)
        return false;
    const int nearestNice = std::max(nice, GetMostFavourableAllowedNice());
    if (nearestNice < currentNice)
        setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nearestNice);
    return false;
}

// Nice values mean nothing to a real-time thread: one that had been time critical returns to
// ordinary scheduling before it takes another level.
bool LeaveRealtimeScheduling(pid_t threadId) noexcept
{
    const int policy = sched_getscheduler(threadId);
    if (policy == -1)
        return false;
    const int basePolicy = policy & ~SCHED_RESET_ON_FORK;
    if (basePolicy != SCHED_FIFO && basePolicy != SCHED_RR)
        return true;
    const sched_param param{};
    return sched_setscheduler(threadId, SCHED_OTHER, &param) == 0;
}

bool ApplyLevel(pid_t threadId, EThreadPriorityLevel level) noexcept
{
    if (level != EThreadPriorityLevel::kTimeCritical)
        return LeaveRealtimeScheduling(threadId) && SetNice(threadId, NiceOf(level));
    sched_param param{};
    param.sched_priority = kTimeCriticalRealtimePriority;
    // Threads that a time-critical thread creates start with ordinary scheduling.
    if (sched_setscheduler(threadId, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0)
        return true;
    SetNice(threadId, NiceOf(level));
    return false;
}

} // namespace

std::optional<EThreadPriorityLevel> ThreadPriorityToLevel(float priority) noexcept
{
    if (std::isnan(priority) || priority < 0.0f)
        return std::nullopt;
    // The product is taken in single precision: the boundaries of the steps are those of floats.
    const float clamped = std::min(priority, kHighestPriority);
    const float product = clamped * kPriorityStepsBelowHighest;
    return kThreadPriorityLevels[static_cast<size_t>(product)];
}

bool SetThreadPriorityLevel(unsigned threadId, float priority)
{
    const std::optional<EThreadPriorityLevel> level = ThreadPriorityToLevel(priority);
    if (!level)
        return true;
    // Id 0 would mean the calling thread to the system calls; here it means no thread.
    if (threadId == 0 || threadId > static_cast<unsigned>(INT_MAX))
        return false;
    return ApplyLevel(static_cast<pid_t>(threadId), *level);
}

} // namespace Mirren::System
