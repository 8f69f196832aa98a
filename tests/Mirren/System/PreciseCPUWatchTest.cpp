// The stopwatch: elapsed counts while running and once stopped, the reset that reads 0, and the
// system counter behind it.
#include "Mirren/System/PreciseCPUWatch.h"

#include "InvokerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using Mirren::System::CPreciseCPUWatch;
using Mirren::System::GetSystemPerformanceCounter;
using Mirren::System::kPerformanceCountsPerSecond;
using Mirren::System::Testing::CManualPerformanceCounter;

constexpr int64_t kCountsPerMs = kPerformanceCountsPerSecond / 1000;

TEST(PreciseCPUWatchTest, MeasuresFromStartToNowOrToStop)
{
    CManualPerformanceCounter clock;
    clock.SetMs(1000.0);
    CPreciseCPUWatch watch(clock);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedCounts(), 0);
    EXPECT_EQ(watch.GetFrequency(), kPerformanceCountsPerSecond);

    watch.Start();
    clock.AdvanceMs(5.0);
    EXPECT_TRUE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedCounts(), 5 * kCountsPerMs);

    watch.Stop();
    clock.AdvanceMs(7.0);
    EXPECT_EQ(watch.GetElapsedCounts(), 5 * kCountsPerMs);

    // Starting again measures from the new start, not on top of the old time.
    watch.Start();
    clock.AdvanceMs(2.0);
    EXPECT_EQ(watch.GetElapsedCounts(), 2 * kCountsPerMs);

    watch.Reset();
    clock.AdvanceMs(3.0);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsedCounts(), 0);
}

TEST(PreciseCPUWatchTest, SystemCounterNeverGoesBackAndReadsNoNegativeTime)
{
    const auto& counter = GetSystemPerformanceCounter();
    const int64_t first = counter.GetCount();
    EXPECT_GE(counter.GetCount(), first);

    CPreciseCPUWatch watch;
    watch.Start();
    EXPECT_GE(watch.GetElapsedCounts(), 0);
    watch.Stop();
    const int64_t stopped = watch.GetElapsedCounts();
    EXPECT_GE(stopped, 0);
    EXPECT_EQ(watch.GetElapsedCounts(), stopped);
}

} // namespace
