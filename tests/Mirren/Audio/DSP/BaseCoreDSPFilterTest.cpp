/*
 * Pins down the life of a core filter as its host drives it: Initialize settles rate, block size
 * and channel counts, inputs arrive through UpdateInputs or as ramps inside a block, and Process
 * and ProcessSilence run the blocks. The tests watch it through CGainTestFilter, whose public
 * counters, order stamps and recorded frames tell which hook ran, how often and in what order.
 * Initialize comes before any block, because the silence state, the channel layout and the change
 * report all start from it. The last test covers InitializeFilter, which puts initialisation, a
 * full push of inputs and a further reset into one call.
 */
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"

#include "FakeFilterInputs.h"
#include "GainTestFilter.h"
#include "StreamTestHelpers.h"
#include "Mirren/Audio/DSP/FilterInitialization.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/OutputDataSync.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CGainTestFilter;
using Testing::FillStreams;
using Testing::SampleAt;

constexpr double kRate = 48000.0;

// A channel count of -1 leaves the choice to the filter's own configuration, and selected = -1
// picks the main one. The other fields keep the defaults of CFilterInitConfig, so a test that
// wants applyDefaults sets it itself.
CFilterInitConfig BaseCoreDSPFilterMakeConfig(int inputs, int outputs, int maxBlock = 256,
                                              int selected = -1)
{
    CFilterInitConfig config;
    config.inputChannels = inputs;
    config.outputChannels = outputs;
    config.maxBlockSize = maxBlock;
    config.selectedConfiguration = selected;
    return config;
}

// Each request goes to both inputs and outputs, so a single expected count serves for both sides.
// The configuration sets the upper limit and the request can only lower it: 8 becomes 2, while 1
// stays 1.
TEST(BaseCoreDSPFilterTest, InitializeTakesAndClampsChannelCounts)
{
    const struct
    {
        int requested;
        int selected;
        int expected;
    } kCases[] = {
        {-1, -1, 2}, // taken from the main configuration
        {8, -1, 2},  // a host offering more is cut to the configuration
        {1, -1, 1},  // one offering fewer keeps its own count
        {-1, 0, 1},  // list element 0 is 1 in / 1 out
        {-1, 5, 2},  // an index outside the list selects the main configuration
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.requested << " selected " << c.selected);
        CGainTestFilter filter;
        filter.Initialize(kRate,
                          BaseCoreDSPFilterMakeConfig(c.requested, c.requested, 256, c.selected));
        EXPECT_EQ(filter.GetInputChannels(), c.expected);
        EXPECT_EQ(filter.GetOutputChannels(), c.expected);
        // The selected index is kept as given, even when it lies outside the list: with 5 the
        // filter runs the main configuration but still reports 5.
        EXPECT_EQ(filter.GetSelected(), c.selected);
    }
}

// Every call is compared with the state left by the one before it, so the order of these calls
// matters. Each later step alters one setting at a time to show that this setting alone counts as
// a change.
TEST(BaseCoreDSPFilterTest, InitializeReportsWhatChanged)
{
    CGainTestFilter filter;
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    // The first initialisation counts as a change because there is no earlier set-up to match.
    EXPECT_TRUE(filter.lastChanged);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    EXPECT_FALSE(filter.lastChanged);
    // A count that clamps to the same value is no change.
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(8, 8));
    EXPECT_FALSE(filter.lastChanged);
    // Only the block size differs here, 512 after 256; the channel counts settle on 2 as before.
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1, 512));
    EXPECT_TRUE(filter.lastChanged);
    filter.Initialize(44100.0, BaseCoreDSPFilterMakeConfig(-1, -1, 512));
    EXPECT_TRUE(filter.lastChanged);
    // Only the input count moves, from 2 to 1; the outputs still come from the configuration. A
    // change on one side is enough.
    filter.Initialize(44100.0, BaseCoreDSPFilterMakeConfig(1, -1, 512));
    EXPECT_TRUE(filter.lastChanged);
    // Set-up runs on each Initialize whether or not anything changed: six calls give six set-ups,
    // including the two that reported no change.
    EXPECT_EQ(filter.setupCalls, 6);
}

// The gain is written straight into the filter to stand for a value from earlier use. A plain
// Initialize must keep it at 0.25, and only applyDefaults may bring back the default of 1.0.
TEST(BaseCoreDSPFilterTest, ApplyDefaultsPushesEveryInputBeforeTheReset)
{
    CGainTestFilter filter;
    filter.gain = 0.25;
    CFilterInitConfig config = BaseCoreDSPFilterMakeConfig(-1, -1);
    filter.Initialize(kRate, config);
    EXPECT_EQ(filter.inputsChangedCalls, 0);
    EXPECT_DOUBLE_EQ(filter.gain, 0.25);

    config.applyDefaults = true;
    filter.Initialize(kRate, config);
    // All inputs arrive in a single call of the hook, not one call for each parameter.
    EXPECT_EQ(filter.inputsChangedCalls, 1);
    EXPECT_DOUBLE_EQ(filter.gain, 1.0);
    // The two fields are stamps of the order of calls. Inputs have to come first so that the reset
    // starts from the new values rather than the old ones.
    EXPECT_LT(filter.inputsChangedAt, filter.resetAt);
}

TEST(BaseCoreDSPFilterTest, OnlyFlaggedParametersReachTheHook)
{
    CGainTestFilter filter;
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    // One parameter with default 0.5 and one string; the other kinds are empty.
    const Testing::CFakeFilterInputs inputs({0.5}, 1, 0, 0, 0);
    CFilterProperties properties;
    properties.InitializeFrom(inputs);
    // Starts from no flags at all, so that the hook's answer depends only on the flags set below.
    properties.ClearDirty();
    // A flagged string alone must not call the hook, although the parameter value of 0.5 already
    // differs from the filter's gain.
    properties.GetDirty(kInputKindStrings).GetAt(0).SetDirty();
    filter.UpdateInputs(properties);
    EXPECT_EQ(filter.inputsChangedCalls, 0);
    properties.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    filter.UpdateInputs(properties);
    EXPECT_EQ(filter.inputsChangedCalls, 1);
    EXPECT_DOUBLE_EQ(filter.gain, 0.5);
}

// Feeds one block of signal, then silent blocks; returns what each silent block answered.
std::vector<bool> RunSilence(CGainTestFilter& filter, bool withSignal, int blocks)
{
    // One context serves the signal block and the silent ones. The input buffers still hold 0.5
    // during the silent calls, so it is the call to ProcessSilence that declares silence, not the
    // samples.
    constexpr int kBlock = 256;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kBlock, 0.5f);
    FillStreams(outputs, 2, kBlock, 0.0f);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = kBlock;
    // Without this block the filter stays as Initialize left it, with no tail to play out.
    if (withSignal)
        filter.Process(context);
    std::vector<bool> results;
    for (int block = 0; block < blocks; ++block)
        results.push_back(filter.ProcessSilence(context));
    return results;
}

// ProcessSilence returns true while it still computes blocks and false once it sleeps. The silent
// samples counted before a block are compared with the tail: with 1000, the fifth block starts at
// 1024 and is skipped. A tail of 0 sleeps at once, and -1 stands for a tail without end.
TEST(BaseCoreDSPFilterTest, SilenceMachineSleepsAfterTheTail)
{
    const struct
    {
        int tail;
        bool signal;
        bool always;
        std::vector<bool> expected;
    } kCases[] = {
        {1000, true, false, {true, true, true, true, false, false}}, // 0, 256, 512, 768 < 1000
        {0, true, false, {false, false}},
        {-1, true, false, {true, true, true}},
        {1000, false, false, {false, false}}, // fresh: no signal since Initialize
        {0, false, true, {true, true}},       // a filter that always requires processing
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "tail " << c.tail << " signal " << c.signal);
        CGainTestFilter filter;
        filter.SetTail(c.tail);
        filter.SetAlwaysRequired(c.always);
        filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
        // Taken after Initialize, so calls made during set-up do not count. The signal block adds
        // one call of its own through Process.
        const int blocksBefore = filter.processBlockCalls + (c.signal ? 1 : 0);
        EXPECT_EQ(RunSilence(filter, c.signal, static_cast<int>(c.expected.size())), c.expected);
        int computed = 0;
        for (bool result : c.expected)
            computed += result ? 1 : 0;
        // Ties each answer to the work done: a true must have run ProcessBlock once, and a false
        // must have gone to the silence hook instead.
        EXPECT_EQ(filter.processBlockCalls, blocksBefore + computed);
        EXPECT_EQ(filter.silenceCalls, static_cast<int>(c.expected.size()) - computed);
        // Silent refers to the input side, so it holds even while the filter is still computing
        // its tail.
        EXPECT_TRUE(filter.IsSilent());
    }
}

TEST(BaseCoreDSPFilterTest, SleepingFilterMarksOutputsSilentAndWakesOnSignal)
{
    constexpr int kBlock = 256;
    CGainTestFilter filter;
    filter.SetTail(1000);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    (void)RunSilence(filter, true, 5);
    // The fifth block was slept through, yet it is counted too: 5 * 256 = 1280, beyond the tail of
    // 1000.
    EXPECT_EQ(filter.GetSilenceCounter(), 5 * kBlock);

    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kBlock, 0.5f);
    // The outputs start at 0.75 and not at zero, so the silent marks found below must come from
    // the sleeping call.
    FillStreams(outputs, 2, kBlock, 0.75f);
    CProcessContext context{&inputs, &outputs, kBlock};
    EXPECT_FALSE(filter.ProcessSilence(context));
    EXPECT_TRUE(outputs.GetAt(0).IsSilent());
    EXPECT_TRUE(outputs.GetAt(1).IsSilent());

    // Signal sets the counter back to 0 and thereby grants a full new tail, which is why the
    // silent call at the end computes again.
    filter.Process(context);
    EXPECT_FALSE(filter.IsSilent());
    EXPECT_EQ(filter.GetSilenceCounter(), 0);
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), 10), 0.5f);
    EXPECT_TRUE(filter.ProcessSilence(context));
}

TEST(BaseCoreDSPFilterTest, SilenceWithoutOutputsLeavesTheCounter)
{
    CGainTestFilter filter;
    // An endless tail would keep the filter computing, so the false below can only come from the
    // missing outputs.
    filter.SetTail(-1);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    (void)RunSilence(filter, true, 1);
    CProcessContext context;
    context.samplesCount = 256;
    EXPECT_FALSE(filter.ProcessSilence(context));
    // Still the 256 samples of the one silent block in RunSilence; a call that had nowhere to
    // write adds nothing.
    EXPECT_EQ(filter.GetSilenceCounter(), 256);
}

TEST(BaseCoreDSPFilterTest, CloneKeepsTheSilenceState)
{
    CGainTestFilter filter;
    // Two silent blocks start at 0 and 256, both under 300, and leave the counter at 512.
    filter.SetTail(300);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    (void)RunSilence(filter, true, 2);
    std::unique_ptr<IFilter> clone(filter.Clone());
    auto& copy = dynamic_cast<CGainTestFilter&>(*clone);
    EXPECT_TRUE(copy.IsSilent());
    EXPECT_EQ(copy.GetSilenceCounter(), 512);
    CDynamicAudioStreams outputs;
    FillStreams(outputs, 2, 256, 0.0f);
    CProcessContext context{nullptr, &outputs, 256};
    // The copy goes on from 512, which is past 300, and sleeps at once; a counter that restarted
    // at 0 would compute this block. A sleeping filter needs outputs to mark but no inputs.
    EXPECT_FALSE(copy.ProcessSilence(context));
}

TEST(BaseCoreDSPFilterTest, RampsEndOnTheRequestedValues)
{
    constexpr int kBlock = 64;
    // The 3 goes with a coefficient interval of 2^3 = 8 frames, which the last checks of this test
    // rely on.
    CGainTestFilter filter(2, 2, 3);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    CFilterPropertiesVariations variations;
    variations.Initialize(filter, 2);
    variations.Commit(true);
    // Setting a value is not enough: the next set must also flag it, while the current set carries
    // no flags, so that the ramp from 1.0 to 0.3 belongs to this block alone.
    variations.GetNextSet().GetParamsValues().SetAt(0, 0.3);
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    variations.GetCurrentSet().ClearDirty();
    ASSERT_TRUE(variations.ComputeVariations(kBlock));

    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kBlock, 1.0f);
    FillStreams(outputs, 2, kBlock, 0.0f);
    CProcessContext context{&inputs, &outputs, kBlock, &variations};
    filter.Process(context);

    // Sample k is scaled by the gain reached after k increments of (0.3 - 1) / 64.
    const double increment = (0.3 - 1.0) / kBlock;
    // The increment is -0.7 / 64 = -0.0109375. Sample 0 still has the old gain of 1.0 and sample
    // 63 has 0.3109375, so the ramp itself stops one step short of 0.3.
    for (int sample : {0, 1, 31, 63})
        EXPECT_NEAR(SampleAt(outputs.GetAt(1), sample), 1.0 + sample * increment, 1e-6);
    // The block-end set is handed over last, so the gain ends exactly on the request.
    EXPECT_EQ(filter.gain, 0.3);
    // Coefficients follow the ramp every 8 frames.
    ASSERT_EQ(filter.coefficientFramesCount, kBlock / 8);
    for (int index = 0; index < filter.coefficientFramesCount; ++index)
        EXPECT_EQ(filter.coefficientFrames[index], index * 8);
}

// The work area is as wide as the larger side, max(2, 6) = 6 channels, and its mask 7 is 2^3 - 1.
// A block that brings fewer streams than the area expects is left out entirely.
TEST(BaseCoreDSPFilterTest, FrameLoopNeedsEveryStreamOfTheArea)
{
    CGainTestFilter filter(2, 6, 3, false);
    const CFilterChannelWorkArea& area = filter.GetArea();
    EXPECT_EQ(area.GetChannelsCount(), 6);
    EXPECT_EQ(area.GetInputsCount(), 2);
    EXPECT_EQ(area.GetOutputsCount(), 6);
    EXPECT_EQ(area.GetMask(), 7);
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));

    CFilterPropertiesVariations variations;
    variations.Initialize(filter, 2);
    variations.GetNextSet().GetParamsValues().SetAt(0, 0.5);
    variations.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    (void)variations.ComputeVariations(8);

    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    // One input stream against the two of the area: no frame runs, the changed parameter is not
    // handed over, and the outputs keep their 0.75.
    FillStreams(inputs, 1, 8, 1.0f);
    FillStreams(outputs, 6, 8, 0.75f);
    CProcessContext context{&inputs, &outputs, 8, &variations};
    filter.Process(context);
    EXPECT_EQ(filter.framesCount, 0);
    EXPECT_EQ(filter.inputsChangedCalls, 0);
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(5), 3), 0.75f);

    // Channel 0 carries 2 and channel 1 carries 3, so the first recorded channel shows that real
    // input reached the frame.
    FillStreams(inputs, 2, 8, [](int channel, int) { return channel + 2.0f; });
    filter.Process(context);
    ASSERT_EQ(filter.framesCount, 8);
    EXPECT_EQ(filter.firstChannelFrames[0], 2.0);
    // Channel slots past the inputs are zeroed before every frame, whatever the last frame left.
    for (int frame = 0; frame < 8; ++frame)
        EXPECT_EQ(filter.lastChannelFrames[frame], 0.0);
    // Output 5 has no matching input, so the zeroed slot is written over the earlier 0.75.
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(5), 3), 0.0f);
}

TEST(BaseCoreDSPFilterTest, OutputsArePublishedOnTheRefreshClock)
{
    constexpr int kBlock = 256;
    CGainTestFilter filter;
    filter.Initialize(kRate, BaseCoreDSPFilterMakeConfig(-1, -1));
    COutputDataSync clock;
    clock.SetRefreshRate(100.0); // a period of 480 samples
    clock.SetSampleRate(kRate);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(outputs, 2, kBlock, 0.0f);
    CProcessContext context{&inputs, &outputs, kBlock};
    std::vector<double> published;
    for (int block = 0; block < 6; ++block)
    {
        // Each block has its own level, 0.1 for the first up to 0.6 for the sixth, so a published
        // value tells which block it came from.
        FillStreams(inputs, 2, kBlock, 0.1f * (block + 1));
        filter.Process(context);
        clock.AddSamples(kBlock);
        if (!clock.IsSyncRequired())
            continue;
        // Counting restarts at each publication. Blocks 0, 2 and 4 are due, since one block makes
        // 256 samples, short of 480, and two make 512; their levels are 0.1, 0.3 and 0.5.
        clock.ResetCounter();
        filter.DispatchOutputUpdate();
        published.push_back(filter.GetOutputParamsValues().GetAt(0));
    }
    // Due at once after the rate is set, then every second block of 256 (512 >= 480).
    ASSERT_EQ(published.size(), 3u);
    EXPECT_NEAR(published[0], 0.1, 1e-6);
    EXPECT_NEAR(published[1], 0.3, 1e-6);
    EXPECT_NEAR(published[2], 0.5, 1e-6);
}

TEST(BaseCoreDSPFilterTest, FiltersWithoutOutputsShareEmptyValues)
{
    CGainTestFilter first;
    CGainTestFilter second;
    // Compares addresses, not contents: both filters hand out the very same empty object.
    EXPECT_EQ(&first.GetOutputCurvesValues(), &second.GetOutputCurvesValues());
    EXPECT_EQ(first.GetOutputCurvesValues().GetCount(), 0);
    EXPECT_EQ(first.GetOutputCurvesDirty().GetCount(), 0);
    EXPECT_EQ(first.GetOutputCurvesInfo().GetCount(), 0);
    // Different kinds still have separate empty objects. The casts let the two addresses be
    // compared whatever their types are.
    EXPECT_NE(static_cast<const void*>(&first.GetOutputCurvesDirty()),
              static_cast<const void*>(&first.GetOutputStringsDirty()));
    EXPECT_EQ(first.GetExtraObject(), nullptr);
    EXPECT_EQ(first.GetExtraIndex(), -1);
}

TEST(FilterInitializationTest, PushesACompleteFlaggedSetThenResets)
{
    CGainTestFilter filter;
    filter.gain = 0.1;
    CFilterProperties current;
    current.InitializeFrom(filter);
    current.GetParamsValues().SetAt(0, 1.5);
    // Clears the flags while 1.5 is stored, so the value can only arrive if InitializeFilter
    // pushes the set without relying on the caller's flags.
    current.ClearDirty();

    InitializeFilter(filter, kRate, BaseCoreDSPFilterMakeConfig(-1, -1), &current);
    EXPECT_EQ(filter.gain, 1.5);
    EXPECT_LT(filter.inputsChangedAt, filter.resetAt);
    EXPECT_EQ(filter.resetCalls, 2); // the initialisation's own, then the owner's
    EXPECT_FALSE(HasChanges(current)); // the caller's flags are left alone

    // With no set to push, the filter goes back to its defaults, so the 1.5 of the first call
    // gives way to 1.0.
    InitializeFilter(filter, kRate, BaseCoreDSPFilterMakeConfig(-1, -1), nullptr);
    EXPECT_EQ(filter.gain, 1.0);
}

} // namespace
} // namespace Mirren::Audio::DSP
