// Sub-filters whose latency turns live or steady while their aggregates keep what they report:
// each switch reaches every aggregate above at its next read, a live latency is asked again
// after every block, and a steady one is kept.
#include "Mirren/Audio/DSP/KeptLatency.h"

#include "Mirren/Audio/DSP/FilterChain.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/LatencyRevision.h"
#include "tests/Mirren/Audio/DSP/ProbeTestFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::CProbeTestFilter;

constexpr int kKeptLatencyBlock = 32;

// A probe whose latency, while live, is outsideLatency: what a hosted plug-in reports, which
// moves no revision. It turns live or steady when the test says, as a filter does when what its
// latency follows comes or goes.
class CSwitchingLatencyFilter : public CProbeTestFilter
{
public:
    CSwitchingLatencyFilter() : CProbeTestFilter(2, 2, {1.0}) {}
    [[nodiscard]] IFilter* Clone() const override { return new CSwitchingLatencyFilter(*this); }
    [[nodiscard]] int32_t GetLiveLatency() const noexcept override { return outsideLatency; }
    void SetLive(bool live) noexcept { SetLiveLatency(live); }

    int32_t outsideLatency = 0;
};

CFilterInitConfig KeptLatencyConfig()
{
    CFilterInitConfig config;
    config.maxBlockSize = kKeptLatencyBlock;
    return config;
}

// A steady probe of latency 8 and a switching one, in a chain nested in a chain and in a
// parallel group beside a probe of latency 30.
struct CSwitchingTree
{
    CSwitchingTree()
    {
        steady->SetLatency(8);
        inner->AddFilter(steady);
        inner->AddFilter(switching);
        outer.AddFilter(inner);
        outer.AddFilter(new CProbeTestFilter());
        outer.Initialize(48000.0, KeptLatencyConfig());
        auto* slow = new CProbeTestFilter();
        slow->SetLatency(30);
        group.AddFilter(slow);
        group.AddFilter(groupSwitching);
        group.Initialize(48000.0, KeptLatencyConfig());
    }

    // A block through both, after which they ask their live sub-filters again.
    void Block()
    {
        CDynamicAudioStreams in;
        CDynamicAudioStreams out;
        in.SetCount(2, false);
        out.SetCount(2, false);
        for (int channel = 0; channel < 2; ++channel)
        {
            in.GetVector()[channel].SetSamplesCount(kKeptLatencyBlock, false);
            ClearAudioStream(in.GetVector()[channel], kKeptLatencyBlock);
            out.GetVector()[channel].SetSamplesCount(kKeptLatencyBlock, false);
        }
        outer.Process({&in, &out, kKeptLatencyBlock});
        group.Process({&in, &out, kKeptLatencyBlock});
    }

    CFilterChain outer{2};
    CFilterChain* inner = new CFilterChain(2);
    CProbeTestFilter* steady = new CProbeTestFilter();
    CSwitchingLatencyFilter* switching = new CSwitchingLatencyFilter();
    CFilterParallelizer group{2};
    CSwitchingLatencyFilter* groupSwitching = new CSwitchingLatencyFilter();
};

TEST(KeptLatencyTest, SubFilterTurningLiveIsAskedAfterEveryBlockFromItsNextRead)
{
    CSwitchingTree tree;
    EXPECT_FALSE(tree.outer.HasLiveLatency());
    EXPECT_EQ(tree.outer.GetLatency(), 8);
    EXPECT_EQ(tree.group.GetLatency(), 30);
    tree.Block();

    // Not live yet: what it would report from outside stays out.
    tree.switching->outsideLatency = 100;
    tree.groupSwitching->outsideLatency = 100;
    tree.Block();
    EXPECT_EQ(tree.outer.GetLatency(), 8);
    EXPECT_EQ(tree.group.GetLatency(), 30);

    // Live: taken at the next read, no block needed, through both levels of chains.
    tree.switching->SetLive(true);
    tree.groupSwitching->SetLive(true);
    EXPECT_TRUE(tree.inner->HasLiveLatency());
    EXPECT_TRUE(tree.outer.HasLiveLatency());
    EXPECT_TRUE(tree.group.HasLiveLatency());
    EXPECT_EQ(tree.outer.GetLatency(), 108);
    EXPECT_EQ(tree.group.GetLatency(), 100);

    // Changes from outside, which move no revision, are seen at the next read, after a block
    // or between two: the aggregates sorted the switching filter among the live ones, and keep
    // nothing of what it said, so that a block never starts from an answer of the last one.
    for (const int32_t outside : {64, 0, 20})
    {
        SCOPED_TRACE(outside);
        tree.Block();
        EXPECT_EQ(tree.outer.GetLatency(), 8 + tree.switching->outsideLatency);
        tree.switching->outsideLatency = outside;
        tree.groupSwitching->outsideLatency = outside;
        EXPECT_EQ(tree.outer.GetLatency(), 8 + outside);
        EXPECT_EQ(tree.group.GetLatency(), std::max(outside, 30));
    }
}

TEST(KeptLatencyTest, SubFilterTurningSteadyKeepsItsLastLiveLatency)
{
    CSwitchingTree tree;
    tree.switching->SetLive(true);
    tree.groupSwitching->SetLive(true);
    tree.switching->outsideLatency = 50;
    tree.groupSwitching->outsideLatency = 50;
    tree.Block();
    EXPECT_EQ(tree.outer.GetLatency(), 58);
    EXPECT_EQ(tree.group.GetLatency(), 50);

    // Steady at 40, read at once; what comes from outside later no longer counts.
    tree.switching->outsideLatency = 40;
    tree.groupSwitching->outsideLatency = 40;
    const uint64_t before = GetLatencyRevision();
    tree.switching->SetLive(false);
    tree.groupSwitching->SetLive(false);
    EXPECT_NE(GetLatencyRevision(), before);
    EXPECT_EQ(tree.switching->GetLatency(), 40);
    EXPECT_FALSE(tree.outer.HasLiveLatency());
    EXPECT_FALSE(tree.group.HasLiveLatency());
    EXPECT_EQ(tree.outer.GetLatency(), 48);
    EXPECT_EQ(tree.group.GetLatency(), 40);
    tree.switching->outsideLatency = 400;
    tree.groupSwitching->outsideLatency = 400;
    tree.Block();
    EXPECT_EQ(tree.outer.GetLatency(), 48);
    EXPECT_EQ(tree.group.GetLatency(), 40);

    // Saying it again moves nothing.
    const uint64_t settled = GetLatencyRevision();
    tree.switching->SetLive(false);
    EXPECT_EQ(GetLatencyRevision(), settled);
}

TEST(KeptLatencyTest, PlanLeavesOutNullAndCombinesBySumOrLargest)
{
    CSwitchingLatencyFilter live;
    live.SetLive(true);
    live.outsideLatency = 5;
    CProbeTestFilter steady;
    steady.SetLatency(7);
    const struct
    {
        CKeptLatency::ECombination combination;
        int32_t first;
        int32_t afterLive;
        int32_t afterSteady;
    } kCases[] = {
        {CKeptLatency::ECombination::kSum, 12, 16, 21},
        {CKeptLatency::ECombination::kLargest, 7, 9, 12},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.first);
        live.outsideLatency = 5;
        steady.SetLatency(7);
        CKeptLatency kept(c.combination);
        kept.StartPlan();
        kept.AddToPlan(&live);
        kept.AddToPlan(nullptr);
        kept.AddToPlan(&steady);
        kept.FinishPlan(3);
        EXPECT_TRUE(kept.IsPlannedFor(3));
        EXPECT_FALSE(kept.IsPlannedFor(2));
        EXPECT_EQ(kept.Read(), c.first);
        live.outsideLatency = 9;
        EXPECT_EQ(kept.Read(), c.afterLive);
        steady.SetLatency(12);
        EXPECT_EQ(kept.Read(), c.afterSteady);
    }
}

TEST(KeptLatencyTest, KeptFilterLatencyFollowsEveryChangeOfASteadyOrLiveFilter)
{
    CProbeTestFilter other;
    other.SetLatency(3);
    CSwitchingLatencyFilter filter;
    filter.SetLatency(8);
    CKeptFilterLatency kept;
    const struct
    {
        const char* change;
        std::function<void()> make;
        int32_t latency;
    } kSteps[] = {
        {"first read", [] {}, 8},
        {"steady change", [&] { filter.SetLatency(12); }, 12},
        {"nothing moved", [] {}, 12},
        {"turning live",
         [&]
         {
             filter.outsideLatency = 30;
             filter.SetLive(true);
         },
         30},
        {"a live change, which moves no revision", [&] { filter.outsideLatency = 5; }, 5},
        {"turning steady",
         [&]
         {
             filter.outsideLatency = 40;
             filter.SetLive(false);
         },
         40},
        {"outside changes no longer count", [&] { filter.outsideLatency = 400; }, 40},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.change);
        step.make();
        for (int read = 0; read < 3; ++read)
            EXPECT_EQ(kept.Read(filter), step.latency);
    }
    // Another filter, the revision where it was: the kept 40 stands until Forget makes the next
    // read ask.
    kept.Forget();
    EXPECT_EQ(kept.Read(other), 3);
}

} // namespace
} // namespace Mirren::Audio::DSP
