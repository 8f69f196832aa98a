// The chorus: impulse responses of the delay and mix, the swing held by the line, the gliding
// average delay, the shape switch without a jump, the tail and the "LFO" output.
#include "Mirren/Audio/DSP/Filters/SimpleChorus.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleChorusTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CollectOutput;
using Mirren::Testing::UnitImpulse;

// The enumerators are the positions of the parameters in the chorus's own list and go to SetParam
// as bare indices, so their order is the contract. One inserted in the middle would shift every
// later one. The last test expects a count of ten, the number of entries here.
enum SimpleChorusParam
{
    kDelay,
    kDepth,
    kRate,
    kSyncRate,
    kShape,
    kSpread,
    kDryWet,
    kSync,
    kDephase,
    kGain,
};

// The offsets of the oscillators are measured on this scale: at full spread each channel stands a
// quarter of it, 1024, away from zero.
constexpr double kTable = 4096.0;

// The value is read only after an output update has been dispatched, so that it reflects the
// oscillator as the last block left it.
double LFOOutput(CSimpleChorus& chorus)
{
    chorus.DispatchOutputUpdate();
    return chorus.GetSecondOutputParamsValues().GetAt(0);
}

TEST(SimpleChorusTest, ImpulseResponses)
{
    const double gain6 = std::pow(10.0, 6.0 / 20.0);
    // 10 ms at 48 kHz is 480 samples, hence delayedAt. The weights combine mix and gain: half wet
    // at +6 dB gives 0.5 · 1.995 for both paths.
    const struct
    {
        const char* name;
        double delayMs;
        double mix;
        double gainDb;
        int delayedAt;    // where the wet impulse lands
        double dryWeight; // input factor at sample 0
        double wetWeight;
    } kCases[] = {
        {"fully wet, 10 ms", 10.0, 100.0, 0.0, 480, 0.0, 1.0},
        {"half wet, 10 ms, +6 dB", 10.0, 50.0, 6.0, 480, 0.5 * gain6, 0.5 * gain6},
        {"no delay, half wet, +6 dB", 0.0, 50.0, 6.0, 0, 0.5 * gain6, 0.5 * gain6},
        {"no delay, fully wet", 0.0, 100.0, 0.0, 0, 0.0, 1.0},
        {"dry only, +6 dB", 10.0, 0.0, 6.0, 480, gain6, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSimpleChorus chorus(CSimpleChorus::Config{1});
        CEffectTestDriver driver(chorus);
        driver.SetParam(kDelay, c.delayMs);
        // Without depth the delay stands still, so the wet impulse lands whole on a single sample.
        driver.SetParam(kDepth, 0.0);
        driver.SetParam(kDryWet, c.mix);
        driver.SetParam(kGain, c.gainDb);
        driver.Initialize(-1, -1, 512);
        // The sample index runs on across both blocks, so there is one impulse in 1024 samples and
        // not one per block.
        const std::vector<float> out =
            CollectOutput(driver, 2, 512, [](int, int s) { return UnitImpulse(0, s); });
        for (int sample = 0; sample < 1024; ++sample)
        {
            double expected = 0.0;
            // Two separate checks and no else: with no delay both paths land on sample 0 and their
            // weights add up, 0.998 + 0.998 = 1.995 for the half wet case.
            if (sample == 0)
                expected += c.dryWeight;
            if (sample == c.delayedAt)
                expected += c.wetWeight;
            ASSERT_NEAR(out[static_cast<size_t>(sample)], expected, 1e-6) << sample;
        }
    }
}

TEST(SimpleChorusTest, SwingRunsFromNoDelayToSixtyMsAndTheLineHoldsIt)
{
    // A rising ramp through a fully wet chorus: the output lags the input by the delay in
    // force, so the lag shows the delay sample by sample.
    constexpr double kSlope = 1e-4;
    // A hundred blocks make 50000 samples. At 1 Hz the extremes of the sine lie a quarter and
    // three quarters into the cycle, at 12000 and 36000 samples for 48 kHz, so both are seen.
    constexpr int kBlock = 500;
    for (const double rate : {48000.0, 44100.0})
    {
        SCOPED_TRACE(rate);
        CSimpleChorus chorus(CSimpleChorus::Config{1});
        CEffectTestDriver driver(chorus);
        driver.SetParam(kDelay, 30.0);
        driver.SetParam(kDepth, 100.0);
        driver.SetParam(kRate, 1.0);
        driver.SetParam(kDryWet, 100.0);
        driver.Initialize(-1, -1, kBlock, -1, rate);
        // The longest delay is 60 ms, 2880 samples at 48 kHz and 2646 at 44.1 kHz; both fit into
        // this line.
        ASSERT_EQ(chorus.GetChannels()[0].delayLine.GetCount(), 4096);
        const std::vector<float> out = CollectOutput(
            driver, 100, kBlock, [](int, int s) { return static_cast<float>(kSlope * s); });
        double shortest = 1e9;
        double longest = 0.0;
        // The start is skipped until the ramp has filled the longest delay, 2880 samples. Before
        // that the line still returns its initial silence, and the lag of 0 at sample 0 would
        // satisfy the check of the shortest delay by itself.
        for (size_t sample = 3000; sample < out.size(); ++sample)
        {
            const double lag = (kSlope * static_cast<double>(sample) - out[sample]) / kSlope;
            shortest = std::min(shortest, lag);
            longest = std::max(longest, lag);
        }
        EXPECT_NEAR(shortest, 0.0, 0.1);
        EXPECT_NEAR(longest, rate * 0.06, 0.1);
    }
}

TEST(SimpleChorusTest, AverageDelayGlidesExceptAfterAResetOrASkip)
{
    CSimpleChorus chorus(CSimpleChorus::Config{1});
    CEffectTestDriver driver(chorus);
    driver.SetParam(kDelay, 10.0);
    driver.Initialize(-1, -1, 480);
    driver.Process(480);
    EXPECT_DOUBLE_EQ(chorus.GetCurrentDelay(), 480.0);
    driver.SetParam(kDelay, 20.0);
    for (int block = 0; block < 5; ++block)
        driver.Process(480); // 50 ms
    // The glide covers 90 % of the way in 50 ms: from 480 towards 960 it reaches 480 + 432 = 912.
    EXPECT_NEAR(chorus.GetCurrentDelay(), 480.0 + 0.9 * 480.0, 0.01);
    // The tail follows the gliding delay and not its target: 2 · 912, rounded to the nearest
    // sample, is 1824.
    EXPECT_EQ(chorus.GetTailLength(), static_cast<int32_t>(2.0 * chorus.GetCurrentDelay() + 0.5));

    chorus.Reset();
    driver.SetParam(kDelay, 10.0);
    // A single sample is too short for the glide to get anywhere, so arriving at 480 proves a
    // jump.
    driver.Process(1);
    EXPECT_DOUBLE_EQ(chorus.GetCurrentDelay(), 480.0);

    // A skipped block (silence once the tail has played out) makes the next block jump as well.
    int computed = 0;
    // ProcessSilence tells whether the block was computed. The bound keeps the test from hanging
    // if the skip never comes.
    while (driver.ProcessSilence(480))
        ASSERT_LT(++computed, 10);
    driver.SetParam(kDelay, 20.0);
    // The new delay arrives while blocks are being skipped, and does not by itself wake the effect
    // up.
    ASSERT_FALSE(driver.ProcessSilence(480));
    driver.Process(1);
    EXPECT_DOUBLE_EQ(chorus.GetCurrentDelay(), 960.0);
}

TEST(SimpleChorusTest, TailIsTwiceTheAverageDelay)
{
    CSimpleChorus chorus(CSimpleChorus::Config{2});
    CEffectTestDriver driver(chorus);
    // Nothing has been processed yet, so the tail must already be right after the set-up.
    driver.Initialize();
    EXPECT_EQ(chorus.GetTailLength(), 1920); // 20 ms at 48 kHz
}

TEST(SimpleChorusTest, ShapeSwitchContinuesAtTheOldPhase)
{
    CSimpleChorus chorus(CSimpleChorus::Config{1});
    CEffectTestDriver driver(chorus);
    driver.SetParam(kRate, 5.0);
    driver.SetParam(kDepth, 100.0);
    driver.Initialize(-1, -1, 300);
    driver.Process(300);
    const double phase = chorus.GetChannels()[0].oscillators[0].phase;
    const double increment = chorus.GetChannels()[0].oscillators[0].increment;
    // A phase other than zero is needed to tell a continuation from a restart.
    ASSERT_GT(phase, 0.0);
    driver.SetParam(kShape, 1.0);
    driver.Process(100);
    ASSERT_EQ(chorus.GetShapeIndex(), 1);
    const Algorithm::CLFO& triangle = chorus.GetChannels()[0].oscillators[1];
    // The 400 samples processed are well short of the 9600 of a 5 Hz cycle, so no wrap of the
    // phase enters the expected value.
    EXPECT_NEAR(triangle.phase, phase + 100 * increment, 1e-9);
    EXPECT_DOUBLE_EQ(triangle.increment, increment);
    // The sine stands where it was left.
    EXPECT_DOUBLE_EQ(chorus.GetChannels()[0].oscillators[0].phase, phase);
}

TEST(SimpleChorusTest, SpreadSetsTheChannelOffsets)
{
    CSimpleChorus chorus(CSimpleChorus::Config{2});
    CEffectTestDriver driver(chorus);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    EXPECT_DOUBLE_EQ(chorus.GetChannels()[0].oscillators[0].offset, -kTable / 4.0);
    EXPECT_DOUBLE_EQ(chorus.GetChannels()[1].oscillators[0].offset, kTable / 4.0);
}

TEST(SimpleChorusTest, LFOOutputFollowsTheOscillator)
{
    CSimpleChorus chorus(CSimpleChorus::Config{1});
    CEffectTestDriver driver(chorus);
    driver.SetParam(kRate, 5.0);
    driver.Initialize(-1, -1, 2400);
    // Before the first block the sine stands at zero, which the output shows as 50, the middle
    // between its extremes 0 and 100.
    EXPECT_NEAR(LFOOutput(chorus), 50.0, 1e-6);
    driver.Process(2400); // a quarter cycle: the sine's peak
    EXPECT_NEAR(LFOOutput(chorus), 100.0, 1e-4);

    CSimpleChorus empty(CSimpleChorus::Config{1});
    CEffectTestDriver emptyDriver(empty);
    // No channels means no oscillator to read, and the output must then rest on its middle value.
    emptyDriver.Initialize(0, 0);
    ASSERT_TRUE(empty.GetChannels().empty());
    EXPECT_EQ(LFOOutput(empty), 50.0);
}

TEST(SimpleChorusTest, MoreOutputsThanInputsProcessesTheSmallerCount)
{
    CSimpleChorus chorus(CSimpleChorus::Config{4});
    CEffectTestDriver driver(chorus);
    // The number of channel states follows the counts given here, not the 4 of the configuration.
    driver.Initialize(2, 2);
    EXPECT_EQ(chorus.GetChannels().size(), 2u);
    EXPECT_EQ(chorus.GetInputParamsInfo().GetCount(), 10);
    EXPECT_STREQ(chorus.GetProductInfo()->GetName(), "Chorus");
}

} // namespace
} // namespace SimpleChorusTests
} // namespace Mirren::Audio::DSP::Filters
