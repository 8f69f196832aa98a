// The multi-core group: on random groups of branches with random dependencies, ramps, layouts,
// latencies and block lengths, its output is the sequential group's bit for bit; dependencies
// order the branches; blocks below the threshold, and a lone branch with work, stay on the
// calling thread; a change of the branch count replaces the tasks consistently.
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include "GainTestFilter.h"
#include "ProbeTestFilter.h"
#include "StreamTestHelpers.h"
#include "SummingTestFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CGainTestFilter;
using Testing::CProbeTestFilter;
using Testing::CSummingTestFilter;
using Testing::FillStreams;
using Testing::SampleAt;

constexpr int kMultiCoreFilterParallelizerMaxBlock = 128;
constexpr int kPoolThreads = 3;

CFilterInitConfig MultiCoreFilterParallelizerMakeConfig()
{
    CFilterInitConfig config;
    config.maxBlockSize = kMultiCoreFilterParallelizerMaxBlock;
    config.changeListSize = 2;
    config.applyDefaults = true;
    return config;
}

// What a random group is made of; both groups of a comparison are built from one description.
struct CGraph
{
    struct CBranch
    {
        int channels = 2;
        int32_t latency = 0;
        int32_t tail = 0;
        // A chain of two gains instead of one gain.
        bool isChain = false;
    };
    std::vector<CBranch> branches;
    // Where the summing sub-filter goes among the branches; -1 for none.
    int summingPosition = -1;
    std::vector<std::pair<int32_t, int32_t>> dependencies;
    int32_t activeCount = -1;
};

CGraph MakeGraph(std::mt19937& random)
{
    CGraph graph;
    const int count = std::uniform_int_distribution<int>(1, 9)(random);
    for (int index = 0; index < count; ++index)
    {
        CGraph::CBranch branch;
        branch.channels = std::uniform_int_distribution<int>(1, 2)(random);
        branch.latency = std::uniform_int_distribution<int32_t>(0, 3)(random) * 97;
        branch.tail = std::uniform_int_distribution<int32_t>(0, 1)(random) * 300;
        branch.isChain = std::uniform_int_distribution<int>(0, 3)(random) == 0;
        graph.branches.push_back(branch);
    }
    if (std::uniform_int_distribution<int>(0, 1)(random) == 1)
        graph.summingPosition = std::uniform_int_distribution<int>(0, count)(random);
    // Edges that follow a random order of the branches never close a cycle.
    std::vector<int32_t> order(static_cast<size_t>(count));
    for (int32_t index = 0; index < count; ++index)
        order[static_cast<size_t>(index)] = index;
    std::shuffle(order.begin(), order.end(), random);
    for (int first = 0; first < count; ++first)
    {
        for (int second = first + 1; second < count; ++second)
        {
            if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
                graph.dependencies.emplace_back(order[static_cast<size_t>(first)],
                                                order[static_cast<size_t>(second)]);
        }
    }
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
        graph.activeCount = std::uniform_int_distribution<int32_t>(0, count)(random);
    return graph;
}

IFilter* MakeBranch(const CGraph::CBranch& branch)
{
    if (!branch.isChain)
    {
        auto* gain = new CGainTestFilter(branch.channels, branch.channels, 0, false);
        gain->SetLatency(branch.latency);
        gain->SetTail(branch.tail);
        return gain;
    }
    auto* chain = new CFilterChain(2);
    auto* first = new CGainTestFilter(branch.channels, branch.channels, 0, false);
    first->SetLatency(branch.latency);
    chain->AddFilter(first);
    chain->AddLastFilterMappings("1 ", nullptr);
    auto* second = new CGainTestFilter(branch.channels, branch.channels, 0, false);
    second->SetTail(branch.tail);
    chain->AddFilter(second);
    chain->AddLastFilterMappings("2 ", nullptr);
    return chain;
}

// Sub-filter index of branch k once the summing sub-filter sits at its position.
int32_t GetBranchIndex(const CGraph& graph, int32_t branch)
{
    const bool afterSumming = graph.summingPosition >= 0 && branch >= graph.summingPosition;
    return afterSumming ? branch + 1 : branch;
}

void Build(CFilterParallelizer& group, const CGraph& graph)
{
    const int count = static_cast<int>(graph.branches.size());
    for (int index = 0; index <= count; ++index)
    {
        if (index == graph.summingPosition)
        {
            group.AddSummingFilter(new CSummingTestFilter(2, 2), true);
            group.AddLastFilterMappings("Sum ", nullptr);
        }
        if (index == count)
            break;
        group.AddFilter(MakeBranch(graph.branches[static_cast<size_t>(index)]));
        const std::string prefix = "B" + std::to_string(index) + " ";
        group.AddLastFilterMappings(prefix.c_str(), nullptr);
    }
}

// The owner's side of one group: its input changes and streams.
class COwner
{
public:
    explicit COwner(CFilterParallelizer& group) : group(group)
    {
        group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
        changes.Initialize(group, 2);
        changes.Commit(true);
        FillStreams(outputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.0f);
        FillStreams(inputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.0f);
        for (int channel = 0; channel < 2; ++channel)
            inputs.GetVector()[channel].SetClearDeferred(true);
    }

    // One block of input and changes drawn from seed; true when the group produced output.
    bool RunBlock(uint32_t seed)
    {
        std::mt19937 random(seed);
        const int lengths[] = {kMultiCoreFilterParallelizerMaxBlock, 37, 1, 64};
        const int samples = lengths[std::uniform_int_distribution<int>(0, 3)(random)];
        const int kind = std::uniform_int_distribution<int>(0, 5)(random);
        CFilterProperties& next = changes.GetNextSet();
        const int params = next.GetParamsValues().GetCount();
        for (int index = 0; index < params; ++index)
        {
            if (std::uniform_int_distribution<int>(0, 2)(random) != 0)
                continue;
            next.GetParamsValues().SetAt(index,
                                         std::uniform_real_distribution<double>(0.0, 2.0)(random));
            next.GetDirty(kInputKindParams).GetAt(index).SetDirty();
        }
        (void)changes.ComputeVariations(samples);
        std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
        for (int channel = 0; channel < 2; ++channel)
        {
            CDynamicAudioStream& stream = inputs.GetVector()[channel];
            stream.SetSamplesCount(samples, false);
            float* data = stream.GetData();
            for (int index = 0; index < samples; ++index)
                data[index] = sample(random);
            // A silent channel whose clearing waits for its first reader.
            if (kind == 1 && channel == 1)
                stream.SetSilent(true);
        }
        CProcessContext context{&inputs, &outputs, samples, &changes};
        bool produced = true;
        // Silent blocks: the branches' tails and alignment delays play out.
        if (kind >= 4)
        {
            context.inputs = nullptr;
            produced = group.ProcessSilence(context);
        }
        else
        {
            group.Process(context);
        }
        changes.Commit(true);
        lastSamples = samples;
        return produced;
    }

    CFilterParallelizer& group;
    CFilterPropertiesVariations changes;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    int lastSamples = 0;
};

void ExpectSameSamples(const COwner& multiCore, const COwner& sequential)
{
    for (int channel = 0; channel < 2; ++channel)
    {
        for (int sample = 0; sample < sequential.lastSamples; ++sample)
        {
            const float expected = SampleAt(sequential.outputs.GetAt(channel), sample);
            const float actual = SampleAt(multiCore.outputs.GetAt(channel), sample);
            ASSERT_EQ(std::bit_cast<uint32_t>(actual), std::bit_cast<uint32_t>(expected))
                << "channel " << channel << " sample " << sample;
        }
    }
}

TEST(MultiCoreFilterParallelizerTest, RandomGroupsMatchTheSequentialGroupBitForBit)
{
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    constexpr int kGroups = 24;
    constexpr int kBlocks = 40;
    for (uint32_t seed = 1; seed <= kGroups; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        const CGraph graph = MakeGraph(random);
        CMultiCoreFilterParallelizer multiCoreGroup(4, &pool);
        // Every length on the pool, the shortest included.
        multiCoreGroup.SetMinParallelBlockSamples(0);
        CFilterParallelizer sequentialGroup(4);
        Build(multiCoreGroup, graph);
        Build(sequentialGroup, graph);
        COwner multiCore(multiCoreGroup);
        COwner sequential(sequentialGroup);
        multiCoreGroup.ClearBranchDependencies();
        for (const auto& [before, after] : graph.dependencies)
        {
            ASSERT_TRUE(multiCoreGroup.AddBranchDependency(GetBranchIndex(graph, before),
                                                           GetBranchIndex(graph, after)));
        }
        multiCoreGroup.SetActiveBranchCount(graph.activeCount);
        sequentialGroup.SetActiveBranchCount(graph.activeCount);
        for (int block = 0; block < kBlocks; ++block)
        {
            SCOPED_TRACE(block);
            // Switched between blocks now and then, which must not show in the output.
            multiCoreGroup.SetMultiCoreEnabled(random() % 5 != 0);
            const uint32_t blockSeed = static_cast<uint32_t>(random());
            const bool multiCoreProduced = multiCore.RunBlock(blockSeed);
            const bool sequentialProduced = sequential.RunBlock(blockSeed);
            ASSERT_EQ(multiCoreProduced, sequentialProduced);
            ExpectSameSamples(multiCore, sequential);
            ASSERT_EQ(multiCoreGroup.GetLatency(), sequentialGroup.GetLatency());
        }
    }
}

// Records when its blocks start and finish on a clock shared by every branch of a group.
class COrderTestFilter : public CProbeTestFilter
{
public:
    explicit COrderTestFilter(std::atomic<int>* clock) : clock(clock) {}
    [[nodiscard]] IFilter* Clone() const override { return new COrderTestFilter(*this); }

    void Process(const CProcessContext& context) noexcept override
    {
        started = clock->fetch_add(1);
        CProbeTestFilter::Process(context);
        finished = clock->fetch_add(1);
    }

    std::atomic<int>* clock;
    int started = -1;
    int finished = -1;
};

TEST(MultiCoreFilterParallelizerTest, DependentBranchesStartOnlyAfterTheirPredecessorsFinished)
{
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    std::atomic<int> clock{0};
    CMultiCoreFilterParallelizer group(8, &pool);
    group.SetMinParallelBlockSamples(0);
    std::vector<COrderTestFilter*> branches;
    for (int index = 0; index < 8; ++index)
    {
        branches.push_back(new COrderTestFilter(&clock));
        group.AddFilter(branches.back());
    }
    // Before Initialize there are no tasks to order.
    EXPECT_FALSE(group.AddBranchDependency(0, 1));
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    const std::pair<int32_t, int32_t> kDependencies[] = {{0, 1}, {1, 2}, {0, 3}, {5, 4},
                                                         {7, 4}, {4, 6}, {3, 6}};
    for (const auto& [before, after] : kDependencies)
        ASSERT_TRUE(group.AddBranchDependency(before, after));
    EXPECT_FALSE(group.AddBranchDependency(2, 0));
    EXPECT_FALSE(group.AddBranchDependency(-1, 0));
    EXPECT_FALSE(group.AddBranchDependency(0, 8));
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.5f);
    FillStreams(outputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.0f);
    for (int block = 0; block < 50; ++block)
    {
        group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
        for (const auto& [before, after] : kDependencies)
        {
            ASSERT_LT(branches[static_cast<size_t>(before)]->finished,
                      branches[static_cast<size_t>(after)]->started)
                << before << " -> " << after << " in block " << block;
        }
        // Every branch ran once: 8 branches of gain 1 add up to 8 x 0.5.
        ASSERT_FLOAT_EQ(SampleAt(outputs.GetAt(1), 5), 4.0f);
    }
    // Cleared, the order no longer holds the branches back; the output stays the same.
    group.ClearBranchDependencies();
    group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), 5), 4.0f);
}

// Records the thread of its last block. When meeting, its block waits until its partner's block
// has started too: only branches that run at the same time get through at once.
class CMeetingTestFilter : public CProbeTestFilter
{
public:
    CMeetingTestFilter(System::CEvent* arrived, System::CEvent* partnerArrived)
        : arrived(arrived), partnerArrived(partnerArrived)
    {
    }
    [[nodiscard]] IFilter* Clone() const override { return new CMeetingTestFilter(*this); }

    void Process(const CProcessContext& context) noexcept override
    {
        ranOn = System::GetCurrentThreadId();
        if (isMeeting)
        {
            arrived->Set();
            // Only a branch left waiting for a partner that never runs meanwhile times out.
            constexpr int kNeverMetTimeoutMs = 60000;
            hasMet = partnerArrived->Wait(kNeverMetTimeoutMs);
        }
        CProbeTestFilter::Process(context);
    }

    System::CEvent* arrived;
    System::CEvent* partnerArrived;
    bool isMeeting = false;
    bool hasMet = false;
    unsigned ranOn = 0;
};

TEST(MultiCoreFilterParallelizerTest, BlocksBelowTheThresholdStayOnTheCallingThread)
{
    constexpr int32_t kDefault = CMultiCoreFilterParallelizer::kDefaultMinParallelBlockSamples;
    const struct
    {
        const char* name;
        // Empty: the group's default.
        std::optional<int32_t> threshold;
        int samples;
        bool isParallel;
    } kCases[] = {
        {"one sample short of the default", std::nullopt, kDefault - 1, false},
        {"the default's length", std::nullopt, kDefault, true},
        {"every block to the pool", 0, 1, true},
        {"a negative threshold is 0", -5, 1, true},
        {"a raised threshold", kDefault * 2, kDefault * 2 - 1, false},
    };
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        System::CEvent firstArrived(false);
        System::CEvent secondArrived(false);
        CMultiCoreFilterParallelizer group(2, &pool);
        auto* first = new CMeetingTestFilter(&firstArrived, &secondArrived);
        auto* second = new CMeetingTestFilter(&secondArrived, &firstArrived);
        group.AddFilter(first);
        group.AddFilter(second);
        EXPECT_EQ(group.GetMinParallelBlockSamples(), kDefault);
        if (c.threshold)
            group.SetMinParallelBlockSamples(*c.threshold);
        CFilterInitConfig config = MultiCoreFilterParallelizerMakeConfig();
        config.maxBlockSize = c.samples;
        group.Initialize(48000.0, config);
        first->isMeeting = c.isParallel;
        second->isMeeting = c.isParallel;
        CDynamicAudioStreams inputs;
        CDynamicAudioStreams outputs;
        FillStreams(inputs, 2, c.samples, 0.5f);
        FillStreams(outputs, 2, c.samples, 0.0f);
        group.Process({&inputs, &outputs, c.samples});
        if (c.isParallel)
        {
            EXPECT_TRUE(first->hasMet);
            EXPECT_TRUE(second->hasMet);
            EXPECT_NE(first->ranOn, second->ranOn);
        }
        else
        {
            EXPECT_EQ(first->ranOn, System::GetCurrentThreadId());
            EXPECT_EQ(second->ranOn, System::GetCurrentThreadId());
        }
        // Either way, both branches were summed.
        EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), c.samples - 1), 1.0f);
        // The copy keeps the threshold.
        const CMultiCoreFilterParallelizer copy(group);
        EXPECT_EQ(copy.GetMinParallelBlockSamples(), group.GetMinParallelBlockSamples());
    }
}

// Records the samples count of every output stream it is handed.
class CCountingTestFilter : public CProbeTestFilter
{
public:
    CCountingTestFilter() : CProbeTestFilter(2, 2) {}
    [[nodiscard]] IFilter* Clone() const override { return new CCountingTestFilter(*this); }
    void Process(const CProcessContext& context) noexcept override
    {
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
            seenCounts.push_back(context.outputs->GetAt(channel).GetSamplesCount());
        CProbeTestFilter::Process(context);
    }

    std::vector<int> seenCounts;
};

// A branch's own streams are resized only when the block length changes: they must still hold
// the block's count after every change of length and after an Initialize that sized them anew
// (to the maximum block) between two blocks of the same length.
TEST(MultiCoreFilterParallelizerTest, BranchStreamsHoldTheBlockLengthAcrossChanges)
{
    constexpr int kMax = kMultiCoreFilterParallelizerMaxBlock;
    const struct
    {
        int samples;
        bool initializeFirst;
    } kBlocks[] = {{64, false}, {64, false}, {32, false}, {64, false},
                   {64, true},  {kMax, false}, {kMax, true}, {1, false}};
    CMultiCoreFilterParallelizer group(2, nullptr);
    group.SetMultiCoreEnabled(false);
    auto* first = new CCountingTestFilter();
    auto* second = new CCountingTestFilter();
    group.AddFilter(first);
    group.AddFilter(second);
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    for (const auto& block : kBlocks)
    {
        SCOPED_TRACE(block.samples);
        if (block.initializeFirst)
            group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
        first->seenCounts.clear();
        second->seenCounts.clear();
        CDynamicAudioStreams inputs;
        CDynamicAudioStreams outputs;
        FillStreams(inputs, 2, block.samples, 0.25f);
        FillStreams(outputs, 2, block.samples, 0.0f);
        group.Process({&inputs, &outputs, block.samples});
        EXPECT_EQ(first->seenCounts, std::vector<int>(2, block.samples));
        EXPECT_EQ(second->seenCounts, std::vector<int>(2, block.samples));
        EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(1), block.samples - 1), 0.5f);
    }
}

// Long blocks with a single branch that has audio to make (the other inactive) stay on the
// calling thread: no worker is woken for a branch with nothing to do, block after block.
TEST(MultiCoreFilterParallelizerTest, OneWorkingBranchStaysOnTheCallingThread)
{
    constexpr int kBlocks = 20;
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    System::CEvent firstArrived(false);
    System::CEvent secondArrived(false);
    CMultiCoreFilterParallelizer group(2, &pool);
    auto* first = new CMeetingTestFilter(&firstArrived, &secondArrived);
    auto* second = new CMeetingTestFilter(&secondArrived, &firstArrived);
    group.AddFilter(first);
    group.AddFilter(second);
    group.SetMinParallelBlockSamples(0);
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    group.SetActiveBranchCount(1);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.5f);
    FillStreams(outputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.0f);
    for (int block = 0; block < kBlocks; ++block)
    {
        SCOPED_TRACE(block);
        first->ranOn = 0;
        group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
        EXPECT_EQ(first->ranOn, System::GetCurrentThreadId());
        EXPECT_EQ(second->ranOn, 0u);
        // Only the active branch is summed.
        EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), kMultiCoreFilterParallelizerMaxBlock - 1), 0.5f);
    }
    // Both active again: both branches run at once.
    group.SetActiveBranchCount(-1);
    first->isMeeting = true;
    second->isMeeting = true;
    group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
    EXPECT_TRUE(first->hasMet);
    EXPECT_TRUE(second->hasMet);
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), kMultiCoreFilterParallelizerMaxBlock - 1), 1.0f);
}

TEST(MultiCoreFilterParallelizerTest, SummingIndexHasNoTaskToDependOn)
{
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    CMultiCoreFilterParallelizer group(3, &pool);
    group.AddFilter(new CProbeTestFilter());
    group.AddSummingFilter(new CSummingTestFilter(2, 2), true);
    group.AddFilter(new CProbeTestFilter());
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    EXPECT_FALSE(group.AddBranchDependency(0, 1));
    EXPECT_FALSE(group.AddBranchDependency(1, 2));
    EXPECT_TRUE(group.AddBranchDependency(2, 0));
}

TEST(MultiCoreFilterParallelizerTest, AddingABranchAfterInitializeReplacesTheTasks)
{
    System::CWorkerThreadsPool pool(kPoolThreads, System::kBackgroundPoolPriority, nullptr);
    CMultiCoreFilterParallelizer group(3, &pool);
    group.AddFilter(new CProbeTestFilter(2, 2, {1.0}));
    group.AddFilter(new CProbeTestFilter(2, 2, {2.0}));
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    ASSERT_TRUE(group.AddBranchDependency(0, 1));
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    FillStreams(inputs, 2, kMultiCoreFilterParallelizerMaxBlock, 1.0f);
    FillStreams(outputs, 2, kMultiCoreFilterParallelizerMaxBlock, 0.0f);
    group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), 0), 3.0f);
    group.AddFilter(new CProbeTestFilter(2, 2, {4.0}));
    group.Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    for (int block = 0; block < 10; ++block)
        group.Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(1), 7), 7.0f);
    // The old order went with the old tasks; the new ones take a new one.
    EXPECT_TRUE(group.AddBranchDependency(2, 0));
    std::unique_ptr<IFilter> copy(group.Clone());
    copy->Initialize(48000.0, MultiCoreFilterParallelizerMakeConfig());
    copy->Process({&inputs, &outputs, kMultiCoreFilterParallelizerMaxBlock});
    EXPECT_FLOAT_EQ(SampleAt(outputs.GetAt(0), 3), 7.0f);
}

} // namespace
} // namespace Mirren::Audio::DSP
