#include "PluginsFilters/MultiBusSummer.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterParallelizer.h"
#include "Mirren/Audio/DSP/Filters/IOBypassFilter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace PluginsFilters
