// A performance counter that moves only when a test moves it, for what measures time through an
// IPerformanceCounter (stopwatches, paced drawers).
#pragma once

#include "Mirren/System/PerformanceCounter.h"

#include <cstdint>

namespace Mirren::Testing
{

// Counts nanoseconds from 0.
class CSteppedPerformanceCounter final : public System::IPerformanceCounter
{
public:
    [[nodiscard]] std::int64_t GetCount() const override { return count; }
    void AdvanceMs(int ms) { count += std::int64_t{ms} * 1000000; }

private:
    std::int64_t count = 0;
};

} // namespace Mirren::Testing
