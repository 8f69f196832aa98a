// The system's performance counter on CLOCK_MONOTONIC, which never jumps with the wall clock.
#include "Mirren/System/PerformanceCounter.h"

#include <time.h>

namespace Mirren::System
{
namespace
{

class CMonotonicCounter final : public IPerformanceCounter
{
public:
    [[nodiscard]] int64_t GetCount() const override
    {
        timespec now{};
        // CLOCK_MONOTONIC exists on every Linux system; the call cannot fail with a valid clock.
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<int64_t>(now.tv_sec) * kPerformanceCountsPerSecond + now.tv_nsec;
    }
};

} // namespace

const IPerformanceCounter& GetSystemPerformanceCounter() noexcept
{
    // Stateless, so a constant object needs no construction order and no destruction care.
    static const CMonotonicCounter counter;
    return counter;
}

} // namespace Mirren::System
