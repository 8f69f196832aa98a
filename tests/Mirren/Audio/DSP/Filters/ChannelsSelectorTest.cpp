#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/AudioStreamsView.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// Two streams that lie wherever the test put them (on inputs, say), handed as one collection.
class CTwoStreams : public virtual IAudioStreams
{
public:
    explicit CTwoStreams(IAudioStream** streams) : streams(streams) {}
    [[nodiscard]] int GetCount() const override { return 2; }
    [[nodiscard]] const IAudioStream& GetAt(int index) const override { return *streams[index]; }
    [[nodiscard]] IAudioStream& GetAt(int index) override { return *streams[index]; }

private:
    IAudioStream** streams;
};

std::string ChannelsSelectorText(const IFilter& filter, int index, double value)
{
    char* text = nullptr;
    filter.GetInputParamsInfo().GetAt(index).GetValueToText()->ValueToText(value, &text);
    const std::string result(text);
    delete[] text;
    return result;
}

// Parameters 0, 1 ... take the values, in order.
void SetValues(CEffectTestDriver& driver, std::initializer_list<double> values)
{
    int index = 0;
    for (double value : values)
        driver.SetParam(index++, value);
}

TEST(ChannelsSelectorTest, DescribesChannelsAndSources)
{
    CChannelsSelector selector({4, 2, true});
    const IConstParamInfos& params = selector.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), 3);
    EXPECT_STREQ(params.GetAt(0).GetName(), "Channels");
    EXPECT_STREQ(params.GetAt(1).GetName(), "Input 0");
    EXPECT_STREQ(params.GetAt(2).GetName(), "Input 1");
    const struct
    {
        int index;
        double minimum;
        double maximum;
        double defaultValue;
    } kRanges[] = {{0, 1.0, 2.0, 2.0}, {1, -1.0, 3.0, 0.0}, {2, -1.0, 3.0, 1.0}};
    for (const auto& c : kRanges)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(params.GetAt(c.index).GetType(), DataModel::Objects::kParamTypeInteger);
        EXPECT_EQ(params.GetAt(c.index).GetMin(), c.minimum);
        EXPECT_EQ(params.GetAt(c.index).GetMax(), c.maximum);
        EXPECT_EQ(params.GetAt(c.index).GetDefault(), c.defaultValue);
    }
    EXPECT_EQ(ChannelsSelectorText(selector, 0, 1.0), "Mono");
    EXPECT_EQ(ChannelsSelectorText(selector, 0, 2.0), "Stereo");
    EXPECT_EQ(ChannelsSelectorText(selector, 1, -1.0), "None");
    EXPECT_EQ(ChannelsSelectorText(selector, 1, 0.0), "Channel 1");
    EXPECT_EQ(ChannelsSelectorText(selector, 2, 3.0), "Channel 4");

    // Three outputs show the count as a number; without the flag there is no count.
    EXPECT_EQ(ChannelsSelectorText(CChannelsSelector({4, 3, true}), 0, 3.0), "3");
    const CChannelsSelector plain({4, 2, false});
    ASSERT_EQ(plain.GetInputParamsInfo().GetCount(), 2);
    EXPECT_STREQ(plain.GetInputParamsInfo().GetAt(0).GetName(), "Input 0");

    EXPECT_TRUE(selector.IgnoresBypass(CProcessContext()));
    EXPECT_STREQ(selector.GetProductInfo()->GetName(), "Channels selector");
    EXPECT_EQ(selector.GetProcessInfo()->GetInputsInfo().GetCount(), 4);
    EXPECT_EQ(selector.GetProcessInfo()->GetOutputsInfo().GetCount(), 2);
}

TEST(ChannelsSelectorTest, RoutesAndFoldsToMono)
{
    const struct
    {
        std::initializer_list<double> values;
        float first;
        float second;
    } kCases[] = {
        {{2.0, 0.0, 1.0}, 1.0f, 2.0f},  // the defaults: identity
        {{2.0, 3.0, -1.0}, 4.0f, 0.0f}, // input 3, then none
        {{1.0, 3.0, -1.0}, 4.0f, 4.0f}, // mono: output 0's source everywhere
        {{2.0, 2.5, 1.0}, 4.0f, 2.0f},  // half away from zero
        {{2.0, -0.5, 1.0}, 0.0f, 2.0f}, {{2.0, -1.4, 1.0}, 0.0f, 2.0f},
        {{2.0, NAN, 9.0}, 0.0f, 4.0f}, // NaN is the minimum; beyond the range the maximum
        {{0.0, 1.0, 2.0}, 2.0f, 2.0f}, // a count below 1 is mono
        {{NAN, 1.0, 2.0}, 2.0f, 2.0f},  {{7.0, 1.0, 2.0}, 2.0f, 3.0f}, // above M, stereo
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << *c.values.begin() << ", " << *(c.values.begin() + 1));
        CChannelsSelector selector({4, 2, true});
        CEffectTestDriver driver(selector);
        driver.Initialize();
        // Input channel c carries c + 1, so an output shows its source (0 for none).
        driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
        SetValues(driver, c.values);
        driver.Process(16);
        EXPECT_EQ(driver.Output(0, 15), c.first);
        EXPECT_EQ(driver.Output(1, 15), c.second);
    }
}

// Each step changes the values before its block; the block must follow at once, whichever of
// the count and the sources changed, and a clone must follow its original's last choice.
TEST(ChannelsSelectorTest, ChangedSelectionReachesTheNextBlock)
{
    const struct
    {
        const char* name;
        int param;
        double value;
        float first;
        float second;
    } kSteps[] = {
        {"stereo from 1 and 2", 1, 1.0, 2.0f, 2.0f},
        {"mono takes output 0's source", 0, 1.0, 2.0f, 2.0f},
        {"a new source in mono reaches both", 1, 3.0, 4.0f, 4.0f},
        {"output 1's source waits for stereo", 2, 0.0, 4.0f, 4.0f},
        {"stereo again", 0, 2.0, 4.0f, 1.0f},
        {"none", 2, -1.0, 4.0f, 0.0f},
        {"mono over none", 0, 1.0, 4.0f, 4.0f},
    };
    CChannelsSelector selector({4, 2, true});
    CEffectTestDriver driver(selector);
    driver.Initialize();
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.name);
        driver.SetParam(step.param, step.value);
        driver.Process(8);
        EXPECT_EQ(driver.Output(0, 7), step.first);
        EXPECT_EQ(driver.Output(1, 7), step.second);
    }

    // The clone runs on the same streams, without values of its own.
    std::unique_ptr<IFilter> clone(selector.Clone());
    CDynamicAudioStreams& outputs = driver.GetOutputs();
    ClearAudioStreams(outputs, 8);
    clone->Process(CProcessContext{&driver.GetInputs(), &outputs, 8});
    EXPECT_EQ(driver.Output(0, 7), 4.0f);
    EXPECT_EQ(driver.Output(1, 7), 4.0f);
}

// Audible outputs are written straight from the inputs: a clone must take its original's
// sources there as well, on a block without values of its own.
TEST(ChannelsSelectorTest, ACloneRoutesAudibleOutputsAsItsOriginal)
{
    const struct
    {
        std::initializer_list<double> values;
        float first;
        float second;
    } kCases[] = {
        {{2.0, 3.0, -1.0}, 4.0f, 0.0f}, // input 3, then none
        {{1.0, 2.0, 0.0}, 3.0f, 3.0f},  // mono from input 2
        {{2.0, 1.0, 0.0}, 2.0f, 1.0f},  // crossed
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << *c.values.begin() << ", " << *(c.values.begin() + 1));
        CChannelsSelector selector({4, 2, true});
        CEffectTestDriver driver(selector);
        driver.Initialize();
        driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
        SetValues(driver, c.values);
        driver.Process(8);
        std::unique_ptr<IFilter> clone(selector.Clone());
        CDynamicAudioStreams& outputs = driver.GetOutputs();
        for (int channel = 0; channel < outputs.GetCount(); ++channel)
            std::fill_n(outputs.GetAt(channel).GetData(), 8, -7.0f);
        clone->Process(CProcessContext{&driver.GetInputs(), &outputs, 8});
        EXPECT_EQ(driver.Output(0, 7), c.first);
        EXPECT_EQ(driver.Output(1, 7), c.second);
    }
}

TEST(ChannelsSelectorTest, SilentSourceGivesSilentOutput)
{
    CChannelsSelector selector({2, 2, false});
    CEffectTestDriver driver(selector);
    driver.Initialize();
    driver.SetParam(1, -1.0);
    driver.Process(16);
    EXPECT_FALSE(driver.GetOutputs().GetAt(0).IsSilent());
    EXPECT_TRUE(driver.GetOutputs().GetAt(1).IsSilent());
}

TEST(ChannelsSelectorTest, InputsAndOutputsMayBeTheSameStreams)
{
    CChannelsSelector selector({2, 2, false});
    CEffectTestDriver driver(selector);
    driver.Initialize();
    driver.SetParam(0, 1.0);
    driver.SetParam(1, 0.0);
    driver.SetInputSignal([](int channel, int sample) { return channel * 10.0f + sample; });
    driver.Process(8);
    CDynamicAudioStreams& streams = driver.GetInputs();
    const CProcessContext context{&streams, &streams, 8};
    selector.Process(context);
    for (int sample = 0; sample < 8; ++sample)
    {
        EXPECT_EQ(streams.GetAt(0).GetData()[sample], 10.0f + sample);
        EXPECT_EQ(streams.GetAt(1).GetData()[sample], 0.0f + sample);
    }
}

TEST(ChannelsSelectorTest, BlockLongerThanTheSetUpIsRoutedWhole)
{
    CChannelsSelector selector({2, 2, false});
    CEffectTestDriver driver(selector);
    driver.Initialize(-1, -1, 128);
    driver.SetParam(0, 1.0);
    driver.SetInputSignal([](int channel, int sample) { return channel * 1000.0f + sample; });
    driver.Process(256);
    for (int sample : {0, 127, 128, 255})
    {
        EXPECT_EQ(driver.Output(0, sample), 1000.0f + sample);
        EXPECT_EQ(driver.Output(1, sample), 1000.0f + sample);
    }
}

TEST(ChannelsSelectorTest, SourcesBeyondTheBlockAreNone)
{
    // Initialized with 2 of its 4 inputs: sources 2 and 3 are none.
    CChannelsSelector selector({4, 2, false});
    CEffectTestDriver driver(selector);
    driver.SetParam(0, 3.0);
    driver.SetParam(1, 1.0);
    driver.Initialize(2, -1);
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), 0.0f);
    EXPECT_EQ(driver.Output(1, 7), 2.0f);

    // All 4 inputs configured, but a block carrying only 2 streams.
    CChannelsSelector wide({4, 2, false});
    CEffectTestDriver wideDriver(wide);
    wideDriver.SetParam(0, 3.0);
    wideDriver.SetParam(1, 1.0);
    wideDriver.Initialize();
    wideDriver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    wideDriver.Process(8);
    EXPECT_EQ(wideDriver.Output(0, 7), 4.0f);
    wideDriver.GetInputs().SetCount(2, false);
    CProcessContext context = wideDriver.GetContext();
    wide.Process(context);
    EXPECT_EQ(wideDriver.Output(0, 7), 0.0f);
    EXPECT_EQ(wideDriver.Output(1, 7), 2.0f);
}

TEST(ChannelsSelectorTest, ShortValueSetTakesOnlyTheValuesPresent)
{
    CChannelsSelector selector({4, 2, true});
    CEffectTestDriver driver(selector);
    driver.Initialize();
    driver.SetInputSignal([](int channel, int) { return channel + 1.0f; });
    // The count and one source: output 1 keeps its source.
    CFilterProperties values;
    values.SetKindCount(kInputKindParams, 2, false);
    values.GetParamsValues().SetAt(0, 2.0);
    values.GetParamsValues().SetAt(1, 3.0);
    values.GetDirty(kInputKindParams).GetAt(0).SetDirty();
    selector.UpdateInputs(values);
    driver.Process(8);
    EXPECT_EQ(driver.Output(0, 7), 4.0f);
    EXPECT_EQ(driver.Output(1, 7), 2.0f);
}

// Work streams each own their buffer, so a block on work streams alone never checks addresses;
// a view lying on a work stream's buffer must still be seen overlapping it. Output 0 is such a
// view on input 1's buffer, which output 1 reads: output 1 must get input 1's samples from
// before the block.
TEST(ChannelsSelectorTest, AViewOnAWorkStreamsBufferIsSeenOverlapping)
{
    constexpr int kSamples = 8;
    CChannelsSelector selector({2, 2, false});
    CEffectTestDriver driver(selector);
    driver.Initialize();
    driver.Process(kSamples);
    driver.SetInputSignal([](int channel, int sample) { return 10.0f * channel + sample; });
    driver.Process(kSamples);
    CDynamicAudioStreams& inputs = driver.GetInputs();
    CDynamicAudioStream ownOutput;
    ownOutput.SetSamplesCount(kSamples, false);
    const CDynamicAudioStream& second = inputs.GetVector()[1];
    CAudioStream onSecond(const_cast<float*>(second.GetData()), kSamples);
    IAudioStream* outputStreams[] = {&onSecond, &ownOutput};
    CTwoStreams outputs(outputStreams);
    selector.Process(CProcessContext{&inputs, &outputs, kSamples});
    for (int sample = 0; sample < kSamples; ++sample)
    {
        EXPECT_EQ(onSecond.GetData()[sample], 0.0f + sample);
        EXPECT_EQ(ownOutput.GetData()[sample], 10.0f + sample);
    }
}

// Streams laid on one buffer in every way that matters to the order of reads and writes: apart,
// in place, an output on another output's source, partly overlapping, interleaved. Every output
// must get what its source held before the block, whichever way the selector goes.
TEST(ChannelsSelectorTest, OutputsLyingOnInputsGetTheSourcesBeforeTheBlock)
{
    constexpr int kSamples = 8;
    constexpr int kPoolSize = 200;
    // Where a stream starts in the pool, and its stride.
    struct CPlace
    {
        int offset;
        int increment;
    };
    const struct
    {
        const char* name;
        CPlace inputs[3];
        CPlace outputs[2];
        double sources[2];
        // An input flagged silent (its samples then zeros), -1 for none.
        int silentInput = -1;
    } kCases[] = {
        {"apart", {{0, 1}, {10, 1}, {20, 1}}, {{100, 1}, {110, 1}}, {2.0, 0.0}},
        {"in place", {{0, 1}, {10, 1}, {20, 1}}, {{0, 1}, {10, 1}}, {0.0, 1.0}},
        {"swapped in place", {{0, 1}, {10, 1}, {20, 1}}, {{0, 1}, {10, 1}}, {1.0, 0.0}},
        {"on its own source twice read",
         {{0, 1}, {10, 1}, {20, 1}},
         {{10, 1}, {100, 1}},
         {1.0, 1.0}},
        {"on a later output's source", {{0, 1}, {10, 1}, {20, 1}}, {{20, 1}, {100, 1}}, {0.0, 2.0}},
        {"on an earlier output's source",
         {{0, 1}, {10, 1}, {20, 1}},
         {{100, 1}, {0, 1}},
         {0.0, 2.0}},
        {"a sample late on its source", {{0, 1}, {10, 1}, {20, 1}}, {{1, 1}, {100, 1}}, {0.0, 1.0}},
        {"none, on a later output's source",
         {{0, 1}, {10, 1}, {20, 1}},
         {{10, 1}, {100, 1}},
         {-1.0, 1.0}},
        {"interleaved, crossed", {{0, 2}, {1, 2}, {40, 1}}, {{1, 2}, {0, 2}}, {0.0, 1.0}},
        {"interleaved, apart", {{0, 2}, {1, 2}, {40, 1}}, {{100, 2}, {101, 2}}, {1.0, 2.0}},
        {"one sample each", {{0, 0}, {10, 1}, {20, 1}}, {{100, 0}, {110, 1}}, {1.0, 0.0}},
        {"silent source on a later output",
         {{0, 1}, {10, 1}, {20, 1}},
         {{100, 1}, {20, 1}},
         {2.0, 0.0},
         2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CChannelsSelector selector({3, 2, false});
        CEffectTestDriver driver(selector);
        driver.Initialize();
        driver.SetParam(0, c.sources[0]);
        driver.SetParam(1, c.sources[1]);
        driver.Process(kSamples);

        std::vector<float> pool(kPoolSize, -1.0f);
        CAudioStream inputStreams[3];
        CAudioStream outputStreams[2];
        float before[3][kSamples];
        for (int input = 0; input < 3; ++input)
        {
            const CPlace place = c.inputs[input];
            inputStreams[input] =
                CAudioStream(pool.data(), kSamples, place.offset, place.increment);
            for (int sample = 0; sample < kSamples; ++sample)
                pool[place.offset + sample * place.increment] = 100.0f * (input + 1) + sample;
        }
        if (c.silentInput >= 0)
            inputStreams[c.silentInput].SetSilent(true);
        // What each input reads, once every input has been laid on the pool.
        for (int input = 0; input < 3; ++input)
        {
            for (int sample = 0; sample < kSamples; ++sample)
                before[input][sample] =
                    pool[c.inputs[input].offset + sample * c.inputs[input].increment];
        }
        for (int output = 0; output < 2; ++output)
        {
            outputStreams[output] = CAudioStream(pool.data(), kSamples, c.outputs[output].offset,
                                                 c.outputs[output].increment);
        }
        CAudioStreams inputs(3, inputStreams, false);
        CAudioStreams outputs(2, outputStreams, false);
        selector.Process(CProcessContext{&inputs, &outputs, kSamples});
        for (int output = 0; output < 2; ++output)
        {
            const IAudioStream& stream = outputs.GetAt(output);
            const int source = static_cast<int>(c.sources[output]);
            // A stride of 0 holds sample 0 only.
            const int written = stream.GetIncrement() == 0 ? 1 : kSamples;
            for (int sample = 0; sample < written; ++sample)
            {
                const float expected = source < 0 ? 0.0f : before[source][sample];
                const float actual =
                    stream.IsSilent() ? 0.0f : stream.GetData()[sample * stream.GetIncrement()];
                EXPECT_EQ(actual, expected) << output << " " << sample;
            }
        }
    }
}

// Work streams as both inputs and outputs, each output one of the inputs or a stream of its own,
// in every order of reads and writes that matters, with silent sources and a silent output.
// Every output must end as a copy of what its source held before the block would leave it:
// the source's samples, or silent for none and for a silent source.
TEST(ChannelsSelectorTest, RoutesAmongWorkStreamsReadEachSourceBeforeTheBlock)
{
    constexpr int kSamples = 8;
    // Streams 0 .. 2 are the inputs, 3 and 4 streams of the outputs' own.
    constexpr int kOwn = 3;
    const struct
    {
        const char* name;
        int outputs[2];
        double sources[2];
        // A stream flagged silent before the block, -1 for none.
        int silentStream = -1;
    } kCases[] = {
        {"apart", {kOwn, kOwn + 1}, {2.0, 0.0}},
        {"in place", {0, 1}, {0.0, 1.0}},
        {"swapped in place", {0, 1}, {1.0, 0.0}},
        {"on its own source twice read", {1, kOwn + 1}, {1.0, 1.0}},
        {"on a later output's source", {2, kOwn + 1}, {0.0, 2.0}},
        {"on an earlier output's source", {kOwn, 0}, {0.0, 2.0}},
        {"none, on a later output's source", {1, kOwn + 1}, {-1.0, 1.0}},
        {"none, apart", {kOwn, kOwn + 1}, {-1.0, 1.0}},
        {"silent source", {kOwn, 2}, {1.0, 0.0}, 1},
        {"silent source read twice", {kOwn, kOwn + 1}, {1.0, 1.0}, 1},
        // A silent output may have a clear pending: the block goes through the work streams.
        {"silent output", {kOwn, kOwn + 1}, {1.0, 2.0}, kOwn},
        {"silent output in place", {0, 1}, {0.0, 1.0}, 0},
    };
    for (const auto& c : kCases)
    {
        // The vector interfaces, then a chain's views, whose entries are read on their own type.
        for (const bool throughViews : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.name << (throughViews ? ", views" : ""));
            CChannelsSelector selector({3, 2, false});
            CEffectTestDriver driver(selector);
            driver.Initialize();
            driver.SetParam(0, c.sources[0]);
            driver.SetParam(1, c.sources[1]);
            driver.SetInputSignal([](int channel, int sample)
                                  { return 100.0f * channel + sample; });
            driver.Process(kSamples);

            CDynamicAudioStreams& inputs = driver.GetInputs();
            CDynamicAudioStream own[2];
            CDynamicAudioStream* streams[] = {&inputs.GetVector()[0], &inputs.GetVector()[1],
                                              &inputs.GetVector()[2], &own[0], &own[1]};
            for (int stream = 0; stream < 5; ++stream)
            {
                streams[stream]->SetSamplesCount(kSamples, false);
                float* data = streams[stream]->GetData();
                for (int sample = 0; sample < kSamples; ++sample)
                    data[sample] = 100.0f * stream + sample;
            }
            if (c.silentStream >= 0)
                streams[c.silentStream]->SetSilent(true);
            IAudioStream* outputStreams[] = {streams[c.outputs[0]], streams[c.outputs[1]]};
            CTwoStreams pointers(outputStreams);
            CConstAudioStreamsView inputView;
            inputView.Reserve(3);
            inputView.SetCount(3);
            CAudioStreamsView outputView;
            outputView.Reserve(2);
            outputView.SetCount(2);
            for (int index = 0; index < 3; ++index)
                inputView.SetEntry(index, *streams[index]);
            for (int index = 0; index < 2; ++index)
                outputView.SetEntry(index, *outputStreams[index]);
            if (throughViews)
                selector.Process(CProcessContext{&inputView, &outputView, kSamples});
            else
                selector.Process(CProcessContext{&inputs, &pointers, kSamples});
            for (int output = 0; output < 2; ++output)
            {
                SCOPED_TRACE(output);
                const int source = static_cast<int>(c.sources[output]);
                const bool silent = source < 0 || source == c.silentStream;
                const IAudioStream& stream = *outputStreams[output];
                EXPECT_EQ(stream.IsSilent(), silent);
                for (int sample = 0; sample < kSamples; ++sample)
                {
                    const float expected = silent ? 0.0f : 100.0f * source + sample;
                    EXPECT_EQ(stream.GetData()[sample], expected) << sample;
                }
            }
        }
    }
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
