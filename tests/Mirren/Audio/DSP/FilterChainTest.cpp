// The serial chain: streams between sub-filters, pass-through, silent phases, latency and tails,
// and the published names and switches of a chain built from simpler filters.
#include "Mirren/Audio/DSP/FilterChain.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/GainStage.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/PassThroughStage.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/CoreUtilities/DynamicCollection.h"
#include "tests/Support/EffectTestDriver.h"

#include "GainTestFilter.h"
#include "ProbeTestFilter.h"
#include "StreamTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CLiveLatencyTestFilter;
using Testing::CProbeTestFilter;
using Testing::FillStreams;
using Testing::SampleAt;

// Every stream, view and block in these tests has this length, and some expectations lean on it: a
// 1 ms fade at 48 kHz is 48 samples, so it fills one block of 32 and ends 16 samples into the
// next. Another length moves the step at which a fade ends, and sample indices such as 9 must stay
// below it.
constexpr int kSamples = 32;

// The MIDI events a test block brings its sub-filters.
using CTestMIDIEvents =
    CoreUtilities::TDynamicCollection<MIDI::CMIDIEvent, MIDI::IConstMIDIEvent,
                                      Containers::IConstVector<MIDI::IConstMIDIEvent>>;

// Leaves the channel counts as CFilterInitConfig sets them. A test that needs a certain count
// writes it into the returned copy before calling Initialize.
CFilterInitConfig FilterChainMakeConfig()
{
    CFilterInitConfig config;
    config.maxBlockSize = kSamples;
    // The sub-filters start from their own defaults, as under an owner.
    config.applyDefaults = true;
    return config;
}

// A chain whose main configuration is inputs / outputs instead of what its sub-filters widen.
class CLayoutChain : public CFilterChain
{
public:
    // The base gets 3, which covers the longest chain built on this class here: two probes and a
    // mix-down.
    CLayoutChain(int inputs, int outputs) : CFilterChain(3), layout(inputs, outputs) {}
    // Call it after the last AddFilter and before Initialize. Adding a sub-filter can widen the
    // main configuration, so a layout set earlier could be changed again by the next one added.
    void Finish() { SetProcessInfo(layout); }

private:
    CProcessInfo layout;
};

// Sub-filters initialised with their own main layout, whatever the chain's channel counts.
class COwnLayoutInitConfig : public virtual IAudioInitConfig
{
public:
    // Copies the whole request first and overwrites the two channel counts afterwards; the other
    // way round, the copy would put the chain's counts back. A probe of 4 inputs and 4 outputs is
    // so initialised with 4 and 4 even in a chain whose layout is 4 in and 1 out.
    CAudioInitRequest& MapChannels(CAudioInitRequest& out, const IProcessInfo& layout,
                                   const CAudioInitRequest& in) const override
    {
        const IIOConfiguration& main = GetIOConfigurationAt(layout, -1);
        out = in;
        out.inputChannels = main.GetInputsInfo().GetCount();
        out.outputChannels = main.GetOutputsInfo().GetCount();
        return out;
    }
};

// Every input channel summed into its one output: a filter that reads channels an earlier one
// left unwritten.
class CMixDownTestFilter : public CProbeTestFilter
{
public:
    explicit CMixDownTestFilter(int inputs) : CProbeTestFilter(inputs, 1) {}
    [[nodiscard]] IFilter* Clone() const override { return new CMixDownTestFilter(*this); }
    // Replaces the probe's Process without calling it, so neither the probe's gain nor its call
    // counting takes part. The number of channels summed comes from the view handed in, not from
    // the constructor.
    void Process(const CProcessContext& context) noexcept override
    {
        float* out = context.outputs->GetAt(0).GetData();
        for (int sample = 0; sample < context.samplesCount; ++sample)
        {
            // The sum is complete before the output sample is written. As a later sub-filter works
            // in place, output 0 can be the same memory as input 0, and writing earlier would feed
            // partial sums back into the channels still to be read.
            float sum = 0.0f;
            for (int channel = 0; channel < context.inputs->GetCount(); ++channel)
                sum += SampleAt(context.inputs->GetAt(channel), sample);
            out[sample] = sum;
        }
    }
};

// A gain stage whose steady action is its frame loop's own arithmetic (a double product stored
// as a flushed float), counting the blocks its chain computed for it.
class CGainStageTestFilter : public Testing::CGainTestFilter, public IGainStage
{
public:
    [[nodiscard]] IFilter* Clone() const override { return new CGainStageTestFilter(*this); }
    // Refuses when there is no room for two factors, before writing anything. Otherwise it hands
    // over the current gain twice: at a gain of 0.7 the caller gets 0.7, 0.7 and a kScale action
    // with a count of 2. The factors are copies, so a later change of gain reaches the chain only
    // when it asks again.
    [[nodiscard]] bool GetSteadyAction(CGainStageAction& action,
                                       std::span<double> factors) const noexcept override
    {
        if (factors.size() < 2)
            return false;
        factors[0] = gain;
        factors[1] = gain;
        action = {CGainStageAction::kScale, 2};
        return true;
    }
    // The test below expects this to go up in the first steady block after a change and to stand
    // still in the steady blocks that follow, which reuse the actions. It therefore serves as the
    // sign that the stage was asked.
    void OnSteadyBlock(int32_t) noexcept override { ++steadyBlocks; }

    int steadyBlocks = 0;
};

// A probe at unity gain that says whatever the test tells it about passing through.
class CPassThroughTestFilter : public CProbeTestFilter, public IPassThroughStage
{
public:
    [[nodiscard]] IFilter* Clone() const override { return new CPassThroughTestFilter(*this); }
    // Only reports the flag and counts nothing, so a test can't see from here that it was asked;
    // the processCalls of the probe show what the chain made of the answer.
    [[nodiscard]] bool IsPassingThrough() const noexcept override { return passing; }

    bool passing = true;
};

// A pass-through probe whose answer changes only inside its own calls, to what the test set
// for the next of them.
class CAnsweringTestFilter : public CPassThroughTestFilter
{
public:
    [[nodiscard]] IFilter* Clone() const override { return new CAnsweringTestFilter(*this); }
    // In each of these overrides the base call runs first, with the old answer still in place, and
    // the answer switches just before returning. The chain can thus see the new answer only by
    // asking again after the call.
    void UpdateInputs(const IConstFilterProperties& inputs) noexcept override
    {
        CPassThroughTestFilter::UpdateInputs(inputs);
        passing = nextAnswer;
    }
    void Process(const CProcessContext& context) noexcept override
    {
        CPassThroughTestFilter::Process(context);
        passing = nextAnswer;
    }
    bool ProcessSilence(const CProcessContext& context) noexcept override
    {
        // The result is held back so that the answer can change after the base call and before the
        // caller learns whether there was output.
        const bool produced = CPassThroughTestFilter::ProcessSilence(context);
        passing = nextAnswer;
        return produced;
    }
    void Reset() noexcept override
    {
        CPassThroughTestFilter::Reset();
        passing = nextAnswer;
    }

    // Starts equal to passing, so calls made while the chain is being set up don't alter the
    // answer. Setting it has no effect by itself: it waits for the next call that reaches the
    // filter.
    bool nextAnswer = true;
};

// The inputs hold 1 and the outputs 0.5, so a chain that copied its input or cleared its output
// would show. With no sub-filter the outputs must keep what they held.
TEST(FilterChainTest, EmptyChainHasNoLatencyNoTailAndLeavesTheOutputs)
{
    CFilterChain chain(0);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    EXPECT_EQ(chain.GetLatency(), 0);
    EXPECT_EQ(chain.GetTailLength(), 0);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, 1.0f);
    FillStreams(out, 2, kSamples, 0.5f);
    chain.Process({&in, &out, kSamples});
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), 3), 0.5f);
}

// With outputs on the first filter the tails add: 100 + 50 = 150. Without them nothing flows from
// the first to the second, and the expected 100 is the larger of the two, not their sum. A tail of
// -1 on either side is no length to add: the whole is -1, not 49 or 99.
TEST(FilterChainTest, TailsAddUpAlongSubFiltersWithOutputs)
{
    const struct
    {
        int32_t firstTail;
        int firstOutputs;
        int32_t secondTail;
        int32_t expected;
    } kCases[] = {
        {100, 2, 50, 150},
        {100, 0, 50, 100},
        {-1, 2, 50, -1},
        {100, 2, -1, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        CFilterChain chain(2);
        // The raw pointers stay with the test so that it can set and read the filters after
        // AddFilter. Nothing here deletes them, and they are used only while the chain lives.
        auto* first = new CProbeTestFilter(2, c.firstOutputs);
        first->SetTail(c.firstTail);
        auto* second = new CProbeTestFilter(2, 2);
        second->SetTail(c.secondTail);
        chain.AddFilter(first);
        chain.AddFilter(second);
        EXPECT_EQ(chain.GetTailLength(), c.expected);
    }
}

// The first sum is 64 + 16 + 8 + 4 = 92, the nested chain adding its own 12 as one sub-filter of
// the outer one.
TEST(FilterChainTest, LatencyIsTheSumAndFollowsEveryChange)
{
    // Steady and live sub-filters, at the top and inside a nested chain: the steady ones' sum is
    // kept between changes, which every one of these must still reach, a steady sub-filter's at
    // the next read, a live one's by the end of the next block at the latest.
    CFilterChain chain(3);
    auto* steady = new CProbeTestFilter();
    auto* live = new CLiveLatencyTestFilter();
    auto* nested = new CFilterChain(2);
    auto* nestedSteady = new CProbeTestFilter();
    auto* nestedLive = new CLiveLatencyTestFilter();
    steady->SetLatency(64);
    live->liveLatency = 16;
    nestedSteady->SetLatency(8);
    nestedLive->liveLatency = 4;
    nested->AddFilter(nestedSteady);
    nested->AddFilter(nestedLive);
    chain.AddFilter(steady);
    chain.AddFilter(live);
    chain.AddFilter(nested);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    EXPECT_TRUE(chain.HasLiveLatency());
    EXPECT_EQ(chain.GetLatency(), 92);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, 1.0f);
    FillStreams(out, 2, kSamples, 0.0f);
    // The cases build on each other, each starting from the latencies the one before left: 10 + 16
    // + 8 + 4 = 38, then 10 + 100 + 8 + 4 = 122, then 10 + 100 + 0 + 4 = 114, then 10 + 100 + 0 +
    // 40 = 150. Reordering them changes the expected sums. The last one moves live and steady
    // latencies together, so it is not marked steady.
    const Testing::CLatencyChangeCase kCases[] = {
        {"steady sub-filter", [&] { steady->SetLatency(10); }, 38, true},
        {"live sub-filter", [&] { live->liveLatency = 100; }, 122, false},
        {"steady sub-filter of the nested chain", [&] { nestedSteady->SetLatency(0); }, 114, true},
        {"live sub-filter of the nested chain", [&] { nestedLive->liveLatency = 40; }, 150, false},
        {"back to the first values", [&] {
             steady->SetLatency(64);
             live->liveLatency = 16;
             nestedSteady->SetLatency(8);
             nestedLive->liveLatency = 4;
         }, 92, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.change);
        c.make();
        // Only a steady change may be read back before a block has run. For a live one the sum is
        // checked after Process, the latest point at which it must have arrived.
        if (c.isSteady)
        {
            EXPECT_EQ(chain.GetLatency(), c.latency);
        }
        chain.Process({&in, &out, kSamples});
        EXPECT_EQ(chain.GetLatency(), c.latency);
    }
}

// A nested chain must not count as live merely for being a chain: its answer follows from the
// sub-filters inside it, here a single steady probe.
TEST(FilterChainTest, ChainOfSteadySubFiltersHasNoLiveLatency)
{
    CFilterChain chain(2);
    chain.AddFilter(new CProbeTestFilter());
    auto* nested = new CFilterChain(1);
    nested->AddFilter(new CProbeTestFilter());
    chain.AddFilter(nested);
    EXPECT_FALSE(chain.HasLiveLatency());
}

// The chain has one input, so there is no second input channel that could be carried to output 1,
// and the only sub-filter writes channel 0 alone: 1 * 2 = 2. The outputs start at 0.75 so that a
// channel 1 left untouched can't pass for a cleared one.
TEST(FilterChainTest, MonoFirstFilterInAMonoToStereoChainLeavesChannelOneSilent)
{
    CLayoutChain chain(1, 2);
    chain.AddFilter(new CProbeTestFilter(1, 1, {2.0}));
    chain.Finish();
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 1, kSamples, 1.0f);
    FillStreams(out, 2, kSamples, 0.75f);
    chain.Process({&in, &out, kSamples});
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 5), 2.0f);
    // Both the silence flag and the sample are checked: the flag alone would not show that the
    // 0.75 is gone from the data.
    EXPECT_TRUE(out.GetAt(1).IsSilent());
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), 5), 0.0f);
}

// Channel 0 goes through both filters: 1 * 2 + 0.5 = 2.5. Channel 1 meets only the first: 3 * 2 =
// 6. Had the second filter touched it, it would read 6.5; had its input been lost, it would not be
// 6.
TEST(FilterChainTest, NarrowLaterFilterWorksInPlaceAndOtherChannelsPassThrough)
{
    CFilterChain chain(2);
    chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}, 0.0));
    chain.AddFilter(new CProbeTestFilter(1, 1, {1.0}, 0.5));
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, [](int channel, int) { return channel == 0 ? 1.0f : 3.0f; });
    FillStreams(out, 2, kSamples, 0.0f);
    chain.Process({&in, &out, kSamples});
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 7), 2.5f);
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), 7), 6.0f);
}

TEST(FilterChainTest, ViewsHandedInAreFollowedWhateverChangesBetweenBlocks)
{
    // A chain keeps its views pointed from block to block while the views it is handed stay the
    // same: anything that changes what they hold must reach the sub-filters, the first (which
    // reads the inputs) and the later ones (which work in place on the outputs).
    CFilterChain chain(2);
    chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    chain.AddFilter(new CProbeTestFilter(2, 2, {1.0}, 0.5));
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams inA;
    CDynamicAudioStreams inB;
    CDynamicAudioStreams outA;
    CDynamicAudioStreams outB;
    FillStreams(inA, 2, kSamples, 1.0f);
    FillStreams(inB, 2, kSamples, [](int channel, int) { return channel == 0 ? 3.0f : 4.0f; });
    FillStreams(outA, 2, kSamples, 0.0f);
    FillStreams(outB, 2, kSamples, 0.0f);
    // Optionals, because emplace builds the new view in the storage of the old one. A remade view
    // then has the address of the one before it, so the address can't tell the chain that it is
    // looking at another view.
    std::optional<CConstAudioStreamsView> inputs;
    std::optional<CAudioStreamsView> outputs;
    // Changes the entries of the view that is already there. The optional must hold a view of two
    // channels by then, so one of the remake lambdas below has to run first.
    const auto pointInputs = [&](CDynamicAudioStreams& streams)
    {
        for (int channel = 0; channel < 2; ++channel)
            inputs->SetEntry(channel, streams.GetAt(channel));
    };
    const auto pointOutputs = [&](CDynamicAudioStreams& streams)
    {
        for (int channel = 0; channel < 2; ++channel)
            outputs->SetEntry(channel, streams.GetAt(channel));
    };
    // A view made anew where the last one lay, pointed with as many changes.
    const auto remakeInputs = [&](CDynamicAudioStreams& streams)
    {
        // The count has to be set before the entries, as SetEntry fills positions 0 and 1. Both
        // remake lambdas make the same calls in the same order, which gives each new view the same
        // history of changes.
        inputs.emplace();
        inputs->Reserve(2);
        inputs->SetCount(2);
        pointInputs(streams);
    };
    const auto remakeOutputs = [&](CDynamicAudioStreams& streams)
    {
        outputs.emplace();
        outputs->Reserve(2);
        outputs->SetCount(2);
        pointOutputs(streams);
    };
    // What reaches the outputs: inA holds 1 on both channels, inB 3 and 4; the sub-filters make
    // x * 2 + 0.5 of them.
    const struct
    {
        const char* change;
        std::function<void()> apply;
        float expected[2];
        bool writesB;
    } kCases[] = {
        {"nothing", [] {}, {2.5f, 2.5f}, false},
        {"input entries", [&] { pointInputs(inB); }, {6.5f, 8.5f}, false},
        {"output entries", [&] { pointOutputs(outB); }, {2.5f, 2.5f}, true},
        {"one input entry", [&] { inputs->SetEntry(1, inB.GetAt(1)); }, {2.5f, 8.5f}, false},
        {"a new input view", [&] { remakeInputs(inB); }, {6.5f, 8.5f}, false},
        {"a new output view", [&] { remakeOutputs(outB); }, {2.5f, 2.5f}, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.change);
        // Every case starts from views on the A streams, so what the previous case pointed
        // elsewhere doesn't carry over. The block that follows gives the chain something to keep,
        // and the assertion makes sure that it worked before the change is applied.
        remakeInputs(inA);
        remakeOutputs(outA);
        FillStreams(outA, 2, kSamples, 0.0f);
        chain.Process({&*inputs, &*outputs, kSamples});
        ASSERT_FLOAT_EQ(SampleAt(outA.GetAt(1), 3), 2.5f);
        c.apply();
        // Clears what the first block wrote. Without it, a chain that wrote nothing in the second
        // block, or wrote to the old streams, could still show the 2.5 from before.
        FillStreams(outA, 2, kSamples, 0.0f);
        FillStreams(outB, 2, kSamples, 0.0f);
        chain.Process({&*inputs, &*outputs, kSamples});
        const CDynamicAudioStreams& written = c.writesB ? outB : outA;
        const CDynamicAudioStreams& untouched = c.writesB ? outA : outB;
        EXPECT_FLOAT_EQ(SampleAt(written.GetAt(0), 3), c.expected[0]);
        EXPECT_FLOAT_EQ(SampleAt(written.GetAt(1), 3), c.expected[1]);
        // The streams no longer pointed at, or not yet, must still hold the zero just filled in:
        // writing to both sets would otherwise go unnoticed.
        EXPECT_FLOAT_EQ(SampleAt(untouched.GetAt(1), 3), 0.0f);
    }
}

TEST(FilterChainTest, SubFiltersAddedAfterInitializeRunUntilTheNextInitializePlansThem)
{
    // Until the next Initialize, sub-filters added to a running chain have no plan: every
    // channel is carried past them and they are always called, even one that says it passes
    // through. The planned ones keep what they kept.
    CFilterChain chain(4);
    chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    auto* planned = new CPassThroughTestFilter();
    chain.AddFilter(planned);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, [](int channel, int) { return channel == 0 ? 1.0f : 3.0f; });
    // Fills the outputs with -9, a value no path here gives, then runs a block and checks every
    // sample. Channel 0 is 1 * 2 * leftGain and channel 1 is 3 * 2 = 6 throughout. These small
    // whole numbers are exact as floats, hence the comparison without a tolerance.
    const auto processAndCheck = [&](float leftGain)
    {
        FillStreams(out, 2, kSamples, -9.0f);
        chain.Process({&in, &out, kSamples});
        for (int sample = 0; sample < kSamples; ++sample)
        {
            ASSERT_EQ(SampleAt(out.GetAt(0), sample), 2.0f * leftGain) << sample;
            ASSERT_EQ(SampleAt(out.GetAt(1), sample), 6.0f) << sample;
        }
    };
    processAndCheck(1.0f);
    // A narrower sub-filter (channel 0 only) and a pass-through, both unplanned, set up by
    // the test as the chain's Initialize would.
    auto* narrow = new CProbeTestFilter(1, 1, {3.0});
    // The chain's own Initialize has already run and will not reach a filter added now, so the
    // filter has to be ready before AddFilter puts it in the path of the next block.
    narrow->Initialize(48000.0, FilterChainMakeConfig());
    chain.AddFilter(narrow);
    auto* late = new CPassThroughTestFilter();
    late->Initialize(48000.0, FilterChainMakeConfig());
    chain.AddFilter(late);
    // The late filter is at unity, so the samples are the same whether it runs or not and only its
    // call count tells. It is called in the two unplanned blocks and left out once Initialize has
    // planned it. The narrow filter's gain of 3 must hold on channel 0 in all four steps; applied
    // to channel 1 as well it would give 18.
    const struct
    {
        const char* what;
        bool initialize;
        int lateCalls;
    } kSteps[] = {
        {"added: called", false, 1},
        {"still unplanned", false, 1},
        {"planned by Initialize: left uncalled", true, 0},
        {"kept", false, 0},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        if (step.initialize)
            chain.Initialize(48000.0, FilterChainMakeConfig());
        // Counted after the possible Initialize, so that only the calls of the block itself enter
        // the difference.
        const int plannedCalls = planned->processCalls;
        const int lateCalls = late->processCalls;
        processAndCheck(3.0f);
        EXPECT_EQ(planned->processCalls, plannedCalls);
        EXPECT_EQ(late->processCalls - lateCalls, step.lateCalls);
    }
}

// In the first block the inputs are 1, 2, 3, 4 and the result is 1 * 2 + 2 + 3 + 4 = 11. The
// second block doubles the inputs and must give 22, which shows that the carried channels are
// taken from the current block and not kept from the one before.
TEST(FilterChainTest, ChannelsBeyondTheOutputsReachTheLaterFilterThatReadsThem)
{
    // Four inputs, one output: the first filter writes channel 0 only, the second sums all four.
    CLayoutChain chain(4, 1);
    chain.AddFilter(new CProbeTestFilter(4, 1, {2.0}));
    chain.AddFilter(new CMixDownTestFilter(4));
    chain.Finish();
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    for (int block = 0; block < 2; ++block)
    {
        SCOPED_TRACE(block);
        const float scale = 1.0f + static_cast<float>(block);
        FillStreams(in, 4, kSamples,
                    [scale](int channel, int) { return scale * static_cast<float>(channel + 1); });
        FillStreams(out, 1, kSamples, -5.0f);
        chain.Process({&in, &out, kSamples});
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 9), scale * (2.0f + 2.0f + 3.0f + 4.0f));
    }
    // Without inputs the chain works on its outputs: the channels beyond them start silent.
    FillStreams(out, 1, kSamples, 1.5f);
    // The output's 1.5 becomes 3 in the first filter, and the other three channels add nothing.
    // The last block left 4, 6 and 8 as the inputs carried there; were they still around, the sum
    // would be 21.
    chain.Process({nullptr, &out, kSamples});
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 9), 3.0f);
}

TEST(FilterChainTest, WhatTheFirstFilterLeavesUnwrittenFollowsEveryInitialize)
{
    // The first filter computes both channels but is configured to write one or both: what it
    // does not write carries the input on. The same chain, initialised again and again, follows
    // each configuration (the walk keeps the first filter's count between Initializes).
    struct CCase
    {
        int32_t outputChannels;
        float expectedSecond;
    };
    // One configured output leaves channel 1 with the input's 3, two give 3 * 2 = 6. The first
    // configuration comes back at the end because going from two to one must also work: a count
    // kept from the second Initialize would give 6 again.
    const CCase cases[] = {{1, 3.0f}, {2, 6.0f}, {1, 3.0f}};
    CFilterChain chain(1);
    chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, [](int channel, int) { return channel == 0 ? 1.0f : 3.0f; });
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.outputChannels);
        CFilterInitConfig config = FilterChainMakeConfig();
        // Set before Initialize, which is where the chain takes it up. The probe itself still has
        // two outputs, so only the configuration differs between the rounds.
        config.outputChannels = test.outputChannels;
        chain.Initialize(48000.0, config);
        FillStreams(out, 2, kSamples, -5.0f);
        chain.Process({&in, &out, kSamples});
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 4), 2.0f);
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), 4), test.expectedSecond);
    }
}

TEST(FilterChainTest, EveryChannelASubFilterReadsOrWritesReachesItThroughTheViews)
{
    // Four inputs, one output, input channel c at (c + 1): the views point only at the channels
    // some sub-filter reads, writes or carries, and each of these layouts needs a different set
    // of work buffers behind the outputs. In place, the channels beyond the outputs start silent.
    const struct
    {
        const char* name;
        std::vector<std::pair<int, int>> layouts;
        std::vector<double> gains;
        // A last filter that sums all four channels into the output.
        bool mixDown;
        float expected;
        float expectedInPlace;
    } kCases[] = {
        {"the first writes one channel", {{4, 1}}, {2.0}, true, 2.0f + 2.0f + 3.0f + 4.0f, 3.0f},
        {"the first writes all four", {{4, 4}}, {2.0}, true, 2.0f * 10.0f, 3.0f},
        {"a middle filter carries three", {{4, 1}, {1, 1}}, {2.0, 3.0}, true, 6.0f + 9.0f, 9.0f},
        {"two written, two carried", {{4, 2}, {2, 2}}, {2.0, 3.0}, true, 18.0f + 7.0f, 9.0f},
        {"four written, one heard", {{4, 4}}, {2.0}, false, 2.0f, 3.0f},
        {"the last writes four", {{4, 1}, {4, 4}}, {2.0, 3.0}, false, 6.0f, 9.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the chain, which gets its address: locals are destroyed in reverse
        // order, so it outlives the chain.
        const COwnLayoutInitConfig ownLayout;
        CLayoutChain chain(4, 1);
        for (size_t index = 0; index < c.layouts.size(); ++index)
        {
            chain.AddFilter(
                new CProbeTestFilter(c.layouts[index].first, c.layouts[index].second,
                                     {c.gains[index]}));
            // Applies to the filter added last, so it has to follow each AddFilter. Without it a
            // probe of four outputs would be initialised with the chain's single one, and the
            // cases that write four channels would not differ from those that write one.
            chain.SetLastFilterInitConfig(&ownLayout);
        }
        if (c.mixDown)
            chain.AddFilter(new CMixDownTestFilter(4));
        chain.Finish();
        chain.Initialize(48000.0, FilterChainMakeConfig());
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 4, kSamples, [](int channel, int) { return channel + 1.0f; });
        FillStreams(out, 1, kSamples, -5.0f);
        chain.Process({&in, &out, kSamples});
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 9), c.expected);
        FillStreams(out, 1, kSamples, 1.5f);
        chain.Process({nullptr, &out, kSamples});
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), 9), c.expectedInPlace);
    }
}

// Two sets of changes wait for the block, 0.25 in the current set and 0.5 in the next. Both must
// reach the filter, in that order, which the final gain of 0.5 shows. They arrive through
// UpdateInputs while ProcessSilence of the filter stays uncalled, and the chain itself clears the
// 0.5 left in the outputs.
TEST(FilterChainTest, SilenceWithNothingToComputeForwardsChangesAndClears)
{
    CFilterChain chain(1);
    auto* filter = new CProbeTestFilter();
    chain.AddFilter(filter);
    // Publishes the filter's parameter on the chain. The change sets are initialised from the
    // chain, so without it they would have no index 0 that leads to the filter.
    chain.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CFilterPropertiesVariations changes;
    changes.Initialize(chain, 2);
    changes.Commit(true);
    changes.GetCurrentSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    changes.GetCurrentSet().GetParamsValues().SetAt(0, 0.25);
    changes.GetNextSet().GetParamsValues().SetAt(0, 0.5);
    changes.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    CDynamicAudioStreams out;
    FillStreams(out, 2, kSamples, 0.5f);
    CProcessContext context;
    context.outputs = &out;
    context.samplesCount = kSamples;
    context.inputChanges = &changes;
    // Starts the count here, so that updates made while the chain was set up are left out.
    filter->updateCalls = 0;
    EXPECT_FALSE(chain.ProcessSilence(context));
    EXPECT_EQ(filter->updateCalls, 2);
    EXPECT_DOUBLE_EQ(filter->gain, 0.5);
    EXPECT_EQ(filter->silenceCalls, 0);
    EXPECT_TRUE(out.GetAt(0).IsSilent());
    EXPECT_TRUE(out.GetAt(1).IsSilent());
}

// The first filter takes its silent path and gives nothing, the second gives 0.25. From there on
// the signal is no longer silent, so the third must get an ordinary Process: 0.25 * 2 = 0.5. Each
// filter is called exactly once, on one path or the other.
TEST(FilterChainTest, SilenceRunsSilentPathsUntilOneFilterProducesOutput)
{
    CFilterChain chain(3);
    auto* first = new CProbeTestFilter();
    auto* second = new CProbeTestFilter();
    auto* third = new CProbeTestFilter(2, 2, {2.0});
    second->producesOnSilence = true;
    second->silenceValue = 0.25f;
    chain.AddFilter(first);
    chain.AddFilter(second);
    chain.AddFilter(third);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, 0.0f);
    FillStreams(out, 2, kSamples, 0.0f);
    EXPECT_TRUE(chain.ProcessSilence({&in, &out, kSamples}));
    EXPECT_EQ(first->silenceCalls, 1);
    EXPECT_EQ(second->silenceCalls, 1);
    EXPECT_EQ(third->silenceCalls, 0);
    EXPECT_EQ(third->processCalls, 1);
    EXPECT_EQ(first->processCalls + second->processCalls, 0);
    EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), 9), 0.5f);
}

// The texts are joined exactly as given, so the spaces belong to the prefix and the suffix:
// "Makeup " + "P0" + " 2". Null for both leaves the name bare. Parameters are listed in the order
// of mapping, the gain filter's at 0 and the probe's at 1; in the lists read at index 0 with the
// "Makeup" name, the probe's entry is the first.
TEST(FilterChainTest, PublishedNamesCarryTheirPrefixes)
{
    CFilterChain chain(2);
    chain.AddFilter(new Testing::CGainTestFilter());
    chain.AddLastFilterMappings(nullptr, nullptr);
    chain.AddFilter(new CProbeTestFilter());
    chain.AddLastFilterMappings("Makeup ", " 2");
    const struct
    {
        const IConstParamInfos& infos;
        int index;
        const char* name;
    } kCases[] = {
        {chain.GetInputParamsInfo(), 0, "Gain"},
        {chain.GetInputParamsInfo(), 1, "Makeup P0 2"},
        {chain.GetOutputParamsInfo(), 0, "Level"},
        {chain.GetOutputParamsInfo(), 1, "Makeup Out 2"},
        {chain.GetSecondOutputParamsInfo(), 0, "Makeup Second 2"},
    };
    for (const auto& c : kCases)
        EXPECT_STREQ(c.infos.GetAt(c.index).GetName(), c.name);
    EXPECT_STREQ(chain.GetInputStringsInfo().GetAt(0).GetName(), "Makeup Text 2");
    EXPECT_STREQ(chain.GetOutputStringsInfo().GetAt(0).GetName(), "Makeup State 2");
    EXPECT_STREQ(chain.GetOutputCurvesInfo().GetAt(0).GetName(), "Makeup Curve 2");
}

// A switch at 1 lets its filter work and at 0 bypasses it. Gains of 3 and 2 make the four
// combinations distinct: 3, 6, 2 and 1, so each result names the filters that ran.
TEST(FilterChainTest, SwitchedOffFilterIsBypassed)
{
    CFilterChain chain(2);
    chain.AddFilter(new CProbeTestFilter(2, 2, {3.0}));
    const int32_t firstSwitch = chain.AddLastFilterBypassParam("First", true, nullptr);
    chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    const int32_t secondSwitch = chain.AddLastFilterBypassParam("Second", false, nullptr);
    // Without a fade the switch has taken full effect by the last sample of the block, which is
    // the one compared below.
    chain.SetBypassFadeTime(0.0);
    CFilterInitConfig config = FilterChainMakeConfig();
    config.applyDefaults = true;
    chain.Initialize(48000.0, config);

    const struct
    {
        double first;
        double second;
        float expected;
    } kCases[] = {{1.0, 0.0, 3.0f}, {1.0, 1.0, 6.0f}, {0.0, 1.0, 2.0f}, {0.0, 0.0, 1.0f}};
    CFilterProperties inputs;
    // Taken from the chain once both switches exist, so that the set has a place for each index
    // AddLastFilterBypassParam returned.
    inputs.InitializeFrom(chain);
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, 1.0f);
    FillStreams(out, 2, kSamples, 0.0f);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        inputs.GetParamsValues().SetAt(firstSwitch, c.first);
        inputs.GetParamsValues().SetAt(secondSwitch, c.second);
        chain.UpdateInputs(inputs);
        chain.Process({&in, &out, kSamples});
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), kSamples - 1), c.expected);
    }
}

TEST(FilterChainTest, GainStagesAreComputedInOnePassOnlyWhileTheyHoldStill)
{
    // A plain gain filter stands ahead of the two stages. Its gain is never set here and does not
    // appear in the expected values below, which start from the input itself.
    CFilterChain chain(3);
    (void)chain.AddFilter(new Testing::CGainTestFilter(2, 2));
    auto* first = new CGainStageTestFilter();
    (void)chain.AddFilter(first);
    const int32_t firstGain = chain.AddLastFilterParamsMappings("First ", nullptr, nullptr);
    auto* second = new CGainStageTestFilter();
    (void)chain.AddFilter(second);
    const int32_t secondGain = chain.AddLastFilterParamsMappings("Second ", nullptr, nullptr);
    const int32_t secondSwitch = chain.AddLastFilterBypassParam("Second", true, nullptr);
    // Has to come after the bypass switch it relates to. It lets the chain leave the filter
    // uncalled once its fade out has ended, which the step "resting bypassed" relies on.
    ASSERT_TRUE(chain.SetLastFilterIdleWhileBypassed());
    // 1 ms: a fade of 48 samples, over two blocks.
    chain.SetBypassFadeTime(1.0);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize(2, 2, kSamples);
    // Where sample equals channel, only 1e-39 remains, which is below the smallest normal float.
    // At those samples the result depends on flushing, so a pass that skipped the flush would be
    // caught.
    driver.SetInputSignal([](int channel, int sample)
                          { return 0.1f * static_cast<float>(sample - channel) + 1e-39f; });
    driver.SetParam(firstGain, 0.7);
    driver.SetParam(secondGain, 1.3);

    // Which stages' Process runs: none in a steady block, every one of the run otherwise. The
    // first steady block after anything reached the stages asks them for their actions; later
    // ones apply the same actions without reading the stages.
    const struct
    {
        const char* what;
        int param;
        double value;
        bool ramp;
        bool firstProcesses;
        bool secondProcesses;
        bool asksStages;
    } kSteps[] = {
        {"steady", -1, 0.0, false, false, false, true},
        {"steady again", -1, 0.0, false, false, false, false},
        {"a ramp", firstGain, 0.4, true, true, true, false},
        {"steady after the ramp", -1, 0.0, false, false, false, true},
        {"a value handed over between blocks", secondGain, 0.9, false, false, false, true},
        {"steady with the new value", -1, 0.0, false, false, false, false},
        {"switched off: the fade", secondSwitch, 0.0, false, true, true, false},
        {"end of the fade", -1, 0.0, false, true, true, false},
        {"resting bypassed", -1, 0.0, false, false, false, true},
        {"switched on again", secondSwitch, 1.0, false, true, true, false},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        if (step.param >= 0)
            driver.SetParam(step.param, step.value);
        const int firstBlocks = first->processBlockCalls;
        const int secondBlocks = second->processBlockCalls;
        const int firstSteady = first->steadyBlocks;
        const int secondSteady = second->steadyBlocks;
        driver.Process(kSamples, step.ramp);
        EXPECT_EQ(first->processBlockCalls - firstBlocks, step.firstProcesses ? 1 : 0);
        EXPECT_EQ(second->processBlockCalls - secondBlocks, step.secondProcesses ? 1 : 0);
        EXPECT_EQ(first->steadyBlocks - firstSteady, step.asksStages ? 1 : 0);
        // While the second stage rests bypassed, the pass consists of the first alone: the first
        // is asked and the second is not. IsBypassed is read after the block, when the switch has
        // been taken in.
        const bool secondAsked = step.asksStages && !second->IsBypassed();
        EXPECT_EQ(second->steadyBlocks - secondSteady, secondAsked ? 1 : 0);
        // Values are compared only for blocks computed in the one pass. In the others a gain or a
        // fade moves from sample to sample, and the stages' gain after the block would not
        // describe it.
        if (step.firstProcesses)
            continue;
        // The run's arithmetic: each stage's product rounded to float and flushed.
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < kSamples; ++sample)
            {
                float expected = 0.1f * static_cast<float>(sample - channel) + 1e-39f;
                // Rounding after each stage is part of what is expected. Joining the gains into
                // one factor, 0.7 * 1.3 = 0.91, could differ in the last bit, and the comparison
                // allows no difference.
                expected = Algorithm::FlushDenormal(static_cast<float>(expected * first->gain));
                if (!second->IsBypassed())
                    expected =
                        Algorithm::FlushDenormal(static_cast<float>(expected * second->gain));
                ASSERT_EQ(driver.Output(channel, sample), expected) << channel << ", " << sample;
            }
        }
    }
}

// The middle filter is at unity, so the result is the input times 2 whether it is called or not,
// and the call count carries the test. Its neighbours make sure that the signal still gets from
// the first filter to the last when the middle one is left out.
TEST(FilterChainTest, PassingThroughFilterIsLeftUncalledOnlyInBlocksThatBringItNothing)
{
    CFilterChain chain(3);
    (void)chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    auto* passing = new CPassThroughTestFilter();
    (void)chain.AddFilter(passing);
    const int32_t ownGain = chain.AddLastFilterParamsMappings("Own ", nullptr, nullptr);
    const int32_t ownSwitch = chain.AddLastFilterBypassParam("Own", true, nullptr);
    ASSERT_TRUE(chain.SetLastFilterIdleWhileBypassed());
    (void)chain.AddFilter(new CProbeTestFilter());
    const int32_t laterGain = chain.AddLastFilterParamsMappings("Later ", nullptr, nullptr);
    // 1 ms: a fade of 48 samples, over two blocks.
    chain.SetBypassFadeTime(1.0);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize(2, 2, kSamples);
    driver.SetInputSignal([](int channel, int sample)
                          { return 0.1f * static_cast<float>(sample + 1) - 0.37f * channel; });
    CTestMIDIEvents events;
    // One event is enough: what counts is that the block brings the filter something it would miss
    // if it were not called.
    events.SetCount(1, false);
    events.GetVector()[0].SetMessage(3, 0x90, 60, 100);

    const struct
    {
        const char* what;
        int param;
        double value;
        bool ramp;
        bool says;
        bool midi;
        bool called;
        // A cross-fade of the signal with itself, equal only within a rounding.
        bool fading;
    } kSteps[] = {
        {"first block", -1, 0.0, false, true, false, false, false},
        {"passing through", -1, 0.0, false, true, false, false, false},
        {"the filter says it does not", -1, 0.0, false, false, false, true, false},
        {"changes of its own input", ownGain, 1.0, true, true, false, true, false},
        {"changes of a later filter's input only", laterGain, 1.0, true, true, false, false, false},
        {"a MIDI event", -1, 0.0, false, true, true, true, false},
        {"switched off: the fade", ownSwitch, 0.0, false, true, false, true, true},
        {"end of the fade", -1, 0.0, false, true, false, true, true},
        {"resting bypassed", -1, 0.0, false, false, false, false, false},
        {"switched on again: the fade", ownSwitch, 1.0, false, true, false, true, true},
        {"end of the fade in", -1, 0.0, false, true, false, true, true},
        {"passing through again", -1, 0.0, false, true, false, false, false},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        if (step.param >= 0)
            driver.SetParam(step.param, step.value);
        passing->passing = step.says;
        // The driver's context lasts from step to step, so the pointer is set back to null
        // whenever a step brings no event.
        driver.GetContext().midiInput = step.midi ? &events : nullptr;
        const int calls = passing->processCalls;
        driver.Process(kSamples, step.ramp);
        EXPECT_EQ(passing->processCalls - calls, step.called ? 1 : 0);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < kSamples; ++sample)
            {
                const float in = 0.1f * static_cast<float>(sample + 1) - 0.37f * channel;
                const float expected = static_cast<float>(in * 2.0);
                // The largest expected value is 32 * 0.1 * 2 = 6.4, where neighbouring floats lie
                // about 4.8e-7 apart. The tolerance of 1e-6 is therefore about two such steps and
                // would not hide a wrong gain.
                if (step.fading)
                    ASSERT_NEAR(driver.Output(channel, sample), expected, 1e-6f);
                else
                    ASSERT_EQ(driver.Output(channel, sample), expected)
                        << channel << ", " << sample;
            }
        }
    }
}

// The filter says that it passes through in all three blocks, and no input or event reaches it.
// The move from 0 to 16 is the only thing that differs in the last one.
TEST(FilterChainTest, SwitchedPassThroughIsCalledOnceItsLatencyMoves)
{
    // A switched filter that says it passes through is left uncalled while its latency stays 0;
    // when the latency moves, its bypass manager must see the block to follow it.
    CFilterChain chain(2);
    (void)chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    auto* passing = new CPassThroughTestFilter();
    (void)chain.AddFilter(passing);
    (void)chain.AddLastFilterBypassParam("Own", true, nullptr);
    Mirren::Testing::CEffectTestDriver driver(chain);
    driver.Initialize(2, 2, kSamples);
    driver.SetInputSignal([](int channel, int sample)
                          { return 0.1f * static_cast<float>(sample + 1) - 0.37f * channel; });
    const struct
    {
        const char* what;
        int32_t latency;
        bool called;
    } kSteps[] = {
        {"first block", 0, false},
        {"passing through", 0, false},
        {"the latency moved", 16, true},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        passing->SetLatency(step.latency);
        const int calls = passing->processCalls;
        driver.Process(kSamples, false);
        EXPECT_EQ(passing->processCalls - calls, step.called ? 1 : 0);
    }
}

TEST(FilterChainTest, KeptPassThroughIsAskedAgainAfterAnythingReachesTheFilter)
{
    // Without a bypass, the chain keeps a sub-filter's "passes through" until it reaches the
    // sub-filter again: each event below changes the answer inside the call that reaches it,
    // and the next block must ask again and run the sub-filter.
    CFilterChain chain(2);
    (void)chain.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    auto* answering = new CAnsweringTestFilter();
    (void)chain.AddFilter(answering);
    const int32_t ownGain = chain.AddLastFilterParamsMappings("Own ", nullptr, nullptr);
    chain.Initialize(48000.0, FilterChainMakeConfig());
    const auto input = [](int channel, int sample)
    { return 0.1f * static_cast<float>(sample + 1) - 0.37f * channel; };
    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
    FillStreams(in, 2, kSamples, input);
    CTestMIDIEvents events;
    events.SetCount(1, false);
    events.GetVector()[0].SetMessage(3, 0x90, 60, 100);

    enum class EEvent
    {
        kNone,
        kInputValues,
        kMIDI,
        kReset,
        kSilentBlock,
    };
    // A step sets the answer the filter will give after its next call, so an answer shows one step
    // late. In "input values" the update itself turns it to no, and the block runs the filter. The
    // next step sets yes, but the filter still says no until that block has run it, so it is
    // called once more. Only the step after that leaves it uncalled. MIDI, reset and silence
    // repeat the pattern.
    const struct
    {
        const char* what;
        EEvent event;
        bool nextAnswer;
        bool called;
    } kSteps[] = {
        {"first block: asked", EEvent::kNone, true, false},
        {"kept", EEvent::kNone, true, false},
        {"input values through the chain", EEvent::kInputValues, false, true},
        {"its own block said no", EEvent::kNone, true, true},
        {"asked after its own block", EEvent::kNone, true, false},
        {"a MIDI event", EEvent::kMIDI, false, true},
        {"after the MIDI block", EEvent::kNone, true, true},
        {"kept again", EEvent::kNone, true, false},
        {"a reset", EEvent::kReset, false, true},
        {"after the reset", EEvent::kNone, true, true},
        {"kept after the reset", EEvent::kNone, true, false},
        {"a silent block", EEvent::kSilentBlock, false, true},
        {"after the silent block", EEvent::kNone, true, true},
        {"kept at the end", EEvent::kNone, true, false},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.what);
        answering->nextAnswer = step.nextAnswer;
        // A new context for each step, so an event given to one block is not there in the next.
        CProcessContext context{&in, &out, kSamples};
        if (step.event == EEvent::kInputValues)
        {
            CFilterProperties values;
            values.InitializeFrom(chain);
            values.GetParamsValues().SetAt(ownGain, 1.0);
            // The value stays at unity, so the samples don't change. The dirty mark tells the
            // chain that this input is to be handed on to the filter.
            values.GetDirty(kInputKindParams).GetAt(ownGain).SetDirty();
            chain.UpdateInputs(values);
        }
        else if (step.event == EEvent::kMIDI)
        {
            context.midiInput = &events;
        }
        else if (step.event == EEvent::kReset)
        {
            chain.Reset();
        }
        else if (step.event == EEvent::kSilentBlock)
        {
            const int silenceCalls = answering->silenceCalls;
            (void)chain.ProcessSilence({nullptr, &out, kSamples});
            // Makes sure that the silent block reached the filter. Otherwise its answer would
            // still be yes, and the call count below would fail for another reason.
            ASSERT_EQ(answering->silenceCalls - silenceCalls, 1);
        }
        const int calls = answering->processCalls;
        // Comes after the event, since a silent block writes to the same outputs, and before the
        // block under test, so that each sample compared below was written by it.
        FillStreams(out, 2, kSamples, -9.0f);
        chain.Process(context);
        EXPECT_EQ(answering->processCalls - calls, step.called ? 1 : 0);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int sample = 0; sample < kSamples; ++sample)
                ASSERT_EQ(SampleAt(out.GetAt(channel), sample),
                          static_cast<float>(input(channel, sample) * 2.0))
                    << channel << ", " << sample;
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP
