#include "Mirren/Audio/DSP/Filters/BusSelector.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// What each output shows, input channel c carrying c + 1 (0 for silence).
std::vector<float> RunBus(int inputs, int outputs, double bus)
{
    CBusSelector selector({2, 4});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, bus);
    driver.Initialize(inputs, outputs);
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    std::vector<float> result;
    for (int output = 0; output < driver.GetOutputsCount(); ++output)
        result.push_back(driver.Output(output, 7));
    return result;
}

TEST(BusSelectorTest, PassesTheSelectedBus)
{
    const struct
    {
        int inputs;
        int outputs;
        double bus;
        std::vector<float> expected;
    } kCases[] = {
        {-1, -1, 0.0, {1, 2, 3, 4}},  {-1, -1, 1.0, {5, 6, 7, 8}},
        {-1, -1, 2.0, {0, 0, 0, 0}}, // the top value lies beyond the inputs
        {-1, -1, 0.5, {5, 6, 7, 8}}, // half away from zero
        {-1, -1, 0.49, {1, 2, 3, 4}}, {-1, -1, -3.0, {1, 2, 3, 4}}, // limited to the range
        {-1, -1, NAN, {1, 2, 3, 4}},  {-1, -1, 1e300, {0, 0, 0, 0}},
        {8, 2, 1.0, {5, 6}},        // fewer outputs take the first channels of the bus
        {6, -1, 1.0, {5, 6, 0, 0}}, // fewer inputs silence what lies beyond
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.inputs << "/" << c.outputs << " bus " << c.bus);
        EXPECT_EQ(RunBus(c.inputs, c.outputs, c.bus), c.expected);
    }
}

TEST(BusSelectorTest, DescribesItsParameter)
{
    CBusSelector selector({2, 4});
    const IConstParamInfos& params = selector.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 1);
    EXPECT_STREQ(params.GetAt(0).GetName(), "Bus");
    EXPECT_EQ(params.GetAt(0).GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(params.GetAt(0).GetMin(), 0.0);
    EXPECT_EQ(params.GetAt(0).GetMax(), 2.0);
    EXPECT_EQ(params.GetAt(0).GetDefault(), 0.0);
    char* text = nullptr;
    params.GetAt(0).GetValueToText()->ValueToText(1.0, &text);
    EXPECT_STREQ(text, "1");
    delete[] text;
    EXPECT_EQ(selector.GetProcessInfo()->GetInputsInfo().GetCount(), 8);
    EXPECT_EQ(selector.GetProcessInfo()->GetOutputsInfo().GetCount(), 4);
    EXPECT_TRUE(selector.IgnoresBypass(CProcessContext()));
    EXPECT_STREQ(selector.GetProductInfo()->GetName(), "Bus selector");
}

TEST(BusSelectorTest, SilentSourceAndEmptyValueSet)
{
    CBusSelector selector({2, 1});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, 1.0);
    driver.Initialize();
    driver.Process(8);
    driver.GetInputs().GetAt(1).SetSilent(true);
    CProcessContext context = driver.GetContext();
    selector.Process(context);
    EXPECT_TRUE(driver.GetOutputs().GetAt(0).IsSilent());

    // A set without values keeps the bus.
    CFilterProperties empty;
    empty.SetKindCount(kInputKindParams, 0, false);
    selector.UpdateInputs(empty);
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), 2.0f);
}

// The mixer hands the selector work streams, which it copies through their own type; views on
// plain buffers take the stream interface. Whatever the flags say over stale samples, both must
// leave the outputs with the same samples and flags.
TEST(BusSelectorTest, WorkStreamsAndViewsGiveTheSameOutputs)
{
    constexpr int kSamples = 8;
    const struct
    {
        const char* name;
        // Input 1, the selected bus, flagged silent over stale samples (deferred clearing).
        bool silentSource;
        // Output 0 flagged silent over stale samples.
        bool silentTarget;
        int n;
    } kCases[] = {
        {"audible", false, false, kSamples},
        {"silent source", true, false, kSamples},
        {"silent source into a silent target", true, true, kSamples},
        {"audible into a silent target", false, true, kSamples},
        {"silent source, a shorter block", true, false, 5},
        {"audible, a shorter block", false, true, 5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CBusSelector selector({2, 1});
        CEffectTestDriver driver(selector);
        driver.SetParam(0, 1.0);
        driver.Initialize();
        driver.SetInputSignal([](int channel, int sample) { return channel + 0.5f * sample; });
        driver.Process(kSamples);
        CDynamicAudioStream& source = driver.GetInputs().GetVector()[1];
        CDynamicAudioStream& target = driver.GetOutputs().GetVector()[0];
        std::vector<float> sourceBuffer(source.GetData(), source.GetData() + kSamples);
        std::vector<float> targetBuffer(kSamples, -2.0f);
        std::copy(targetBuffer.begin(), targetBuffer.end(), target.GetData());
        CAudioStream viewStreams[2] = {CAudioStream(sourceBuffer.data(), kSamples),
                                       CAudioStream(sourceBuffer.data(), kSamples)};
        CAudioStream targetView(targetBuffer.data(), kSamples);
        for (CDynamicAudioStream* stream : {&source, &target})
            stream->SetClearDeferred(true);
        viewStreams[1].SetClearDeferred(true);
        targetView.SetClearDeferred(true);
        if (c.silentSource)
        {
            source.SetSilent(true);
            viewStreams[1].SetSilent(true);
        }
        if (c.silentTarget)
        {
            target.SetSilent(true);
            targetView.SetSilent(true);
        }
        CProcessContext context = driver.GetContext();
        context.samplesCount = c.n;
        selector.Process(context);
        CAudioStreams viewInputs(2, viewStreams, false);
        CAudioStreams viewOutputs(1, &targetView, false);
        selector.Process(CProcessContext{&viewInputs, &viewOutputs, c.n});

        EXPECT_EQ(target.IsSilent(), targetView.IsSilent());
        EXPECT_EQ(source.IsSilent(), viewStreams[1].IsSilent());
        for (int sample = 0; sample < kSamples; ++sample)
            EXPECT_EQ(target.GetData()[sample], targetView.GetData()[sample]) << sample;
    }
}

// A chain hands the selector its views, whose entries it reads on the views' own type; the
// entries may be streams of any kind, each copied as its kind asks. Every output must show its
// own source's samples, and the one beyond the inputs silence.
TEST(BusSelectorTest, ChainViewsOverStreamsOfEveryKind)
{
    constexpr int kSamples = 8;
    CBusSelector selector({2, 3});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, 1.0);
    driver.Initialize(5, 3);
    driver.Process(kSamples);

    // Inputs 3 and 4 (bus 1's first two channels) are a work stream and a plain buffer; bus 1's
    // third channel lies beyond the five inputs.
    CDynamicAudioStream workInputs[4];
    std::vector<float> plainInput(kSamples);
    for (int input = 0; input < 4; ++input)
    {
        workInputs[input].SetSamplesCount(kSamples, false);
        for (int sample = 0; sample < kSamples; ++sample)
            workInputs[input].GetData()[sample] = 10.0f * input + sample;
    }
    for (int sample = 0; sample < kSamples; ++sample)
        plainInput[sample] = 40.0f + sample;
    CAudioStream plain(plainInput.data(), kSamples);
    CConstAudioStreamsView inputs;
    inputs.Reserve(5);
    inputs.SetCount(5);
    for (int input = 0; input < 4; ++input)
        inputs.SetEntry(input, workInputs[input]);
    inputs.SetEntry(4, plain);

    CDynamicAudioStream workOutputs[2];
    std::vector<float> plainOutput(kSamples, -1.0f);
    CAudioStream plainTarget(plainOutput.data(), kSamples);
    for (CDynamicAudioStream& output : workOutputs)
    {
        output.SetSamplesCount(kSamples, false);
        std::fill_n(output.GetData(), kSamples, -1.0f);
    }
    CAudioStreamsView outputs;
    outputs.Reserve(3);
    outputs.SetCount(3);
    outputs.SetEntry(0, plainTarget);
    outputs.SetEntry(1, workOutputs[0]);
    outputs.SetEntry(2, workOutputs[1]);

    selector.Process(CProcessContext{&inputs, &outputs, kSamples});
    for (int sample = 0; sample < kSamples; ++sample)
    {
        EXPECT_EQ(plainOutput[sample], 30.0f + sample) << sample;
        EXPECT_EQ(workOutputs[0].GetData()[sample], 40.0f + sample) << sample;
    }
    EXPECT_TRUE(workOutputs[1].IsSilent());
    EXPECT_FALSE(workOutputs[0].IsSilent());
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
