#include "PluginsFilters/CorvexLatencyFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;

// Runs blocks with a unit impulse on every synced channel at sample 0 of the first block and
// returns where each output channel's first non-zero sample lies (-1 for none).
std::vector<int> ImpulseArrival(CEffectTestDriver& driver, int blocks)
{
    int block = 0;
    driver.SetInputSignal([&block](int channel, int sample)
                          { return channel >= 2 && block == 0 && sample == 0 ? 1.0f : 0.0f; });
    std::vector<int> arrival(static_cast<size_t>(driver.GetOutputsCount()), -1);
    for (; block < blocks; ++block)
    {
        driver.Process(kBlock);
        for (int channel = 0; channel < driver.GetOutputsCount(); ++channel)
        {
            for (int sample = 0; sample < kBlock; ++sample)
            {
                if (arrival[channel] < 0 && driver.Output(channel, sample) != 0.0f)
                    arrival[channel] = block * kBlock + sample;
            }
        }
    }
    return arrival;
}

TEST(CorvexLatencyFilterTest, Description)
{
    CCorvexLatencyFilter filter(2, 2);
    const auto& configurations = filter.GetProcessInfo()->GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 1);
    EXPECT_EQ(configurations.GetAt(0).GetInputsInfo().GetCount(), 4);
    EXPECT_EQ(configurations.GetAt(0).GetOutputsInfo().GetCount(), 2);
    EXPECT_EQ(filter.GetInputParamsInfo().GetCount(), 0);
    EXPECT_STREQ(filter.GetProductInfo()->GetName(),
                 "Multi-In Busses Summing Box with latency compensation");
}

TEST(CorvexLatencyFilterTest, WithoutDelayTheBussesAreSummed)
{
    CCorvexLatencyFilter filter(2, 3);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    ASSERT_EQ(driver.GetInputsCount(), 6);
    driver.SetInputSignal([](int channel, int sample)
                          { return static_cast<float>((channel + 1) * 10 + sample); });
    driver.Process(kBlock);
    for (int sample = 0; sample < kBlock; sample += 37)
    {
        SCOPED_TRACE(sample);
        // Channels 0, 2, 4 onto the left; 1, 3, 5 onto the right.
        EXPECT_EQ(driver.Output(0, sample), static_cast<float>(10 + 30 + 50 + 3 * sample));
        EXPECT_EQ(driver.Output(1, sample), static_cast<float>(20 + 40 + 60 + 3 * sample));
    }
}

TEST(CorvexLatencyFilterTest, LineLengthFollowsTheDelay)
{
    const struct
    {
        int32_t delay;
        int32_t length;
    } kCases[] = {
        {0, 1024},
        {-5, 1024}, // a negative delay reads as none
        {1023, 1024},
        {1024, 2048},
        {2000, 2048},
        {48000, 65536},
        // Beyond a second the delay is cut: the lines were sized for no more.
        {48001, 65536},
        {0x7fffffff, 65536},
    };
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock, -1, 48000.0);
    ASSERT_EQ(filter.GetLinesCount(), 2);
    ASSERT_EQ(filter.GetMaxDelay(), 48000);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.delay);
        filter.SetDelay(c.delay);
        EXPECT_EQ(filter.GetLineLength(), c.length);
        EXPECT_LE(filter.GetDelay(), filter.GetMaxDelay());
    }
}

TEST(CorvexLatencyFilterTest, LongestDelayFollowsTheRate)
{
    const struct
    {
        double rate;
        int32_t maxDelay;
    } kCases[] = {
        {44100.0, 44100},
        {96000.0, 96000},
        {192000.0, 192000},
        // A line is never shorter than the shortest one.
        {100.0, CCorvexLatencyFilter::kMinLineLength - 1},
        {1.0e9, CCorvexLatencyFilter::kMaxDelaySamples},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        CCorvexLatencyFilter filter(2, 2);
        // Set before the lines exist, a longer delay is cut at set-up.
        filter.SetDelay(0x7fffffff);
        CEffectTestDriver driver(filter);
        driver.Initialize(-1, -1, kBlock, -1, c.rate);
        EXPECT_EQ(filter.GetMaxDelay(), c.maxDelay);
        EXPECT_EQ(filter.GetDelay(), c.maxDelay);
    }
}

TEST(CorvexLatencyFilterTest, LongestDelayIsExact)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, kBlock, -1, 8000.0);
    filter.SetDelay(8000);
    EXPECT_EQ(ImpulseArrival(driver, 8000 / kBlock + 2), (std::vector<int>{8000, 8000}));
    // Back to a short delay after the long one: nothing of the long history plays.
    filter.SetDelay(100);
    EXPECT_EQ(ImpulseArrival(driver, 2), (std::vector<int>{100, 100}));
}

TEST(CorvexLatencyFilterTest, SyncedPairArrivesExactlyLateAlsoAfterARateChange)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    filter.SetDelay(2000);
    EXPECT_EQ(filter.GetLineLength(), 2048);
    EXPECT_EQ(ImpulseArrival(driver, 10), (std::vector<int>{2000, 2000}));

    driver.Initialize(-1, -1, kBlock, -1, 96000.0);
    EXPECT_EQ(filter.GetDelay(), 2000);
    EXPECT_EQ(filter.GetLineLength(), 2048);
    EXPECT_EQ(ImpulseArrival(driver, 10), (std::vector<int>{2000, 2000}));
}

TEST(CorvexLatencyFilterTest, ResizeClearsEveryLine)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    filter.SetDelay(100);
    driver.SetInputSignal([](int channel, int) { return channel >= 2 ? 1.0f : 0.0f; });
    driver.Process(kBlock);
    // A longer line: the old history must not play back at the new delay.
    filter.SetDelay(3000);
    driver.SetInputSignal([](int, int) { return 0.0f; });
    for (int block = 0; block < 16; ++block)
    {
        driver.Process(kBlock);
        for (int sample = 0; sample < kBlock; ++sample)
            ASSERT_EQ(driver.Output(0, sample), 0.0f) << block << " " << sample;
    }
}

TEST(CorvexLatencyFilterTest, OnlyTheFirstBusConnectedPassesThrough)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize(2, 2);
    EXPECT_EQ(filter.GetLinesCount(), 0);
    filter.SetDelay(500);
    driver.SetInputSignal([](int channel, int sample)
                          { return static_cast<float>(channel * 1000 + sample); });
    driver.Process(kBlock);
    for (int sample = 0; sample < kBlock; sample += 17)
    {
        EXPECT_EQ(driver.Output(0, sample), static_cast<float>(sample));
        EXPECT_EQ(driver.Output(1, sample), static_cast<float>(1000 + sample));
    }
}

TEST(CorvexLatencyFilterTest, CloneStartsWithoutDelay)
{
    CCorvexLatencyFilter filter(2, 2);
    CEffectTestDriver driver(filter);
    driver.Initialize();
    filter.SetDelay(700);
    std::unique_ptr<Mirren::Audio::DSP::IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<CCorvexLatencyFilter&>(*clone);
    EXPECT_EQ(copy.GetDelay(), 0);
    EXPECT_EQ(copy.GetLinesCount(), 0);
    CEffectTestDriver cloneDriver(copy);
    cloneDriver.Initialize();
    EXPECT_EQ(copy.GetLinesCount(), 2);
    EXPECT_EQ(ImpulseArrival(cloneDriver, 1), (std::vector<int>{0, 0}));
}

// Any block length, from a few samples to several times the room a line has beyond the delay,
// and delay changes that keep the lines: every output is the live sample plus each synced
// sample exactly delay samples late, summed in channel order as one frame at a time would.
TEST(CorvexLatencyFilterTest, BlocksOfAnyLengthAddTheSyncedBussesExactlyLate)
{
    const struct
    {
        int block;
        int32_t delay;
    } kSteps[] = {
        {256, 0}, {4096, 0}, {1000, 1000}, {4096, 1000}, {77, 1023}, {4096, 5}, {300, 0}, {1, 9},
    };
    constexpr int kBusses = 3;
    constexpr int kMaxBlock = 4096;
    // Magnitudes far apart, so that another order of the sums rounds differently.
    const auto signal = [](int channel, long long position)
    {
        return std::ldexp(1.0f + static_cast<float>(position % 97) / 97.0f, 9 * channel - 20) *
               (position % 2 == 0 ? 1.0f : -1.0f);
    };
    CCorvexLatencyFilter filter(2, kBusses);
    CEffectTestDriver driver(filter);
    // At 1 kHz the lines hold 1,024 samples, fewer than the longest blocks.
    driver.Initialize(-1, -1, kMaxBlock, -1, 1000.0);
    ASSERT_EQ(filter.GetLinesCount(), 4);
    long long blockStart = 0;
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(testing::Message() << step.block << " " << step.delay);
        filter.SetDelay(step.delay);
        ASSERT_EQ(filter.GetLineLength(), 1024);
        driver.SetInputSignal([&](int channel, int sample)
                              { return signal(channel, blockStart + sample); });
        driver.Process(step.block);
        int wrong = 0;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < step.block; ++sample)
            {
                const long long position = blockStart + sample;
                float expected = signal(channel, position);
                for (int synced = channel + 2; synced < 2 * kBusses; synced += 2)
                {
                    if (position >= step.delay)
                        expected += signal(synced, position - step.delay);
                }
                wrong += driver.Output(channel, sample) == expected ? 0 : 1;
            }
        }
        EXPECT_EQ(wrong, 0);
        blockStart += step.block;
    }
}

} // namespace
} // namespace PluginsFilters
