// The sequential parallel group: branches summed and aligned in latency, the summing sub-filter's
// calls, active branches, bypassed branches, silent blocks, tails and spill-over.
#include "Mirren/Audio/DSP/FilterParallelizer.h"

#include "Mirren/Audio/DSP/FilterProcessCommand.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"

#include "GainTestFilter.h"
#include "ProbeTestFilter.h"
#include "StreamTestHelpers.h"
#include "SummingTestFilter.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CGainTestFilter;
using Testing::CLiveLatencyTestFilter;
using Testing::CProbeTestFilter;
using Testing::CSummingTestFilter;
using Testing::FillStreams;
using Testing::SampleAt;

// Feeds impulses, constants and numbered ramps through groups of probe filters, in blocks of at
// most 128 samples, and compares the output with exact values. Branches mostly have different
// gains, so a sample tells which branch it came from and how late it arrived. The usual path is to
// add the branches, initialize the group, process a block, then change a branch through a raw
// pointer kept from its creation and process again. The group takes the filters handed to it, so
// the tests use those pointers only while the group is alive. A few tests process nothing and only
// query the group.
constexpr int kFilterParallelizerSamples = 128;

// The block limit equals the size of the test blocks, so a test that needs longer blocks must
// raise it here first. The only shorter blocks used are of 64 samples.
CFilterInitConfig FilterParallelizerMakeConfig()
{
    CFilterInitConfig config;
    config.maxBlockSize = kFilterParallelizerSamples;
    config.applyDefaults = true;
    return config;
}

// The group's inputs at their defaults, no flag set.
CFilterProperties FilterParallelizerMakeInputs(const IFilter& filter)
{
    CFilterProperties inputs;
    inputs.InitializeFrom(filter);
    // Clearing comes last so that the only changes the group later sees are those a test flags
    // itself.
    inputs.ClearDirty();
    return inputs;
}

// A group whose main configuration is inputs / outputs instead of what its branches widen to.
class CLayoutGroup : public CFilterParallelizer
{
public:
    // The layout is only stored here. It takes effect in Finish, because branches added later
    // would widen the configuration again.
    CLayoutGroup(int inputs, int outputs) : CFilterParallelizer(4), layout(inputs, outputs) {}
    // Call this after the last AddFilter and before Initialize, so that the fixed layout is the
    // one the group is initialized with.
    void Finish() { SetProcessInfo(layout); }

private:
    CProcessInfo layout;
};

// One block of input: an impulse of 1 at sample 0 on every channel.
class CImpulseBlock
{
public:
    // The outputs start at 0.5, a value these tests never expect, so a channel the group leaves
    // unwritten cannot pass for silence or for a result.
    explicit CImpulseBlock(int inputs = 2, int outputs = 2)
    {
        FillStreams(in, inputs, kFilterParallelizerSamples,
                    [](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
        FillStreams(out, outputs, kFilterParallelizerSamples, 0.5f);
    }
    // The context points at this object's own streams, so the block must outlive each use of it.
    // Calling it again gives the same streams with whatever the last block left in the outputs.
    [[nodiscard]] CProcessContext Context() { return {&in, &out, kFilterParallelizerSamples}; }
    [[nodiscard]] float At(int channel, int sample) const
    {
        return SampleAt(out.GetAt(channel), sample);
    }

    CDynamicAudioStreams in;
    CDynamicAudioStreams out;
};

TEST(FilterParallelizerTest, GroupWithoutSubFiltersOutputsSilence)
{
    CLayoutGroup group(2, 2);
    group.Finish();
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    CImpulseBlock block;
    group.Process(block.Context());
    for (int channel = 0; channel < 2; ++channel)
    {
        // The silent flag and the sample are checked separately, since sample 3 held 0.5 before
        // the block.
        EXPECT_TRUE(block.out.GetAt(channel).IsSilent());
        EXPECT_FLOAT_EQ(block.At(channel, 3), 0.0f);
    }
}

// With gains 1 and 2 and an impulse of 1, each sum channel must reach 1 + 2 = 3. For the mono
// branch, output channel 1 takes branch output min(1, 0) = 0, so the right side is 3 as well. For
// the branch of four outputs, channels 2 and 3 have no place in a sum of two.
TEST(FilterParallelizerTest, BranchesAreAddedChannelByChannel)
{
    // Output channel c is the sum over branches of gain x branch output min(c, outputs - 1).
    const struct
    {
        const char* name;
        int firstOutputs;
        int secondOutputs;
        float left;
        float right;
    } kCases[] = {
        {"stereo branches", 2, 2, 3.0f, 3.0f},
        // A mono branch spreads over both sum channels.
        {"mono and stereo", 1, 2, 3.0f, 3.0f},
        // Channels beyond the sum are dropped.
        {"wider branch", 4, 2, 3.0f, 3.0f},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CLayoutGroup group(2, 2);
        group.AddFilter(new CProbeTestFilter(2, c.firstOutputs, {1.0}));
        group.AddFilter(new CProbeTestFilter(2, c.secondOutputs, {2.0}));
        group.Finish();
        group.Initialize(48000.0, FilterParallelizerMakeConfig());
        CImpulseBlock block;
        group.Process(block.Context());
        EXPECT_FLOAT_EQ(block.At(0, 0), c.left);
        EXPECT_FLOAT_EQ(block.At(1, 0), c.right);
        // One sample after the impulse the output must be back at 0, so nothing was shifted or
        // smeared.
        EXPECT_FLOAT_EQ(block.At(1, 1), 0.0f);
    }
}

TEST(FilterParallelizerTest, BranchesReadTheStreamsOfEachBlocksOwnInputs)
{
    // Each block hands the group other input streams (one impulse per channel at the given
    // sample; -1: the block has one input only): every branch reads this block's streams, and
    // a channel the block lacks reads silence.
    const struct
    {
        const char* what;
        int leftAt;
        int rightAt;
    } kBlocks[] = {
        {"first streams", 0, 1},
        {"other streams", 2, 3},
        {"one input only", 4, -1},
    };
    // One group serves the three blocks, while the streams are created anew inside the loop. A
    // stream remembered from an earlier block would put its impulse at the wrong sample.
    CLayoutGroup group(2, 2);
    group.AddFilter(new CProbeTestFilter(2, 2, {1.0}));
    group.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    group.Finish();
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    for (const auto& block : kBlocks)
    {
        SCOPED_TRACE(block.what);
        // A rightAt of -1 leaves the right channel out of the block. The same -1 matches no sample
        // index below, so the right output is then expected to be 0 throughout.
        const int inputs = block.rightAt < 0 ? 1 : 2;
        CDynamicAudioStreams in;
        FillStreams(in, inputs, kFilterParallelizerSamples,
                    [&](int channel, int sample) {
                        return sample == (channel == 0 ? block.leftAt : block.rightAt) ? 1.0f
                                                                                       : 0.0f;
                    });
        CDynamicAudioStreams out;
        FillStreams(out, 2, kFilterParallelizerSamples, 0.5f);
        group.Process({&in, &out, kFilterParallelizerSamples});
        for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        {
            // Gains 1 and 2 add up to 3 at the impulse. The whole block is compared, so an extra
            // impulse left from an earlier block also fails.
            EXPECT_EQ(SampleAt(out.GetAt(0), sample), sample == block.leftAt ? 3.0f : 0.0f)
                << sample;
            EXPECT_EQ(SampleAt(out.GetAt(1), sample), sample == block.rightAt ? 3.0f : 0.0f)
                << sample;
        }
    }
}

// A probe that notes the samples count of its second input.
class CInputLengthProbe : public CProbeTestFilter
{
public:
    using CProbeTestFilter::CProbeTestFilter;
    // The override keeps the derived type in a clone. The base class's clone would lose the noting
    // of the length.
    [[nodiscard]] IFilter* Clone() const override { return new CInputLengthProbe(*this); }
    // The second input is read without a check, so this probe needs a context with at least two
    // inputs. The group must therefore supply a stream even for the channel the block lacks. The
    // length is noted before the base class processes the block.
    void Process(const CProcessContext& context) noexcept override
    {
        secondInputSamples = context.inputs->GetAt(1).GetSamplesCount();
        CProbeTestFilter::Process(context);
    }

    // It stays -1 until the first block, which no real block length can match.
    int secondInputSamples = -1;
};

TEST(FilterParallelizerTest, BranchesFollowTheInputStreamsAndTheirCountFromBlockToBlock)
{
    // The same input streams come back block after block, now fewer, now more, or others: a
    // channel the block lacks reads silence of the block's length, even though the stream that
    // was there still holds its samples.
    CDynamicAudioStreams ones;
    CDynamicAudioStreams twos;
    FillStreams(ones, 2, kFilterParallelizerSamples, 1.0f);
    FillStreams(twos, 2, kFilterParallelizerSamples, 2.0f);
    constexpr int kHalf = kFilterParallelizerSamples / 2;
    // The expected values are the constant input times the gains' sum: 1 x (1 + 2) = 3 and 2 x (1
    // + 2) = 6. The order of the rows matters, because each one changes the count, the streams or
    // the length against the row before.
    const struct
    {
        const char* what;
        CDynamicAudioStreams* in;
        int inputs;
        int samples;
        float left;
        float right;
    } kBlocks[] = {
        {"both inputs", &ones, 2, kFilterParallelizerSamples, 3.0f, 3.0f},
        {"one input", &ones, 1, kFilterParallelizerSamples, 3.0f, 0.0f},
        {"both again", &ones, 2, kFilterParallelizerSamples, 3.0f, 3.0f},
        {"other streams", &twos, 2, kFilterParallelizerSamples, 6.0f, 6.0f},
        {"one input in a shorter block", &twos, 1, kHalf, 6.0f, 0.0f},
        {"one input in a full block", &twos, 1, kFilterParallelizerSamples, 6.0f, 0.0f},
    };
    CLayoutGroup group(2, 2);
    // The raw pointer is kept because the length noted by the probe is read after each block, when
    // the group already holds the filter.
    auto* probe = new CInputLengthProbe(2, 2, {1.0});
    group.AddFilter(probe);
    group.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    group.Finish();
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    CDynamicAudioStreams out;
    for (const auto& block : kBlocks)
    {
        SCOPED_TRACE(block.what);
        // Only the count changes, and nothing refills the streams. The third row expects 3 on the
        // right again, so the second stream's samples must survive being left out in the second
        // row.
        block.in->SetCount(block.inputs, false);
        FillStreams(out, 2, block.samples, 0.5f);
        group.Process({block.in, &out, block.samples});
        // The last sample is the one to look at, since a stream that is too short for the block
        // would fail at its end first.
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(0), block.samples - 1), block.left);
        EXPECT_FLOAT_EQ(SampleAt(out.GetAt(1), block.samples - 1), block.right);
        // This must hold for a missing channel too: 64 in the half block, then 128 again in the
        // full one, so the silence follows the length in both directions.
        EXPECT_EQ(probe->secondInputSamples, block.samples);
    }
}

// A group whose branch commands a test may run again, as a worker running a task late would.
class CCommandsGroup : public CFilterParallelizer
{
public:
    CCommandsGroup() : CFilterParallelizer(4) {}
    // A command slot may be null and is then skipped. Commands are executed directly, without a
    // new block being set up, which is what makes them late.
    void ExecuteEveryCommand()
    {
        for (int32_t index = 0; index < GetCommandCount(); ++index)
        {
            if (CFilterProcessCommand* command = GetCommand(index))
                command->Execute();
        }
    }
};

TEST(FilterParallelizerTest, BranchCommandsRunAfterTheirBlockDoNothing)
{
    // Every branch forgets the block once it ends, active or not, summed at once or one by
    // one: a command run later must not process a block whose context is gone.
    const struct
    {
        const char* what;
        int activeBranches;
        bool withSummer;
    } kCases[] = {
        {"every branch active", -1, false},
        {"one branch active", 1, false},
        {"through a summing sub-filter", -1, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CCommandsGroup group;
        auto* first = new CProbeTestFilter(2, 2, {1.0});
        auto* second = new CProbeTestFilter(2, 2, {2.0});
        group.AddFilter(first);
        group.AddFilter(second);
        if (c.withSummer)
            group.AddSummingFilter(new CSummingTestFilter(2, 2), true);
        group.Initialize(48000.0, FilterParallelizerMakeConfig());
        group.SetActiveBranchCount(c.activeBranches);
        CImpulseBlock block;
        group.Process(block.Context());
        // The counts are taken after the block, so they include its own calls. Equal counts
        // afterwards mean that the late commands reached neither branch.
        const int firstCalls = first->processCalls;
        const int secondCalls = second->processCalls;
        group.ExecuteEveryCommand();
        EXPECT_EQ(first->processCalls, firstCalls);
        EXPECT_EQ(second->processCalls, secondCalls);
    }
}

TEST(FilterParallelizerTest, BranchesAreAlignedOnTheSlowestBranch)
{
    CFilterParallelizer group(2);
    // Gains 1 and 2 tell the branches apart in the sum: a 2 can come only from the slow branch and
    // a 1 only from the immediate one.
    auto* immediate = new CProbeTestFilter(2, 2, {1.0});
    auto* slow = new CProbeTestFilter(2, 2, {2.0});
    slow->SetLatency(64);
    group.AddFilter(immediate);
    group.AddFilter(slow);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    // The group reports the longest branch latency, max(0, 64) = 64, not the sum of the two.
    EXPECT_EQ(group.GetLatency(), 64);
    CImpulseBlock block;
    group.Process(block.Context());
    for (int channel = 0; channel < 2; ++channel)
    {
        // The slow branch reports the latency it has: its impulse stays at 0.
        EXPECT_FLOAT_EQ(block.At(channel, 0), 2.0f);
        EXPECT_FLOAT_EQ(block.At(channel, 1), 0.0f);
        // The immediate branch is delayed by the difference.
        EXPECT_FLOAT_EQ(block.At(channel, 64), 1.0f);
        EXPECT_FLOAT_EQ(block.At(channel, 63), 0.0f);
    }
}

TEST(FilterParallelizerTest, LatencyFollowsSteadyAndLiveBranches)
{
    CFilterParallelizer group(3);
    auto* steady = new CProbeTestFilter(2, 2, {1.0});
    auto* live = new CLiveLatencyTestFilter(2, 2, {2.0});
    live->liveLatency = 16;
    group.AddFilter(steady);
    group.AddFilter(live);
    auto* summing = new CSummingTestFilter(2, 2);
    summing->SetLatency(10);
    // The summing sub-filter takes an index in the same row as the branches, here 2 after the
    // branches 0 and 1.
    ASSERT_EQ(group.AddSummingFilter(summing, true), 2);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    EXPECT_TRUE(group.HasLiveLatency());
    // The longest branch latency plus that of the summing sub-filter: max(0, 16) + 10 = 26.
    EXPECT_EQ(group.GetLatency(), 26);
    // The changes build on each other, so the rows cannot be reordered. In turn they give max(0,
    // 64) + 10 = 74, max(100, 64) + 10 = 110, max(100, 64) + 0 = 100 and max(100, 120) + 0 = 120.
    const Testing::CLatencyChangeCase kCases[] = {
        {"live branch", [&] { live->liveLatency = 64; }, 74, false},
        {"steady branch", [&] { steady->SetLatency(100); }, 110, true},
        {"summing sub-filter", [&] { summing->SetLatency(0); }, 100, true},
        {"live branch above the steady one", [&] { live->liveLatency = 120; }, 120, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.change);
        c.make();
        // A steady change at the next read, a live one by the end of the next block.
        if (c.isSteady)
        {
            // This read comes before the block on purpose: for a steady change the new latency
            // must not need a block to appear.
            EXPECT_EQ(group.GetLatency(), c.latency);
        }
        CImpulseBlock block;
        group.Process(block.Context());
        EXPECT_EQ(group.GetLatency(), c.latency);
    }
}

// An immediate branch of gain 1 beside a silent branch whose latency is live: the group's output
// is the immediate branch, delayed by the live latency.
struct CLiveAlignmentGroup
{
    // Both members have their initial values before this body runs, so live already points at a
    // filter when it is added. The group is initialized here, and a test changes only the live
    // latency afterwards.
    CLiveAlignmentGroup()
    {
        group.AddFilter(new CProbeTestFilter(1, 1, {1.0}));
        group.AddFilter(live);
        group.Initialize(48000.0, FilterParallelizerMakeConfig());
    }

    CFilterParallelizer group{2};
    // Gain 0 keeps this branch out of the sum, so it acts on the output through its latency alone.
    CLiveLatencyTestFilter* live = new CLiveLatencyTestFilter(1, 1, {0.0});
};

TEST(FilterParallelizerTest, AlignmentFollowsALiveBranchLatencyInTheNextBlock)
{
    CLiveAlignmentGroup fixture;
    CFilterParallelizer& group = fixture.group;
    CLiveLatencyTestFilter* const live = fixture.live;
    CImpulseBlock first(1, 1);
    group.Process(first.Context());
    // The live latency has not been set yet, and the impulse at sample 0 shows that the group
    // starts without a delay.
    EXPECT_FLOAT_EQ(first.At(0, 0), 1.0f);
    // Nothing tells the group: the next block must ask the branch again.
    live->liveLatency = 20;
    // A fresh block brings a new impulse, so the 1 expected at sample 20 belongs to this block and
    // not to the first.
    CImpulseBlock second(1, 1);
    group.Process(second.Context());
    EXPECT_FLOAT_EQ(second.At(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(second.At(0, 20), 1.0f);
}

// The immediate branch is delayed by 20, then by nothing, then by 20 again: the second delay
// starts empty, and never plays what the first one held.
TEST(FilterParallelizerTest, AlignmentStartsAfreshWhenItReturnsFromNoDelay)
{
    CLiveAlignmentGroup fixture;
    CFilterParallelizer& group = fixture.group;
    CLiveLatencyTestFilter* const live = fixture.live;
    // The last 20 samples of the first block, with values 109 to 128, are still held when the
    // delay drops to 0. They must not come out when the delay is 20 again.
    constexpr int32_t kDelays[] = {20, 0, 20};
    // Position of the block's first sample in the whole run. Together with the + 1 below it gives
    // each input sample a value of its own, and none is 0, so a 0 in the output can only be
    // silence.
    int first = 0;
    for (const int32_t delay : kDelays)
    {
        SCOPED_TRACE(delay);
        live->liveLatency = delay;
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 1, kFilterParallelizerSamples,
                    [first](int, int sample) { return static_cast<float>(first + sample + 1); });
        FillStreams(out, 1, kFilterParallelizerSamples, 0.5f);
        group.Process({&in, &out, kFilterParallelizerSamples});
        for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        {
            // In the third block first is 256, so samples 0 to 19 are 0 and sample 20 is 256 + 20
            // - 20 + 1 = 257, the first value of that same block.
            const float expected =
                sample < delay ? 0.0f : static_cast<float>(first + sample - delay + 1);
            ASSERT_EQ(SampleAt(out.GetAt(0), sample), expected) << sample;
        }
        first += kFilterParallelizerSamples;
    }
}

TEST(FilterParallelizerTest, AlignmentStaysFreshOverBlocksWithoutDelayBetweenDelays)
{
    // Several blocks without delay in a row, around blocks with delays: each delay starts from
    // a cleared ring and each block without delay passes its own samples.
    CLiveAlignmentGroup fixture;
    CFilterParallelizer& group = fixture.group;
    CLiveLatencyTestFilter* const live = fixture.live;
    // The pair 7, 7 is the only place where a delay is kept from one block to the next. The delays
    // never change directly from one nonzero value to another here.
    constexpr int32_t kDelays[] = {0, 0, 20, 0, 0, 0, 7, 7, 0, 20};
    int first = 0;
    for (const int32_t delay : kDelays)
    {
        SCOPED_TRACE(first / kFilterParallelizerSamples);
        // This must be worked out before the next line overwrites the branch's latency, which
        // still holds the delay of the block before. The first block counts as fresh whatever that
        // latency is, since nothing has been played.
        const bool isFresh = first == 0 || live->liveLatency != delay;
        live->liveLatency = delay;
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        FillStreams(in, 1, kFilterParallelizerSamples,
                    [first](int, int sample) { return static_cast<float>(first + sample + 1); });
        FillStreams(out, 1, kFilterParallelizerSamples, 0.5f);
        group.Process({&in, &out, kFilterParallelizerSamples});
        for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        {
            // A delay kept from the block before releases that block's last samples.
            const bool isHeld = sample < delay;
            // In the second block of delay 7, first is 896 and the delay is not fresh, so sample 0
            // is 896 + 0 - 7 + 1 = 890. Samples 0 to 6 thus play 890 to 896, the end of the block
            // before. In a fresh delay the same places are 0.
            const float expected =
                isHeld ? (isFresh ? 0.0f : static_cast<float>(first + sample - delay + 1))
                       : static_cast<float>(first + sample - delay + 1);
            ASSERT_EQ(SampleAt(out.GetAt(0), sample), expected) << sample;
        }
        first += kFilterParallelizerSamples;
    }
}

TEST(FilterParallelizerTest, AlignmentFollowsALatencyChangeAcrossBlocks)
{
    CFilterParallelizer group(2);
    auto* immediate = new CProbeTestFilter(1, 1, {1.0});
    auto* slow = new CProbeTestFilter(1, 1, {1.0});
    slow->SetLatency(10);
    group.AddFilter(immediate);
    group.AddFilter(slow);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    CImpulseBlock first(1, 1);
    group.Process(first.Context());
    // The immediate branch is delayed by 10 - 0 = 10 samples, which sets up a short delay before
    // the large change below.
    EXPECT_FLOAT_EQ(first.At(0, 10), 1.0f);
    // Longer than the minimum ring: the delay must grow instead of wrapping.
    slow->SetLatency(2000);
    CImpulseBlock second(1, 1);
    group.Process(second.Context());
    EXPECT_EQ(group.GetLatency(), 2000);
    CDynamicAudioStreams silence;
    CDynamicAudioStreams out;
    FillStreams(silence, 1, kFilterParallelizerSamples, 0.0f);
    FillStreams(out, 1, kFilterParallelizerSamples, 0.0f);
    // Positions count from the start of the second block, whose impulse is being looked for. That
    // block itself is not searched, because the slow branch puts its own impulse at its sample 0.
    int found = -1;
    // The silent blocks push the impulse out. Sample 2000 lies in block 15 at 2000 - 15 x 128 =
    // 80, well inside the 20 blocks allowed. A result of -1 means it never came out.
    for (int blockIndex = 1; blockIndex < 20 && found < 0; ++blockIndex)
    {
        group.Process({&silence, &out, kFilterParallelizerSamples});
        for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        {
            if (SampleAt(out.GetAt(0), sample) == 1.0f)
                found = blockIndex * kFilterParallelizerSamples + sample;
        }
    }
    EXPECT_EQ(found, 2000);
}

TEST(FilterParallelizerTest, AlignmentBeyondOneSecondIsCutToOneSecond)
{
    // A low rate keeps one second down to 8000 samples, so few blocks are needed to pass it.
    constexpr double kRate = 8000.0;
    CFilterParallelizer group(2);
    auto* immediate = new CProbeTestFilter(1, 1, {1.0});
    // Gain 0 leaves the immediate branch as the only source of a 1 in the output, while this
    // branch still asks for a delay of 24000 samples.
    auto* slow = new CProbeTestFilter(1, 1, {0.0});
    slow->SetLatency(3 * static_cast<int>(kRate));
    group.AddFilter(immediate);
    group.AddFilter(slow);
    group.Initialize(kRate, FilterParallelizerMakeConfig());
    CImpulseBlock first(1, 1);
    group.Process(first.Context());
    CDynamicAudioStreams silence;
    CDynamicAudioStreams out;
    FillStreams(silence, 1, kFilterParallelizerSamples, 0.0f);
    FillStreams(out, 1, kFilterParallelizerSamples, 0.0f);
    // The loop starts at block 1, so an impulse that came out at once, without any delay, has to
    // be caught here.
    int found = first.At(0, 0) == 1.0f ? 0 : -1;
    // The limit of 200 blocks covers 25600 samples, more than the full 24000. A delay that was not
    // cut would be found as well and fail with its real position. The expected 8000 lies in block
    // 62 at sample 64.
    for (int blockIndex = 1; blockIndex < 200 && found < 0; ++blockIndex)
    {
        group.Process({&silence, &out, kFilterParallelizerSamples});
        for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        {
            if (SampleAt(out.GetAt(0), sample) == 1.0f)
                found = blockIndex * kFilterParallelizerSamples + sample;
        }
    }
    // The group still reports the slow branch's latency; the rings set up at Initialize hold
    // one second, and the audio thread never grows them.
    EXPECT_EQ(group.GetLatency(), 3 * static_cast<int>(kRate));
    EXPECT_EQ(found, static_cast<int>(kRate));
}

TEST(FilterParallelizerTest, SummingFilterGetsAMarkerThenOneCallPerActiveBranch)
{
    CFilterParallelizer group(4);
    auto* first = new CProbeTestFilter(2, 2, {1.0});
    auto* second = new CProbeTestFilter(2, 2, {1.0});
    second->SetLatency(32);
    group.AddFilter(first);
    group.AddFilter(second);
    auto* summing = new CSummingTestFilter(2, 2);
    summing->SetLatency(10);
    EXPECT_EQ(group.AddSummingFilter(summing, true), 2);
    // This branch is added after the summing sub-filter, so the branches do not sit at
    // neighbouring indices.
    group.AddFilter(new CProbeTestFilter(2, 2, {1.0}));
    group.SetActiveBranchCount(2);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    // The slower of the active branches has 32, and the summing sub-filter adds its 10.
    EXPECT_EQ(group.GetLatency(), 42);
    CImpulseBlock block;
    group.Process(block.Context());
    // The marker comes once per block and is counted apart from the calls that carry audio.
    EXPECT_EQ(summing->markers, 1);
    EXPECT_EQ(summing->callIndex, 2);
    // Call 1 carries the first branch (delayed by 32), call 2 the second, each weighted by
    // its call number; the third branch is inactive.
    EXPECT_FLOAT_EQ(block.At(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(block.At(1, 32), 1.0f);
    group.SetActiveBranchCount(4);
    group.Process(block.Context());
    EXPECT_EQ(summing->markers, 2);
    // With the count at 4 the three branches run and the summing sub-filter is not handed to
    // itself, hence 3 calls. The index is 3 and not 2 + 3 = 5 because it starts again with each
    // block's marker.
    EXPECT_EQ(summing->callIndex, 3);
}

TEST(FilterParallelizerTest, BlockStartMarkerIgnoresLoopbackHostValueAndOfflineFlag)
{
    // The marker is told by its sample count of -1 and its lack of streams. The two other fields
    // are set to unusual values to show that they do not matter.
    CProcessContext marker;
    marker.samplesCount = -1;
    marker.connected = 1;
    marker.offline = true;
    EXPECT_TRUE(CFilterParallelizer::IsBlockStartMarker(marker));
    CDynamicAudioStreams streams;
    // A single difference, an outputs pointer, is enough to turn the marker into something else.
    CProcessContext withOutputs = marker;
    withOutputs.outputs = &streams;
    EXPECT_FALSE(CFilterParallelizer::IsBlockStartMarker(withOutputs));
    CProcessContext block;
    EXPECT_FALSE(CFilterParallelizer::IsBlockStartMarker(block));
}

TEST(FilterParallelizerTest, InactiveBranchesTakeTheirChangesButNoAudio)
{
    CFilterParallelizer group(2);
    auto* first = new CProbeTestFilter(2, 2, {1.0});
    group.AddFilter(first);
    // The branch's parameters must be mapped into the group first, since the change below is
    // written to the group's parameter 0 and has to arrive as the branch's gain.
    group.AddLastFilterMappings("A ", nullptr);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    group.SetActiveBranchCount(0);
    CFilterPropertiesVariations changes;
    changes.Initialize(group, 2);
    changes.Commit(true);
    // The new value goes in together with its dirty flag in the next line, because the flag is
    // what marks the parameter as changed.
    changes.GetNextSet().GetParamsValues().SetAt(0, 3.0);
    changes.GetNextSet().GetDirty(kInputKindParams).GetAt(0).SetDirty();
    (void)changes.ComputeVariations(kFilterParallelizerSamples);
    CImpulseBlock block;
    CProcessContext context = block.Context();
    context.inputChanges = &changes;
    // The count is read just before the block, so calls made during setup do not matter.
    const int processed = first->processCalls;
    group.Process(context);
    EXPECT_EQ(first->processCalls, processed);
    // The branch took the new gain although its processing was not called, so it will not start
    // with a stale value when it becomes active again.
    EXPECT_DOUBLE_EQ(first->gain, 3.0);
    EXPECT_TRUE(block.out.GetAt(0).IsSilent());
}

TEST(FilterParallelizerTest, LoweringTheActiveCountResetsExactlyTheBranchesLeft)
{
    CFilterParallelizer group(4);
    CGainTestFilter* branches[3] = {new CGainTestFilter(), new CGainTestFilter(),
                                    new CGainTestFilter()};
    // The summing sub-filter sits between the branches at index 1, so the branches hold the
    // indices 0, 2 and 3. Resets must go by branch and skip it.
    group.AddFilter(branches[0]);
    auto* summing = new CGainTestFilter();
    group.AddSummingFilter(summing, true);
    group.AddFilter(branches[1]);
    group.AddFilter(branches[2]);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    group.SetActiveBranchCount(10);
    // A count of 10 is brought down to 4, the same number as the sub-filters added, with the
    // summing one included.
    EXPECT_EQ(group.GetActiveBranchCount(), 4);
    // The baselines are taken after Initialize and after the first change of the count, so resets
    // made there are not counted.
    const int before[3] = {branches[0]->resetCalls, branches[1]->resetCalls,
                           branches[2]->resetCalls};
    const int summingBefore = summing->resetCalls;
    group.SetActiveBranchCount(1);
    EXPECT_EQ(branches[0]->resetCalls, before[0]);
    EXPECT_EQ(branches[1]->resetCalls, before[1] + 1);
    EXPECT_EQ(branches[2]->resetCalls, before[2] + 1);
    // Index 1 is no longer below the active count, yet the summing sub-filter still serves the
    // remaining branch and must keep its state.
    EXPECT_EQ(summing->resetCalls, summingBefore);
    group.SetActiveBranchCount(-5);
    // A negative count becomes -1, every branch active. Raising the count resets nothing, so the
    // branches that come back stay at one reset.
    EXPECT_EQ(group.GetActiveBranchCount(), -1);
    EXPECT_EQ(branches[1]->resetCalls, before[1] + 1);
}

TEST(FilterParallelizerTest, FullyBypassedBranchAddsNothingButStillCountsAsACall)
{
    for (bool withSumming : {false, true})
    {
        SCOPED_TRACE(withSumming);
        CFilterParallelizer group(3);
        // Without a fade the bypass is complete at once, so one block is enough to see the branch
        // gone.
        group.SetBypassFadeTime(0.0);
        group.AddFilter(new CProbeTestFilter(2, 2, {1.0}));
        // The switch belongs to the filter added last, so this call has to stand between the two
        // AddFilter calls. The returned index is the switch's place among the group's parameters.
        const int32_t switchIndex = group.AddLastFilterBypassParam("On", true, nullptr);
        group.AddFilter(new CProbeTestFilter(2, 2, {4.0}));
        CSummingTestFilter* summing = withSumming ? new CSummingTestFilter(2, 2) : nullptr;
        if (summing != nullptr)
            group.AddSummingFilter(summing, true);
        group.Initialize(48000.0, FilterParallelizerMakeConfig());
        CFilterProperties inputs = FilterParallelizerMakeInputs(group);
        // The switch is on by default, so 0 bypasses the first branch. The flag in the next line
        // is needed because the inputs were handed over with none set.
        inputs.GetParamsValues().SetAt(switchIndex, 0.0);
        inputs.GetDirty(kInputKindParams).GetAt(switchIndex).SetDirty();
        group.UpdateInputs(inputs);
        CImpulseBlock block;
        group.Process(block.Context());
        // Summed directly: only the second branch (4); through the summer: its call is the
        // second, weighted 2.
        EXPECT_FLOAT_EQ(block.At(0, 0), withSumming ? 8.0f : 4.0f);
        if (summing != nullptr)
        {
            EXPECT_EQ(summing->callIndex, 2);
        }
    }
}

TEST(FilterParallelizerTest, TailIsTheLongestActiveBranchTailPlusTheSummingTail)
{
    // The rows cover no branch tail, where the summing tail does not count either; 100 + 10 = 110
    // for the longest; and -1, an endless tail, which wins from a branch as well as from the
    // summing sub-filter.
    const struct
    {
        int32_t first;
        int32_t second;
        int32_t summing;
        int32_t expected;
    } kCases[] = {
        {0, 0, 10, 0},
        {0, 100, 10, 110},
        {-1, 100, 10, -1},
        {50, 100, -1, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.expected);
        CFilterParallelizer group(3);
        auto* first = new CProbeTestFilter();
        first->SetTail(c.first);
        auto* second = new CProbeTestFilter();
        second->SetTail(c.second);
        auto* summing = new CSummingTestFilter(2, 2);
        summing->SetTail(c.summing);
        group.AddFilter(first);
        group.AddFilter(second);
        group.AddSummingFilter(summing, true);
        // The tail is asked for without Initialize, so it must come from the sub-filters alone.
        EXPECT_EQ(group.GetTailLength(), c.expected);
    }
    CFilterParallelizer group(2);
    auto* endless = new CProbeTestFilter();
    endless->SetTail(-1);
    group.AddFilter(new CProbeTestFilter());
    group.AddFilter(endless);
    // The endless branch is the second one, so a count of 1 leaves it out and the answer falls
    // from -1 to 0. With no active branch it is 0 as well.
    group.SetActiveBranchCount(1);
    EXPECT_EQ(group.GetTailLength(), 0);
    group.SetActiveBranchCount(0);
    EXPECT_EQ(group.GetTailLength(), 0);
}

TEST(FilterParallelizerTest, SilentBlocksRunWhileAnAlignmentDelayStillHoldsSignal)
{
    CFilterParallelizer group(2);
    group.AddFilter(new CProbeTestFilter(1, 1, {1.0}));
    auto* slow = new CProbeTestFilter(1, 1, {1.0});
    slow->SetLatency(200);
    group.AddFilter(slow);
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    CImpulseBlock block(1, 1);
    group.Process(block.Context());
    CProcessContext silent = block.Context();
    // Only the inputs are taken away. The outputs still point at the block, so its samples can be
    // read after each silent call.
    silent.inputs = nullptr;
    // The immediate branch's impulse leaves its delay at sample 200, in the second block.
    EXPECT_TRUE(group.ProcessSilence(silent));
    // The first block covered samples 0 to 127, so sample 200 is number 200 - 128 = 72 of this
    // one.
    EXPECT_FLOAT_EQ(block.At(0, 200 - kFilterParallelizerSamples), 1.0f);
    EXPECT_TRUE(group.ProcessSilence(silent));
    bool produced = true;
    // The exact block in which the group falls silent is left open, up to eight more. The loop
    // stops at the first false, and a group that never stops leaves produced true and fails below.
    for (int index = 0; index < 8 && produced; ++index)
        produced = group.ProcessSilence(silent);
    EXPECT_FALSE(produced);
    // Once silent, the group must stay silent instead of starting over.
    EXPECT_FALSE(group.ProcessSilence(silent));
    EXPECT_TRUE(block.out.GetAt(0).IsSilent());
}

TEST(FilterParallelizerTest, SpilloverIsAskedOfTheActiveBranchesAndAnInactiveSummer)
{
    CFilterParallelizer group(3);
    auto* first = new CGainTestFilter();
    auto* second = new CGainTestFilter();
    auto* summing = new CGainTestFilter();
    group.AddFilter(first);
    group.AddFilter(second);
    group.AddSummingFilter(summing, true);
    second->SetSpillover(true);
    EXPECT_TRUE(group.HasBypassSpillover());
    group.SetActiveBranchCount(1);
    // The second branch still has its spill-over set, but it is inactive and no longer asked.
    EXPECT_FALSE(group.HasBypassSpillover());
    summing->SetSpillover(true);
    // At index 2 the summing sub-filter lies beyond the active count of 1 and is asked all the
    // same.
    EXPECT_TRUE(group.HasBypassSpillover());
}

TEST(FilterParallelizerTest, CloneProcessesAsTheOriginal)
{
    CFilterParallelizer group(3);
    auto* slow = new CProbeTestFilter(2, 2, {0.5});
    slow->SetLatency(16);
    group.AddFilter(new CProbeTestFilter(2, 2, {1.5}));
    group.AddFilter(slow);
    group.AddSummingFilter(new CSummingTestFilter(2, 2), true);
    // The caller owns the clone. It is made before Initialize, so original and copy are each
    // initialized on their own and share no running state.
    std::unique_ptr<IFilter> copy(group.Clone());
    group.Initialize(48000.0, FilterParallelizerMakeConfig());
    copy->Initialize(48000.0, FilterParallelizerMakeConfig());
    EXPECT_EQ(copy->GetLatency(), 16);
    CImpulseBlock original;
    CImpulseBlock copied;
    group.Process(original.Context());
    copy->Process(copied.Context());
    for (int sample = 0; sample < kFilterParallelizerSamples; ++sample)
        ASSERT_EQ(original.At(1, sample), copied.At(1, sample)) << sample;
    // Matching the original is not enough if both are wrong, so two samples are checked by value.
    // The slow branch is call 2, which gives 2 x 0.5 = 1 at sample 0. The other is call 1, delayed
    // by 16, which gives 1 x 1.5 = 1.5.
    EXPECT_FLOAT_EQ(copied.At(0, 0), 1.0f);
    EXPECT_FLOAT_EQ(copied.At(0, 16), 1.5f);
}

} // namespace
} // namespace Mirren::Audio::DSP
