/*
 * Checks a peak limiter from two sides: against gains worked out by hand, and against a slower
 * frame-by-frame calculation that its quicker block paths must match. Most tests set parameters on
 * a fixture, process blocks through its driver and read the driver's output; the later ones hand
 * the limiter streams of their own to choose between contiguous and interleaved layouts. The peak
 * envelope lives in the limiter and carries over from block to block, so the order of blocks,
 * resets and setting changes is part of what is tested. Settings are given before Initialize, and
 * the attenuation has to be dispatched before it is read.
 */
#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Parameter indexes, in the order that the descriptions test asserts.
constexpr int kDecayTime = 0;
constexpr int kKnee = 1;

// A limiter for channelsCount channels through a driver, initialized with the given settings.
struct CLimiterFixture
{
    // The false flag puts the attenuation into the first output group, the one Attenuation()
    // reads. Both parameters are set before Initialize, so the first block already runs with them
    // and has no change to apply.
    CLimiterFixture(int channelsCount, double decayMs, double kneeDb)
        : limiter({channelsCount, false}), driver(limiter)
    {
        driver.SetParam(kDecayTime, decayMs);
        driver.SetParam(kKnee, kneeDb);
        driver.Initialize();
    }

    // The attenuation read-out after the blocks so far.
    double Attenuation()
    {
        limiter.DispatchOutputUpdate();
        return limiter.GetOutputParamsValues().GetAt(0);
    }

    // The limiter must stay declared before the driver: members are built in this order, and the
    // driver's constructor takes the limiter.
    CBrickwallLimiter limiter;
    CEffectTestDriver driver;
};

// The constructor flag moves the attenuation read-out between the two output groups; the group not
// chosen must be empty in both its descriptions and its values.
TEST(BrickwallLimiterTest, DescriptionsAndOutputGroups)
{
    for (const bool second : {false, true})
    {
        SCOPED_TRACE(second);
        CBrickwallLimiter limiter({2, second});
        const IConstParamInfos& params = limiter.GetInputParamsInfo();
        ASSERT_EQ(params.GetCount(), 2);
        EXPECT_STREQ(params.GetAt(0).GetName(), "Decay Time");
        EXPECT_STREQ(params.GetAt(0).GetUnit(), "ms");
        EXPECT_EQ(params.GetAt(0).GetMax(), 5000.0);
        EXPECT_EQ(params.GetAt(0).GetDefault(), 800.0);
        EXPECT_STREQ(params.GetAt(1).GetName(), "Knee");
        EXPECT_EQ(params.GetAt(1).GetMax(), 30.0);
        EXPECT_EQ(params.GetAt(1).GetDefault(), 0.0);

        // With the flag set the second group carries the read-out, otherwise the first.
        const IConstParamInfos& used =
            second ? limiter.GetSecondOutputParamsInfo() : limiter.GetOutputParamsInfo();
        const IConstParamInfos& unused =
            second ? limiter.GetOutputParamsInfo() : limiter.GetSecondOutputParamsInfo();
        ASSERT_EQ(used.GetCount(), 1);
        EXPECT_STREQ(used.GetAt(0).GetName(), "Attenuation");
        EXPECT_EQ(used.GetAt(0).GetMin(), -60.0);
        EXPECT_EQ(unused.GetCount(), 0);
        EXPECT_EQ((second ? limiter.GetSecondOutputParamsValues() : limiter.GetOutputParamsValues())
                      .GetCount(),
                  1);
        EXPECT_EQ((second ? limiter.GetOutputParamsValues() : limiter.GetSecondOutputParamsValues())
                      .GetCount(),
                  0);
    }
    CBrickwallLimiter limiter({2, false});
    EXPECT_STREQ(limiter.GetProductInfo()->GetName(), "Brickwall Limiter");
    EXPECT_STREQ(limiter.GetProductInfo()->GetVersion(), "1");
    EXPECT_EQ(limiter.GetProductInfo()->GetCategory(), 13);
    EXPECT_EQ(limiter.GetProcessInfo()->GetIOConfigurations().GetCount(), 2);
    // No delay is reported, in keeping with a gain that already acts on the sample that holds the
    // peak.
    EXPECT_EQ(limiter.GetLatency(), 0);
}

TEST(BrickwallLimiterTest, RandomPeaksNeverExceedFullScale)
{
    constexpr int kBlock = 256;
    // A fixed seed repeats the same sequence on each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_real_distribution<float> peak(0.0f, 10.0f);
    for (const double kneeDb : {0.0, 6.0, 30.0})
    {
        for (const double decayMs : {0.0, 1.0, 50.0, 800.0, 5000.0})
        {
            SCOPED_TRACE(testing::Message() << kneeDb << " dB " << decayMs << " ms");
            CLimiterFixture fixture(2, decayMs, kneeDb);
            // The product of the two draws reaches up to ten times full scale, with many small
            // samples between the large ones, so the envelope both jumps up and falls back.
            fixture.driver.SetInputSignal([&](int, int) { return sample(random) * peak(random); });
            for (int block = 0; block < 8; ++block)
            {
                // Half of the blocks ramp towards other settings.
                const bool ramp = block % 2 == 1;
                if (ramp)
                {
                    // The decay target moves in each odd block: 100, 300, 500 and 700 ms. The knee
                    // target changes once, in block 1, for instance from 6 to 24 dB, and stays
                    // there for the remaining blocks.
                    fixture.driver.SetParam(kDecayTime, block * 100.0);
                    fixture.driver.SetParam(kKnee, 30.0 - kneeDb);
                }
                fixture.driver.Process(kBlock, ramp);
                for (int channel = 0; channel < 2; ++channel)
                {
                    // There is no tolerance: rounding the product of gain and sample must not
                    // carry it past 1.0 either.
                    for (int index = 0; index < kBlock; ++index)
                        ASSERT_LE(std::fabs(fixture.driver.Output(channel, index)), 1.0f);
                }
            }
        }
    }
}

// With a knee of 0 dB the gain below full scale has to be exactly 1, so the samples are compared
// for equality and not for closeness. The peaks are 0.999 and 0.5.
TEST(BrickwallLimiterTest, WithoutKneeSignalsBelowFullScalePassBitExact)
{
    CLimiterFixture fixture(2, 800.0, 0.0);
    auto signal = [](int channel, int index)
    { return (channel == 0 ? 0.999f : -0.5f) * static_cast<float>(std::sin(0.05 * index)); };
    fixture.driver.SetInputSignal(signal);
    fixture.driver.Process(512);
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int index = 0; index < 512; ++index)
            ASSERT_EQ(fixture.driver.Output(channel, index), signal(channel, index)) << index;
    }
    EXPECT_EQ(fixture.Attenuation(), 0.0);
}

// Checks the static curve. With a decay of 0 the envelope is simply the current level, so the
// output is steady from the first sample.
TEST(BrickwallLimiterTest, KneeGainsOfSteadyLevels)
{
    // The knee start as a linear level: 30 dB below full scale is about 0.0316. Between k and 2 -
    // k the output is x - 0.25 / (1 - k) × (x - k)². At x = 2 - k, about 1.968, this is 2 - k - (1
    // - k) = 1 with slope 0, so the curve joins the hard limit smoothly.
    const double k = std::pow(10.0, -30.0 / 20.0);
    const struct
    {
        float level;
        double gain;
    } kCases[] = {
        {0.1f, (0.1 - 0.25 / (1.0 - k) * (0.1 - k) * (0.1 - k)) / 0.1},
        {1.0f, (1.0 - 0.25 / (1.0 - k) * (1.0 - k) * (1.0 - k)) / 1.0},
        // Above 2 - k every level comes out at full scale.
        {1.97f, 1.0 / 1.97},
        {8.0f, 1.0 / 8.0},
        // At or below the knee start levels pass.
        {static_cast<float>(k * 0.999), 1.0},
        {0.01f, 1.0},
    };
    // Pins the formula itself to a number: for 0.1 the reduction is 0.2582 × 0.0684², about
    // 0.00121, which leaves 0.0988 of 0.1.
    EXPECT_NEAR(kCases[0].gain, 0.98793, 1e-5);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.level);
        CLimiterFixture fixture(1, 0.0, 30.0);
        fixture.driver.SetInputSignal([&](int, int) { return c.level; });
        fixture.driver.Process(16);
        EXPECT_NEAR(fixture.driver.Output(0, 15), c.level * c.gain, 1e-6);
        // Picks the levels 1.97 and 8.0, which lie above the end of the knee and must come out at
        // exactly full scale.
        if (c.level > 1.969f)
        {
            EXPECT_EQ(fixture.driver.Output(0, 15), 1.0f);
        }
        // Levels at or below the knee start must pass unchanged, not just within the tolerance.
        if (c.gain == 1.0)
        {
            EXPECT_EQ(fixture.driver.Output(0, 15), c.level);
        }
    }
}

// Checks the conversion on its own first, then the value that a processed block leaves behind.
TEST(BrickwallLimiterTest, AttenuationReadOut)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        // Gains above 1 read as 0 dB, while anything under 0.001, as well as zero, negative and
        // NaN gains, reads as the floor of -60 dB.
        double gain;
        double attenuationDb;
    } kCases[] = {
        {1.0, 0.0},      {2.0, 0.0},   {0.5, -6.0206}, {0.1, -20.0},  {0.001, -60.0},
        {0.0001, -60.0}, {0.0, -60.0}, {-1.0, -60.0},  {kNaN, -60.0}, {0.31622777, -10.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.gain);
        EXPECT_NEAR(CBrickwallLimiter::GainTodB(c.gain), c.attenuationDb, 2e-3);
    }
    // The tolerance above would let a tiny residue through; a limiter at rest has to show exactly
    // 0.
    EXPECT_EQ(CBrickwallLimiter::GainTodB(1.0), 0.0);

    // A peak of 2.0 halves the gain of its sample.
    CLimiterFixture fixture(1, 800.0, 0.0);
    // The peak sits on the last of the 16 samples, so the lowest gain of the block is also its
    // final one.
    fixture.driver.SetInputSignal([](int, int index) { return index == 15 ? 2.0f : 0.0f; });
    fixture.driver.Process(16);
    EXPECT_EQ(fixture.driver.Output(0, 15), 1.0f);
    EXPECT_NEAR(fixture.Attenuation(), -6.0206, 2e-3);
}

// Measures the decay through the gain of a probe signal. The gain is 1 / envelope while the
// envelope is above 1, so it rises from about one half and reaches 1 when the envelope has fallen
// to full scale.
TEST(BrickwallLimiterTest, EnvelopeFallsTwentyDecibelsPerDecayTime)
{
    // One peak of 2.0, then a faint probe: its gain shows the envelope falling from 2 to 1.
    constexpr float kProbe = 1e-4f;
    constexpr int kBlock = 1024;
    CLimiterFixture fixture(1, 800.0, 0.0);
    // 800 ms are 38400 samples at 48 kHz, and the tail is four decay times, which means a fall of
    // 80 dB.
    EXPECT_EQ(fixture.limiter.GetTailLength(), 153600);
    int block = 0;
    // The lambda captures block by reference, so the peak occurs only in the first block. The
    // probe lies far below the envelope and cannot lift it again.
    fixture.driver.SetInputSignal([&](int, int index)
                                  { return block == 0 && index == 0 ? 2.0f : kProbe; });
    // Stays -1 if the gain does not reach 1 within 16 blocks, or 16384 samples, and the final
    // check then fails.
    int firstUnity = -1;
    double previousGain = 0.0;
    for (; block < 16 && firstUnity < 0; ++block)
    {
        fixture.driver.Process(kBlock);
        // The first block starts at index 1, because index 0 holds the peak and not the probe.
        for (int index = block == 0 ? 1 : 0; index < kBlock; ++index)
        {
            const double gain = fixture.driver.Output(0, index) / kProbe;
            // The envelope can only fall here, so the gain may not drop from one sample to the
            // next, across block borders too.
            ASSERT_GE(gain, previousGain);
            previousGain = gain;
            // Once the envelope is at or below 1 the gain is exactly 1, so equality finds the end
            // of the decay.
            if (fixture.driver.Output(0, index) == kProbe)
            {
                firstUnity = block * kBlock + index;
                break;
            }
            ASSERT_LT(gain, 1.0);
        }
    }
    // 6.02 dB of the 20 dB per 38400 samples.
    EXPECT_NEAR(firstUnity, 11560, 3);
}

// The louder channel sets the gain for both: 3.0 gives 1/3, which also takes the other channel
// from 0.5 to about 0.167 although it is below full scale. This keeps the balance between the
// channels.
TEST(BrickwallLimiterTest, ChannelsShareOneGain)
{
    CLimiterFixture fixture(2, 800.0, 0.0);
    fixture.driver.SetInputSignal([](int channel, int) { return channel == 0 ? 0.5f : 3.0f; });
    fixture.driver.Process(8);
    EXPECT_FLOAT_EQ(fixture.driver.Output(0, 7), 0.5f / 3.0f);
    EXPECT_FLOAT_EQ(fixture.driver.Output(1, 7), 1.0f);
}

// With a decay of 0 the envelope has no memory: 2.0 is halved, while the 0.5 right after it passes
// untouched. The tail is 0 for the same reason.
TEST(BrickwallLimiterTest, WithoutDecayEverySampleIsLimitedAlone)
{
    CLimiterFixture fixture(1, 0.0, 0.0);
    const float kInput[] = {2.0f, 0.5f, -4.0f, -0.25f, 1.0f, 0.0f};
    fixture.driver.SetInputSignal([&](int, int index) { return kInput[index]; });
    // The block length must not exceed the size of kInput, which the lambda indexes without a
    // check.
    fixture.driver.Process(6);
    const float kExpected[] = {1.0f, 0.5f, -1.0f, -0.25f, 1.0f, 0.0f};
    for (int index = 0; index < 6; ++index)
        EXPECT_EQ(fixture.driver.Output(0, index), kExpected[index]) << index;
    EXPECT_EQ(fixture.limiter.GetTailLength(), 0);
}

// The decay length in samples depends on the sample rate, which arrives with Initialize. Values
// handed over earlier must leave the tail at 0.
TEST(BrickwallLimiterTest, ValuesBeforeTheFirstInitializeAreIgnored)
{
    CBrickwallLimiter limiter({1, false});
    CFilterProperties values;
    values.InitializeFrom(limiter);
    values.GetParamsValues().SetAt(kDecayTime, 100.0);
    // The value is marked as changed, so the update does offer a new decay time and is not skipped
    // as unchanged.
    values.GetDirty(kInputKindParams).GetAt(kDecayTime).SetDirty();
    limiter.UpdateInputs(values);
    EXPECT_EQ(limiter.GetTailLength(), 0);

    CEffectTestDriver driver(limiter);
    driver.SetParam(kDecayTime, 100.0);
    driver.Initialize();
    // 100 ms × 48 samples per ms × 4 decay times = 19200.
    EXPECT_EQ(limiter.GetTailLength(), 19200);
}

// Both parameters move across one block of 100 samples, and the block after it must run on exactly
// the target values.
TEST(BrickwallLimiterTest, RampedBlockEndsOnItsEndValues)
{
    CLimiterFixture fixture(1, 800.0, 0.0);
    fixture.driver.SetInputSignal([](int, int) { return 0.1f; });
    fixture.driver.SetParam(kDecayTime, 123.0);
    fixture.driver.SetParam(kKnee, 30.0);
    fixture.driver.Process(100, true);
    // The tail reads the working decay length: 123 ms exactly, not the summed steps.
    EXPECT_EQ(fixture.limiter.GetTailLength(), static_cast<int32_t>(123.0 * 48.0 * 4.0 + 0.5));
    // The knee moved during the block: its first sample passed, its last was reduced.
    EXPECT_EQ(fixture.driver.Output(0, 0), 0.1f);
    EXPECT_LT(fixture.driver.Output(0, 99), 0.1f);
    // With the knee fully at 30 dB, 0.1 comes out as 0.1 × 0.98793, the gain worked out in
    // KneeGainsOfSteadyLevels.
    fixture.driver.Process(16);
    EXPECT_NEAR(fixture.driver.Output(0, 15), 0.098793, 1e-5);
}

// The peak of 4.0 leaves an envelope that still holds later samples of 0.5 near 0.125. That makes
// it visible whether the clone took the envelope over and whether Reset removed it.
TEST(BrickwallLimiterTest, ACloneContinuesAndResetClearsTheEnvelope)
{
    CLimiterFixture fixture(1, 800.0, 0.0);
    fixture.driver.SetInputSignal([](int, int index) { return index == 0 ? 4.0f : 0.5f; });
    fixture.driver.Process(4);
    // The clone must be taken before the original processes its next block, so that both continue
    // from the same envelope.
    const std::unique_ptr<IFilter> clone(fixture.limiter.Clone());
    EXPECT_EQ(clone->GetTailLength(), fixture.limiter.GetTailLength());

    fixture.driver.SetInputSignal([](int, int) { return 0.5f; });
    fixture.driver.Process(4);
    // The clone writes into the same driver outputs, so the original's samples are copied out
    // first.
    std::vector<float> original;
    for (int index = 0; index < 4; ++index)
        original.push_back(fixture.driver.Output(0, index));
    // Seven samples after the peak the envelope has barely fallen, so the gain is still just above
    // 1/4.
    EXPECT_LT(original[3], 0.5f * 0.26f);
    // The same inputs through the clone: it starts from the source's envelope.
    CProcessContext context = fixture.driver.GetContext();
    clone->Process(context);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(fixture.driver.Output(0, index), original[static_cast<size_t>(index)]);

    fixture.limiter.Reset();
    fixture.driver.Process(4);
    // Without an envelope the first sample already passes at unity gain.
    EXPECT_EQ(fixture.driver.Output(0, 0), 0.5f);
}

// Blocks that stay below the knee pass without frame work; the output, and every gain after a
// louder block, stays what the frame-by-frame law gives to the bit, whatever the block length.
TEST(BrickwallLimiterTest, BlocksBelowTheKneeKeepTheFrameByFrameOutput)
{
    constexpr double kDecayMs = 50.0;
    constexpr double kRate = CEffectTestDriver::kSampleRate;
    // Quiet stretches, loud bursts and subnormal samples, on two channels.
    const auto signal = [](int channel, int position)
    {
        // A few isolated subnormal samples: the expected value passes through the same flush as
        // the limiter's output.
        if (position % 997 == 5)
            return 1e-40f;
        // Stretches of 700 samples: the second of every three is loud at 1.6, and the others peak
        // at 0.4 or 0.6 depending on the channel.
        const float level = (position / 700) % 3 == 1 ? 1.6f : 0.4f + 0.2f * channel;
        return level * static_cast<float>(std::sin(0.013 * (channel + 1) * position));
    };
    // Blocks of 700 line up with the stretches, so each block is entirely quiet or entirely loud.
    // Blocks of 64 and 512 also straddle the borders, where an envelope left by a loud stretch
    // still acts on quiet samples.
    for (const int block : {64, 512, 700})
    {
        SCOPED_TRACE(block);
        CLimiterFixture fixture(2, kDecayMs, 0.0);
        // The law itself: both envelopes frame by frame, one gain from the larger.
        Algorithm::PeakEnvelopeProc envelope(2);
        // The last argument is the decay length in samples: 50 ms × 48000 × 0.001 = 2400.
        envelope.Setup(0.0, 0, kDecayMs * kRate * 0.001);
        for (int start = 0; start < 8 * 700; start += block)
        {
            fixture.driver.SetInputSignal([&](int channel, int index)
                                          { return signal(channel, start + index); });
            fixture.driver.Process(block);
            for (int index = 0; index < block; ++index)
            {
                double inputs[2];
                double peak = 0.0;
                for (int channel = 0; channel < 2; ++channel)
                {
                    inputs[channel] = signal(channel, start + index);
                    // Step advances the envelope of its channel, so it has to run exactly once per
                    // channel and frame, before the common gain is taken.
                    peak = std::max(peak, envelope.Step(channel, inputs[channel]));
                }
                // The knee is 0 dB, so the law is a plain limit: an envelope of 1.6 gives a gain
                // of 0.625.
                const double gain = peak > 1.0 ? 1.0 / peak : 1.0;
                for (int channel = 0; channel < 2; ++channel)
                {
                    // The product is formed in double, rounded once to float and then flushed.
                    // Another order or precision could change the last bit and break the exact
                    // comparison.
                    const float expected =
                        Algorithm::FlushDenormal(static_cast<float>(gain * inputs[channel]));
                    ASSERT_EQ(fixture.driver.Output(channel, index), expected)
                        << start + index << " channel " << channel;
                }
            }
        }
    }
}

// Loud blocks through contiguous channels, in place, take the streams' own addresses instead
// of the frame loop's slots; the same samples interleaved (a stride of 2) still go frame by
// frame. Both give the same output and the same attenuation to the bit, block after block,
// through the knee and the hard limit.
TEST(BrickwallLimiterTest, ContiguousBlocksKeepTheFrameLoopOutput)
{
    const auto signal = [](int channel, int position)
    {
        if (position % 613 == 7)
            return -1e-40f;
        // The knee of 6 dB starts at about 0.501. The quiet stretches at 0.3 stay under it, and
        // the loud ones peak at 1.2 and 2.1.
        const float level = (position / 500) % 3 == 0 ? 0.3f : 1.2f + 0.9f * channel;
        return level * static_cast<float>(std::sin(0.011 * (channel + 1) * position));
    };
    for (const int block : {64, 333})
    {
        SCOPED_TRACE(block);
        CLimiterFixture inPlace(2, 50.0, 6.0);
        CLimiterFixture interleaved(2, 50.0, 6.0);
        std::vector<float> planar(2 * static_cast<size_t>(block));
        std::vector<float> frames(2 * static_cast<size_t>(block));
        std::vector<float> framesOut(2 * static_cast<size_t>(block));
        CAudioStreams planarStreams(2,
                                    new CAudioStream[2]{CAudioStream(planar.data(), block),
                                                        CAudioStream(planar.data() + block, block)},
                                    true);
        // Both channels share one buffer: channel 0 starts at sample 0 and channel 1 at sample 1,
        // each advancing by 2.
        CAudioStreams frameInputs(2,
                                  new CAudioStream[2]{CAudioStream(frames.data(), block, 0, 2),
                                                      CAudioStream(frames.data(), block, 1, 2)},
                                  true);
        CAudioStreams frameOutputs(2,
                                   new CAudioStream[2]{CAudioStream(framesOut.data(), block, 0, 2),
                                                       CAudioStream(framesOut.data(), block, 1, 2)},
                                   true);
        // The driver's context serves as a template; the streams, the length and the changes are
        // replaced in a copy.
        CProcessContext inPlaceContext = inPlace.driver.GetContext();
        // The same streams are input and output, so processing overwrites the input.
        inPlaceContext.inputs = &planarStreams;
        inPlaceContext.outputs = &planarStreams;
        inPlaceContext.inputChanges = nullptr;
        inPlaceContext.samplesCount = block;
        CProcessContext frameContext = interleaved.driver.GetContext();
        frameContext.inputs = &frameInputs;
        frameContext.outputs = &frameOutputs;
        frameContext.inputChanges = nullptr;
        frameContext.samplesCount = block;
        for (int start = 0; start < 3000; start += block)
        {
            // Both buffers are filled again before each block, since the in-place pass has
            // replaced the planar input with output. Sample 3 of channel 1 in a block of 64 goes
            // to planar[67] and frames[7].
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int index = 0; index < block; ++index)
                {
                    const float value = signal(channel, start + index);
                    planar[static_cast<size_t>(channel * block + index)] = value;
                    frames[static_cast<size_t>(2 * index + channel)] = value;
                }
            }
            inPlace.limiter.Process(inPlaceContext);
            interleaved.limiter.Process(frameContext);
            for (int channel = 0; channel < 2; ++channel)
            {
                for (int index = 0; index < block; ++index)
                {
                    ASSERT_EQ(planar[static_cast<size_t>(channel * block + index)],
                              framesOut[static_cast<size_t>(2 * index + channel)])
                        << start + index << " channel " << channel;
                }
            }
            // The attenuation is compared after each block, so a difference shows up in the block
            // where it arises.
            ASSERT_EQ(inPlace.Attenuation(), interleaved.Attenuation()) << start;
        }
        // The loud stretches were limited.
        EXPECT_LT(interleaved.Attenuation(), -1.0);
    }
}

// The bits of a sample, so that NaN outputs compare too.
[[nodiscard]] uint32_t BitsOf(float value)
{
    // Comparing bits also tells -0.0 from 0.0, which == treats as equal.
    return std::bit_cast<uint32_t>(value);
}

// A limiter whose block goes through streams the test lays out, with the driver's requested
// values handed over before the block or ramped across it, as the driver does.
struct CStreamsLimiter
{
    CStreamsLimiter() : fixture(2, 50.0, 6.0) {}

    // One block, in the order the limiter relies on: changes are prepared, the block is processed,
    // and then they are committed.
    void Run(CAudioStreams& inputs, CAudioStreams& outputs, int samples, bool ramp)
    {
        // A reference, because computing and committing have to act on the driver's own
        // variations, where SetParam left the requested values.
        CFilterPropertiesVariations& variations = fixture.driver.GetVariations();
        CProcessContext context = fixture.driver.GetContext();
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = samples;
        context.inputChanges = nullptr;
        if (ramp)
        {
            (void)variations.ComputeVariations(samples);
            // With the changes attached to the context the limiter moves its settings during the
            // block. Otherwise they are applied in full before the first sample, and only if
            // something has changed.
            context.inputChanges = &variations;
        }
        else if (HasChanges(variations.GetNext()))
        {
            fixture.limiter.UpdateInputs(variations.GetNext());
        }
        fixture.limiter.Process(context);
        // The commit has to wait until the block is done, because the context may still point to
        // these variations while it is processed.
        variations.Commit(true);
    }

    CLimiterFixture fixture;
};

// Stereo blocks through contiguous channels in place step both envelopes as one pair of doubles;
// the same samples interleaved go frame by frame through the frame loop. Over random blocks
// below, across and above the knee, with odd samples (NaN, infinities, -0, subnormals, exact
// full scale), settings handed over or ramped across a block, and resets, both give the same
// output bits and the same attenuation, block after block.
TEST(BrickwallLimiterTest, PairedEnvelopesKeepTheFrameByFrameBits)
{
    // Also sets the size of the buffers, so no block may be longer than this.
    constexpr int kMaxBlock = 256;
    const std::array<float, 8> oddSamples{std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(),
                                          -0.0f,
                                          1e-40f,
                                          -1e-42f,
                                          1.0f,
                                          -1.0f,
                                          std::numeric_limits<float>::max()};
    const std::array<double, 4> decays{0.0, 5.0, 50.0, 800.0};
    // As linear levels these knees start at 1.0, 0.944, 0.501 and 0.0316.
    const std::array<double, 4> knees{0.0, 0.5, 6.0, 30.0};
    // Peak amplitudes: well below any knee, about the knees, above full scale.
    const std::array<std::array<float, 2>, 3> ranges{{{0.01f, 0.2f}, {0.4f, 1.3f}, {1.2f, 6.0f}}};
    std::mt19937 generator(17);
    // Draws an integer from 0 to below - 1, so uniform(8) == 0 holds once in eight draws on
    // average.
    auto uniform = [&generator](int below)
    { return std::uniform_int_distribution<int>(0, below - 1)(generator); };
    CStreamsLimiter paired;
    CStreamsLimiter framed;
    std::vector<float> planar(2 * kMaxBlock);
    std::vector<float> frames(2 * kMaxBlock);
    std::vector<float> framesOut(2 * kMaxBlock);
    int pairedBlocks = 0;
    // Tracks the knee in force and must begin with the 6 dB that CStreamsLimiter is built with.
    double kneeDb = 6.0;
    for (int block = 0; block < 3000; ++block)
    {
        // About a quarter of the blocks have only 1 to 8 samples and the rest up to 256, which
        // covers odd lengths and the leftovers of pairwise or vector loops.
        const int samples = 1 + uniform(uniform(4) == 0 ? 8 : kMaxBlock);
        const bool ramp = uniform(8) == 0;
        bool isReset = uniform(40) == 0;
        if (uniform(6) == 0)
        {
            const double decay = decays[static_cast<size_t>(uniform(4))];
            const double knee = knees[static_cast<size_t>(uniform(4))];
            // The values are drawn once and given to both limiters; separate draws would let their
            // settings drift apart.
            for (CStreamsLimiter* limiter : {&paired, &framed})
            {
                limiter->fixture.driver.SetParam(kDecayTime, decay);
                limiter->fixture.driver.SetParam(kKnee, knee);
            }
            // A block below the knee leaves the envelopes within the block-wise follower's
            // rounding of the frame law's, which no gain reads while the knee stays above them:
            // a knee lowered onto such an envelope would read it. The envelopes start afresh.
            isReset = isReset || knee > kneeDb;
            // A larger knee in dB starts at a lower level: going from 6 to 30 dB moves the start
            // from 0.501 to 0.0316 and therefore forces the reset, while going from 30 to 6 dB
            // does not.
            kneeDb = knee;
        }
        // Both limiters are reset before the same block, otherwise their envelopes would no longer
        // be comparable.
        if (isReset)
        {
            paired.fixture.limiter.Reset();
            framed.fixture.limiter.Reset();
        }
        const std::array<float, 2> range = ranges[static_cast<size_t>(uniform(3))];
        std::uniform_real_distribution<float> amplitude(range[0], range[1]);
        const float peak = amplitude(generator);
        const bool hasOddSamples = uniform(10) == 0;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int index = 0; index < samples; ++index)
            {
                float value = std::uniform_real_distribution<float>(-peak, peak)(generator);
                if (hasOddSamples && uniform(50) == 0)
                    value = oddSamples[static_cast<size_t>(uniform(8))];
                // The second channel begins at the current block length, not at kMaxBlock. With
                // 100 samples, sample 3 of channel 1 is planar[103] and frames[7].
                planar[static_cast<size_t>(channel * samples + index)] = value;
                frames[static_cast<size_t>(2 * index + channel)] = value;
            }
        }
        // The streams are rebuilt for each block because their length and the start of the second
        // channel change with it.
        CAudioStreams planarStreams(
            2,
            new CAudioStream[2]{CAudioStream(planar.data(), samples),
                                CAudioStream(planar.data() + samples, samples)},
            true);
        CAudioStreams frameInputs(2,
                                  new CAudioStream[2]{CAudioStream(frames.data(), samples, 0, 2),
                                                      CAudioStream(frames.data(), samples, 1, 2)},
                                  true);
        CAudioStreams frameOutputs(
            2,
            new CAudioStream[2]{CAudioStream(framesOut.data(), samples, 0, 2),
                                CAudioStream(framesOut.data(), samples, 1, 2)},
            true);
        paired.Run(planarStreams, planarStreams, samples, ramp);
        framed.Run(frameInputs, frameOutputs, samples, ramp);
        // Only blocks without a ramp are counted.
        pairedBlocks += ramp ? 0 : 1;
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int index = 0; index < samples; ++index)
            {
                // Bits are compared because NaN inputs may give NaN outputs, which would never be
                // equal as floats.
                ASSERT_EQ(BitsOf(planar[static_cast<size_t>(channel * samples + index)]),
                          BitsOf(framesOut[static_cast<size_t>(2 * index + channel)]))
                    << "block " << block << " sample " << index << " channel " << channel;
            }
        }
        ASSERT_EQ(paired.fixture.Attenuation(), framed.fixture.Attenuation()) << block;
    }
    // About 7/8 of the 3000 blocks, or 2625, are expected to run without a ramp. The bound makes
    // sure that the random choices did not leave this case thinly covered.
    EXPECT_GT(pairedBlocks, 2000);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
