// The hosted plug-in slot around a stand-in plug-in: which slot outputs the plug-in writes,
// passes or silences, its latency per channel, and the user's latency and tail settings.
#include "Mirren/Audio/DSP/HostedPluginSlot.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValue.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Runtime/DynamicObject.h"

#include "StreamTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using Testing::FillStreams;
using Testing::SampleAt;

// Length of each test block and the yardstick for the scratch streams: a larger allocation is cut
// to this length, and one that is a sample shorter is not offered.
constexpr int kHostedPluginSlotSamples = 16;

// Output k of the stand-in plug-in reads 100 x (k + 1) plus its input k, so that each slot
// output shows whether the plug-in wrote it, with which input, or passed the slot input.
class CTestProcessor : public Plugin::IAudioProcessor
{
public:
    CTestProcessor(int inputs, int outputs) : configuration(inputs, outputs) {}

    [[nodiscard]] const IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return tail; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return latency; }
    void Process(const CProcessContext& context) noexcept override
    {
        // The counts are stored before any audio is touched, so a test can tell a missing vector
        // (-1) from an empty one (0) and from a call that never came (-2, the initial value).
        seenInputs = context.inputs == nullptr ? -1 : context.inputs->GetCount();
        seenOutputs = context.outputs == nullptr ? -1 : context.outputs->GetCount();
        if (context.outputs == nullptr)
            return;
        // The loop follows the streams received, not the configured output count, so the slot's
        // limits alone decide what is written: a 4-output plug-in in a 2-channel slot must be
        // handed 2 streams to give {101, 202}.
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float* output = context.outputs->GetAt(channel).GetData();
            for (int sample = 0; sample < context.samplesCount; ++sample)
            {
                // A channel without a matching input keeps 0, which leaves a round hundred: with
                // inputs limited to 1, output 1 reads 200 instead of 202.
                float input = 0.0f;
                if (context.inputs != nullptr && channel < context.inputs->GetCount())
                    input = SampleAt(context.inputs->GetAt(channel), sample);
                output[sample] = 100.0f * static_cast<float>(channel + 1) + input;
            }
        }
    }

    CIOConfiguration configuration;
    int32_t latency = 0;
    int32_t tail = 0;
    int seenInputs = -2;
    int seenOutputs = -2;
};

class CTestProcessingOptions : public Plugin::IAudioProcessingOptions
{
public:
    void SetInfiniteTail(bool isInfinite) override { isTailEndless = isInfinite; }
    [[nodiscard]] bool IsInfiniteTail() const override { return isTailEndless; }
    void SetLatency(int32_t samples) override { latencyOverride = samples; }
    [[nodiscard]] int32_t GetLatency() const override { return latencyOverride; }

    bool isTailEndless = false;
    // -1 means no override, so the plug-in's own latency applies; 0 is a real override and must
    // not be treated as unset.
    int32_t latencyOverride = -1;
};

// Routes nothing itself: it records the call and runs the processor on the slot's streams.
class CTestIOMap : public IProcessorIOMap
{
public:
    [[nodiscard]] int32_t GetInputsCount() const noexcept override { return inputsCount; }
    [[nodiscard]] int32_t GetOutputsCount() const noexcept override { return outputsCount; }
    [[nodiscard]] bool IsMuteUnusedChannels() const noexcept override { return isMuting; }
    // Tells which plug-in output feeds a slot channel, with -1 for none. Channels outside the
    // table also give -1: with the table {1}, output 1 feeds slot channel 0 and nothing feeds slot
    // channel 1.
    [[nodiscard]] int32_t GetOutputSource(int32_t slotChannel) const noexcept override
    {
        if (slotChannel < 0 || slotChannel >= static_cast<int>(outputSources.size()))
            return -1;
        return outputSources[static_cast<size_t>(slotChannel)];
    }
    void Process(Plugin::IAudioProcessor& processor, const CProcessContext& context,
                 IAudioStreams* spareOutputs, int32_t maxInputs,
                 int32_t maxOutputs) noexcept override
    {
        ++processCalls;
        seenSpareOutputs = spareOutputs;
        // Each call starts a fresh list, since the entries below are appended. Null spare streams
        // end the loop before they are dereferenced and leave the list empty.
        seenSpareSamples.clear();
        for (int channel = 0; spareOutputs != nullptr && channel < spareOutputs->GetCount();
             ++channel)
            seenSpareSamples.push_back(spareOutputs->GetAt(channel).GetSamplesCount());
        seenMaxInputs = maxInputs;
        seenMaxOutputs = maxOutputs;
        processor.Process(context);
    }

    // -1 leaves that side to the slot's automatic routing. A count set on one side is enough to
    // make the slot call Process.
    int32_t inputsCount = -1;
    int32_t outputsCount = -1;
    bool isMuting = false;
    std::vector<int32_t> outputSources;
    int processCalls = 0;
    // -2 marks a limit that was never received, because -1 is itself a valid limit meaning no cap.
    int32_t seenMaxInputs = -2;
    int32_t seenMaxOutputs = -2;
    IAudioStreams* seenSpareOutputs = nullptr;
    std::vector<int> seenSpareSamples;
};

// The slot value: the plug-in itself, with an I/O map and latency settings when asked for.
class CTestPluginValue : public PluginHost::IAudioPluginPropertyValue, public Plugin::IAudioPlugin
{
public:
    CTestPluginValue(int inputs, int outputs, int category)
        : processor(inputs, outputs), info("vendor", "plug-in", "1.0", "", "", category)
    {
    }

    [[nodiscard]] const void* GetInterface(const char* id) const override
    {
        return const_cast<CTestPluginValue*>(this)->GetInterface(id);
    }
    [[nodiscard]] void* GetInterface(const char* id) override
    {
        if (id == nullptr)
            return nullptr;
        // The optional interfaces are answered only when their flag is set, so one class can act
        // as a value with or without a map or settings. The cast to the interface comes before the
        // conversion to a void pointer, which keeps no type from which a base offset could be
        // applied later.
        if (hasIOMap && Core::StringEquals(id, IProcessorIOMap::kInterfaceId))
            return static_cast<IProcessorIOMap*>(&ioMap);
        if (hasProcessingOptions &&
            Core::StringEquals(id, Plugin::IAudioProcessingOptions::kInterfaceId))
            return static_cast<Plugin::IAudioProcessingOptions*>(&processingOptions);
        return Runtime::AnswerInterface<Plugin::IAudioPlugin,
                                        PluginHost::IAudioPluginPropertyValue>(*this, id);
    }
    [[nodiscard]] DataModel::Objects::IDynamicPropertyValue* Clone() const override
    {
        return nullptr;
    }
    [[nodiscard]] bool
    IsEqual(const DataModel::Objects::IDynamicPropertyValue& other) const override
    {
        return &other == this;
    }
    [[nodiscard]] const char* GetTypeId() const override
    {
        return PluginHost::IAudioPluginPropertyValue::kInterfaceId;
    }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream&) override { return true; }

    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override { return &info; }
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

    CTestProcessor processor;
    CFilterProductInfo info;
    bool hasIOMap = false;
    CTestIOMap ioMap;
    bool hasProcessingOptions = false;
    CTestProcessingOptions processingOptions;
};

// A slot value as filters receive it: shared, the test keeping one reference.
struct CSharedPluginValue
{
    CSharedPluginValue(int inputs, int outputs, int category = 0)
    {
        auto* created = new CTestPluginValue(inputs, outputs, category);
        // The typed pointer is kept before ownership moves on, because the item exposes only the
        // const base type while the tests need to set fields.
        value = created;
        Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(created);
        // Adopt takes over the reference that Create returns without adding another, so the count
        // starts at 1 and reads 2 once a slot holds the value. The reference count test rests on
        // this.
        item = Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));
    }
    CTestPluginValue* operator->() const { return value; }

    CTestPluginValue* value = nullptr;
    Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&> item;
};

// Slot input c reads c + 1 throughout.
struct CSlotBlock
{
    // A negative inputsCount gives a context with a null input vector, whereas 0 gives an empty
    // one. The context points at this object's own members, so a block must not be copied: the
    // copy's context would still refer to the original's streams.
    CSlotBlock(int inputsCount, int outputsCount)
    {
        FillStreams(inputs, inputsCount, kHostedPluginSlotSamples,
                    [](int channel, int) { return static_cast<float>(channel + 1); });
        // -1 marks samples that nobody wrote: the processor yields 100 or more, passed inputs are
        // 1 or more and silence is 0.
        FillStreams(outputs, outputsCount, kHostedPluginSlotSamples, -1.0f);
        context.inputs = inputsCount < 0 ? nullptr : &inputs;
        context.outputs = &outputs;
        context.samplesCount = kHostedPluginSlotSamples;
    }

    [[nodiscard]] std::vector<float> OutputValues() const
    {
        std::vector<float> values;
        for (int channel = 0; channel < outputs.GetCount(); ++channel)
        {
            const IAudioStream& stream = outputs.GetAt(channel);
            // Every sample of a channel must agree; the last one stands for all.
            for (int sample = 0; sample < kHostedPluginSlotSamples; ++sample)
                EXPECT_EQ(SampleAt(stream, sample), SampleAt(stream, kHostedPluginSlotSamples - 1));
            values.push_back(SampleAt(stream, kHostedPluginSlotSamples - 1));
        }
        return values;
    }

    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
    CProcessContext context;
};

// A slot output that the plug-in does not write gets a copy of its mono output up to the fan-out
// count, else the slot input of the same number, else silence. In the first row the plug-in writes
// 100 + 1 = 101 and output 1 copies it; with fan-out 1, output 1 passes its own input, 2. A muting
// map turns off both the copy and the pass, leaving 0.
TEST(HostedPluginSlotTest, ChannelsBeyondThePluginPassThroughFanOutOrFallSilent)
{
    const struct
    {
        const char* name;
        int pluginInputs, pluginOutputs;
        int slotInputs, slotOutputs;
        int maxInputs, maxOutputs, fanOut;
        bool hasMutingMap;
        std::vector<float> expected;
        int seenInputs, seenOutputs;
    } kCases[] = {
        {"mono output fans out over input 1", 1, 1, 2, 2, -1, -1, 2, false, {101, 101}, 1, 1},
        {"muted rest: no fan-out", 1, 1, 2, 2, -1, -1, 2, true, {101, 0}, 1, 1},
        {"fan-out 1 passes input 1", 1, 1, 2, 2, -1, -1, 1, false, {101, 2}, 1, 1},
        {"fan-out capped by the slot", 1, 1, 2, 2, -1, -1, 4, false, {101, 101}, 1, 1},
        {"max outputs 1 of a stereo plug-in", 2, 2, 2, 2, -1, 1, 1, false, {101, 2}, 2, 1},
        {"max outputs 1, muted rest", 2, 2, 2, 2, -1, 1, 1, true, {101, 0}, 2, 1},
        {"max inputs 1", 2, 2, 2, 2, 1, -1, 1, false, {101, 200}, 1, 2},
        {"third channel passes", 2, 2, 3, 3, -1, -1, 1, false, {101, 202, 3}, 2, 2},
        {"third channel without input", 2, 2, 2, 3, -1, -1, 1, false, {101, 202, 0}, 2, 2},
        {"plug-in wider than the slot", 4, 4, 2, 2, -1, -1, 1, false, {101, 202}, 2, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSharedPluginValue value(c.pluginInputs, c.pluginOutputs);
        value->hasIOMap = c.hasMutingMap;
        // The map keeps both its counts at -1, so only its mute setting matters in this table.
        value->ioMap.isMuting = c.hasMutingMap;
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        slot.SetChannelLimits(c.maxInputs, c.maxOutputs);
        slot.SetFanOutChannels(c.fanOut);
        CSlotBlock block(c.slotInputs, c.slotOutputs);

        slot.Process(block.context);

        EXPECT_EQ(block.OutputValues(), c.expected);
        EXPECT_EQ(value->processor.seenInputs, c.seenInputs);
        EXPECT_EQ(value->processor.seenOutputs, c.seenOutputs);
        EXPECT_EQ(value->ioMap.processCalls, 0); // automatic counts: the slot feeds the plug-in
        // An expected 0 in the last channel means it was muted or had no input to pass. The stream
        // must then report itself silent as well as hold zero samples.
        if (c.expected.back() == 0.0f)
        {
            EXPECT_TRUE(block.outputs.GetAt(c.slotOutputs - 1).IsSilent());
        }
    }
}

// With no input to add, the outputs are the bare 100 and 200. The slot must still run the
// processor and hand it the null vector rather than an empty replacement.
TEST(HostedPluginSlotTest, GeneratorRunsWithoutInput)
{
    constexpr int kGenerator = 2;
    CSharedPluginValue value(0, 2, kGenerator);
    CHostedPluginSlot slot;
    slot.SetValue(*value.item.GetItem());
    EXPECT_TRUE(slot.RequiresProcessingAlways());
    CSlotBlock block(-1, 2);

    slot.Process(block.context);

    EXPECT_EQ(value->processor.seenInputs, -1); // a missing vector stays missing
    EXPECT_EQ(block.OutputValues(), (std::vector<float>{100, 200}));
}

TEST(HostedPluginSlotTest, OnlyInstrumentsAndGeneratorsRequireProcessingAlways)
{
    const struct
    {
        int category;
        bool required;
    } kCases[] = {{0, false}, {1, true}, {2, true}, {3, false}, {12, true}, {13, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.category);
        CSharedPluginValue value(2, 2, c.category);
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        EXPECT_EQ(slot.RequiresProcessingAlways(), c.required);
        // The requirement comes from the category of the held value, so it ends as soon as the
        // slot is emptied.
        slot.Empty();
        EXPECT_FALSE(slot.RequiresProcessingAlways());
    }
}

// UpdateLatency stores the latency in the slot, whereas the tail follows the held value at once.
// That is why the latency is 0 before the first update and outlives Empty, while the tail drops to
// 0 immediately.
TEST(HostedPluginSlotTest, LatencyAndTailFollowTheUsersSettings)
{
    const struct
    {
        bool hasSettings;
        int32_t latencyOverride;
        bool isTailEndless;
        int32_t latency;
        int32_t tail;
    } kCases[] = {
        {false, -1, false, 512, 300},
        {true, 0, false, 0, 300}, // an override of 0 wins over the plug-in's 512
        {true, -1, false, 512, 300},
        {true, 64, true, 64, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.latencyOverride);
        CSharedPluginValue value(2, 2);
        value->processor.latency = 512;
        value->processor.tail = 300;
        // Makes the value answer the settings interface; without it the slot cannot reach the two
        // fields set below.
        value->hasProcessingOptions = c.hasSettings;
        value->processingOptions.latencyOverride = c.latencyOverride;
        value->processingOptions.isTailEndless = c.isTailEndless;
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        EXPECT_EQ(slot.GetLatency(), 0); // until updated
        slot.UpdateLatency();
        EXPECT_EQ(slot.GetLatency(), c.latency);
        // An endless tail is reported as -1 and hides the plug-in's own 300.
        EXPECT_EQ(slot.GetTailLength(), c.tail);

        // The settings go with the value; the latency field stays until the next update.
        slot.Empty();
        EXPECT_EQ(slot.GetTailLength(), 0);
        EXPECT_EQ(slot.GetLatency(), c.latency);
        // Even channel 5, beyond the outputs of the stereo plug-in, reports the stored latency
        // while the slot is empty.
        EXPECT_EQ(slot.GetChannelLatency(5), c.latency);
        slot.UpdateLatency();
        EXPECT_EQ(slot.GetLatency(), 0);
    }
}

// A channel reports latency only if plug-in audio reaches it, whether written directly, fanned out
// or routed by the map; other channels report 0. With a stereo plug-in capped to one output and
// fan-out 3, channels 1 and 2 carry copies of output 0, so all three report 100.
TEST(HostedPluginSlotTest, ChannelLatencyOnlyOnChannelsThePluginWrites)
{
    const struct
    {
        const char* name;
        int pluginOutputs;
        int maxOutputs;
        int fanOut;
        int32_t customOutputs;
        std::vector<int32_t> outputSources;
        std::vector<int32_t> expected;
    } kCases[] = {
        {"stereo", 2, -1, 1, -1, {}, {100, 100, 0}},
        {"mono fanned out", 1, -1, 2, -1, {}, {100, 100, 0}},
        {"stereo capped to mono", 2, 1, 1, -1, {}, {100, 0, 0}},
        {"stereo capped to mono, fanned out", 2, 1, 3, -1, {}, {100, 100, 100}},
        {"custom routing", 2, -1, 1, 2, {-1, 0, 1}, {0, 100, 100}},
        {"custom routing beyond the map", 2, -1, 1, 2, {1}, {100, 0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CSharedPluginValue value(2, c.pluginOutputs);
        value->processor.latency = 100;
        value->hasIOMap = true;
        // -1 leaves the limits and the fan-out in charge. 2 switches to the source table, where
        // {-1, 0, 1} leaves channel 0 without latency and gives 100 to channels 1 and 2.
        value->ioMap.outputsCount = c.customOutputs;
        value->ioMap.outputSources = c.outputSources;
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        slot.SetChannelLimits(-1, c.maxOutputs);
        slot.SetFanOutChannels(c.fanOut);
        slot.UpdateLatency();
        for (int channel = 0; channel < static_cast<int>(c.expected.size()); ++channel)
            EXPECT_EQ(slot.GetChannelLatency(channel), c.expected[static_cast<size_t>(channel)])
                << "channel " << channel;
        EXPECT_EQ(slot.GetChannelLatency(-1), 0);
    }
}

// One custom side sends the block through the map, but the output count alone decides whether the
// slot fills outputs afterwards. In both rows the processor writes {101, 202}. In the second,
// output 1 ends at 101, so the fan-out copy must come after the map's call; done earlier, it would
// be overwritten with 202.
TEST(HostedPluginSlotTest, CustomRoutingRunsThroughTheMapWithTheLimits)
{
    const struct
    {
        int32_t inputsCount;
        int32_t outputsCount;
        std::vector<float> expected;
    } kCases[] = {
        // The map owns the outputs: the slot neither passes nor fans out (the stand-in map lets
        // the plug-in write both channels).
        {-1, 1, {101, 202}},
        // The map owns the inputs only: the mono output still fans out.
        {1, -1, {101, 101}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.outputsCount);
        CSharedPluginValue value(1, 1);
        value->hasIOMap = true;
        value->ioMap.inputsCount = c.inputsCount;
        value->ioMap.outputsCount = c.outputsCount;
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        // These limits exceed both the plug-in's single channel and the block's two, and must
        // reach the map as given, not reduced to the real counts.
        slot.SetChannelLimits(3, 4);
        slot.SetFanOutChannels(2);
        CSlotBlock block(2, 2);

        slot.Process(block.context);

        EXPECT_EQ(value->ioMap.processCalls, 1);
        EXPECT_EQ(value->ioMap.seenMaxInputs, 3);
        EXPECT_EQ(value->ioMap.seenMaxOutputs, 4);
        // The stand-in map hands the processor the slot's streams unchanged.
        EXPECT_EQ(value->processor.seenOutputs, 2);
        EXPECT_EQ(block.OutputValues(), c.expected);
    }
}

// Scratch streams are sized for a largest block and offered as spare outputs only when they can
// hold the current one. With 64 samples allocated and 16 in the block, the map sees streams of 16;
// with 15 allocated it gets null rather than streams that are too short.
TEST(HostedPluginSlotTest, TheMapGetsTheScratchStreamsCutToTheBlock)
{
    const struct
    {
        int32_t scratchChannels;
        int32_t maxBlockSize;
        std::vector<int> spareSamples;
    } kCases[] = {
        {3, 64, {kHostedPluginSlotSamples, kHostedPluginSlotSamples, kHostedPluginSlotSamples}},
        {2, kHostedPluginSlotSamples, {kHostedPluginSlotSamples, kHostedPluginSlotSamples}},
        // A block longer than the scratch streams, or none sized: the map goes without.
        {2, kHostedPluginSlotSamples - 1, {}},
        {0, 64, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.scratchChannels << " x " << c.maxBlockSize);
        CSharedPluginValue value(2, 2);
        value->hasIOMap = true;
        // A custom count is needed here: with both counts at -1 the slot would not call the map
        // and there would be nothing to observe.
        value->ioMap.outputsCount = 2;
        CHostedPluginSlot slot;
        slot.SetValue(*value.item.GetItem());
        slot.SetScratchStreams(c.scratchChannels, c.maxBlockSize);
        CSlotBlock block(2, 2);

        slot.Process(block.context);

        ASSERT_EQ(value->ioMap.processCalls, 1);
        EXPECT_EQ(value->ioMap.seenSpareOutputs != nullptr, !c.spareSamples.empty());
        EXPECT_EQ(value->ioMap.seenSpareSamples, c.spareSamples);
        if (value->ioMap.seenSpareOutputs != nullptr)
        {
            // The spare outputs must be separate streams; sharing one with the slot's outputs
            // would let audio written to a spare channel land in the result.
            EXPECT_NE(&value->ioMap.seenSpareOutputs->GetAt(0), &block.outputs.GetAt(0));
        }
    }
}

// An empty slot leaves the outputs untouched: they keep their initial -1, so it neither passes the
// input nor writes silence. A caller that needs either has to provide it.
TEST(HostedPluginSlotTest, EmptySlotProcessesNothing)
{
    CHostedPluginSlot slot;
    CSlotBlock block(2, 2);
    slot.Process(block.context);
    EXPECT_EQ(block.OutputValues(), (std::vector<float>{-1, -1}));
    EXPECT_FALSE(slot.HasPlugin());
    EXPECT_EQ(slot.GetProcessor(), nullptr);
    EXPECT_EQ(slot.GetTailLength(), 0);
    EXPECT_EQ(slot.GetChannelLatency(0), 0);
}

// The slot takes its own reference in SetValue and gives it up on replacement or destruction, so
// the count is 1 for the test plus 1 while the slot holds the value.
TEST(HostedPluginSlotTest, HoldsOneReferenceOnTheValueItWasGiven)
{
    CSharedPluginValue first(2, 2);
    CSharedPluginValue second(2, 2);
    {
        CHostedPluginSlot slot;
        slot.SetValue(*first.item.GetItem());
        EXPECT_EQ(first.item->GetRefCount(), 2);
        // The same value again: taken before the previous one is released, so it survives.
        slot.SetValue(*first.item.GetItem());
        EXPECT_EQ(first.item->GetRefCount(), 2);
        EXPECT_EQ(slot.GetProcessor(), &first->processor);

        slot.SetValue(*second.item.GetItem());
        EXPECT_EQ(first.item->GetRefCount(), 1);
        EXPECT_EQ(second.item->GetRefCount(), 2);
        EXPECT_EQ(slot.GetProcessor(), &second->processor);
    }
    EXPECT_EQ(second.item->GetRefCount(), 1);
}

} // namespace
} // namespace Mirren::Audio::DSP
