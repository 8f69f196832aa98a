// A slot's channel map: its edits and reverse maps, its stored form, and one block of a marking
// processor run through it (which slot channel each plug-in input read, which plug-in output
// each slot output shows, what unfed slot outputs receive), without allocating.
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/AudioPluginPropertyValueBase.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/XmlDataObject.h"

#include "tests/Support/AllocationCounting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::Audio::PluginHost
{
namespace
{

using Serialization::CMemDataObject;
using Serialization::CXmlDataObject;

// Runs a channel map on blocks whose samples tell where they came from, so a wrong route shows up
// as a wrong number. A block fills slot input k with k + 1 and the marking processor adds 100 x
// (output + 1), so 202 on a slot output means plug-in output 1 after reading slot channel 1. The
// same block and processor serve both the map called directly and the map inside a hosted slot,
// where a small plug-in and slot value wrap the processor. The other tests use the map alone, for
// its edits, its stored records and the records it refuses.
constexpr int kSlotIOMapSamples = 8;

// Output k writes 100 x (k + 1) plus the first sample of its input k (0 without one), channel
// after channel, honouring each stream's stride.
class CMarkingProcessor : public Plugin::IAudioProcessor
{
public:
    CMarkingProcessor(int inputs, int outputs) : configuration(inputs, outputs) {}

    [[nodiscard]] const DSP::IIOConfiguration* GetIOConfiguration() const noexcept override
    {
        return &configuration;
    }
    [[nodiscard]] int32_t GetTailLength() const noexcept override { return 0; }
    [[nodiscard]] int32_t GetLatency() const noexcept override { return 0; }
    // Channels are handled in order and each input is read just before its own output is written.
    // When buffers are shared, a write to output 0 is therefore visible to input 1, which is what
    // the in-place tests depend on.
    void Process(const DSP::CProcessContext& context) noexcept override
    {
        // A missing stream set is recorded as -1 and a processor that never ran keeps -2, so
        // neither can be mistaken for a set of 0 streams.
        seenInputs = context.inputs == nullptr ? -1 : context.inputs->GetCount();
        seenOutputs = context.outputs == nullptr ? -1 : context.outputs->GetCount();
        if (context.outputs == nullptr)
            return;
        for (int channel = 0; channel < context.outputs->GetCount(); ++channel)
        {
            float input = 0.0f;
            if (context.inputs != nullptr && channel < context.inputs->GetCount())
            {
                const DSP::IAudioStream& stream = context.inputs->GetAt(channel);
                // A silent stream counts as 0 whatever its buffer holds, so its data is not read.
                input = stream.IsSilent() ? 0.0f : stream.GetData()[0];
            }
            DSP::IAudioStream& output = context.outputs->GetAt(channel);
            float* data = output.GetData();
            const int stride = output.GetIncrement();
            // With a stride of 0 every sample would land on data[0], so one write covers the
            // block. Otherwise sample s goes to s * stride.
            for (int sample = 0; sample < (stride == 0 ? 1 : context.samplesCount); ++sample)
                data[sample * stride] = 100.0f * static_cast<float>(channel + 1) + input;
        }
    }

    DSP::CIOConfiguration configuration;
    int seenInputs = -2;
    int seenOutputs = -2;
};

// Slot input k holds k + 1 in every sample; outputs start at -1. With inPlace the outputs are
// the inputs' own buffers, as a host that processes in place hands them.
struct CSlotIOMapBlock
{
    // Members are initialised in the order they are declared, so the stream arrays exist before
    // the vectors are built on them. Keep the arrays declared ahead of the vectors.
    CSlotIOMapBlock(int inputs, int outputs, bool inPlace = false)
        : inputBuffers(static_cast<size_t>(inputs), std::vector<float>(kSlotIOMapSamples)),
          outputBuffers(static_cast<size_t>(outputs), std::vector<float>(kSlotIOMapSamples)),
          inputStreams(new DSP::CAudioStream[static_cast<size_t>(inputs)]),
          outputStreams(new DSP::CAudioStream[static_cast<size_t>(outputs)]),
          spareBuffers(static_cast<size_t>(outputs), std::vector<float>(kSlotIOMapSamples)),
          spareStreams(new DSP::CAudioStream[static_cast<size_t>(outputs)]),
          inputVector(inputs, inputStreams, true), outputVector(outputs, outputStreams, true),
          spareVector(outputs, spareStreams, true)
    {
        for (int channel = 0; channel < inputs; ++channel)
        {
            std::vector<float>& buffer = inputBuffers[static_cast<size_t>(channel)];
            buffer.assign(kSlotIOMapSamples, static_cast<float>(channel + 1));
            inputStreams[channel] = DSP::CAudioStream(buffer.data(), kSlotIOMapSamples);
        }
        for (int channel = 0; channel < outputs; ++channel)
        {
            // In place, an output takes the input buffer of the same channel; outputs past the
            // last input still get a buffer of their own.
            std::vector<float>& buffer = inPlace && channel < inputs
                                             ? inputBuffers[static_cast<size_t>(channel)]
                                             : outputBuffers[static_cast<size_t>(channel)];
            // A shared buffer must not be reset here, since -1 would overwrite the k + 1 that the
            // input loop has just put there.
            if (!(inPlace && channel < inputs))
                buffer.assign(kSlotIOMapSamples, -1.0f);
            outputStreams[channel] = DSP::CAudioStream(buffer.data(), kSlotIOMapSamples);
            // Spare buffers start at zero, so a nonzero value in one shows that the map sent a
            // plug-in output through it.
            spareStreams[channel] = DSP::CAudioStream(
                spareBuffers[static_cast<size_t>(channel)].data(), kSlotIOMapSamples);
        }
        // The context points at members of this same block, so a copied or moved block would still
        // refer to the streams of the old one.
        context.inputs = &inputVector;
        context.outputs = &outputVector;
        context.samplesCount = kSlotIOMapSamples;
    }

    // The first sample of each slot output; 0 for a silent one.
    [[nodiscard]] std::vector<float> Outputs() const
    {
        std::vector<float> values;
        for (int channel = 0; channel < outputVector.GetCount(); ++channel)
        {
            const DSP::IAudioStream& stream = outputVector.GetAt(channel);
            values.push_back(stream.IsSilent() ? 0.0f : stream.GetData()[0]);
        }
        return values;
    }

    std::vector<std::vector<float>> inputBuffers;
    std::vector<std::vector<float>> outputBuffers;
    DSP::CAudioStream* inputStreams;
    DSP::CAudioStream* outputStreams;
    std::vector<std::vector<float>> spareBuffers;
    DSP::CAudioStream* spareStreams;
    DSP::CAudioStreams inputVector;
    DSP::CAudioStreams outputVector;
    DSP::CAudioStreams spareVector;
    DSP::CProcessContext context;
};

TEST(SlotIOMapTest, RoutesABlockAsTheMapSays)
{
    const struct
    {
        const char* name;
        int processorInputs, processorOutputs, slotInputs, slotOutputs;
        // A count of -1 leaves that side automatic, pairing plug-in channel k with slot channel k.
        // Any other count here is the length of the map that follows.
        int inputsCount;
        // Entry k is the slot channel that plug-in input k reads. {1, -1} gives {102, 200}: input
        // 0 reads the 2 on channel 1 and input 1 reads silence. {5, 0} on a two-channel slot gives
        // {100, 201}, since channel 5 does not exist.
        std::vector<int32_t> inputsMap;
        int outputsCount;
        // Entry k is the slot channel that plug-in output k feeds, not the other way round. {0,
        // -1} on three slot outputs gives {101, 2, 3}: only channel 0 is fed, and channels 1 and 2
        // show their own slot inputs.
        std::vector<int32_t> outputsMap;
        // Decides what an unfed slot output gets: silence when true, the slot input of the same
        // number when false.
        bool mute;
        // Limits on the plug-in channels in use, with -1 for no limit. Limits of 1 and 2 on a 4 by
        // 4 plug-in give {101, 200, 3, 4}: input 1 is cut off, so output 1 carries a bare 200, and
        // slot outputs 2 and 3 are unfed and pass their inputs.
        int maxInputs, maxOutputs;
        // The slot input flagged silent before the run, or -1 for none.
        int silentSlotInput;
        std::vector<float> expected;
        // Outputs() gives 0 both for a silent stream and for one holding zeros, so the silent flag
        // has to be checked separately.
        std::vector<int> expectedSilent;
    } cases[] = {
        {"both automatic", 2, 2, 2, 2, -1, {}, -1, {}, false, -1, -1, -1, {101, 202}, {}},
        {"unmapped input reads silence",
         2,
         2,
         2,
         2,
         2,
         {1, -1},
         -1,
         {},
         false,
         -1,
         -1,
         -1,
         {102, 200},
         {}},
        {"channel the slot lacks reads silence",
         2,
         2,
         2,
         2,
         2,
         {5, 0},
         -1,
         {},
         false,
         -1,
         -1,
         -1,
         {100, 201},
         {}},
        {"two inputs on one channel",
         2,
         2,
         2,
         2,
         2,
         {1, 1},
         -1,
         {},
         false,
         -1,
         -1,
         -1,
         {102, 202},
         {}},
        {"unfed outputs pass the slot input",
         2,
         2,
         3,
         3,
         -1,
         {},
         2,
         {0, -1},
         false,
         -1,
         -1,
         -1,
         {101, 2, 3},
         {}},
        {"unfed outputs muted",
         2,
         2,
         3,
         3,
         -1,
         {},
         2,
         {0, -1},
         true,
         -1,
         -1,
         -1,
         {101, 0, 0},
         {1, 2}},
        {"unfed output beyond the inputs is silenced",
         2,
         2,
         2,
         3,
         -1,
         {},
         2,
         {0, 1},
         false,
         -1,
         -1,
         -1,
         {101, 202, 0},
         {2}},
        {"outputs swapped", 2, 2, 2, 2, -1, {}, 2, {1, 0}, false, -1, -1, -1, {202, 101}, {}},
        {"automatic outputs 2 of 4",
         2,
         2,
         4,
         4,
         -1,
         {},
         -1,
         {},
         false,
         -1,
         -1,
         -1,
         {101, 202, 3, 4},
         {}},
        {"automatic outputs 2 of 4 muted",
         2,
         2,
         4,
         4,
         -1,
         {},
         -1,
         {},
         true,
         -1,
         -1,
         -1,
         {101, 202, 0, 0},
         {2, 3}},
        {"channel limits", 4, 4, 4, 4, -1, {}, -1, {}, false, 1, 2, -1, {101, 200, 3, 4}, {}},
        {"a silent slot input stays silent when passed",
         2,
         2,
         3,
         3,
         -1,
         {},
         2,
         {0, 1},
         false,
         -1,
         -1,
         2,
         {101, 202, 0},
         {2}},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        DSP::CProcessorIOMap map;
        map.SetInputs(test.inputsCount, test.inputsMap);
        map.SetOutputs(test.outputsCount, test.outputsMap);
        map.SetMuteUnusedChannels(test.mute);
        CMarkingProcessor processor(test.processorInputs, test.processorOutputs);
        CSlotIOMapBlock block(test.slotInputs, test.slotOutputs);
        if (test.silentSlotInput >= 0)
            block.inputStreams[test.silentSlotInput].SetSilent(true);
        int allocations = 0;
        {
            // The counter spans the Process call alone, because building the map, processor and
            // block allocates and so does reading the results. The count is copied out since the
            // counter ends with this scope.
            Testing::CAllocationCounter counter;
            map.Process(processor, block.context, &block.spareVector, test.maxInputs,
                        test.maxOutputs);
            allocations = counter.Stop();
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(block.Outputs(), test.expected);
        for (int channel : test.expectedSilent)
            EXPECT_TRUE(block.outputStreams[channel].IsSilent()) << "slot output " << channel;
    }
}

TEST(SlotIOMapTest, AnInPlaceOutputThatAnotherInputStillReadsGoesThroughTheSpareStream)
{
    // Plug-in output 0 feeds slot channel 1, which plug-in input 1 still reads; output 1 feeds
    // slot channel 0, which input 0 reads. Written in place, output 0 would reach input 1.
    DSP::CProcessorIOMap map;
    // Going from automatic to a count starts with plug-in input k on slot channel k, so both slot
    // inputs are read.
    map.SetInputsCount(2);
    map.SetOutputs(2, {1, 0});
    CMarkingProcessor processor(2, 2);
    CSlotIOMapBlock block(2, 2, true);
    map.Process(processor, block.context, &block.spareVector, -1, -1);
    // Output 1 makes 200 + 2 for channel 0 and output 0 makes 100 + 1 for channel 1. Without the
    // detour, output 0 would put 101 into channel 1 first and output 1 would come out as 301.
    EXPECT_EQ(block.Outputs(), (std::vector<float>{202, 101}));
    // The spare stream is chosen by slot channel: the 101 comes from plug-in output 0 but sits in
    // spare buffer 1, because channel 1 is where it is bound.
    EXPECT_EQ(block.spareBuffers[1][0], 101.0f);
}

// The marking processor as a slot's plug-in.
class CMarkingPlugin : public Plugin::IAudioPlugin
{
public:
    CMarkingPlugin(int inputs, int outputs) : processor(inputs, outputs) {}
    [[nodiscard]] const DSP::IConstFilterProductInfo* GetProductInfo() const override
    {
        return nullptr;
    }
    // The processor is a member, so this pointer is good only as long as the plug-in lives.
    [[nodiscard]] Plugin::IAudioProcessor* GetAudioProcessor() override { return &processor; }

    CMarkingProcessor processor;
};

// Gives the slot a two-in, two-out marking plug-in together with the map under test. Loading and
// storing are stubs that do nothing or just report success, and Clone returns null, so a test that
// needs a copied or stored value cannot use this class as it is.
class CMarkingSlotValue : public CAudioPluginPropertyValue
{
public:
    explicit CMarkingSlotValue(const DSP::CProcessorIOMap& map)
    {
        SetPlugin(std::make_unique<CMarkingPlugin>(2, 2));
        SetIOMap(map);
    }
    void Reload() override {}
    void GetPluginName(Core::CCharString& name) const override { name = "marking"; }
    [[nodiscard]] IDynamicPropertyValue* Clone() const override { return nullptr; }
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& /*stream*/) const override
    {
        return true;
    }
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& /*stream*/) override
    {
        return true;
    }
};

TEST(SlotIOMapTest, TheHostedSlotRunsAnInPlaceSwapThroughItsScratchStreams)
{
    DSP::CProcessorIOMap map;
    map.SetInputsCount(2);
    map.SetOutputs(2, {1, 0});
    Core::OwnedPtr<const DataModel::Objects::IDynamicPropertyValue> owned(
        new CMarkingSlotValue(map));
    // The value passes from the owning pointer into the reference-counted item by std::move, so
    // owned must not be used afterwards. The item is declared before the slot and is therefore
    // destroyed after it.
    const auto item =
        Core::RefCountItemPtr<const DataModel::Objects::IDynamicPropertyValue&>::Adopt(
            Core::MTRefCountItem<const DataModel::Objects::IDynamicPropertyValue&>::Create(
                std::move(owned)));
    DSP::CHostedPluginSlot slot;
    slot.SetValue(*item.GetItem());
    // Done before the counter starts, so that setting up the scratch streams is not charged to
    // Process.
    slot.SetScratchStreams(2, 64);
    CSlotIOMapBlock block(2, 2, true);
    int allocations = 0;
    {
        Testing::CAllocationCounter counter;
        // Only the context is passed, not the block's spare streams, so the swap has to go through
        // what the slot itself holds.
        slot.Process(block.context);
        allocations = counter.Stop();
    }
    EXPECT_EQ(allocations, 0);
    // Each slot channel shows the other plug-in output, made from the slot input it read
    // before anything was written.
    EXPECT_EQ(block.Outputs(), (std::vector<float>{202, 101}));
}

TEST(SlotIOMapTest, EditsKeepTheMapsAndTheirReverses)
{
    DSP::CProcessorIOMap map;
    EXPECT_FALSE(map.IsCustom());
    EXPECT_EQ(map.GetInputMap(0), -1);
    // The step from automatic to four entries fills them with the identity, 0 to 3.
    map.SetInputsCount(4);
    EXPECT_TRUE(map.IsCustom());
    for (int channel = 0; channel < 4; ++channel)
    {
        EXPECT_EQ(map.GetInputMap(channel), channel);
        EXPECT_EQ(map.GetInputReader(channel), channel);
    }
    // Growing a map that is already explicit keeps its entries and leaves the new ones unmapped at
    // -1, unlike the step from automatic.
    map.SetInputsCount(6);
    EXPECT_EQ(map.GetInputsMap(), (std::vector<int32_t>{0, 1, 2, 3, -1, -1}));

    // The map is now {1, 1, 2, 3, -1, -1}, so slot channel 1 has two readers while the reverse map
    // can name just one.
    map.SetInputMap(0, 1);
    EXPECT_EQ(map.GetInputReader(1), 1) << "the higher plug-in input wins";
    // Moving input 1 away must bring back input 0 as the reader of channel 1. Merely clearing the
    // reverse entry would lose it.
    map.SetInputMap(1, 9);
    EXPECT_EQ(map.GetInputReader(1), 0);
    EXPECT_EQ(map.GetInputReader(9), 1);
    // Index 6 is one past the last of the six entries. The edit is ignored and does not grow the
    // map.
    map.SetInputMap(6, 2);
    EXPECT_EQ(map.GetInputsMap().size(), 6u);
    // kMaxChannels is the first channel number out of range, so input 2 keeps channel 2.
    map.SetInputMap(2, DSP::CProcessorIOMap::kMaxChannels);
    EXPECT_EQ(map.GetInputMap(2), 2);

    map.SetOutputsCount(2);
    // The outputs go from {0, 1} to {3, 1}, so channel 3 gains source 0, channel 0 loses its
    // source and channel 1 is untouched.
    map.SetOutputMap(0, 3);
    EXPECT_EQ(map.GetOutputSource(3), 0);
    EXPECT_EQ(map.GetOutputSource(0), -1);
    EXPECT_EQ(map.GetOutputSource(1), 1);
    // Returning to automatic empties the map and its reverse. The inputs are still explicit, and
    // IsCustom turns false only once they are reset too.
    map.SetOutputsCount(-1);
    EXPECT_TRUE(map.GetOutputsMap().empty());
    EXPECT_EQ(map.GetOutputSource(3), -1);
    map.SetInputsCount(-1);
    EXPECT_FALSE(map.IsCustom());
}

TEST(SlotIOMapTest, StoredFormsRoundTripAndRebuildTheReverseMaps)
{
    DSP::CProcessorIOMap automatic;
    CMemDataObject automaticImage;
    ASSERT_TRUE(automatic.Serialize(automaticImage));
    int32_t count = 0;
    // Starts at the opposite of the expected value, so the false below must come from the record.
    bool isMuting = true;
    ASSERT_TRUE(automaticImage.ReadInt32("inputsCount", count));
    EXPECT_EQ(count, -1);
    ASSERT_TRUE(automaticImage.ReadInt32("outputsCount", count));
    EXPECT_EQ(count, -1);
    ASSERT_TRUE(automaticImage.ReadBool("muteUnusedChannels", isMuting));
    EXPECT_FALSE(isMuting);
    EXPECT_FALSE(automaticImage.HasEntry("inputsMap"));

    DSP::CProcessorIOMap map;
    // Inputs 0 and 2 both read channel 2, so the rebuilt reverse map must name input 2, the higher
    // one.
    map.SetInputs(3, {2, -1, 2});
    map.SetOutputs(2, {4, 0});
    map.SetMuteUnusedChannels(true);
    CXmlDataObject xml("ioMap");
    ASSERT_TRUE(map.Serialize(xml));
    DSP::CProcessorIOMap read;
    ASSERT_TRUE(read.DeSerialize(xml));
    EXPECT_TRUE(read == map);
    // The reverse entries are checked one by one as well as through the equality above.
    EXPECT_EQ(read.GetInputReader(2), 2);
    EXPECT_EQ(read.GetOutputSource(4), 0);
    EXPECT_EQ(read.GetOutputSource(0), 1);

    // Reading into a map that is already in use must also drop its old reverse entries: channel 4
    // had source 0 and has to end at -1.
    ASSERT_TRUE(read.DeSerialize(automaticImage));
    EXPECT_TRUE(read == automatic);
    EXPECT_EQ(read.GetOutputSource(4), -1);
}

TEST(SlotIOMapTest, AMissingMuteFlagIsOffInAFullStreamAndKeptInAnIncrementalOne)
{
    for (const bool isIncremental : {false, true})
    {
        SCOPED_TRACE(isIncremental ? "incremental" : "full");
        Serialization::CIncrementalMemDataObject record(nullptr, isIncremental, nullptr);
        ASSERT_TRUE(record.WriteInt32("inputsCount", -1));
        ASSERT_TRUE(record.WriteInt32("outputsCount", -1));
        DSP::CProcessorIOMap map;
        // Set to true beforehand so that a kept flag and one reset to off give different results.
        map.SetMuteUnusedChannels(true);
        ASSERT_TRUE(map.DeSerialize(record));
        EXPECT_EQ(map.IsMuteUnusedChannels(), isIncremental);
    }
}

TEST(SlotIOMapTest, OutOfBoundsStoredMapsAreRefusedAndTheMapKept)
{
    DSP::CProcessorIOMap original;
    // A swapped map differs from the automatic one, so a failed read that had reset the map would
    // be noticed.
    original.SetInputs(2, {1, 0});
    // Each case puts one value out of bounds and leaves the other two acceptable, so each bound is
    // tested on its own.
    const struct
    {
        const char* name;
        int32_t count;
        int32_t inCount;
        int32_t entry;
    } cases[] = {
        {"count", DSP::CProcessorIOMap::kMaxChannels + 1, 1, 0},
        {"map length", 1, DSP::CProcessorIOMap::kMaxChannels + 1, 0},
        {"entry", 1, 1, 1 << 30},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        CMemDataObject inner;
        ASSERT_TRUE(inner.WriteInt32("inCount", test.inCount));
        ASSERT_TRUE(inner.WriteInt32("in0", test.entry));
        CMemDataObject record;
        ASSERT_TRUE(record.WriteInt32("inputsCount", test.count));
        ASSERT_TRUE(record.WriteInt32("outputsCount", -1));
        ASSERT_TRUE(record.WriteObject("inputsMap", Serialization::CMemDataObjectWriter(inner)));
        DSP::CProcessorIOMap map(original);
        EXPECT_FALSE(map.DeSerialize(record));
        EXPECT_TRUE(map == original);
        // With {1, 0} kept, channel 1 is still read by input 0, so the refused record left the
        // reverse map alone too.
        EXPECT_EQ(map.GetInputReader(1), 0);
    }
}

} // namespace
} // namespace Mirren::Audio::PluginHost
