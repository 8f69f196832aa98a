// The stopwatch: counter reads, corrected by the cost of reading the counter.
#include "Mirren/System/PreciseCPUWatch.h"

namespace Mirren::System
{

CPreciseCPUWatch::CPreciseCPUWatch(const IPerformanceCounter& counter) : counter(&counter)
{
    const int64_t first = counter.GetCount();
    overheadCounts = counter.GetCount() - first;
    // With startCount at 0, GetElapsedCounts subtracts the overhead from itself and reads 0.
    stopCount = overheadCounts;
}

CPreciseCPUWatch::~CPreciseCPUWatch() = default;

void CPreciseCPUWatch::Start() noexcept
{
    isRunning = true;
    startCount = counter->GetCount();
}

void CPreciseCPUWatch::Stop() noexcept
{
    stopCount = counter->GetCount();
    isRunning = false;
}

void CPreciseCPUWatch::Reset() noexcept
{
    // Stop supplies the current count and clears isRunning; the stop count is then moved on by the
    // overhead so that the difference is 0.
    Stop();
    startCount = stopCount;
    stopCount = startCount + overheadCounts;
}

int64_t CPreciseCPUWatch::GetElapsedCounts() const noexcept
{
    const int64_t end = isRunning ? counter->GetCount() : stopCount;
    const int64_t elapsed = end - overheadCounts - startCount;
    // A read can cost less than the measured overhead: start 1000, end 1030 and overhead 40 give
    // -10, reported as 0.
    return elapsed < 0 ? 0 : elapsed;
}

} // namespace Mirren::System
