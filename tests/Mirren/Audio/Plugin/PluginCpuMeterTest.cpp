// The CPU meter on a clock the test drives: the load is the block's share of its real-time
// length, smoothed so that a past load keeps a tenth of its weight after 1.5 s; the peak is held
// 2 s and then falls to the load; nothing is measured while disabled or disconnected.
#include "Mirren/Audio/Plugin/PluginCpuMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace Mirren::Audio::Plugin
{
namespace
{

// Advances by step on every read (0: only when the test moves it).
class CManualCounter : public System::IPerformanceCounter
{
public:
    explicit CManualCounter(int64_t stepCounts = 0) : step(stepCounts) {}
    [[nodiscard]] int64_t GetCount() const override
    {
        now += step;
        return now;
    }
    void Advance(int64_t counts) { now += counts; }

private:
    int64_t step;
    mutable int64_t now = 1000;
};

constexpr double kSampleRate = 48000.0;
constexpr int32_t kBlock = 480;                     // 100 blocks per second, 10 ms each
constexpr int64_t kBlockCounts = 10'000'000;        // 10 ms in nanoseconds
const double kDecay = std::pow(10.0, -1.0 / 150.0); // per block at 100 blocks per second

class PluginCpuMeterTest : public ::testing::Test
{
protected:
    PluginCpuMeterTest()
    {
        meter.SetEnabled(true);
        meter.SetConnected(true);
    }
    void RunBlock(double load)
    {
        meter.BeginBlock();
        clock.Advance(static_cast<int64_t>(load * kBlockCounts));
        meter.EndBlock(kBlock, kSampleRate);
    }

    CManualCounter clock;
    CPluginCpuMeter meter{clock};
};

TEST_F(PluginCpuMeterTest, ReadsZeroBeforeAnyBlock)
{
    EXPECT_EQ(meter.GetElapsedCounts(), 0);
    EXPECT_EQ(meter.GetCpuLoad(), 0.0);
    EXPECT_EQ(meter.GetCpuPeak(), 0.0);
}

TEST_F(PluginCpuMeterTest, LoadIsTheBlocksShareOfItsDurationSmoothed)
{
    RunBlock(0.5);
    EXPECT_NEAR(meter.GetCpuLoad(), 0.5 * (1.0 - kDecay), 1e-12);
    EXPECT_NEAR(meter.GetCpuPeak(), 0.5, 1e-12);
    // 1.5 s later a load of 0 has left a tenth of the first block's weight.
    for (int block = 0; block < 150; ++block)
        RunBlock(0.0);
    EXPECT_NEAR(meter.GetCpuLoad(), 0.5 * (1.0 - kDecay) * 0.1, 1e-9);
}

TEST_F(PluginCpuMeterTest, SteadyLoadConverges)
{
    for (int block = 0; block < 2000; ++block)
        RunBlock(0.25);
    EXPECT_NEAR(meter.GetCpuLoad(), 0.25, 1e-6);
    EXPECT_NEAR(meter.GetCpuPeak(), 0.25, 1e-12);
}

TEST_F(PluginCpuMeterTest, PeakIsHeldTwoSecondsThenFallsToTheLoad)
{
    RunBlock(0.8);
    for (int block = 0; block < 200; ++block)
        RunBlock(0.1);
    EXPECT_DOUBLE_EQ(meter.GetCpuPeak(), 0.8);
    RunBlock(0.1);
    EXPECT_NEAR(meter.GetCpuPeak(), 0.1, 1e-12);
    // A higher load raises the peak at once and restarts the hold.
    RunBlock(0.9);
    EXPECT_DOUBLE_EQ(meter.GetCpuPeak(), 0.9);
}

TEST_F(PluginCpuMeterTest, NothingIsMeasuredWhileDisabledDisconnectedOrWithoutRate)
{
    struct SCase
    {
        bool isEnabled;
        bool isConnected;
        int32_t samples;
        double sampleRate;
    };
    const SCase cases[] = {{false, true, kBlock, kSampleRate},
                           {true, false, kBlock, kSampleRate},
                           {true, true, 0, kSampleRate},
                           {true, true, kBlock, 0.0}};
    for (const SCase& test : cases)
    {
        CManualCounter counter;
        CPluginCpuMeter probe(counter);
        probe.SetEnabled(test.isEnabled);
        probe.SetConnected(test.isConnected);
        probe.BeginBlock();
        counter.Advance(kBlockCounts);
        probe.EndBlock(test.samples, test.sampleRate);
        EXPECT_EQ(probe.GetCpuLoad(), 0.0) << test.isEnabled << test.isConnected << test.samples;
        EXPECT_EQ(probe.GetCpuPeak(), 0.0);
    }
}

TEST(PluginCpuMeterOverheadTest, ABlockShorterThanTheReadsCountsAsZeroNeverNegative)
{
    // Every read moves the clock: the two reads of a block cost exactly the overhead measured
    // at construction.
    CManualCounter counter(7);
    CPluginCpuMeter meter(counter);
    meter.SetEnabled(true);
    meter.SetConnected(true);
    meter.BeginBlock();
    meter.EndBlock(kBlock, kSampleRate);
    EXPECT_EQ(meter.GetElapsedCounts(), 0);
    EXPECT_EQ(meter.GetCpuLoad(), 0.0);
    EXPECT_EQ(meter.GetCpuPeak(), 0.0);
}

} // namespace
} // namespace Mirren::Audio::Plugin
