// The stopwatch on the performance counter: timers, CPU load and round trips are measured with
// it.
#pragma once

#include "Mirren/System/PerformanceCounter.h"

#include <cstdint>

namespace Mirren::System
{

// Measures in performance-counter counts (nanoseconds). The two reads that bracket a
// measurement cost time of their own; the watch measures that overhead once and subtracts it,
// so a watch started and read at once reads 0, never less. Built stopped, reading 0. Not
// synchronised: one thread at a time uses a watch. The counter must outlive the watch.
class CPreciseCPUWatch
{
public:
    explicit CPreciseCPUWatch(const IPerformanceCounter& counter = GetSystemPerformanceCounter());
    virtual ~CPreciseCPUWatch();

    // Starts measuring from now, also when already running.
    void Start() noexcept;
    // Freezes the elapsed time at its current value.
    void Stop() noexcept;
    // Stops and reads 0 until the next Start.
    void Reset() noexcept;

    [[nodiscard]] bool IsRunning() const noexcept { return isRunning; }
    // Counts from Start to now when running, else to Stop; never negative.
    [[nodiscard]] int64_t GetElapsedCounts() const noexcept;
    // Counts per second.
    [[nodiscard]] int64_t GetFrequency() const noexcept { return kPerformanceCountsPerSecond; }

private:
    const IPerformanceCounter* counter;
    int64_t startCount = 0;
    int64_t stopCount = 0;
    bool isRunning = false;
    int64_t overheadCounts = 0;
};

} // namespace Mirren::System
