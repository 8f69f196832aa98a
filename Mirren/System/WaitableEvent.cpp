// The auto-reset event on a standard mutex and condition variable.
#include "Mirren/System/WaitableEvent.h"

#include <chrono>
#include <cmath>

namespace Mirren::System
{
namespace
{

constexpr double kNanosecondsPerMillisecond = 1'000'000.0;
constexpr long long kNanosecondsPerMillisecondInt = 1'000'000;
constexpr long long kWaitWithoutLimit = -1;
// About 31 years: far beyond any wait the framework means as finite, yet small enough that a
// steady-clock deadline built from it cannot overflow.
constexpr double kLongestCountedWaitNs = 1e18;

} // namespace

CWaitableEvent::CWaitableEvent(bool isInitiallySet) : isSet(isInitiallySet) {}

CWaitableEvent::~CWaitableEvent() = default;

bool CWaitableEvent::Set()
{
    const std::lock_guard lock(mutex);
    isSet = true;
    changed.notify_one();
    return true;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
    if (timeoutMs < 0)
        return WaitNanoseconds(kWaitWithoutLimit);
    return WaitNanoseconds(timeoutMs * kNanosecondsPerMillisecondInt);
}

bool CWaitableEvent::Wait(double timeoutMs)
{
    if (std::isnan(timeoutMs) || timeoutMs < 0.0)
        return WaitNanoseconds(kWaitWithoutLimit);
    // Rounded to nearest by adding one half before truncating.
    const double timeoutNs = timeoutMs * kNanosecondsPerMillisecond + 0.5;
    // Converting a value beyond the integer range would be undefined; such a wait never ends
    // in practice, so it is one.
    if (timeoutNs > kLongestCountedWaitNs)
        return WaitNanoseconds(kWaitWithoutLimit);
    return WaitNanoseconds(static_cast<long long>(timeoutNs));
}

bool CWaitableEvent::WaitNanoseconds(long long timeoutNs)
{
    std::unique_lock lock(mutex);
    // The predicate is tested again after every wake-up, so spurious ones are absorbed.
    const auto isSetNow = [this] { return isSet; };
    if (timeoutNs < 0)
    {
        changed.wait(lock, isSetNow);
    }
    else
    {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs);
        if (!changed.wait_until(lock, deadline, isSetNow))
            return false;
    }
    isSet = false;
    return true;
}

} // namespace Mirren::System
