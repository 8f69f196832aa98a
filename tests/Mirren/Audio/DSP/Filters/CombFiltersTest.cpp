// The feed-forward and feedback comb filters: the laws against their difference equations with
// whole and fractional delays, the delay glide and its reset, line sizes, the tail and the
// response curves.
#include "Mirren/Audio/DSP/Filters/CombFilter.h"
#include "Mirren/Audio/DSP/Filters/CombFilterIIR.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

constexpr double kCombFiltersSampleRate = CEffectTestDriver::kSampleRate;
constexpr int kFreqParam = 0;
constexpr int kAmountParam = 1;
constexpr int kBlock = 256;

// Effect and driver set up for channels in and out, with Freq and the second parameter taken at
// initialisation.
template<class Filter>
struct SCombRig
{
    SCombRig(double freqHz, double amountPercent, int channels = 1,
             double sampleRate = kCombFiltersSampleRate)
        : filter(typename Filter::Config{2}), driver(filter)
    {
        driver.SetParam(kFreqParam, freqHz);
        driver.SetParam(kAmountParam, amountPercent);
        driver.Initialize(channels, channels, kBlock, -1, sampleRate);
    }

    // The outputs of channel 0 for the input x, in blocks of kBlock; with ramp, a change
    // requested before a block ramps across it.
    std::vector<double> Run(const std::vector<double>& x, bool ramp = false)
    {
        std::vector<double> y;
        for (size_t start = 0; start < x.size(); start += kBlock)
        {
            const int count = static_cast<int>(std::min<size_t>(kBlock, x.size() - start));
            driver.SetInputSignal([&x, start](int, int sample)
                                  { return static_cast<float>(x[start + sample]); });
            driver.Process(count, ramp);
            for (int sample = 0; sample < count; ++sample)
                y.push_back(driver.Output(0, sample));
        }
        return y;
    }

    Filter filter;
    CEffectTestDriver driver;
};

[[nodiscard]] std::vector<double> Impulse(size_t length)
{
    std::vector<double> x(length, 0.0);
    x[0] = 1.0;
    return x;
}

// A signal without structure, so that any misplaced tap shows.
[[nodiscard]] std::vector<double> Noise(size_t length)
{
    std::vector<double> x(length);
    uint32_t state = 12345;
    for (double& value : x)
    {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>((static_cast<double>(state >> 8) / (1 << 24)) - 0.5);
    }
    return x;
}

TEST(CombFiltersTest, MixZeroPassesTheInputSampleForSample)
{
    SCombRig<CCombFilter> rig(1234.5, 0.0);
    const std::vector<double> x = Noise(3000);
    const std::vector<double> y = rig.Run(x);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_EQ(y[n], x[n]) << n;
}

TEST(CombFiltersTest, MixMinusOneHundredSubtractsTheInputOneDelayBack)
{
    // 1000 Hz at 48 kHz: 48 samples exactly.
    SCombRig<CCombFilter> rig(1000.0, -100.0);
    const std::vector<double> x = Noise(1000);
    const std::vector<double> y = rig.Run(x);
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double expected = x[n] - (n >= 48 ? x[n - 48] : 0.0);
        ASSERT_NEAR(y[n], expected, 1e-6) << n;
    }
    // A constant cancels once the line is full.
    const std::vector<double> constant = rig.Run(std::vector<double>(200, 0.5));
    for (size_t n = 48; n < constant.size(); ++n)
        ASSERT_EQ(constant[n], 0.0) << n;
}

// Impulse responses against the difference equations, with a delay of 10.25 samples:
// feed-forward y[n] = x[n] + m·(0.75·x[n − 10] + 0.25·x[n − 11]);
// feedback s[n] = x[n] + g·(0.75·s[n − 11] + 0.25·s[n − 12]), y = s (the loop one sample longer).
TEST(CombFiltersTest, ImpulseResponsesFollowTheDifferenceEquations)
{
    const double freqHz = kCombFiltersSampleRate / 10.25;
    const std::vector<double> x = Impulse(400);

    SCombRig<CCombFilter> feedForward(freqHz, 60.0);
    const std::vector<double> yForward = feedForward.Run(x);
    SCombRig<CCombFilterIIR> feedback(freqHz, -70.0);
    const std::vector<double> yBack = feedback.Run(x);

    std::vector<double> s(x.size(), 0.0);
    for (size_t n = 0; n < x.size(); ++n)
    {
        const double forward =
            x[n] + 0.6 * ((n >= 10 ? 0.75 * x[n - 10] : 0.0) + (n >= 11 ? 0.25 * x[n - 11] : 0.0));
        ASSERT_NEAR(yForward[n], forward, 1e-6) << n;
        s[n] =
            x[n] - 0.7 * ((n >= 11 ? 0.75 * s[n - 11] : 0.0) + (n >= 12 ? 0.25 * s[n - 12] : 0.0));
        ASSERT_NEAR(yBack[n], s[n], 1e-6) << n;
    }
    EXPECT_NEAR(yForward[10], 0.45, 1e-6);
    EXPECT_NEAR(yBack[11], -0.7 * 0.75, 1e-6);
}

TEST(CombFiltersTest, FullFeedbackRingsWithoutDecay)
{
    for (const double feedbackPercent : {100.0, -100.0})
    {
        SCOPED_TRACE(feedbackPercent);
        SCombRig<CCombFilterIIR> rig(1000.0, feedbackPercent);
        // Ten seconds: the impulse comes back every 49 samples at full size.
        const std::vector<double> y = rig.Run(Impulse(480000));
        const double g = feedbackPercent / 100.0;
        double sign = 1.0;
        for (size_t n = 0; n < y.size(); n += 49)
        {
            ASSERT_EQ(y[n], sign) << n;
            sign *= g;
        }
        EXPECT_EQ(y[1], 0.0);
    }
}

TEST(CombFiltersTest, DelaysAndLineSizesFromTheFrequency)
{
    SCombRig<CCombFilter> lowest(20.0, 0.0);
    EXPECT_EQ(lowest.filter.GetTargetDelay(), 2400.0);
    EXPECT_EQ(lowest.filter.GetCurrentDelay(), 2400.0);
    EXPECT_EQ(lowest.filter.GetLineLength(), 4096);
    EXPECT_EQ(lowest.filter.GetTailLength(), 2400);

    SCombRig<CCombFilterIIR> highest(22000.0, 0.0, 1, 44100.0);
    EXPECT_EQ(highest.filter.GetTailLength(), 2);
    EXPECT_NEAR(highest.filter.GetCurrentDelay() - 2.0, 0.0045, 1e-4);
    EXPECT_EQ(highest.filter.GetLineLength(), 4096);

    SCombRig<CCombFilter> fast(1000.0, 0.0, 2, 96000.0);
    EXPECT_EQ(fast.filter.GetLineLength(), 8192);
    EXPECT_EQ(fast.filter.GetLinesCount(), 2);
    SCombRig<CCombFilter> mono(1000.0, 0.0, 1);
    EXPECT_EQ(mono.filter.GetLinesCount(), 1);
}

// A frequency outside the range (aggregates pass values unclamped) never asks for more than the
// line holds: below 20 Hz the delay is the longest, a negative one gives no delay.
TEST(CombFiltersTest, DelayStaysWithinTheLine)
{
    const struct
    {
        double freqHz;
        double delay;
    } kCases[] = {{5.0, 2400.0}, {-1000.0, 0.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.freqHz);
        SCombRig<CCombFilter> rig(c.freqHz, 100.0);
        EXPECT_EQ(rig.filter.GetTargetDelay(), c.delay);
        EXPECT_EQ(rig.filter.GetTailLength(), static_cast<int>(c.delay));
        // The impulse comes back once, exactly the delay later (at once: doubled).
        const std::vector<double> y = rig.Run(Impulse(4096));
        for (size_t sample = 0; sample < y.size(); ++sample)
        {
            const double expected = (sample == 0 ? 1.0 : 0.0) + (sample == c.delay ? 1.0 : 0.0);
            ASSERT_EQ(y[sample], expected) << sample;
        }
    }
}

TEST(CombFiltersTest, StereoChannelsHaveTheirOwnLines)
{
    CCombFilter filter(CCombFilter::Config{2});
    CEffectTestDriver driver(filter);
    driver.SetParam(kFreqParam, 1000.0);
    driver.SetParam(kAmountParam, 100.0);
    driver.Initialize(2, 2, kBlock);
    driver.SetInputSignal([](int channel, int sample)
                          { return channel == 0 ? (sample == 0 ? 1.0f : 0.0f) : 0.25f; });
    driver.Process(100);
    EXPECT_EQ(driver.Output(0, 0), 1.0f);
    EXPECT_EQ(driver.Output(0, 48), 1.0f);
    EXPECT_EQ(driver.Output(0, 49), 0.0f);
    EXPECT_EQ(driver.Output(1, 47), 0.25f);
    EXPECT_EQ(driver.Output(1, 48), 0.5f);
}

// A zero frequency keeps the delay where it was: before any frequency the delay is 0, so the
// feed-forward comb adds the input to itself.
TEST(CombFiltersTest, WithoutAFrequencyTheOutputIsTheInputTimesOnePlusWet)
{
    SCombRig<CCombFilter> rig(0.0, 50.0);
    EXPECT_EQ(rig.filter.GetTargetDelay(), 0.0);
    const std::vector<double> x = Noise(300);
    const std::vector<double> y = rig.Run(x);
    for (size_t n = 0; n < x.size(); ++n)
        ASSERT_NEAR(y[n], 1.5 * x[n], 1e-6) << n;
}

TEST(CombFiltersTest, FrequencyStepGlidesAndResetJumps)
{
    SCombRig<CCombFilter> rig(1000.0, 50.0);
    EXPECT_EQ(rig.filter.GetCurrentDelay(), 48.0);
    rig.driver.SetParam(kFreqParam, 500.0);
    (void)rig.Run(std::vector<double>(2400, 0.0));
    EXPECT_EQ(rig.filter.GetTargetDelay(), 96.0);
    EXPECT_NEAR(rig.filter.GetCurrentDelay(), 96.0 - 4.8, 1e-6);
    EXPECT_EQ(rig.filter.GetTailLength(), 91);

    rig.filter.Reset();
    EXPECT_EQ(rig.filter.GetCurrentDelay(), 96.0);
    EXPECT_EQ(rig.filter.GetTailLength(), 96);
}

// A Mix ramp moves the wet gain after every sample: with the line full of a constant 1, sample k
// of the block is 1 + the Mix reached after k of the block's even steps, and the block ends on
// the requested Mix.
TEST(CombFiltersTest, MixRampMovesTheWetGainEverySample)
{
    struct SCase
    {
        double fromPercent;
        double toPercent;
    };
    for (const SCase& test : {SCase{-100.0, 100.0}, SCase{100.0, 0.0}, SCase{25.0, -75.0}})
    {
        SCOPED_TRACE(testing::Message() << test.fromPercent << " to " << test.toPercent);
        SCombRig<CCombFilter> rig(1000.0, test.fromPercent);
        (void)rig.Run(std::vector<double>(kBlock, 1.0));
        rig.driver.SetParam(kAmountParam, test.toPercent);
        const std::vector<double> ramped = rig.Run(std::vector<double>(kBlock, 1.0), true);
        for (int sample = 0; sample < kBlock; ++sample)
        {
            const double mix =
                test.fromPercent + (test.toPercent - test.fromPercent) * sample / kBlock;
            ASSERT_NEAR(ramped[static_cast<size_t>(sample)], 1.0 + mix * 0.01, 1e-6) << sample;
        }
        EXPECT_NEAR(rig.filter.GetWet(), test.toPercent * 0.01, 1e-12);
        const std::vector<double> after = rig.Run(std::vector<double>(8, 1.0));
        EXPECT_NEAR(after.back(), 1.0 + test.toPercent * 0.01, 1e-6);
    }
}

// A Freq ramp moves the target delay after every sample (the frequency, not the period, moves
// evenly) and the delay glides after it, closing 1 − 10^(−20 / fs) of the distance each sample.
// On a rising input x[n] = n at Mix 100 the interpolated tap is exact, so y − 2x shows the
// delay sample by sample.
TEST(CombFiltersTest, FreqRampMovesTheTargetAndTheDelayGlidesAfterIt)
{
    SCombRig<CCombFilter> rig(1000.0, 100.0);
    std::vector<double> x(3 * kBlock);
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = static_cast<double>(n);
    (void)rig.Run(std::vector<double>(x.begin(), x.begin() + 2 * kBlock));
    ASSERT_EQ(rig.filter.GetCurrentDelay(), 48.0);
    rig.driver.SetParam(kFreqParam, 500.0);
    const std::vector<double> y =
        rig.Run(std::vector<double>(x.begin() + 2 * kBlock, x.end()), true);

    const double share = 1.0 - std::pow(10.0, -20.0 / kCombFiltersSampleRate);
    double delay = 48.0;
    for (int sample = 0; sample < kBlock; ++sample)
    {
        const double frequency = 1000.0 - 500.0 * sample / kBlock;
        delay += (kCombFiltersSampleRate / frequency - delay) * share;
        const double n = x[static_cast<size_t>(2 * kBlock + sample)];
        ASSERT_NEAR(2.0 * n - y[static_cast<size_t>(sample)], delay, 2e-3) << sample;
    }
    // The ramp ends on the requested frequency; the delay is still on its way to it.
    EXPECT_EQ(rig.filter.GetTargetDelay(), 96.0);
    EXPECT_NEAR(rig.filter.GetCurrentDelay(), delay, 1e-9);
}

TEST(CombFiltersTest, ResetEmptiesTheLines)
{
    SCombRig<CCombFilterIIR> rig(1000.0, 90.0);
    (void)rig.Run(std::vector<double>(500, 0.5));
    rig.filter.Reset();
    const std::vector<double> y = rig.Run(Impulse(49));
    EXPECT_EQ(y[0], 1.0);
    for (size_t n = 1; n < y.size(); ++n)
        ASSERT_EQ(y[n], 0.0) << n;
}

TEST(CombFiltersTest, CurvesFollowTheTargetAndAreFlaggedOncePerChange)
{
    SCombRig<CCombFilter> rig(1000.0, 100.0);
    IFilter& filter = rig.filter;
    filter.UpdateOutputObjects();
    for (int index = 0; index < 2; ++index)
    {
        EXPECT_TRUE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());
        filter.GetOutputCurvesDirty().GetAt(index).ClearDirty();
    }
    filter.UpdateOutputObjects();
    for (int index = 0; index < 2; ++index)
        EXPECT_FALSE(filter.GetOutputCurvesDirty().GetAt(index).IsDirty());
    // 48 samples: a notch at 500 Hz, the peak at 1000 Hz.
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(0).Evaluate(500.0), 0.0, 1e-7);
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(0).Evaluate(1000.0), 2.0, 1e-12);
    EXPECT_NEAR(filter.GetOutputCurvesValues().GetAt(1).Evaluate(1000.0), 20.0 * std::log10(2.0),
                1e-9);
    EXPECT_EQ(filter.GetOutputCurvesInfo().GetCount(), 2);

    SCombRig<CCombFilterIIR> iir(1000.0, 50.0);
    IFilter& feedback = iir.filter;
    feedback.UpdateOutputObjects();
    EXPECT_TRUE(feedback.GetOutputCurvesDirty().GetAt(1).IsDirty());
    // The loop of 49 samples at 0.5 peaks at DC with 1 / (1 − 0.5).
    EXPECT_NEAR(feedback.GetOutputCurvesValues().GetAt(0).Evaluate(0.0), 2.0, 1e-12);
}

TEST(CombFiltersTest, CloneContinuesWithItsOwnLinesAndCurves)
{
    SCombRig<CCombFilterIIR> rig(700.0, 80.0);
    (void)rig.Run(Noise(1000));
    std::unique_ptr<IFilter> clone(rig.filter.Clone());
    CEffectTestDriver cloneDriver(*clone);
    EXPECT_NE(&clone->GetOutputCurvesValues().GetAt(0),
              &rig.filter.GetOutputCurvesValues().GetAt(0));
    // Both continue from the same lines: identical outputs on silence.
    rig.driver.SetInputSignal({});
    rig.driver.Process(200);
    CDynamicAudioStreams& outputs = rig.driver.GetOutputs();
    CDynamicAudioStreams inputs;
    inputs.SetCount(1, false);
    inputs.GetVector()[0].SetSamplesCount(200, false);
    std::fill_n(inputs.GetVector()[0].GetData(), 200, 0.0f);
    CDynamicAudioStreams cloneOutputs;
    cloneOutputs.SetCount(1, false);
    cloneOutputs.GetVector()[0].SetSamplesCount(200, false);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &cloneOutputs;
    context.samplesCount = 200;
    clone->Process(context);
    bool anyRinging = false;
    for (int sample = 0; sample < 200; ++sample)
    {
        ASSERT_EQ(cloneOutputs.GetVector()[0].GetData()[sample],
                  outputs.GetAt(0).GetData()[sample]);
        anyRinging = anyRinging || outputs.GetAt(0).GetData()[sample] != 0.0f;
    }
    EXPECT_TRUE(anyRinging);
    EXPECT_STREQ(clone->GetProductInfo()->GetName(), "Comb Filter IIR");
}

// The tail is one delay for both combs: the feedback comb stops computing once that much silence
// has passed, its ringing cut off, as the silence handling of every effect does.
TEST(CombFiltersTest, FeedbackCombStopsOnSilenceAfterOneDelay)
{
    SCombRig<CCombFilterIIR> rig(1000.0, 90.0);
    EXPECT_EQ(rig.filter.GetTailLength(), 48);
    rig.driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    rig.driver.Process(16);
    rig.driver.SetInputSignal({});
    EXPECT_TRUE(rig.driver.ProcessSilence(16));
    bool isStopped = false;
    for (int block = 0; block < 10 && !isStopped; ++block)
        isStopped = !rig.driver.ProcessSilence(16);
    EXPECT_TRUE(isStopped);
    EXPECT_TRUE(rig.driver.GetOutputs().GetAt(0).IsSilent());
}

TEST(CombFiltersTest, ParameterNames)
{
    CCombFilter forward(CCombFilter::Config{1});
    CCombFilterIIR feedback(CCombFilterIIR::Config{1});
    EXPECT_STREQ(forward.GetInputParamsInfo().GetAt(0).GetName(), "Freq");
    EXPECT_STREQ(forward.GetInputParamsInfo().GetAt(1).GetName(), "Mix");
    EXPECT_STREQ(feedback.GetInputParamsInfo().GetAt(1).GetName(), "Feedback");
    EXPECT_STREQ(forward.GetProductInfo()->GetName(), "Comb Filter");
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
