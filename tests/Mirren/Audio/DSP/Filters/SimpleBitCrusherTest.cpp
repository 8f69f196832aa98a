// The bit crusher: the quantiser's grid and its saturation, the held samples of the rate
// reduction, the rate offsets of other sample rates, transparency when everything is off, and
// anti-aliasing filters redesigned without losing their memories.
#include "Mirren/Audio/DSP/Filters/SimpleBitCrusher.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Indices for SetParam, in the order of the crusher's own parameters.
constexpr int kBitDepthParam = 0;
constexpr int kDecimationParam = 1;
constexpr int kAntiAliasParam = 2;

// Sets up a crusher with its driver, ready to process blocks of up to 256 samples.
struct SCrusherRig
{
    SCrusherRig(double bits, double decimation, double antiAlias, double sampleRate,
                int channels = 1)
        : crusher(channels), driver(crusher)
    {
        // Parameters go in before Initialize, so the first block starts at these values instead of
        // ramping towards them.
        driver.SetParam(kBitDepthParam, bits);
        driver.SetParam(kDecimationParam, decimation);
        driver.SetParam(kAntiAliasParam, antiAlias);
        driver.Initialize(channels, channels, 256, -1, sampleRate);
    }

    // Declared before the driver, which is built on a reference to it; members are constructed in
    // this order and destroyed in reverse.
    CSimpleBitCrusher crusher;
    CEffectTestDriver driver;
};

TEST(SimpleBitCrusherTest, QuantizerRoundsHalfAwayFromZeroOnTheGrid)
{
    // The scale is 2^(bits - 1) and the result is round(in * scale) / scale. At 2 bits 0.3 becomes
    // 0.6, rounds to 1 and returns 0.5; at 8 bits 38.4 rounds to 38, giving 38/128. A depth of 1.4
    // counts as 1 bit.
    const struct
    {
        double bits;
        double in;
        double out;
    } kCases[] = {
        {1, 0.4, 0.0},   {1, 0.5, 1.0},          {1, -0.5, -1.0}, {1, 1.49, 1.0},
        {2, 0.3, 0.5},   {2, 0.2, 0.0},          {2, -0.3, -0.5}, {16, 0.25, 0.25},
        {16, 1e-5, 0.0}, {8, 0.3, 38.0 / 128.0}, {3, -0.1, 0.0},  {1.4, 0.5, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.bits);
        SCOPED_TRACE(c.in);
        // Exact equality works because the results are small integers divided by powers of two.
        EXPECT_EQ(CSimpleBitCrusher::Quantize(c.in, CSimpleBitCrusher::GetScaleForBits(c.bits)),
                  c.out);
    }
    EXPECT_EQ(CSimpleBitCrusher::GetScaleForBits(16.0), 32768.0);
    EXPECT_EQ(CSimpleBitCrusher::GetScaleForBits(31.0), 1073741824.0);
    // From 32 bits the scale is a marker that makes Quantize return its input untouched.
    EXPECT_EQ(CSimpleBitCrusher::GetScaleForBits(32.0), CSimpleBitCrusher::kNoQuantization);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(0.123456789, CSimpleBitCrusher::kNoQuantization),
              0.123456789);
}

// At 31 bits a sample of 2 or more no longer fits the rounding's integer: it saturates.
TEST(SimpleBitCrusherTest, OutOfRangeSamplesSaturateAtHighDepths)
{
    const double scale = CSimpleBitCrusher::GetScaleForBits(31.0);
    // The scale is 2^30, so 2.0 maps to 2^31, one more than a 32-bit integer holds. The top value
    // is therefore just under 2, while -2.0 maps exactly to the lowest integer.
    const double largest = 2147483647.0 / scale;
    const double smallest = -2.0;
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(CSimpleBitCrusher::Quantize(2.0, scale), largest);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(1e30, scale), largest);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(inf, scale), largest);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(-3.0, scale), smallest);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(-inf, scale), smallest);
    // NaN has no nearest grid point and becomes silence.
    EXPECT_EQ(CSimpleBitCrusher::Quantize(std::nan(""), scale), 0.0);
    EXPECT_EQ(CSimpleBitCrusher::Quantize(1.5, scale), 1.5);

    SCrusherRig rig(31.0, 0.0, 0.0, 48000.0);
    rig.driver.SetInputSignal([](int, int sample) { return sample % 2 == 0 ? 8.0f : -8.0f; });
    rig.driver.Process(16);
    // The limit lies closer to 2 than a float can resolve, so the expected value needs the same
    // cast as the output.
    EXPECT_EQ(rig.driver.Output(0, 0), static_cast<float>(largest));
    EXPECT_EQ(rig.driver.Output(0, 1), -2.0f);
}

// Feeds 1, 2, 3 and so on, so an output value tells which input sample was passed or held. The
// numbering restarts at 1 with each call.
[[nodiscard]] std::vector<float> RunCounting(SCrusherRig& rig, int count)
{
    rig.driver.SetInputSignal([](int, int sample) { return static_cast<float>(sample + 1); });
    rig.driver.Process(count);
    std::vector<float> out;
    for (int sample = 0; sample < count; ++sample)
        out.push_back(rig.driver.Output(0, sample));
    return out;
}

TEST(SimpleBitCrusherTest, DecimationHoldsTheLastSampleOfEachGroup)
{
    SCrusherRig twenty(32.0, 1.0, 0.0, 44100.0);
    // One halving makes groups of two. Sample 3 repeats the 2 that closed the first group, and 4
    // replaces it.
    EXPECT_EQ(RunCounting(twenty, 6), (std::vector<float>{1, 2, 2, 4, 4, 6}));

    SCrusherRig ten(32.0, 2.0, 0.0, 44100.0);
    // Two halvings make groups of four. Samples 1 to 3 pass because no group has been completed
    // yet; from then on the closing sample is held until the next group closes.
    EXPECT_EQ(RunCounting(ten, 12), (std::vector<float>{1, 2, 3, 4, 4, 4, 4, 8, 8, 8, 8, 12}));

    // Seven halvings: groups of 128, the first 127 samples passing.
    SCrusherRig lowest(32.0, 7.0, 0.0, 48000.0);
    // 256 samples are two full groups: index 127 closes the first, index 200 still holds its value
    // and index 255 closes the second.
    const std::vector<float> out = RunCounting(lowest, 256);
    EXPECT_EQ(out[126], 127.0f);
    EXPECT_EQ(out[127], 128.0f);
    EXPECT_EQ(out[200], 128.0f);
    EXPECT_EQ(out[255], 256.0f);
}

TEST(SimpleBitCrusherTest, RateOffsetsFollowTheSampleRate)
{
    // Stages are the decimation plus the offset, kept between 0 and 10: 96000 Hz gives 1 + 1 = 2,
    // 11025 Hz 1 - 1 = 0, and 768000 Hz would give 11 but stops at 10. With decimation 0 the
    // offset is not added, as the last case shows.
    const struct
    {
        double sampleRate;
        int offset;
        double decimation;
        int stages;
    } kCases[] = {
        {44100.0, 0, 1.0, 1},  {48000.0, 0, 7.0, 7},   {96000.0, 1, 1.0, 2},
        {192000.0, 2, 1.0, 3}, {22050.0, 0, 1.0, 1},   {11025.0, -1, 1.0, 0},
        {8000.0, -1, 2.0, 1},  {768000.0, 4, 7.0, 10}, {96000.0, 1, 0.0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sampleRate);
        SCrusherRig rig(32.0, c.decimation, 0.0, c.sampleRate, 2);
        EXPECT_EQ(rig.crusher.GetRateOffset(), c.offset);
        // Guards the reads of reducers 0 and 1 that follow.
        ASSERT_EQ(rig.crusher.GetReducersCount(), 2);
        EXPECT_EQ(rig.crusher.GetReducer(0).GetStageCount(), c.stages);
        EXPECT_EQ(rig.crusher.GetReducer(1).GetStageCount(), c.stages);
    }
}

TEST(SimpleBitCrusherTest, OffWithoutDecimationIsTransparentWhateverTheAntiAlias)
{
    for (const double antiAlias : {0.0, 3.0, 6.0})
    {
        SCOPED_TRACE(antiAlias);
        SCrusherRig rig(32.0, 0.0, antiAlias, 48000.0, 2);
        // Each channel gets its own frequency, so swapped channels would fail. The comparison is
        // exact, since no stage and no rounding may touch the samples.
        rig.driver.SetInputSignal([](int channel, int sample)
                                  { return 0.3f * std::sin(0.01f * sample * (channel + 1)); });
        rig.driver.Process(256);
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < 256; ++sample)
                ASSERT_EQ(rig.driver.Output(channel, sample),
                          0.3f * std::sin(0.01f * sample * (channel + 1)));
    }
}

TEST(SimpleBitCrusherTest, AntiAliasChangeRedesignsEveryStageAndKeepsTheMemories)
{
    SCrusherRig rig(32.0, 3.0, 1.0, 48000.0, 2);
    rig.driver.SetInputSignal([](int, int sample) { return std::sin(0.05f * sample); });
    rig.driver.Process(256);
    // A copy of the second channel's state, to compare after the redesign has changed the live
    // object.
    const Algorithm::HalfBandChannelState before =
        rig.crusher.GetReducer(1).GetStage(0).decimator.GetChannelState(0);
    // Memories that are still 0 could not show whether the redesign keeps them.
    ASSERT_NE(before.sectionsA[0].x0, 0.0);

    rig.driver.SetParam(kAntiAliasParam, 6.0);
    rig.driver.SetInputSignal({});
    // An empty block applies the new setting without running a sample, so a change in the memories
    // could only come from the redesign.
    rig.driver.Process(0);
    for (int channel = 0; channel < 2; ++channel)
    {
        const Algorithm::CRateReducer& reducer = rig.crusher.GetReducer(channel);
        EXPECT_TRUE(reducer.IsAntiAliasing());
        // Goes up to the maximum, beyond the three stages this decimation uses, so that a stage
        // switched on later already has the current design.
        for (int stage = 0; stage < Algorithm::CRateReducer::kMaxStages; ++stage)
        {
            SCOPED_TRACE(stage);
            EXPECT_EQ(reducer.GetStage(stage).interpolator.GetOrder(), 6);
            EXPECT_EQ(reducer.GetStage(stage).decimator.GetOrder(), 6);
            EXPECT_EQ(reducer.GetStage(stage).decimator.GetCoefficientSet(), 0);
        }
    }
    const Algorithm::HalfBandChannelState after =
        rig.crusher.GetReducer(1).GetStage(0).decimator.GetChannelState(0);
    EXPECT_EQ(after.sectionsA[0].x0, before.sectionsA[0].x0);
    EXPECT_EQ(after.sectionsB[0].y0, before.sectionsB[0].y0);
    EXPECT_EQ(after.delayed, before.delayed);
}

// With anti-aliasing a low tone passes the halving chain nearly unchanged in level, where holding
// samples would leave steps.
TEST(SimpleBitCrusherTest, AntiAliasedChainPassesALowTone)
{
    SCrusherRig rig(32.0, 2.0, 6.0, 48000.0);
    double peak = 0.0;
    // The sample index restarts with each block, so the offset carries the phase on and keeps the
    // tone free of jumps.
    int offset = 0;
    for (int block = 0; block < 20; ++block)
    {
        rig.driver.SetInputSignal(
            [offset](int, int sample) {
                return std::sin(2.0f * 3.14159265f * 200.0f * static_cast<float>(offset + sample) /
                                48000.0f);
            });
        rig.driver.Process(256);
        offset += 256;
        // The first 2560 samples let the filters settle. The other 2560 span more than ten periods
        // of 240 samples, enough to find the true peak.
        if (block < 10)
            continue;
        for (int sample = 0; sample < 256; ++sample)
            peak = std::max(peak, std::abs(static_cast<double>(rig.driver.Output(0, sample))));
    }
    EXPECT_NEAR(peak, 1.0, 0.02);
}

// The depth ramps within a block: the grid refines sample by sample.
TEST(SimpleBitCrusherTest, BitDepthRampsAcrossABlock)
{
    SCrusherRig rig(1.0, 0.0, 0.0, 48000.0);
    rig.driver.SetInputSignal([](int, int) { return 0.3f; });
    rig.driver.Process(8);
    // At 1 bit the grid is whole numbers, so 0.3 rounds to 0.
    EXPECT_EQ(rig.driver.Output(0, 7), 0.0f);
    rig.driver.SetParam(kBitDepthParam, 31.0);
    rig.driver.Process(200, true);
    EXPECT_EQ(rig.driver.Output(0, 0), 0.0f);
    // Thirty bits over 200 samples is 0.15 per sample, so the depth is about 2 here, where 0.3
    // rounds to 0.5.
    EXPECT_EQ(rig.driver.Output(0, 6), 0.5f);
    EXPECT_NEAR(rig.driver.Output(0, 199), 0.3f, 1e-6);
    // The ramp has to end on the exact target, or an error would remain in the following blocks.
    EXPECT_EQ(rig.crusher.GetQuantizerScale(), CSimpleBitCrusher::GetScaleForBits(31.0));
}

TEST(SimpleBitCrusherTest, ResetReplaysTheFirstSamplesAndCloneContinues)
{
    SCrusherRig rig(32.0, 1.0, 0.0, 44100.0);
    (void)RunCounting(rig, 3);
    // Taken after three samples, one into the second group, and before the reset below.
    std::unique_ptr<IFilter> clone(rig.crusher.Clone());
    EXPECT_STREQ(clone->GetProductInfo()->GetName(), "Bit Crusher");
    const auto* copy = dynamic_cast<const CSimpleBitCrusher*>(clone.get());
    // The cast yields null if the clone is another class, and the next line dereferences it.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetReducer(0).GetStageCount(), 1);

    rig.crusher.Reset();
    // Getting 1, 2, 2, 4 again needs both the held value and the position within the group
    // cleared.
    EXPECT_EQ(RunCounting(rig, 4), (std::vector<float>{1, 2, 2, 4}));
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
