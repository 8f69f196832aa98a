#include "PluginsFilters/MultiBusSummer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/DSP/Filters/IOBypassFilter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "tests/Mirren/Audio/DSP/ProbeTestFilter.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::DSP::CDynamicAudioStreams;
using Mirren::Audio::DSP::CProcessContext;
using Mirren::Testing::CEffectTestDriver;

constexpr int kMultiBusSummerBlock = 16;
constexpr float kStale = 5.0f;

// Drives one summer the way a parallel group does: a start-of-pass marker, then one call per
// branch, each branch a constant level on every channel.
class SummerHarness
{
public:
    explicit SummerHarness(const CMultiBusSummer::CConfig& config) : summer(config), driver(summer)
    {
        driver.Initialize();
        inputs.SetCount(driver.GetInputsCount(), false);
        for (int channel = 0; channel < inputs.GetCount(); ++channel)
            inputs.GetVector()[channel].SetSamplesCount(kMultiBusSummerBlock, false);
        outputs.SetCount(driver.GetOutputsCount(), false);
        for (int channel = 0; channel < outputs.GetCount(); ++channel)
        {
            outputs.GetVector()[channel].SetSamplesCount(kMultiBusSummerBlock, false);
            std::fill_n(outputs.GetVector()[channel].GetData(), kMultiBusSummerBlock, kStale);
        }
    }

    // Handed over on a block of length 0, outside any pass the test looks at.
    void SetParam(int index, double value)
    {
        driver.SetParam(index, value);
        driver.Process(0);
    }

    void Marker()
    {
        CProcessContext marker;
        marker.samplesCount = -1;
        summer.Process(marker);
    }

    void Branch(float level, bool silent = false)
    {
        for (int channel = 0; channel < inputs.GetCount(); ++channel)
            std::fill_n(inputs.GetVector()[channel].GetData(), kMultiBusSummerBlock, level);
        CProcessContext context;
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = kMultiBusSummerBlock;
        if (silent)
            (void)summer.ProcessSilence(context);
        else
            summer.Process(context);
    }

    void Pass(const std::vector<float>& levels)
    {
        Marker();
        for (const float level : levels)
            Branch(level);
    }

    // The last sample of an output, a silent stream reading 0.
    [[nodiscard]] float Out(int channel)
    {
        const Mirren::Audio::DSP::IAudioStream& stream = outputs.GetAt(channel);
        return stream.IsSilent()
                   ? 0.0f
                   : stream.GetData()[(kMultiBusSummerBlock - 1) * stream.GetIncrement()];
    }

    [[nodiscard]] int OutputsCount() const { return outputs.GetCount(); }

    CMultiBusSummer summer;
    CEffectTestDriver driver;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
};

TEST(MultiBusSummerTest, ParameterNamesDefaultsAndLayout)
{
    CMultiBusSummer summer({2, 4, 3, 1, false});
    const auto& params = summer.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 4 * 3 + 4);
    EXPECT_STREQ(params.GetAt(0).GetName(), "IN0->OUT0");
    EXPECT_STREQ(params.GetAt(1 * 3 + 2).GetName(), "IN1->OUT2");
    EXPECT_STREQ(params.GetAt(12 + 3).GetName(), "IN3 Group");
    EXPECT_EQ(params.GetAt(12 + 3).GetMax(), 1.0);
    // Without the all-routes-on flag only bus 0 is routed by default.
    EXPECT_EQ(params.GetAt(3 * 3 + 0).GetDefault(), 1.0);
    EXPECT_EQ(params.GetAt(3 * 3 + 1).GetDefault(), 0.0);
    char* text = nullptr;
    params.GetAt(1).GetValueToText()->ValueToText(1.0, &text);
    EXPECT_STREQ(text, "On");
    delete[] text;

    const auto& configurations = summer.GetProcessInfo()->GetIOConfigurations();
    ASSERT_EQ(configurations.GetCount(), 1);
    EXPECT_EQ(configurations.GetAt(0).GetInputsInfo().GetCount(), 2);
    EXPECT_EQ(configurations.GetAt(0).GetOutputsInfo().GetCount(), 2 * 2 * 3);
    EXPECT_STREQ(summer.GetProductInfo()->GetName(), "Multi-Out Busses Summing Box");

    CMultiBusSummer allOn({2, 2, 2, 0, true});
    EXPECT_EQ(allOn.GetInputParamsInfo().GetCount(), 4);
    EXPECT_EQ(allOn.GetInputParamsInfo().GetAt(1).GetDefault(), 1.0);
}

TEST(MultiBusSummerTest, RoutesSelectTheBusses)
{
    SummerHarness harness({2, 2, 2, 0, true});
    harness.SetParam(1 * 2 + 0, 0.0); // IN1->OUT0 off
    harness.Pass({1.0f, 10.0f});
    EXPECT_EQ(harness.Out(0), 1.0f);
    EXPECT_EQ(harness.Out(1), 1.0f);
    EXPECT_EQ(harness.Out(2), 11.0f);
    EXPECT_EQ(harness.Out(3), 11.0f);
}

TEST(MultiBusSummerTest, BusWithEveryRouteOffIsClearedNotStale)
{
    SummerHarness harness({2, 2, 2, 0, true});
    harness.SetParam(0 * 2 + 1, 0.0);
    harness.SetParam(1 * 2 + 1, 0.0);
    harness.Pass({1.0f, 2.0f});
    EXPECT_EQ(harness.Out(0), 3.0f);
    EXPECT_EQ(harness.Out(2), 0.0f);
    EXPECT_EQ(harness.Out(3), 0.0f);
}

TEST(MultiBusSummerTest, GroupOneLandsInTheSecondPairOfEachRoutedBus)
{
    SummerHarness harness({2, 2, 2, 1, true});
    ASSERT_EQ(harness.OutputsCount(), 8);
    harness.SetParam(2 * 2 + 1, 1.0); // IN1 Group = 1
    harness.Pass({1.0f, 10.0f});
    const float kExpected[] = {1.0f, 1.0f, 10.0f, 10.0f, 1.0f, 1.0f, 10.0f, 10.0f};
    for (int channel = 0; channel < 8; ++channel)
    {
        SCOPED_TRACE(channel);
        EXPECT_EQ(harness.Out(channel), kExpected[channel]);
    }
}

TEST(MultiBusSummerTest, DefaultsWithoutAllRoutesOnFeedOnlyBusZero)
{
    SummerHarness harness({2, 2, 3, 0, false});
    harness.Pass({1.0f, 2.0f});
    EXPECT_EQ(harness.Out(0), 3.0f);
    EXPECT_EQ(harness.Out(2), 0.0f);
    EXPECT_EQ(harness.Out(4), 0.0f);
}

TEST(MultiBusSummerTest, MarkerRestartsThePassAndExtraBranchesAreIgnored)
{
    SummerHarness harness({2, 2, 1, 0, true});
    // A third branch in one pass is beyond K and ignored.
    harness.Pass({1.0f, 2.0f, 100.0f});
    EXPECT_EQ(harness.Out(0), 3.0f);
    // A pass that stops early: the next one starts at branch 0 again and clears first.
    harness.Pass({4.0f});
    EXPECT_EQ(harness.Out(0), 4.0f);
    harness.Pass({5.0f, 6.0f});
    EXPECT_EQ(harness.Out(0), 11.0f);
}

TEST(MultiBusSummerTest, SilentBranchesKeepTheSumAndTheRoutesInStep)
{
    SummerHarness harness({2, 3, 2, 0, true});
    harness.SetParam(2 * 2 + 0, 0.0); // IN2->OUT0 off
    // A silent marker must still restart the pass, a silent first branch must clear, and a
    // silent branch must neither wipe nor shift the others.
    CProcessContext marker;
    marker.samplesCount = -1;
    (void)harness.summer.ProcessSilence(marker);
    harness.Branch(0.0f, true);
    harness.Branch(2.0f);
    harness.Branch(7.0f);
    EXPECT_EQ(harness.Out(0), 2.0f);
    EXPECT_EQ(harness.Out(2), 9.0f);
}

TEST(MultiBusSummerTest, CloneKeepsRoutesAndStartsAtBranchZero)
{
    SummerHarness harness({1, 2, 2, 0, true});
    harness.SetParam(0 * 2 + 1, 0.0);
    harness.Marker();
    harness.Branch(1.0f);
    std::unique_ptr<Mirren::Audio::DSP::IFilter> clone(harness.summer.Clone());
    CDynamicAudioStreams& outputs = harness.outputs;
    CProcessContext context;
    context.inputs = &harness.inputs;
    context.outputs = &outputs;
    context.samplesCount = kMultiBusSummerBlock;
    Mirren::Audio::DSP::CFilterInitConfig config;
    clone->Initialize(CEffectTestDriver::kSampleRate, config);
    clone->Process(context); // branch 0 of the clone: clears, then IN0 to bus 0 only
    EXPECT_EQ(harness.Out(0), 1.0f);
    EXPECT_EQ(harness.Out(1), 0.0f);
}

// A copy's whole-block sums read routing lists of its own: a later route change of the
// original, and the original's end, leave the copy's sums as the routes were when it was made.
TEST(MultiBusSummerTest, ACopysWholeBlockSumsKeepItsOwnRoutes)
{
    auto original = std::make_unique<SummerHarness>(CMultiBusSummer::CConfig{1, 2, 2, 0, true});
    original->SetParam(0 * 2 + 1, 0.0);
    std::unique_ptr<Mirren::Audio::DSP::IFilter> copy(original->summer.Clone());
    auto* summer = dynamic_cast<CMultiBusSummer*>(copy.get());
    ASSERT_NE(summer, nullptr);
    Mirren::Audio::DSP::CFilterInitConfig config;
    summer->Initialize(CEffectTestDriver::kSampleRate, config);
    original->SetParam(0 * 2 + 0, 0.0);
    original->SetParam(1 * 2 + 1, 0.0);
    original.reset();

    CDynamicAudioStreams first;
    CDynamicAudioStreams second;
    CDynamicAudioStreams outputs;
    for (auto* streams : {&first, &second})
    {
        streams->SetCount(1, false);
        streams->GetVector()[0].SetSamplesCount(kMultiBusSummerBlock, false);
        std::fill_n(streams->GetVector()[0].GetData(), kMultiBusSummerBlock,
                    streams == &first ? 1.0f : 2.0f);
    }
    outputs.SetCount(2, false);
    for (int channel = 0; channel < 2; ++channel)
        outputs.GetVector()[channel].SetSamplesCount(kMultiBusSummerBlock, false);
    const Mirren::Audio::DSP::IConstAudioStreams* branches[] = {&first, &second};
    ASSERT_TRUE(summer->SumBranches(branches, 2, 1, outputs, kMultiBusSummerBlock));
    for (const int sample : {0, kMultiBusSummerBlock - 1})
    {
        // Both inputs reach bus 0, only the second bus 1.
        EXPECT_EQ(outputs.GetVector()[0].GetData()[sample], 3.0f);
        EXPECT_EQ(outputs.GetVector()[1].GetData()[sample], 2.0f);
    }
}

TEST(MultiBusSummerTest, SumsTheBranchesOfAParallelGroup)
{
    // Two pass-through branches; without the all-routes-on flag both reach bus 0 only.
    Mirren::Audio::DSP::CFilterParallelizer group(3);
    group.AddFilter(new Mirren::Audio::DSP::Filters::CIOBypassFilter(2, 2));
    group.AddFilter(new Mirren::Audio::DSP::Filters::CIOBypassFilter(2, 2));
    ASSERT_EQ(group.AddSummingFilter(new CMultiBusSummer({2, 2, 2, 0, false}), true), 2);
    Mirren::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = kMultiBusSummerBlock;
    config.applyDefaults = true;
    config.inputChannels = 2;
    config.outputChannels = 4;
    group.Initialize(CEffectTestDriver::kSampleRate, config);
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    inputs.SetCount(2, false);
    outputs.SetCount(4, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        inputs.GetVector()[channel].SetSamplesCount(kMultiBusSummerBlock, false);
        std::fill_n(inputs.GetVector()[channel].GetData(), kMultiBusSummerBlock, 1.5f);
    }
    for (int channel = 0; channel < 4; ++channel)
        outputs.GetVector()[channel].SetSamplesCount(kMultiBusSummerBlock, false);
    CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = kMultiBusSummerBlock;
    auto sample = [&outputs](int channel)
    {
        const Mirren::Audio::DSP::IAudioStream& stream = outputs.GetAt(channel);
        return stream.IsSilent() ? 0.0f : stream.GetData()[kMultiBusSummerBlock - 1];
    };
    for (int block = 0; block < 3; ++block)
    {
        SCOPED_TRACE(block);
        std::fill_n(outputs.GetVector()[2].GetData(), kMultiBusSummerBlock, kStale);
        group.Process(context);
        EXPECT_EQ(sample(0), 3.0f);
        EXPECT_EQ(sample(1), 3.0f);
        EXPECT_EQ(sample(2), 0.0f);
        EXPECT_EQ(sample(3), 0.0f);
        (void)group.ProcessSilence(context);
    }
}

// A branch whose outputs are silent streams, whatever its input.
class CSilentBranchFilter : public Mirren::Audio::DSP::Testing::CProbeTestFilter
{
public:
    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override
    {
        return new CSilentBranchFilter(*this);
    }
    void Process(const CProcessContext& context) noexcept override
    {
        Mirren::Audio::DSP::ClearAudioStreams(*context.outputs, context.samplesCount);
    }
};

// Counts the blocks a group hands over whole.
class CCountingSummer : public CMultiBusSummer
{
public:
    explicit CCountingSummer(const CConfig& config) : CMultiBusSummer(config) {}
    bool SumBranches(const Mirren::Audio::DSP::IConstAudioStreams* const* branches,
                     int32_t branchCount, int32_t branchWidth,
                     Mirren::Audio::DSP::IAudioStreams& outputs,
                     int32_t samplesCount) noexcept override
    {
        ++wholeBlocks;
        return CMultiBusSummer::SumBranches(branches, branchCount, branchWidth, outputs,
                                            samplesCount);
    }

    int wholeBlocks = 0;
};

constexpr int kWholeBlockMax = 128;
// The group's own parameters: the third branch's switch, then the summer's 4 x 2 routes and 4
// group numbers.
constexpr int kThirdBranchSwitch = 0;
constexpr int kFirstRoute = 1;
constexpr int kFirstGroupNumber = kFirstRoute + 8;

// Four branches of different gains (the second silent, the third switchable) into a summer of
// two busses with one sub-bus each.
void BuildWholeBlockGroup(Mirren::Audio::DSP::CFilterParallelizer& group, CMultiBusSummer* summer)
{
    using Mirren::Audio::DSP::Testing::CProbeTestFilter;
    group.SetBypassFadeTime(0.0);
    group.AddFilter(new CProbeTestFilter(2, 2, {0.7}));
    group.AddFilter(new CSilentBranchFilter());
    group.AddFilter(new CProbeTestFilter(2, 2, {-1.3}));
    (void)group.AddLastFilterBypassParam("On", true, nullptr);
    group.AddFilter(new CProbeTestFilter(2, 1, {0.3}, 1e-3));
    (void)group.AddSummingFilter(summer, true);
    (void)group.AddLastFilterParamsMappings(nullptr, nullptr, nullptr);
    Mirren::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = kWholeBlockMax;
    config.changeListSize = 2;
    config.applyDefaults = true;
    config.inputChannels = 2;
    config.outputChannels = 8;
    group.Initialize(CEffectTestDriver::kSampleRate, config);
}

// The group's outputs as sums of the same floats in the same order: silent flags equal and
// every sample equal to the bit.
void ExpectSameBits(const CDynamicAudioStreams& expected, const CDynamicAudioStreams& actual,
                    int samples)
{
    for (int channel = 0; channel < expected.GetCount(); ++channel)
    {
        SCOPED_TRACE(channel);
        const Mirren::Audio::DSP::IAudioStream& left = expected.GetAt(channel);
        const Mirren::Audio::DSP::IAudioStream& right = actual.GetAt(channel);
        ASSERT_EQ(left.IsSilent(), right.IsSilent());
        if (left.IsSilent())
            continue;
        EXPECT_EQ(std::memcmp(left.GetData(), right.GetData(), sizeof(float) * samples), 0);
    }
}

// A multi-core group hands every branch of a block to the summer in one call; the sums must be
// the per-branch calls' to the bit (the sequential group makes those), across block lengths,
// route and sub-bus changes, a silent and a bypassed branch, and a block whose changes reach
// the summer within the block, which must go through the per-branch calls.
TEST(MultiBusSummerTest, WholeBlockSumsMatchThePerBranchCallsToTheBit)
{
    using Mirren::Audio::DSP::CFilterProperties;
    using Mirren::Audio::DSP::kInputKindParams;
    const struct
    {
        int samples;
        // A parameter set between blocks (-1: none), and one changed within the block.
        int param;
        double value;
        int changedParam;
        double changedValue;
    } kBlocks[] = {
        {kWholeBlockMax, -1, 0.0, -1, 0.0},
        {37, kFirstRoute + 0 * 2 + 1, 0.0, -1, 0.0}, // IN0->OUT1 off
        {1, kFirstGroupNumber + 3, 1.0, -1, 0.0},    // IN3 to the sub-bus
        {64, kThirdBranchSwitch, 0.0, -1, 0.0},      // the third branch bypassed
        {64, kThirdBranchSwitch, 1.0, kFirstRoute + 3 * 2 + 0, 0.0},
        {16, -1, 0.0, -1, 0.0},
        {kWholeBlockMax, kFirstGroupNumber + 0, 1.0, kFirstRoute + 2 * 2 + 1, 0.0},
        {kWholeBlockMax - 1, -1, 0.0, -1, 0.0},
    };
    Mirren::System::CWorkerThreadsPool pool(2, Mirren::System::kBackgroundPoolPriority, nullptr);
    for (const bool onPool : {false, true})
    {
        SCOPED_TRACE(onPool);
        Mirren::Audio::DSP::CFilterParallelizer reference(5);
        BuildWholeBlockGroup(reference, new CMultiBusSummer({2, 4, 2, 1, true}));
        Mirren::Audio::DSP::CMultiCoreFilterParallelizer group(5, &pool);
        auto* summer = new CCountingSummer({2, 4, 2, 1, true});
        BuildWholeBlockGroup(group, summer);
        group.SetMultiCoreEnabled(onPool);
        group.SetMinParallelBlockSamples(0);
        CFilterProperties values;
        values.InitializeFrom(group);
        values.ClearDirty();
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
        int wholeBlocks = 0;
        for (const auto& block : kBlocks)
        {
            SCOPED_TRACE(block.samples);
            if (block.param >= 0)
            {
                values.GetParamsValues().SetAt(block.param, block.value);
                values.GetDirty(kInputKindParams).GetAt(block.param).SetDirty();
                reference.UpdateInputs(values);
                group.UpdateInputs(values);
                values.ClearDirty();
            }
            Mirren::Audio::DSP::CFilterPropertiesVariations changes;
            changes.Initialize(group, 2);
            changes.Commit(true);
            if (block.changedParam >= 0)
            {
                changes.GetNextSet().GetParamsValues().SetAt(block.changedParam,
                                                             block.changedValue);
                changes.GetNextSet()
                    .GetDirty(kInputKindParams)
                    .GetAt(block.changedParam)
                    .SetDirty();
                (void)changes.ComputeVariations(block.samples);
                values.GetParamsValues().SetAt(block.changedParam, block.changedValue);
            }
            CDynamicAudioStreams inputs;
            inputs.SetCount(2, false);
            for (int channel = 0; channel < 2; ++channel)
            {
                inputs.GetVector()[channel].SetSamplesCount(block.samples, false);
                float* data = inputs.GetVector()[channel].GetData();
                for (int sample = 0; sample < block.samples; ++sample)
                    data[sample] = noise(random);
            }
            CDynamicAudioStreams expected;
            CDynamicAudioStreams actual;
            expected.SetCount(8, false);
            actual.SetCount(8, false);
            for (int channel = 0; channel < 8; ++channel)
            {
                expected.GetVector()[channel].SetSamplesCount(block.samples, false);
                actual.GetVector()[channel].SetSamplesCount(block.samples, false);
            }
            CProcessContext context;
            context.inputs = &inputs;
            context.samplesCount = block.samples;
            context.inputChanges = block.changedParam >= 0 ? &changes : nullptr;
            context.outputs = &expected;
            reference.Process(context);
            context.outputs = &actual;
            group.Process(context);
            ExpectSameBits(expected, actual, block.samples);
            wholeBlocks += block.changedParam >= 0 ? 0 : 1;
            EXPECT_EQ(summer->wholeBlocks, wholeBlocks);
        }
    }
}

// The whole-block sum writes its first source over a target that the pass's clear would make
// silent; a target longer than the block is cleared up to the block's end, stays audible, and is
// added to. Either way the bits and the silent flags are the per-branch calls', -0.0 included (a
// copy keeps it, an addition to a cleared 0.0 does not), and what lies beyond the block stays.
TEST(MultiBusSummerTest, WholeBlockSumsOverwriteOnlyTargetsTheClearSilences)
{
    constexpr int kBlock = 19;
    constexpr int kChannels = 2;
    for (const int targetSamples : {kBlock, kBlock + 5})
    {
        SCOPED_TRACE(targetSamples);
        CMultiBusSummer whole({kChannels, 2, 1, 0, true});
        CMultiBusSummer perBranch({kChannels, 2, 1, 0, true});
        CEffectTestDriver wholeDriver(whole);
        CEffectTestDriver perBranchDriver(perBranch);
        wholeDriver.Initialize();
        perBranchDriver.Initialize();
        // Channel 0: -0.0 from the first branch, the second silent; channel 1: 1.5 + -0.0.
        CDynamicAudioStreams branches[2];
        for (CDynamicAudioStreams& branch : branches)
        {
            branch.SetCount(kChannels, false);
            for (int channel = 0; channel < kChannels; ++channel)
                branch.GetVector()[channel].SetSamplesCount(kBlock, false);
        }
        std::fill_n(branches[0].GetVector()[0].GetData(), kBlock, -0.0f);
        std::fill_n(branches[0].GetVector()[1].GetData(), kBlock, 1.5f);
        branches[1].GetVector()[0].SetSilent(true);
        std::fill_n(branches[1].GetVector()[1].GetData(), kBlock, -0.0f);
        CDynamicAudioStreams wholeOut;
        CDynamicAudioStreams perBranchOut;
        for (CDynamicAudioStreams* outputs : {&wholeOut, &perBranchOut})
        {
            outputs->SetCount(kChannels, false);
            for (int channel = 0; channel < kChannels; ++channel)
            {
                outputs->GetVector()[channel].SetSamplesCount(targetSamples, false);
                std::fill_n(outputs->GetVector()[channel].GetData(), targetSamples, kStale);
            }
        }
        const Mirren::Audio::DSP::IConstAudioStreams* pointers[] = {&branches[0], &branches[1]};
        ASSERT_TRUE(whole.SumBranches(pointers, 2, kChannels, wholeOut, kBlock));
        CProcessContext marker;
        marker.samplesCount = -1;
        perBranch.Process(marker);
        for (CDynamicAudioStreams& branch : branches)
        {
            CProcessContext context;
            context.inputs = &branch;
            context.outputs = &perBranchOut;
            context.samplesCount = kBlock;
            perBranch.Process(context);
        }
        ExpectSameBits(perBranchOut, wholeOut, targetSamples);
        const float first = wholeOut.GetAt(0).GetData()[0];
        EXPECT_EQ(std::signbit(first), targetSamples == kBlock);
    }
}

// A stream seen only through the interface, over a work stream or over every second float of an
// interleaved buffer: the whole-block sum reads work streams' fields inline and must read any
// other kind through the interface to the same result.
class CInterfaceStream : public virtual Mirren::Audio::DSP::IAudioStream
{
public:
    explicit CInterfaceStream(Mirren::Audio::DSP::IAudioStream& stream) : stream(stream) {}

    [[nodiscard]] float* GetData() noexcept override { return stream.GetData(); }
    [[nodiscard]] const float* GetData() const noexcept override
    {
        return std::as_const(stream).GetData();
    }
    [[nodiscard]] int GetSamplesCount() const noexcept override { return stream.GetSamplesCount(); }
    [[nodiscard]] int GetIncrement() const noexcept override { return stream.GetIncrement(); }
    [[nodiscard]] bool IsSilent() const noexcept override { return stream.IsSilent(); }
    void SetSilent(bool silent) noexcept override { stream.SetSilent(silent); }

private:
    Mirren::Audio::DSP::IAudioStream& stream;
};

// How the whole-block sum meets a branch's streams and its own outputs.
enum class EStreamKind
{
    Work,
    // Branches seen through output views over work streams, as a parallel group hands them.
    OutputView,
    Interface,
    // Branch channels every second float of an interleaved buffer (read with increment 2).
    Interleaved,
};

// The per-branch calls over work streams against the whole-block sum over streams of each kind:
// the same bits and silent flags, with branch channels audible, silent, and flagged silent or
// audible over samples that a deferred clear has yet to zero, and targets the clear silences
// (written over) or leaves audible (added to).
TEST(MultiBusSummerTest, WholeBlockSumsOfAnyStreamKindMatchThePerBranchCalls)
{
    using Mirren::Audio::DSP::CAudioStream;
    using Mirren::Audio::DSP::CAudioStreamsView;
    using Mirren::Audio::DSP::CConstAudioStreamsView;
    using Mirren::Audio::DSP::CDynamicAudioStream;
    constexpr int kBlock = 37;
    constexpr int kChannels = 2;
    constexpr uint32_t kBranches = 3;
    constexpr int kOutputs = kChannels * 2 * 2;
    for (const EStreamKind kind : {EStreamKind::Work, EStreamKind::OutputView,
                                   EStreamKind::Interface, EStreamKind::Interleaved})
    {
        for (const int targetSamples : {kBlock, kBlock + 3})
        {
            for (int rotation = 0; rotation < 4; ++rotation)
            {
                SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " kind, " +
                             std::to_string(targetSamples) + " target samples, rotation " +
                             std::to_string(rotation));
                // Branch 1 in the second group of each bus, the others in the first.
                CMultiBusSummer whole({kChannels, kBranches, 2, 1, true});
                CMultiBusSummer perBranch({kChannels, kBranches, 2, 1, true});
                CEffectTestDriver wholeDriver(whole);
                CEffectTestDriver perBranchDriver(perBranch);
                wholeDriver.Initialize();
                perBranchDriver.Initialize();
                for (CEffectTestDriver* driver : {&wholeDriver, &perBranchDriver})
                {
                    driver->SetParam(static_cast<int>(kBranches) * 2 + 1, 1.0);
                    driver->Process(0);
                }
                std::mt19937 random(static_cast<unsigned>(rotation + 1));
                std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
                CDynamicAudioStreams branches[kBranches];
                std::vector<float> interleaved[kBranches];
                for (uint32_t branch = 0; branch < kBranches; ++branch)
                {
                    branches[branch].SetCount(kChannels, false);
                    interleaved[branch].assign(2 * kBlock, 0.0f);
                    for (int channel = 0; channel < kChannels; ++channel)
                    {
                        CDynamicAudioStream& stream = branches[branch].GetVector()[channel];
                        stream.SetSamplesCount(kBlock, false);
                        float* data = stream.GetData();
                        for (int sample = 0; sample < kBlock; ++sample)
                            data[sample] = noise(random);
                        const int state =
                            (rotation + static_cast<int>(branch) * kChannels + channel) % 4;
                        // 1: silent; 2: silent over stale samples; 3: audible over them.
                        stream.SetClearDeferred(state >= 2);
                        if (state != 0)
                            stream.SetSilent(true);
                        if (state == 3)
                            stream.SetSilent(false);
                        // As the per-branch calls read it (a pending clear zeroes first).
                        const float* read = std::as_const(stream).GetData();
                        for (int sample = 0; sample < kBlock; ++sample)
                            interleaved[branch][2 * sample + channel] = read[sample];
                    }
                }
                std::vector<std::unique_ptr<Mirren::Audio::DSP::IAudioStream>> wrappers;
                CAudioStreamsView outputViews[kBranches];
                CConstAudioStreamsView views[kBranches];
                const Mirren::Audio::DSP::IConstAudioStreams* pointers[kBranches];
                for (uint32_t branch = 0; branch < kBranches; ++branch)
                {
                    pointers[branch] = &branches[branch];
                    if (kind == EStreamKind::Work)
                        continue;
                    if (kind == EStreamKind::OutputView)
                    {
                        outputViews[branch].Reserve(kChannels);
                        outputViews[branch].SetCount(kChannels);
                        for (int channel = 0; channel < kChannels; ++channel)
                            outputViews[branch].SetEntry(channel,
                                                         branches[branch].GetVector()[channel]);
                        pointers[branch] = &outputViews[branch];
                        continue;
                    }
                    views[branch].Reserve(kChannels);
                    views[branch].SetCount(kChannels);
                    for (int channel = 0; channel < kChannels; ++channel)
                    {
                        CDynamicAudioStream& stream = branches[branch].GetVector()[channel];
                        if (kind == EStreamKind::Interleaved && !stream.IsSilent())
                            wrappers.push_back(std::make_unique<CAudioStream>(
                                interleaved[branch].data(), kBlock, channel, 2));
                        else
                            wrappers.push_back(std::make_unique<CInterfaceStream>(stream));
                        views[branch].SetEntry(channel, *wrappers.back());
                    }
                    pointers[branch] = &views[branch];
                }
                CDynamicAudioStreams wholeOut;
                CDynamicAudioStreams perBranchOut;
                for (CDynamicAudioStreams* outputs : {&wholeOut, &perBranchOut})
                {
                    outputs->SetCount(kOutputs, false);
                    for (int channel = 0; channel < kOutputs; ++channel)
                    {
                        outputs->GetVector()[channel].SetSamplesCount(targetSamples, false);
                        std::fill_n(outputs->GetVector()[channel].GetData(), targetSamples,
                                    kStale);
                    }
                }
                CAudioStreamsView outputView;
                outputView.Reserve(kOutputs);
                outputView.SetCount(kOutputs);
                std::vector<CInterfaceStream> targets;
                targets.reserve(kOutputs);
                for (int channel = 0; channel < kOutputs; ++channel)
                {
                    targets.emplace_back(wholeOut.GetVector()[channel]);
                    outputView.SetEntry(channel, targets.back());
                }
                const bool workTargets =
                    kind == EStreamKind::Work || kind == EStreamKind::OutputView;
                Mirren::Audio::DSP::IAudioStreams& wholeTargets =
                    workTargets ? static_cast<Mirren::Audio::DSP::IAudioStreams&>(wholeOut)
                                : outputView;
                ASSERT_TRUE(whole.SumBranches(pointers, static_cast<int32_t>(kBranches), kChannels,
                                              wholeTargets, kBlock));
                CProcessContext marker;
                marker.samplesCount = -1;
                perBranch.Process(marker);
                for (CDynamicAudioStreams& branch : branches)
                {
                    CProcessContext context;
                    context.inputs = &branch;
                    context.outputs = &perBranchOut;
                    context.samplesCount = kBlock;
                    perBranch.Process(context);
                }
                ExpectSameBits(perBranchOut, wholeOut, targetSamples);
            }
        }
    }
}

// Noise over many binary orders of magnitude, so that any change in the order of the additions
// changes bits.
void FillWideRangeNoise(CDynamicAudioStreams& streams, int channels, int samples,
                        std::mt19937& random)
{
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-24, 24);
    streams.SetCount(channels, false);
    for (int channel = 0; channel < channels; ++channel)
    {
        streams.GetVector()[channel].SetSamplesCount(samples, false);
        float* data = streams.GetVector()[channel].GetData();
        for (int sample = 0; sample < samples; ++sample)
            data[sample] = std::ldexp(mantissa(random), exponent(random));
    }
}

// The whole-block sum on the processor's widest registers and on SSE2 registers must give the
// bits of a plain float loop adding the branches in order, for one branch up to nine and lengths
// around the register widths and steps (where the processor has no AVX2, both run SSE2).
TEST(MultiBusSummerTest, WideAndNarrowWholeBlockSumsGiveThePlainLoopsBits)
{
    constexpr uint32_t kMaxBranches = 9;
    constexpr int kChannels = 2;
    const int kLengths[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 63, 100, 257};
    std::mt19937 random(11);
    for (uint32_t branchCount = 1; branchCount <= kMaxBranches; ++branchCount)
    {
        CMultiBusSummer wide({kChannels, branchCount, 1, 0, true, true});
        CMultiBusSummer narrow({kChannels, branchCount, 1, 0, true, false});
        CEffectTestDriver wideDriver(wide);
        CEffectTestDriver narrowDriver(narrow);
        wideDriver.Initialize();
        narrowDriver.Initialize();
        for (const int length : kLengths)
        {
            SCOPED_TRACE(std::to_string(branchCount) + " branches, " + std::to_string(length));
            std::vector<CDynamicAudioStreams> branches(branchCount);
            std::vector<const Mirren::Audio::DSP::IConstAudioStreams*> pointers;
            for (CDynamicAudioStreams& branch : branches)
            {
                FillWideRangeNoise(branch, kChannels, length, random);
                pointers.push_back(&branch);
            }
            CDynamicAudioStreams wideOut;
            CDynamicAudioStreams narrowOut;
            FillWideRangeNoise(wideOut, kChannels, length, random);
            FillWideRangeNoise(narrowOut, kChannels, length, random);
            ASSERT_TRUE(wide.SumBranches(pointers.data(), static_cast<int32_t>(branchCount),
                                         kChannels, wideOut, length));
            ASSERT_TRUE(narrow.SumBranches(pointers.data(), static_cast<int32_t>(branchCount),
                                           kChannels, narrowOut, length));
            for (int channel = 0; channel < kChannels; ++channel)
            {
                std::vector<float> expected(static_cast<size_t>(length));
                for (int sample = 0; sample < length; ++sample)
                {
                    float sum = branches[0].GetAt(channel).GetData()[sample];
                    for (uint32_t branch = 1; branch < branchCount; ++branch)
                        sum += branches[branch].GetAt(channel).GetData()[sample];
                    expected[static_cast<size_t>(sample)] = sum;
                }
                const size_t bytes = sizeof(float) * static_cast<size_t>(length);
                EXPECT_EQ(std::memcmp(wideOut.GetAt(channel).GetData(), expected.data(), bytes), 0)
                    << "wide, channel " << channel;
                EXPECT_EQ(std::memcmp(narrowOut.GetAt(channel).GetData(), expected.data(), bytes),
                          0)
                    << "narrow, channel " << channel;
            }
        }
    }
}

} // namespace
} // namespace PluginsFilters
