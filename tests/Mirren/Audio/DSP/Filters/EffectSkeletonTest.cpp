// The shared skeleton of the built-in effects, through a small probe effect and the gain: the
// frame loop's gather and scatter, ramps, denormal flushes, clones and silent blocks.
#include "FrameProbeEffect.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"
#include "Mirren/Audio/DSP/Filters/FaderGain.h"
#include "Mirren/Audio/DSP/Filters/Gain.h"
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace EffectSkeletonTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using FrameProbes::CFrameProbeEffect;

// The probe has two slots but only one input stream, so the second slot has nothing to read. It
// must be gathered as zero and written out as zero.
TEST(EffectSkeletonTest, OneInputIntoTwoOutputsFeedsZeroToTheSecondSlot)
{
    CFrameProbeEffect probe(2);
    CEffectTestDriver driver(probe);
    driver.Initialize(1, 2);
    // The samples 0.25, 0.5, 0.75 and 1.0 are exact in binary, so the float outputs and the double
    // frames can both be compared without a tolerance.
    driver.SetInputSignal([](int, int sample) { return 0.25f * (sample + 1); });
    driver.Process(4);
    ASSERT_EQ(probe.frames.size(), 4u);
    for (int sample = 0; sample < 4; ++sample)
    {
        EXPECT_EQ(probe.frames[sample][0], 0.25 * (sample + 1));
        EXPECT_EQ(probe.frames[sample][1], 0.0);
        EXPECT_EQ(driver.Output(0, sample), 0.25f * (sample + 1));
        EXPECT_EQ(driver.Output(1, sample), 0.0f);
    }

    // The gain does the same away from unity, and its unity copy gives the same channels.
    for (const double gainDb : {0.5, 0.0})
    {
        SCOPED_TRACE(gainDb);
        CGain::Create create;
        create.channelsCount = 2;
        CGain gain(create);
        CEffectTestDriver gainDriver(gain);
        gainDriver.SetParam(0, gainDb);
        gainDriver.Initialize(1, 2);
        gainDriver.SetInputSignal([](int, int) { return 0.5f; });
        gainDriver.Process(8);
        // 0.5 dB is a factor of about 1.0593, which gives about 0.5296; 0 dB gives 0.5 by the
        // copy. The second output must be exactly zero on both paths.
        EXPECT_NEAR(gainDriver.Output(0, 7), 0.5 * Math::FunctionsLibrary::FromdB(gainDb), 1e-6);
        EXPECT_EQ(gainDriver.Output(1, 7), 0.0f);
    }
}

TEST(EffectSkeletonTest, GatherAndScatterKeepEveryChannelApart)
{
    // Channel counts below, at and beyond the unrolled step of four.
    for (const int channels : {1, 3, 4, 6, 9})
    {
        SCOPED_TRACE(channels);
        CFrameProbeEffect probe(channels);
        CEffectTestDriver driver(probe);
        driver.Initialize();
        // Each channel gets its own hundred and only 16 samples are used, so every value names one
        // channel and sample. A swapped or skipped slot in either the unrolled part or the
        // remainder shows up at once. The largest value, 815, is exact in a float.
        driver.SetInputSignal([](int channel, int sample) { return channel * 100.0f + sample; });
        driver.Process(16);
        for (int channel = 0; channel < channels; ++channel)
        {
            for (int sample = 0; sample < 16; ++sample)
                ASSERT_EQ(driver.Output(channel, sample), channel * 100.0f + sample);
        }
    }
}

TEST(EffectSkeletonTest, ShortOutputVectorLeavesEveryOutputUntouched)
{
    CGain::Create create;
    create.channelsCount = 2;
    CGain gain(create);
    CEffectTestDriver driver(gain);
    driver.SetParam(0, -6.0);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(8);
    // Proves that the gain is active with a full set of outputs (-6 dB is 0.501187), so the
    // untouched samples below cannot come from an idle effect.
    ASSERT_NEAR(driver.Output(1, 0), 0.501187f, 1e-5);

    CDynamicAudioStreams oneOutput;
    oneOutput.SetCount(1, false);
    oneOutput.GetVector()[0].SetSamplesCount(8, false);
    for (int sample = 0; sample < 8; ++sample)
        oneOutput.GetVector()[0].GetData()[sample] = CEffectTestDriver::kUnwritten;
    // The context is built by hand to pair the driver's valid inputs with one output stream for a
    // two-channel gain.
    CProcessContext context{&driver.GetInputs(), &oneOutput, 8};
    gain.Process(context);
    // The whole block is refused: even channel 0, whose stream exists, keeps the marker value.
    for (int sample = 0; sample < 8; ++sample)
        EXPECT_EQ(oneOutput.GetAt(0).GetData()[sample], CEffectTestDriver::kUnwritten);
}

TEST(EffectSkeletonTest, RampEndsExactlyOnTheEndValues)
{
    CFrameProbeEffect probe(1);
    CEffectTestDriver driver(probe);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    // Steps of 0.1 / 3 do not add up to 0.1 exactly; the end values do.
    driver.SetParam(0, 1.1);
    // The ramp runs from 1 to 1.1 in three steps. Each sample is multiplied by the level before
    // its own step, so the outputs are 1, 1.0333 and 1.0667, and 1.1 is reached only after the
    // block.
    driver.Process(3, true);
    EXPECT_NEAR(driver.Output(0, 0), 1.0, 1e-7);
    EXPECT_NEAR(driver.Output(0, 2), 1.0 + 2 * 0.1 / 3, 1e-6);
    // Compared exactly because the end value is assigned after the last step; the summed steps
    // alone could miss it by a rounding error.
    EXPECT_EQ(probe.level[0], 1.1);
}

// With two orders, the step grows first and the level then moves by the grown step. The level goes
// 1, 1.011, 1.023; moving the level first would give 1.01 for the second sample.
TEST(EffectSkeletonTest, SecondOrderRampMovesTheStepBeforeTheValue)
{
    constexpr int kBlock = 8;
    CFrameProbeEffect probe(1);
    CEffectTestDriver driver(probe);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 1.0f; });
    // This plain block fills the input and output streams that the hand-built context below uses
    // again.
    driver.Process(kBlock);

    // Level 1, step 0.01, step of the step 0.001: the level before sample k is
    // 1 + 0.01 k + 0.001 k (k + 1) / 2.
    CFilterPropertiesVariations& variations = driver.GetVariations();
    // The target is deliberately far from where the increments lead: after eight steps they reach
    // only 1.116. The final check on 2.0 therefore shows that the end value comes from the set and
    // not from the sum.
    variations.GetNextSet().GetParamsValues().SetAt(0, 2.0);
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    // The variations have to be computed before the list is edited, since the test then replaces
    // the computed increments with its own two orders.
    ASSERT_TRUE(variations.ComputeVariations(kBlock));
    CFilterPropertiesVariations::CVariations& list = variations.GetVariationsList(kInputKindParams);
    list.SetCount(2, false);
    list.GetVector()[0].SetAt(0, 0.01);
    list.GetVector()[1].SetCount(1, false);
    list.GetVector()[1].SetAt(0, 0.001);
    CProcessContext context{&driver.GetInputs(), &driver.GetOutputs(), kBlock, &variations};
    // The plain block has already recorded its frames; without clearing them the count below would
    // cover both blocks.
    probe.frames.clear();
    probe.Process(context);
    ASSERT_EQ(probe.frames.size(), static_cast<size_t>(kBlock));
    for (int sample = 0; sample < kBlock; ++sample)
        EXPECT_NEAR(driver.Output(0, sample), 1.0 + 0.01 * sample + 0.0005 * sample * (sample + 1),
                    1e-6);
    EXPECT_EQ(probe.level[0], 2.0);
}

// The cases sit on both sides of the smallest normal float, about 1.18e-38: 1e-39 is flushed and
// 1.2e-38 is kept.
TEST(EffectSkeletonTest, FloatFlushByTable)
{
    const struct
    {
        float value;
        float expected;
    } kCases[] = {
        {1e-39f, 0.0f},       {-1e-39f, 0.0f}, // the sign goes too: +0
        {1.2e-38f, 1.2e-38f}, {-0.0f, 0.0f},   {0.5f, 0.5f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        const float flushed = Algorithm::FlushDenormal(c.value);
        // Bits are compared because +0 and -0 are equal under ==, which would hide a sign that
        // survived the flush.
        EXPECT_EQ(std::bit_cast<uint32_t>(flushed), std::bit_cast<uint32_t>(c.expected));

        // A double frame is flushed as a float when the loop stores it.
        CFrameProbeEffect probe(1);
        CEffectTestDriver driver(probe);
        driver.Initialize();
        // As a double, 1e-39 is an ordinary normal number and becomes denormal only when narrowed
        // to float. A flush done on the double frame alone would let it through to the output.
        driver.SetInputSignal([&c](int, int) { return c.value; });
        driver.Process(2);
        EXPECT_EQ(std::bit_cast<uint32_t>(driver.Output(0, 1)),
                  std::bit_cast<uint32_t>(c.expected));
    }
}

// The cut for doubles lies between 3e-308 and 5e-308, a little above the smallest normal double of
// about 2.2e-308. So 3e-308 is flushed although it is still a normal number.
TEST(EffectSkeletonTest, DoubleFlushByTable)
{
    const struct
    {
        double value;
        double expected;
    } kCases[] = {
        {3e-308, 0.0}, {-3e-308, 0.0}, {5e-308, 5e-308}, {4e-320, 0.0}, {1.0, 1.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(std::bit_cast<uint64_t>(Algorithm::FlushDenormal(c.value)),
                  std::bit_cast<uint64_t>(c.expected));
    }
}

TEST(EffectSkeletonTest, ValueVectorOfTheWrongSizeIsIgnored)
{
    CGain gain;
    CEffectTestDriver driver(gain);
    driver.SetParam(0, -6.0);
    driver.Initialize();
    CFilterProperties tooMany;
    // The gain has one parameter, and this set carries two values. The mismatch in count alone
    // must make the gain drop the set, including the first value, which would fit.
    tooMany.SetKindCount(kInputKindParams, 2, false);
    tooMany.GetParamsValues().SetAt(0, 6.0);
    tooMany.GetParamsValues().SetAt(1, 6.0);
    // Marked dirty so that the set cannot be passed over merely for holding no change.
    tooMany.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    gain.UpdateInputs(tooMany);
    driver.SetInputSignal([](int, int) { return 1.0f; });
    driver.Process(4);
    // Still -6 dB; had the first value been taken, the output would be about 1.995.
    EXPECT_NEAR(driver.Output(0, 3), 0.501187f, 1e-5);
}

// One block per value, alternately plain and ramped, of a changing signal; parameter
// paramIndex takes the value before its block (no parameter for -1). The outputs of every
// block, in order.
std::vector<float> RunBlocks(IFilter& filter, const std::vector<double>& values, int paramIndex)
{
    constexpr int kBlock = 32;
    CEffectTestDriver driver(filter);
    driver.Initialize();
    // The signal differs per channel and changes sign near sample 9, so mixed-up channels and lost
    // signs both alter the result.
    driver.SetInputSignal([](int channel, int sample)
                          { return 0.001f * (sample + 1) * (channel + 1) - 0.01f; });
    std::vector<float> result;
    // The first block is plain and the second ramped, so four values give plain, ramped, plain,
    // ramped.
    bool ramp = false;
    for (double value : values)
    {
        if (paramIndex >= 0)
            driver.SetParam(paramIndex, value);
        driver.Process(kBlock, ramp);
        ramp = !ramp;
        for (int channel = 0; channel < driver.GetOutputsCount(); ++channel)
        {
            for (int sample = 0; sample < kBlock; ++sample)
                result.push_back(driver.Output(channel, sample));
        }
    }
    return result;
}

TEST(EffectSkeletonTest, CloneProcessesBitForBitLikeItsSource)
{
    const struct
    {
        const char* name;
        std::function<IFilter*()> make;
        // The values are in each effect's own unit: decibels for the gain, where 0 is unity, and
        // linear factors for the fader, where 1 is unity and 0 is silence.
        std::vector<double> values;
        int paramIndex;
    } kCases[] = {
        {"gain",
         []
         {
             CGain::Create create;
             create.channelsCount = 2;
             return new CGain(create);
         },
         {-3.0, 2.5, 0.0, -80.0},
         0},
        {"fader",
         []
         {
             CFaderGain::Create create;
             create.channelsCount = 2;
             return new CFaderGain(create);
         },
         {0.3, 1.7, 1.0, 0.0},
         0},
        {"channels",
         [] {
             return new CChannelsSelector({3, 2, true});
         },
         {1.0, 2.0, 1.0},
         0},
        {"bus",
         [] {
             return new CBusSelector({2, 2});
         },
         {1.0, 0.0, 2.0},
         0},
        {"phase", [] { return new CPhaseFlipFilter(2); }, {0.0, 0.0}, -1},
        {"probe", [] { return new CFrameProbeEffect(3); }, {0.5, -2.0, 1.0}, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<IFilter> source(c.make());
        // The source has run before it is cloned.
        (void)RunBlocks(*source, {c.values.back()}, c.paramIndex);
        // Clone returns a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<IFilter> clone(source->Clone());
        const std::vector<float> fromSource = RunBlocks(*source, c.values, c.paramIndex);
        const std::vector<float> fromClone = RunBlocks(*clone, c.values, c.paramIndex);
        ASSERT_EQ(fromSource.size(), fromClone.size());
        for (size_t index = 0; index < fromSource.size(); ++index)
        {
            // Comparing bits also catches a differing sign of zero or a last-digit rounding
            // difference, which a tolerance would let pass.
            ASSERT_EQ(std::bit_cast<uint32_t>(fromSource[index]),
                      std::bit_cast<uint32_t>(fromClone[index]))
                << "at " << index;
        }
    }
}

TEST(EffectSkeletonTest, SilenceWithoutTailSkipsTheBlockAndClearsTheOutputs)
{
    CFrameProbeEffect probe(2);
    CEffectTestDriver driver(probe);
    driver.Initialize();
    driver.SetInputSignal([](int, int) { return 0.5f; });
    driver.Process(16);
    ASSERT_EQ(probe.processBlockCalls, 1);
    for (int block = 0; block < 3; ++block)
        EXPECT_FALSE(driver.ProcessSilence(16));
    // The count stays at the one block of real signal: with no tail to play out, none of the three
    // silent blocks reaches ProcessBlock.
    EXPECT_EQ(probe.processBlockCalls, 1);
    // The outputs held 0.5 from the block before, so the silent flag shows that the skipped block
    // does not leave old sound standing.
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());
    EXPECT_TRUE(driver.GetOutputs().GetAt(1).IsSilent());

    // The gain at a level away from unity: its block would write zeros, not mark silence.
    CGain gain;
    CEffectTestDriver gainDriver(gain);
    gainDriver.SetParam(0, -6.0);
    gainDriver.Initialize();
    EXPECT_FALSE(gainDriver.ProcessSilence(16));
    EXPECT_TRUE(gainDriver.GetOutputs().GetAt(0).IsSilent());
}

} // namespace
} // namespace EffectSkeletonTests
} // namespace Mirren::Audio::DSP::Filters
