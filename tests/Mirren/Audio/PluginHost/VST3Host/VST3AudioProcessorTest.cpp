// The hosted VST3 processor over a plug-in double and a controller double with a MIDI mapping and
// units: bypass both ways, blocks cut into pieces, MIDI and parameters in and out, the choice
// of configuration, and a Process that allocates nothing.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "MappingControllerDouble.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostParamsAdapter.h"
#include "PluginDouble.h"
#include "ProcessorTestSupport.h"
#include "tests/Support/AllocationCounter.h"
#include "tests/Support/TempoTransport.h"

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace Mirren::Audio::VST3Host
{
namespace
{
using Steinberg::Vst::ParameterInfo;
using Steinberg::Vst::ParamID;
using Steinberg::Vst::SpeakerArrangement;
using Testing::CMappingController;
using Testing::ControllerParameter;
using Testing::CPluginDouble;
using Testing::CTestBlock;
using Testing::SControllerParameter;
using Testing::SProcessCall;

// Drives a CVST3AudioProcessor from the host's side over doubles and checks both ends. Helpers
// build the set-up, the messages, the blocks and the controller; a test then initialises the
// processor, queues MIDI or a parameter value, calls Process, and compares the calls the plug-in
// double recorded with what came back in the block or the hosted parameters. TakeCalls also
// empties the record, so a test that checks block by block takes the calls after each one. The
// doubles are declared before the processor that is given plain pointers to them, and so outlive
// it.
constexpr SpeakerArrangement kProcessorMono = 0x80000;
// An arrangement has one bit per speaker: 0x3 has two bits set and so two channels, where mono's
// 0x80000 has one.
constexpr SpeakerArrangement kProcessorStereo = 0x3;
using CPoint = std::tuple<ParamID, Steinberg::int32, double>;
constexpr int32_t kAutomatable = ParameterInfo::kCanAutomate;

// In both fields -1 means that nothing was asked for: without a block size the processor picks its
// own piece length, and without a configuration it makes the automatic choice.
DSP::CFilterInitConfig InitConfig(int32_t maxBlockSize, int32_t configuration = -1)
{
    DSP::CFilterInitConfig setup;
    setup.maxBlockSize = maxBlockSize;
    setup.selectedConfiguration = configuration;
    return setup;
}

// The message is always three bytes long, so a program change carries a spare zero. The first byte
// need not be a status: the system exclusive tests pass plain data bytes here for the later piece
// of a message. The time is in samples from the start of the block.
MIDI::CMIDIEvent ProcessorMessage(double time, uint8_t status, uint8_t data1, uint8_t data2 = 0)
{
    MIDI::CMIDIEvent event;
    event.SetMessage(3, status, data1, data2);
    event.SetTime(time);
    return event;
}

// A block of 3000 samples of ramps with MIDI in, MIDI out and a playing transport.
struct SLongBlock
{
    // The context keeps the addresses of this object's own members, so an SLongBlock has to stay
    // where it was built; a copy would still point into the first one. Events received later are
    // seen through the same GetEvents reference.
    explicit SLongBlock(int outputCapacity) : output(outputCapacity)
    {
        input.Seek(-1.0);
        block.FillRamp(0);
        block.context.midiInput = &input.GetEvents();
        block.context.midiOutput = &output;
        block.context.transport = &transport;
    }

    MIDI::CBufferMIDITarget input{8};
    MIDI::CBufferMIDITarget output;
    Mirren::Testing::CTempoTransport transport;
    // Declared last and so destroyed first, before the buffers and the transport its context
    // points to.
    CTestBlock block{2, 2, 3000};
};

// One double serves as both of the first two interfaces. The controller may be null, for a plug-in
// without parameters or mappings.
std::unique_ptr<CVST3AudioProcessor> MakeProcessor(CPluginDouble& plugin,
                                                   Steinberg::Vst::IEditController* controller)
{
    return std::make_unique<CVST3AudioProcessor>(&plugin, &plugin, controller, nullptr);
}

// Parameter 10 (plain 0 to 100) and, on the plug-in's word, a bypass parameter 20; controller 7
// on channel 1 maps to 10 on event bus 0 and to 11 on bus 1, pitch bend on channel 1 to 12;
// channel 3 plays unit 7, whose program-change parameter 30 has 10 steps.
std::unique_ptr<CMappingController> MakeController(bool hasBypass)
{
    SControllerParameter plain = ControllerParameter(10, kAutomatable);
    // With this range a plain 75 is 0.75 normalized, which tells the two scales apart in the
    // tests. Parameter 10 also has to stay first in the list, since tests reach it by index 0.
    plain.maximum = 100.0;
    std::vector<SControllerParameter> parameters{
        plain, ControllerParameter(11, kAutomatable), ControllerParameter(12, kAutomatable),
        ControllerParameter(30, ParameterInfo::kIsProgramChange, 10, 7)};
    if (hasBypass)
        parameters.push_back(ControllerParameter(
            20, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass, 1));
    // The keys are event bus, channel and controller number, with the channel counted from 0; 129
    // is VST3's number for pitch bend. In the second map, channel index 2 is MIDI channel 3.
    return std::make_unique<CMappingController>(
        parameters,
        Testing::CAssignments{{{0, 0, 7}, 10}, {{1, 0, 7}, 11}, {{0, 0, 129}, 12}},
        std::map<int, Steinberg::Vst::UnitID>{{2, 7}});
}

TEST(VST3AudioProcessorTest, BypassThroughThePluginsParameterAndBackFromItsController)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    plugin.gain = 2.0f;
    const auto controller = MakeController(true);
    const auto processor = MakeProcessor(plugin, controller.get());
    processor->Initialize(48000.0, InitConfig(64));
    Testing::CCountingListener listener;
    processor->GetBypassChangedEvent()->AddListener(listener);

    // The controller and the listener learn of the bypass at once, while the plug-in gets it as a
    // parameter change with the next block.
    processor->SetBypass(true);
    EXPECT_TRUE(processor->IsBypassed());
    EXPECT_EQ(listener.count.load(), 1);
    EXPECT_EQ(controller->getParamNormalized(20), 1.0);

    // The plug-in bypasses itself: the block still goes through it, with the parameter's change.
    CTestBlock block(2, 2, 64);
    block.FillRamp(0);
    processor->Process(block.context);
    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].numSamples, 64);
    EXPECT_EQ(calls[0].points, (std::vector<CPoint>{{20, 0, 1.0}}));
    // The double applies its gain whatever its bypass parameter says, so the factor of 2 shows
    // that the host did not put the dry input in the output.
    EXPECT_EQ(block.outputData[1][9], 2.0f * block.inputData[1][9]);

    // The plug-in's editor switches it back.
    controller->setParamNormalized(20, 0.0);
    processor->GetHostedParameters().SetValueFromPlugin(20, 0.0);
    EXPECT_FALSE(processor->IsBypassed());
    EXPECT_EQ(listener.count.load(), 2);
    // The listener is declared after the processor and destroyed before it, so it has to leave the
    // event first.
    processor->GetBypassChangedEvent()->RemoveListener(listener);
}

// Without a bypass parameter the host does the bypass itself. The gain of 3 would show in the
// output if the plug-in's audio got through.
TEST(VST3AudioProcessorTest, HostBypassDelaysTheInputByTheLatencyAndStillDeliversChanges)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    plugin.latency = 64;
    plugin.gain = 3.0f;
    const auto controller = MakeController(false);
    const auto processor = MakeProcessor(plugin, controller.get());
    processor->Initialize(48000.0, InitConfig(128));
    processor->SetBypass(true);
    ASSERT_TRUE(processor->IsBypassed());
    // Index 0 is parameter 10, whose plain 75 of 100 must reach the plug-in as 0.75.
    processor->SetInputParamValue(0, 75.0);

    MIDI::CBufferMIDITarget input(4);
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(5.0, 0x90, 60, 100)));
    input.Seek(-1.0);
    MIDI::CBufferMIDITarget output(4);
    std::vector<float> delivered;
    for (int blockIndex = 0; blockIndex < 2; ++blockIndex)
    {
        CTestBlock block(2, 2, 128);
        // The second ramp goes on where the first ended, so the joined output can be checked as
        // one signal, including the 64 samples that the delay carries over from one block to the
        // next.
        block.FillRamp(blockIndex * 128);
        block.context.midiInput = blockIndex == 0 ? &input.GetEvents() : nullptr;
        block.context.midiOutput = &output;
        processor->Process(block.context);
        delivered.insert(delivered.end(), block.outputData[1].begin(), block.outputData[1].end());
    }
    for (size_t sample = 0; sample < delivered.size(); ++sample)
    {
        SCOPED_TRACE(sample);
        // Channel 1 of the ramp is 2 * (n + 1) at input sample n. Output sample 64 is therefore 2,
        // the first input sample, and output sample 128 is 130, which is input sample 64 from the
        // block before.
        ASSERT_EQ(delivered[sample], sample < 64 ? 0.0f : 2.0f * static_cast<float>(sample - 63));
    }
    ASSERT_EQ(output.GetCount(), 1);
    // The note passes through with its time unchanged: 5.0, not 69.0, as the latency delays only
    // the audio.
    EXPECT_EQ(output.GetEventAt(0).GetTime(), 5.0);
    EXPECT_EQ(output.GetEventAt(0).GetData()[1], 60);

    // No audio reached the plug-in; the change did, in a call of no samples.
    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    // One call for two blocks: the second block had no change to deliver, so the plug-in was not
    // called for it.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].numSamples, 0);
    EXPECT_TRUE(calls[0].hasNullChannels);
    EXPECT_EQ(calls[0].points, (std::vector<CPoint>{{10, 0, 0.75}}));
}

TEST(VST3AudioProcessorTest, ABlockWithoutMaximumSizeIsCutIntoPiecesWithTimesRightAcrossTheCuts)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    // A note at offset 5 of each piece shows whether the host adds the piece's start to the times
    // of outgoing events.
    plugin.onProcess = [](Steinberg::Vst::ProcessData& data) {
        Steinberg::Vst::Event note{};
        note.type = Steinberg::Vst::Event::kNoteOnEvent;
        note.sampleOffset = 5;
        note.noteOn.pitch = 64;
        note.noteOn.velocity = 0.5f;
        data.outputEvents->addEvent(note);
    };
    const auto processor = MakeProcessor(plugin, nullptr);
    processor->Initialize(48000.0, InitConfig(-1));
    EXPECT_EQ(plugin.lastSetup.maxSamplesPerBlock, 1024);

    SLongBlock piecesBlock(8);
    // The pieces start at 0, 1024 and 2048. Time 1030.5 is 6.5 into the second piece and becomes
    // offset 6, as offsets are whole samples; 2100 and 2999 become 52 and 951 in the third, where
    // 951 is the last sample of 952.
    for (const double time : {10.0, 1030.5, 2100.0, 2999.0})
        ASSERT_TRUE(piecesBlock.input.ReceiveEvent(ProcessorMessage(time, 0x90, 60, 100)));
    const CTestBlock& block = piecesBlock.block;
    const MIDI::CBufferMIDITarget& output = piecesBlock.output;
    processor->Process(block.context);

    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    const struct
    {
        Steinberg::int32 samples;
        std::vector<Steinberg::int32> eventOffsets;
    } kPieces[] = {{1024, {10}}, {1024, {6}}, {952, {52, 951}}};
    ASSERT_EQ(calls.size(), std::size(kPieces));
    for (size_t piece = 0; piece < calls.size(); ++piece)
    {
        SCOPED_TRACE(piece);
        EXPECT_EQ(calls[piece].numSamples, kPieces[piece].samples);
        std::vector<Steinberg::int32> offsets;
        for (const Steinberg::Vst::Event& event : calls[piece].events)
            offsets.push_back(event.sampleOffset);
        EXPECT_EQ(offsets, kPieces[piece].eventOffsets);
        // 120 quarter notes a minute at 48 kHz: two quarter notes every 48000 samples.
        const double start = 1024.0 * static_cast<double>(piece);
        // The transport has to move on with each piece, or the plug-in would see the block's start
        // three times. The third piece starts at sample 2048, which is 2048 / 24000, about 0.085
        // quarter notes.
        EXPECT_EQ(calls[piece].context.projectTimeSamples, static_cast<int64_t>(start));
        EXPECT_NEAR(calls[piece].context.projectTimeMusic, start / 24000.0, 1e-9);
    }
    ASSERT_EQ(output.GetCount(), 3);
    // The same offset 5 from three pieces comes out at 5, 1029 and 2053 of the whole block.
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(output.GetEventAt(index).GetTime(), 5.0 + 1024.0 * index);
    EXPECT_EQ(block.outputData[0], block.inputData[0]);
    EXPECT_EQ(block.outputData[1], block.inputData[1]);
}

// Set up for 512 samples, the plug-in never gets more in one call, whatever the block's length.
TEST(VST3AudioProcessorTest, ABlockLongerThanTheMaximumSizeIsCutToThatSize)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    const auto processor = MakeProcessor(plugin, nullptr);
    processor->Initialize(48000.0, InitConfig(512));
    EXPECT_EQ(plugin.lastSetup.maxSamplesPerBlock, 512);
    CTestBlock block(2, 2, 1200);
    block.FillRamp(0);
    processor->Process(block.context);
    std::vector<Steinberg::int32> pieces;
    for (const SProcessCall& call : plugin.TakeCalls())
        pieces.push_back(call.numSamples);
    // 1200 is two full pieces of 512 and a rest of 176; the last piece is not padded.
    EXPECT_EQ(pieces, (std::vector<Steinberg::int32>{512, 512, 176}));
    EXPECT_EQ(block.outputData[0], block.inputData[0]);
    EXPECT_EQ(block.outputData[1], block.inputData[1]);
}

TEST(VST3AudioProcessorTest, ASystemExclusiveMessageAcrossTwoBlocksArrivesWhole)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    const auto processor = MakeProcessor(plugin, nullptr);
    processor->Initialize(48000.0, InitConfig(64));
    MIDI::CMIDIEvent start;
    // The message opens with four bytes and no 0xF7, so it is still unfinished when the first
    // block ends.
    start.SetMessage(4, 0xF0, 0x7D, 1, 2);
    start.SetTime(3.0);
    MIDI::CMIDIEvent end = ProcessorMessage(2.0, 3, 4, 0xF7);
    for (const MIDI::CMIDIEvent& piece : {start, end})
    {
        // The buffer is gone at the end of each turn, so the processor has to keep the first
        // piece's bytes itself until the next block.
        MIDI::CBufferMIDITarget input(1);
        ASSERT_TRUE(input.ReceiveEvent(piece));
        input.Seek(-1.0);
        CTestBlock block(2, 2, 64);
        block.context.midiInput = &input.GetEvents();
        processor->Process(block.context);
    }
    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    // Nothing is sent for the unfinished piece; the second call then has one data event with all
    // seven bytes, 0xF0 and 0xF7 included.
    EXPECT_TRUE(calls[0].events.empty());
    ASSERT_EQ(calls[1].dataBytes.size(), 1u);
    EXPECT_EQ(calls[1].dataBytes[0], (std::vector<uint8_t>{0xF0, 0x7D, 1, 2, 3, 4, 0xF7}));
}

TEST(VST3AudioProcessorTest, ControllerMessagesBecomePointsOfTheParametersTheyMapTo)
{
    // Two event inputs and one event output: the one MIDI stream of the block is looked up on both
    // input buses.
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo}, 2, 1);
    const auto controller = MakeController(false);
    const auto processor = MakeProcessor(plugin, controller.get());
    processor->Initialize(48000.0, InitConfig(64));
    const struct
    {
        const char* name;
        MIDI::CMIDIEvent message;
        std::vector<CPoint> points;
    } kCases[] = {
        {"controller 7 mapped on both event buses", ProcessorMessage(3.0, 0xB0, 7, 127),
         {{10, 3, 1.0}, {11, 3, 1.0}}},
        {"program 5 on channel 3 of 10 steps", ProcessorMessage(4.0, 0xC2, 5), {{30, 4, 0.5}}},
        {"pitch bend at centre", ProcessorMessage(2.0, 0xE0, 0x00, 0x40),
         {{12, 2, 8192.0 / 16383.0}}},
        {"an unmapped controller", ProcessorMessage(1.0, 0xB0, 8, 64), {}},
    };
    // One processor serves all the cases, so a point left over from one case would show up in the
    // next.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MIDI::CBufferMIDITarget input(1);
        ASSERT_TRUE(input.ReceiveEvent(c.message));
        input.Seek(-1.0);
        CTestBlock block(2, 2, 64);
        block.context.midiInput = &input.GetEvents();
        processor->Process(block.context);
        const std::vector<SProcessCall> calls = plugin.TakeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].points, c.points);
        // Controller messages travel only as parameter points; even the unmapped one is not handed
        // over as an event.
        EXPECT_TRUE(calls[0].events.empty());
    }
}

TEST(VST3AudioProcessorTest, AConfigurationIndexOutsideTheCandidatesTakesTheAutomaticChoice)
{
    // The plug-in's own default leaves its side-chain off; the automatic choice is the first
    // configuration with every bus of the plug-in.
    CPluginDouble plugin({kProcessorStereo, kProcessorMono}, {kProcessorStereo});
    // Set before the processor is made, as its candidates are read below before Initialize is
    // called.
    plugin.defaultActiveInputs = 1;
    const auto processor = MakeProcessor(plugin, nullptr);
    const DSP::CIOConfigurations& candidates = processor->GetProcessInfo()->GetIOConfigurations();
    const int32_t count = candidates.GetCount();
    ASSERT_GT(count, 1);
    // Before any set-up the main configuration stands for the plug-in.
    EXPECT_EQ(processor->GetIOConfiguration(),
              static_cast<const DSP::IIOConfiguration*>(processor->GetProcessInfo()));

    // The count is the first index past the end, so it counts as no choice, just as -1 does
    // further down.
    processor->Initialize(48000.0, InitConfig(64, count));
    const DSP::IIOConfiguration* automatic = processor->GetIOConfiguration();
    ASSERT_NE(automatic, nullptr);
    // Candidate 0 is ruled out as the automatic choice here, which has both input buses; asked for
    // by index below, it is still taken. The comparisons are by address, so the candidates must
    // stay in place across repeated calls of Initialize.
    EXPECT_NE(automatic, &candidates.GetAt(0));
    EXPECT_EQ(DSP::GetInputBusesCount(*automatic), 2);
    processor->Initialize(48000.0, InitConfig(64, -1));
    EXPECT_EQ(processor->GetIOConfiguration(), automatic);

    for (const int32_t index : {0, count - 1})
    {
        processor->Initialize(48000.0, InitConfig(64, index));
        EXPECT_EQ(processor->GetIOConfiguration(), &candidates.GetAt(index)) << index;
    }
}

TEST(VST3AudioProcessorTest, OutputParameterChangesReachTheHostedParameters)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    plugin.onProcess = [](Steinberg::Vst::ProcessData& data) {
        // A call without samples only carries parameter changes, so the double answers with values
        // for real blocks alone.
        if (data.numSamples == 0)
            return;
        Steinberg::int32 index = 0;
        Steinberg::Vst::IParamValueQueue* queue =
            data.outputParameterChanges->addParameterData(10, index);
        // Of the two points the later one counts: 0.25 of a range of 100 gives the plain 25.0
        // expected below.
        queue->addPoint(3, 0.1, index);
        queue->addPoint(9, 0.25, index);
    };
    const auto controller = MakeController(false);
    const auto processor = MakeProcessor(plugin, controller.get());
    processor->Initialize(48000.0, InitConfig(64));
    CTestBlock block(2, 2, 64);
    processor->Process(block.context);

    // The value waits for the controller, which the update timer gives it to.
    EXPECT_EQ(processor->GetParameters()->GetAt(0).GetValue(), 25.0);
    // The plug-in holds that value: it is not sent back.
    processor->Process(block.context);
    const std::vector<SProcessCall> calls = plugin.TakeCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[1].points.empty());
}

TEST(VST3AudioProcessorTest, MissingAndSurplusChannels)
{
    // A stereo plug-in fed one stream hears it on both channels; a third output stream of the
    // block, beyond the plug-in's, is silent.
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo});
    const auto processor = MakeProcessor(plugin, nullptr);
    processor->Initialize(48000.0, InitConfig(32));
    CTestBlock block(1, 3, 32);
    block.FillRamp(0);
    // Filled with a value other than zero, so that silence in this stream proves the processor
    // wrote it.
    block.outputData[2].assign(32, 9.0f);
    processor->Process(block.context);
    EXPECT_EQ(block.outputData[0], block.inputData[0]);
    EXPECT_EQ(block.outputData[1], block.inputData[0]);
    EXPECT_EQ(block.outputData[2], std::vector<float>(32, 0.0f));
}

// The MIDI, parameter and bypass paths run while allocations are counted, with a block long enough
// to be cut into pieces.
TEST(VST3AudioProcessorTest, ProcessAllocatesNothing)
{
    CPluginDouble plugin({kProcessorStereo}, {kProcessorStereo}, 2, 1);
    // Recording calls would allocate inside the double and spoil the count.
    plugin.isRecording = false;
    plugin.onProcess = [](Steinberg::Vst::ProcessData& data) {
        if (data.numSamples == 0)
            return;
        Steinberg::Vst::Event note{};
        note.type = Steinberg::Vst::Event::kNoteOffEvent;
        data.outputEvents->addEvent(note);
        Steinberg::int32 index = 0;
        data.outputParameterChanges->addParameterData(11, index)->addPoint(0, 0.5, index);
    };
    const auto controller = MakeController(false);
    const auto processor = MakeProcessor(plugin, controller.get());
    processor->Initialize(48000.0, InitConfig(-1));

    SLongBlock longBlock(64);
    MIDI::CBufferMIDITarget& input = longBlock.input;
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(1.0, 0x90, 60, 100)));
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(2.0, 0xB0, 7, 64)));
    // These two events are one system exclusive message in two pieces at the same time, so the
    // joining of the pieces is covered too.
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(3.0, 0xF0, 0x43, 0x10)));
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(3.0, 0x01, 0x02, 0xF7)));
    // Time 1500 falls in the second piece, at 1500 - 1024 = 476.
    ASSERT_TRUE(input.ReceiveEvent(ProcessorMessage(1500.0, 0xC2, 5)));
    // The output buffer has to do with its 64 places from here on, so its growth cannot add to the
    // count.
    longBlock.output.SetGrowthAllowed(false);
    const CTestBlock& block = longBlock.block;
    // This run comes before the counter and is not measured. Clearing the output afterwards gives
    // the measured runs the full room again.
    processor->Process(block.context);
    longBlock.output.Clear();

    // Set before the counter starts, so only the delivery of the change is measured, not the call
    // that queues it.
    processor->SetInputParamValue(0, 40.0);
    Mirren::Testing::CAllocationCounter counter;
    processor->Process(block.context);
    // This controller has no bypass parameter, so the last block takes the host's own bypass path.
    // The switch itself is counted as well.
    processor->SetBypass(true);
    processor->Process(block.context);
    EXPECT_EQ(counter.Stop(), 0);
}

} // namespace
} // namespace Mirren::Audio::VST3Host
