// The counter that stopwatches and timers read: the system's monotonic clock in nanoseconds, or
// a clock of the caller's, so that tests can drive time by hand.
#pragma once

#include <cstdint>

namespace Mirren::System
{

// Every performance counter counts nanoseconds.
inline constexpr int64_t kPerformanceCountsPerSecond = 1'000'000'000;

// Any thread may read a counter; its count never decreases.
class IPerformanceCounter
{
public:
    [[nodiscard]] virtual int64_t GetCount() const = 0;
    virtual ~IPerformanceCounter() {}
};

// CLOCK_MONOTONIC; it lives as long as the process.
[[nodiscard]] const IPerformanceCounter& GetSystemPerformanceCounter() noexcept;

} // namespace Mirren::System
