// The flanger: half the input at the defaults, the comb's echoes, the comb emptied by a skip,
// the tail and the "LFO" output at the oscillator's peaks.
#include "Mirren/Audio/DSP/Filters/SimpleFlanger.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleFlangerTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CollectOutput;
using Mirren::Testing::UnitImpulse;
using Mirren::Testing::PatternSignal;

// Positions in the flanger's input parameter list, used by SetParam. They must follow the
// flanger's own order. The last is 8, matching the count of nine checked at the end of the file.
enum SimpleFlangerParam
{
    kDelay,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kFeedback,
    kSync,
    kDephase,
    kGain,
};

// The dispatch comes first so that the value read reflects the oscillator's present position and
// not an earlier one.
double SimpleFlangerLFOOutput(CSimpleFlanger& flanger)
{
    flanger.DispatchOutputUpdate();
    return flanger.GetSecondOutputParamsValues().GetAt(0);
}

TEST(SimpleFlangerTest, DefaultsGiveHalfTheInput)
{
    CSimpleFlanger flanger;
    CEffectTestDriver driver(flanger);
    driver.Initialize();
    for (int channel = 0; channel < 2; ++channel)
    {
        // The second channel is collected on the same flanger after the first, yet compared from
        // sample 0 again. That works because no echo of the first run is left over at the
        // defaults.
        const std::vector<float> out = CollectOutput(driver, 3, 256, PatternSignal, channel);
        for (size_t sample = 0; sample < out.size(); ++sample)
            ASSERT_FLOAT_EQ(out[sample], 0.5f * PatternSignal(channel, static_cast<int>(sample)))
                << sample;
    }
}

TEST(SimpleFlangerTest, FeedbackEchoesHalveEveryDelayPlusOne)
{
    CSimpleFlanger flanger(CSimpleFlanger::Config{1});
    CEffectTestDriver driver(flanger);
    driver.SetParam(kFeedback, 50.0);
    // Without depth the oscillator cannot move the delay, so the echoes fall on fixed samples.
    driver.SetParam(kDepth, 0.0);
    driver.SetParam(kDelay, 5.0);
    driver.Initialize(-1, -1, 512);
    const std::vector<float> out = CollectOutput(driver, 2, 512, UnitImpulse);
    for (int sample = 0; sample < 1024; ++sample)
    {
        double expected = 0.0;
        // The 5 ms delay is 240 samples, and the loop adds one more. The output is 0.5 at sample
        // 0, 0.25 at 241 and 0.125 at 482. The integer division gives the number of the echo, and
        // the samples between must be zero.
        if (sample % 241 == 0)
            expected = 0.5 * std::pow(0.5, sample / 241);
        ASSERT_NEAR(out[static_cast<size_t>(sample)], expected, 1e-7) << sample;
    }
}

TEST(SimpleFlangerTest, SkipEmptiesTheComb)
{
    CSimpleFlanger flanger(CSimpleFlanger::Config{1});
    CEffectTestDriver driver(flanger);
    // High feedback keeps the echoes strong, so the comb is clearly still sounding when the
    // reported tail ends.
    driver.SetParam(kFeedback, 95.0);
    driver.SetParam(kDepth, 0.0);
    driver.Initialize(-1, -1, 480);
    driver.SetInputSignal(UnitImpulse);
    driver.Process(480);
    EXPECT_EQ(flanger.GetTailLength(), 960); // 5 ms at 48 kHz, four times
    driver.SetInputSignal([](int, int) { return 0.0f; });
    // Processed while the tail plays out: the comb still rings.
    EXPECT_TRUE(driver.ProcessSilence(480));
    // The second silent block uses up the 960 samples of tail. With echoes 241 samples apart,
    // those at 964 and 1205 fall into it, which is what the scan below finds.
    EXPECT_TRUE(driver.ProcessSilence(480));
    bool ringing = false;
    for (int sample = 0; sample < 480; ++sample)
        ringing = ringing || driver.Output(0, sample) != 0.0f;
    EXPECT_TRUE(ringing);
    // Past the tail the block is skipped, and the comb with it.
    EXPECT_FALSE(driver.ProcessSilence(480));
    // This is longer than several passes through the comb. Had the skip left the old samples in
    // place, the next echo would show up within the first 241.
    driver.Process(2000);
    for (int sample = 0; sample < 2000; ++sample)
        ASSERT_EQ(driver.Output(0, sample), 0.0f) << sample;
}

TEST(SimpleFlangerTest, LFOOutputIsHighAtTheOscillatorsTrough)
{
    CSimpleFlanger flanger(CSimpleFlanger::Config{1});
    CEffectTestDriver driver(flanger);
    driver.SetParam(kRate, 5.0);
    // At 5 Hz a cycle is 9600 samples, so each block of 2400 is a quarter. The output follows 50 ×
    // (1 − sine): 50 at the start, 0 at the peak, 50 halfway and 100 at the trough.
    driver.Initialize(-1, -1, 2400);
    EXPECT_NEAR(SimpleFlangerLFOOutput(flanger), 50.0, 1e-6);
    driver.Process(2400); // a quarter cycle: the sine's peak
    EXPECT_NEAR(SimpleFlangerLFOOutput(flanger), 0.0, 1e-4);
    driver.Process(2400);
    driver.Process(2400); // three quarters: the trough
    EXPECT_NEAR(SimpleFlangerLFOOutput(flanger), 100.0, 1e-4);

    // With no channels there is no oscillator to read, and the output must fall back to its middle
    // value.
    CSimpleFlanger empty(CSimpleFlanger::Config{1});
    CEffectTestDriver emptyDriver(empty);
    emptyDriver.Initialize(0, 0);
    ASSERT_TRUE(empty.GetChannels().empty());
    EXPECT_EQ(SimpleFlangerLFOOutput(empty), 50.0);
}

TEST(SimpleFlangerTest, DeepestSwingStaysOnTheLine)
{
    // Delay 10 ms at full depth reaches 20 ms, which the 4096-sample line holds at both rates.
    for (const double rate : {48000.0, 44100.0})
    {
        SCOPED_TRACE(rate);
        CSimpleFlanger flanger(CSimpleFlanger::Config{1});
        CEffectTestDriver driver(flanger);
        driver.SetParam(kDelay, 10.0);
        driver.SetParam(kDepth, 100.0);
        driver.SetParam(kRate, 5.0);
        // Blocks of one sample allow the delay to be read after every step, so the longest one
        // cannot slip by unseen inside a block.
        driver.Initialize(-1, -1, 1, -1, rate);
        ASSERT_EQ(flanger.GetChannels()[0].delayLine.GetCount(), 4096);
        int longest = 0;
        // One full cycle, 9600 or 8820 samples, passes the peak of the swing once. The expected
        // longest delay is 960 samples at 48 kHz and 882 at 44.1 kHz, give or take one for the
        // whole-sample part.
        for (int sample = 0; sample < static_cast<int>(rate / 5.0); ++sample)
        {
            driver.Process(1);
            longest = std::max(longest, flanger.GetChannels()[0].comb.delayWhole);
        }
        EXPECT_NEAR(longest, rate * 0.02, 1.0);
    }
}

TEST(SimpleFlangerTest, TailIsFourTimesTheAverageDelay)
{
    CSimpleFlanger flanger;
    CEffectTestDriver driver(flanger);
    driver.Initialize();
    // The default delay averages 240 samples, 5 ms at 48 kHz, and four times that is 960.
    EXPECT_EQ(flanger.GetTailLength(), 960);
    EXPECT_STREQ(flanger.GetProductInfo()->GetName(), "Flanger");
    EXPECT_EQ(flanger.GetInputParamsInfo().GetCount(), 9);
}

} // namespace
} // namespace SimpleFlangerTests
} // namespace Mirren::Audio::DSP::Filters
