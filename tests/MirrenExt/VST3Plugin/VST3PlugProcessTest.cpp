// The process call as hosts make it: parameter changes and MIDI parameters, host events,
// buses that are inactive, wider or shared in place, blocks of every length between repeated
// set-ups, the transport, latency changes reaching the host on its main thread, and no
// allocation per block.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/Plugin/MIDICCSetting.h"
#include "Mirren/Audio/Plugin/MIDIController.h"
#include "Mirren/Core/Command.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamAdapter.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/Plugin/LockHolder.h"
#include "tests/MirrenExt/VST3Plugin/RecordingComponentHandler.h"
#include "tests/MirrenExt/VST3Plugin/VST3PlugFixture.h"
#include "tests/Support/AllocationCounter.h"
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"

#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace MirrenExt::VST3Plugin
{
namespace
{
using Mirren::Audio::VST3Boundary::CEventList;
using Mirren::Audio::VST3Boundary::CParameterChanges;
using Steinberg::Vst::Event;

// The plug-in's numbering: 0 "Bypass", 1 the core's "Gain"; one output parameter. The MIDI
// parameters follow: 16 program changes, then 130 controllers per channel.
constexpr Steinberg::Vst::ParamID kVST3PlugProcessGain = 1;
constexpr Steinberg::Vst::ParamID kProgramBase = 2 + 1 + 1;
constexpr Steinberg::Vst::ParamID kControllerBase = kProgramBase + 16;

Steinberg::Vst::ParamID ControllerId(int channelIndex, int number)
{
    return kControllerBase + static_cast<Steinberg::Vst::ParamID>(130 * channelIndex + number);
}

class VST3PlugProcessTest : public Testing::VST3PlugFixture
{
protected:
    void SetUp() override
    {
        Testing::VST3PlugFixture::SetUp();
        Start();
        input.Resize(2, kMaxBlock, 0.5f);
        output.Resize(2, kMaxBlock, 0.0f);
    }

    // Runs blocks until the ramp towards a new gain is over.
    void Settle(int samples = 64)
    {
        for (int block = 0; block < 4; ++block)
        {
            Steinberg::Vst::ProcessData data = MakeBlock(samples);
            ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        }
    }

    std::vector<uint8_t> BytesOf(int index) const
    {
        const auto& event = core->events[static_cast<size_t>(index)];
        return std::vector<uint8_t>(event.GetData(), event.GetData() + event.GetSize());
    }
};

// The core is told when the host's call began: what a network sender stamps its block with.
TEST_F(VST3PlugProcessTest, TheCoreIsToldWhenTheHostsCallBegan)
{
    const int64_t before = Mirren::System::GetSystemPerformanceCounter().GetCount();
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    const int64_t after = Mirren::System::GetSystemPerformanceCounter().GetCount();
    EXPECT_GE(core->lastCallCount, before);
    EXPECT_LE(core->lastCallCount, after);
}

TEST_F(VST3PlugProcessTest, OnlyTheLastPointOfAQueueSetsTheParameter)
{
    CParameterChanges changes;
    changes.Add(kVST3PlugProcessGain, 10, 0.2);
    changes.Add(kVST3PlugProcessGain, 100, 0.8);
    Steinberg::Vst::ProcessData data = MakeBlock(128);
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_DOUBLE_EQ(plug->GetController().getParamNormalized(kVST3PlugProcessGain), 0.8);
    EXPECT_DOUBLE_EQ(
        plug->GetController().GetInputAdapters().GetAdapter(kVST3PlugProcessGain).GetValue(), 1.6);
    EXPECT_EQ(core->eventsCount, 0);
    Settle();
    EXPECT_FLOAT_EQ(output.channels[1][63], 0.5f * 1.6f);
}

// The core is handed a parameter only when some value moved since the last comparison: a
// change made from any side after blocks without one still reaches it, a return to an earlier
// value included.
TEST_F(VST3PlugProcessTest, EveryChangeReachesTheCoreAfterBlocksWithoutChanges)
{
    enum class ESide
    {
        kHostQueue,
        kController,
        kAdapter
    };
    const struct
    {
        ESide side;
        double normalized;
    } steps[] = {{ESide::kHostQueue, 0.8}, {ESide::kController, 0.25}, {ESide::kAdapter, 0.8},
                 {ESide::kHostQueue, 0.25}, {ESide::kAdapter, 0.25}, {ESide::kController, 0.5}};
    CVST3Controller& controller = plug->GetController();
    for (const auto& step : steps)
    {
        Settle();
        CParameterChanges changes;
        Steinberg::Vst::ProcessData data = MakeBlock(64);
        switch (step.side)
        {
        case ESide::kHostQueue:
            changes.Add(kVST3PlugProcessGain, 0, step.normalized);
            data.inputParameterChanges = &changes;
            break;
        case ESide::kController:
            controller.setParamNormalized(kVST3PlugProcessGain, step.normalized);
            break;
        case ESide::kAdapter:
            controller.GetInputAdapters().GetAdapter(kVST3PlugProcessGain).SetValue(
                2.0 * step.normalized);
            break;
        }
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        EXPECT_DOUBLE_EQ(core->gain, 2.0 * step.normalized)
            << "side " << static_cast<int>(step.side) << ", value " << step.normalized;
    }
}

// "Bypass" is read again only after some parameter moved: a switch made from any side after
// blocks without changes still reaches the next block, and the switch back as well.
TEST_F(VST3PlugProcessTest, EveryBypassSwitchReachesTheNextBlock)
{
    enum class ESide
    {
        kHostQueue,
        kController,
        kAdapter,
        // A controller that MIDI control assigns to "Bypass".
        kMIDIControl
    };
    const struct
    {
        ESide side;
        bool isBypassed;
    } steps[] = {{ESide::kHostQueue, true},   {ESide::kController, false},
                 {ESide::kAdapter, true},     {ESide::kHostQueue, false},
                 {ESide::kController, true},  {ESide::kAdapter, false},
                 {ESide::kMIDIControl, true}, {ESide::kMIDIControl, false}};
    constexpr Steinberg::Vst::ParamID kBypass = 0;
    constexpr int kBypassController = 80;
    constexpr int kBlock = 256;
    Mirren::Audio::Plugin::IMIDICCSetting& setting =
        plug->GetMIDIController().GetInputSettings().GetAt(kBypass);
    setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
    setting.SetChannel(0);
    setting.SetNumber(kBypassController);
    setting.SetMIDIEnabled(true);
    CVST3Controller& controller = plug->GetController();
    controller.setParamNormalized(kVST3PlugProcessGain, 0.8);
    const auto lastSample = [&]
    {
        Steinberg::Vst::ProcessData data = MakeBlock(kBlock);
        EXPECT_EQ(plug->process(data), Steinberg::kResultOk);
        return output.channels[0][kBlock - 1];
    };
    // Long enough for the bypass fade to end.
    const auto settle = [&]
    {
        for (int block = 0; block < 16; ++block)
            static_cast<void>(lastSample());
        return lastSample();
    };
    EXPECT_FLOAT_EQ(settle(), 0.5f * 1.6f);
    for (const auto& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "side " << static_cast<int>(step.side) << ", bypass "
                                        << step.isBypassed);
        const float before = lastSample();
        CParameterChanges changes;
        Steinberg::Vst::ProcessData data = MakeBlock(kBlock);
        switch (step.side)
        {
        case ESide::kHostQueue:
            changes.Add(kBypass, 0, step.isBypassed ? 1.0 : 0.0);
            data.inputParameterChanges = &changes;
            break;
        case ESide::kController:
            controller.setParamNormalized(kBypass, step.isBypassed ? 1.0 : 0.0);
            break;
        case ESide::kAdapter:
            controller.GetInputAdapters().GetAdapter(kBypass).SetValue(step.isBypassed ? 1.0
                                                                                       : 0.0);
            break;
        case ESide::kMIDIControl:
            changes.Add(ControllerId(0, kBypassController), 0, step.isBypassed ? 1.0 : 0.0);
            data.inputParameterChanges = &changes;
            break;
        }
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        EXPECT_NE(output.channels[0][kBlock - 1], before) << "the switch's block";
        EXPECT_FLOAT_EQ(settle(), step.isBypassed ? 0.5f : 0.5f * 1.6f);
    }
}

TEST_F(VST3PlugProcessTest, MIDIParametersBecomeMessages)
{
    const struct
    {
        const char* name;
        Steinberg::Vst::ParamID id;
        Steinberg::int32 offset;
        double value;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"controller 7 of channel 1", ControllerId(0, 7), 32, 1.0, {0xB0, 0x07, 0x7F}},
        {"half a controller", ControllerId(0, 7), 0, 0.5, {0xB0, 0x07, 64}},
        {"above the range", ControllerId(4, 1), 0, 1.7, {0xB4, 0x01, 127}},
        {"below the range", ControllerId(4, 1), 0, -0.3, {0xB4, 0x01, 0}},
        {"channel pressure", ControllerId(1, 128), 3, 1.0, {0xD1, 0x7F, 0}},
        {"pitch bend centre of channel 3", ControllerId(2, 129), 0, 0.5, {0xE2, 0x00, 0x40}},
        {"pitch bend top", ControllerId(2, 129), 0, 1.0, {0xE2, 0x7F, 0x7F}},
        {"pitch bend bottom", ControllerId(2, 129), 0, 0.0, {0xE2, 0x00, 0x00}},
        {"program change of channel 16", kProgramBase + 15, 5, 1.0, {0xCF, 127, 0}},
        {"program change of channel 1", kProgramBase, 0, 0.0, {0xC0, 0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CParameterChanges changes;
        changes.Add(c.id, c.offset, c.value);
        Steinberg::Vst::ProcessData data = MakeBlock(64);
        data.inputParameterChanges = &changes;
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        ASSERT_EQ(core->eventsCount, 1);
        EXPECT_EQ(BytesOf(0), c.bytes);
        EXPECT_EQ(core->events[0].GetTime(), c.offset);
    }
    // Ids past the last MIDI parameter and the output parameter's id give nothing.
    CParameterChanges changes;
    changes.Add(ControllerId(16, 0), 0, 1.0);
    changes.Add(2, 0, 1.0);
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    data.inputParameterChanges = &changes;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(core->eventsCount, 0);
}

// Control changes every block keep one gesture open; the process call counts its hold down once
// and the output clock once more, so that with blocks of the announced 256 samples at 48 kHz the
// hold of 256 + 24000 samples ends in the 47th block after the last control change.
TEST_F(VST3PlugProcessTest, AGestureFromMIDIEndsAfterTheHoldCountedTwicePerBlock)
{
    Mirren::Audio::Plugin::IMIDICCSetting& setting =
        plug->GetMIDIController().GetInputSettings().GetAt(kVST3PlugProcessGain);
    setting.SetType(Mirren::Audio::Plugin::kMIDICCTypeCC);
    setting.SetChannel(0);
    setting.SetNumber(74);
    setting.SetMIDIEnabled(true);
    CVST3ParamAdapter& gain =
        plug->GetController().GetInputAdapters().GetAdapter(kVST3PlugProcessGain);
    constexpr int kLastControlChange = 9;
    int blocksAfterLast = -1;
    for (int block = 0; block < 200 && blocksAfterLast < 0; ++block)
    {
        CParameterChanges changes;
        if (block <= kLastControlChange)
            changes.Add(ControllerId(0, 74), 0, block / 127.0);
        Steinberg::Vst::ProcessData data = MakeBlock(kMaxBlock);
        data.inputParameterChanges = &changes;
        ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
        if (!gain.IsCaptured())
            blocksAfterLast = block - kLastControlChange;
    }
    EXPECT_EQ(blocksAfterLast, 47);
}

// A host that sends a volume change right after a program change: the control change drops the
// program change, and the bank messages the plug-in sends for its current preset are not held
// back by it (no preset is current: the factory bank, MSB and LSB, on the program channel).
TEST_F(VST3PlugProcessTest, AVolumeChangeAfterAProgramChangeHoldsNoMessageBack)
{
    plug->SetMIDIProgramChangeChannel(1);
    Mirren::Audio::Plugin::CMIDIController& midi = plug->GetMIDIController();
    midi.SetMIDIOutForInputParamsEnabled(true);
    midi.SetMIDIOutForBankSelectEnabled(true);
    midi.SetMIDIOutForProgramChangeEnabled(true);
    CParameterChanges changes;
    changes.Add(kProgramBase, 0, 2.0 / 127.0);
    changes.Add(ControllerId(0, 7), 1, 100.0 / 127.0);
    CEventList sent;
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    data.inputParameterChanges = &changes;
    data.outputEvents = &sent;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    ASSERT_EQ(sent.getEventCount(), 2);
    for (Steinberg::int32 index = 0; index < 2; ++index)
    {
        Event event{};
        ASSERT_EQ(sent.getEvent(index, event), Steinberg::kResultOk);
        ASSERT_EQ(event.type, Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(event.midiCCOut.channel, 0);
        EXPECT_EQ(event.midiCCOut.controlNumber, index == 0 ? 0 : 32);
        EXPECT_EQ(event.midiCCOut.value, 0);
    }
}

TEST_F(VST3PlugProcessTest, HostEventsInTimeOrder)
{
    CEventList events;
    Event note{};
    note.type = Event::kNoteOnEvent;
    note.sampleOffset = 50;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 1.0f;
    events.Add(note);
    const uint8_t sysEx[10] = {0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7};
    Event data{};
    data.type = Event::kDataEvent;
    data.sampleOffset = 60;
    data.data = {10, Steinberg::Vst::DataEvent::kMidiSysEx, sysEx};
    events.Add(data);
    Event chord{};
    chord.type = Event::kChordEvent;
    events.Add(chord);
    CParameterChanges changes;
    changes.Add(ControllerId(0, 1), 10, 1.0);

    Steinberg::Vst::ProcessData block = MakeBlock(64);
    block.inputEvents = &events;
    block.inputParameterChanges = &changes;
    ASSERT_EQ(plug->process(block), Steinberg::kResultOk);
    ASSERT_EQ(core->eventsCount, 5);
    EXPECT_EQ(BytesOf(0), (std::vector<uint8_t>{0xB0, 1, 127}));
    EXPECT_EQ(BytesOf(1), (std::vector<uint8_t>{0x90, 60, 127}));
    EXPECT_EQ(BytesOf(2), (std::vector<uint8_t>{0xF0, 0x7D, 1, 2}));
    EXPECT_EQ(BytesOf(3), (std::vector<uint8_t>{3, 4, 5, 6}));
    EXPECT_EQ(BytesOf(4), (std::vector<uint8_t>{7, 0xF7, 0, 0}));
    EXPECT_EQ(core->events[4].GetTime(), 60.0);
    // The next block starts without them.
    Steinberg::Vst::ProcessData next = MakeBlock(64);
    ASSERT_EQ(plug->process(next), Steinberg::kResultOk);
    EXPECT_EQ(core->eventsCount, 0);
}

TEST_F(VST3PlugProcessTest, InactiveBuses)
{
    ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, false),
              Steinberg::kResultOk);
    output.Resize(2, kMaxBlock, 7.0f);
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(output.channels[0][10], 0.0f);

    ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kInput, 0, true),
              Steinberg::kResultOk);
    ASSERT_EQ(plug->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, false),
              Steinberg::kResultOk);
    output.Resize(2, kMaxBlock, 7.0f);
    data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    // The inactive output's buffers are not the plug-in's sound: silence, flagged.
    EXPECT_EQ(output.channels[0][10], 0.0f);
    EXPECT_EQ(output.channels[1][63], 0.0f);
    EXPECT_EQ(output.buffers.silenceFlags, 0x3u);
}

// Every host output the block does not write comes back silent and flagged, in place or not:
// before the block the host's buffers hold a pattern and its flags claim every channel silent.
TEST_F(VST3PlugProcessTest, UndrivenOutputsComeBackSilentAndFlagged)
{
    using Steinberg::Vst::kAudio;
    using Steinberg::Vst::kOutput;
    constexpr float kPattern = 7.0f;
    const struct
    {
        const char* name;
        int buses;
        int mainChannels;
        bool isMainOutputActive;
        float input;
        // Per output bus; the unit gain plays the input on every channel not flagged.
        std::vector<Steinberg::uint64> flags;
    } kCases[] = {
        {"the layout's outputs with sound", 1, 2, true, 0.5f, {0x0}},
        {"the layout's outputs silent", 1, 2, true, 0.0f, {0x3}},
        {"an inactive output bus", 1, 2, false, 0.5f, {0x3}},
        {"channels beyond the layout", 1, 4, true, 0.5f, {0xC}},
        {"a bus the layout lacks", 2, 2, true, 0.5f, {0x0, 0x3}},
    };
    for (const bool isInPlace : {false, true})
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::string(c.name) + (isInPlace ? ", in place" : ""));
            ASSERT_EQ(plug->activateBus(kAudio, kOutput, 0, c.isMainOutputActive),
                      Steinberg::kResultOk);
            std::vector<Testing::CHostBus> inputs(static_cast<size_t>(c.buses));
            std::vector<Testing::CHostBus> outputs(static_cast<size_t>(c.buses));
            std::vector<Steinberg::Vst::AudioBusBuffers> inputBuffers;
            std::vector<Steinberg::Vst::AudioBusBuffers> outputBuffers;
            for (size_t bus = 0; bus < inputs.size(); ++bus)
            {
                const int channels = bus == 0 ? c.mainChannels : 2;
                inputs[bus].Resize(channels, kMaxBlock, bus == 0 ? c.input : kPattern);
                outputs[bus].Resize(channels, kMaxBlock, kPattern);
                inputBuffers.push_back(inputs[bus].buffers);
                outputBuffers.push_back(isInPlace ? inputs[bus].buffers : outputs[bus].buffers);
                outputBuffers.back().silenceFlags = ~Steinberg::uint64{0};
            }
            Steinberg::Vst::ProcessData data = MakeBlock(64);
            data.numInputs = c.buses;
            data.inputs = inputBuffers.data();
            data.numOutputs = c.buses;
            data.outputs = outputBuffers.data();
            ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
            for (size_t bus = 0; bus < outputs.size(); ++bus)
            {
                EXPECT_EQ(outputBuffers[bus].silenceFlags, c.flags[bus]) << "bus " << bus;
                const auto& channels = (isInPlace ? inputs : outputs)[bus].channels;
                for (size_t channel = 0; channel < channels.size(); ++channel)
                {
                    const bool isFlagged = ((c.flags[bus] >> channel) & 1) != 0;
                    const float expected = isFlagged ? 0.0f : c.input;
                    EXPECT_EQ(channels[channel][0], expected) << bus << "/" << channel;
                    EXPECT_EQ(channels[channel][63], expected) << bus << "/" << channel;
                }
            }
        }
    }
    ASSERT_EQ(plug->activateBus(kAudio, kOutput, 0, true), Steinberg::kResultOk);
}

// An output channel is flagged silent exactly when every sample of the block is +0 or -0: one
// sample of sound anywhere, however small, or a NaN, keeps the flag off, for block lengths
// with and without a remainder after whole steps of sixteen samples.
TEST_F(VST3PlugProcessTest, SilenceFlagsFollowEverySampleOfTheBlock)
{
    const float kValues[] = {0.25f, 1e-30f, -0.0f, std::numeric_limits<float>::quiet_NaN()};
    Settle();
    for (const int samples : {64, 37, 16, 5})
    {
        for (const int position : {0, 4, 15, 16, 31, 36, 63})
        {
            if (position >= samples)
                continue;
            for (const float value : kValues)
            {
                SCOPED_TRACE(testing::Message()
                             << samples << " samples, " << value << " at " << position);
                // Channel 1 sounds throughout, so that the block is processed, not skipped as
                // silence.
                input.Resize(2, kMaxBlock, 0.5f);
                std::fill(input.channels[0].begin(), input.channels[0].end(), 0.0f);
                input.channels[0][static_cast<size_t>(position)] = value;
                output.Resize(2, kMaxBlock, 7.0f);
                Steinberg::Vst::ProcessData data = MakeBlock(samples);
                ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
                bool isSilent = true;
                for (int index = 0; index < samples; ++index)
                    isSilent = isSilent && output.channels[0][static_cast<size_t>(index)] == 0.0f;
                EXPECT_EQ(isSilent, value == 0.0f);
                EXPECT_EQ(output.buffers.silenceFlags & 1, isSilent ? 1u : 0u);
                EXPECT_EQ(output.buffers.silenceFlags & 2, 0u);
            }
        }
    }
}

TEST_F(VST3PlugProcessTest, ExtraHostChannelsAreSilenced)
{
    input.Resize(4, kMaxBlock, 0.5f);
    output.Resize(4, kMaxBlock, 3.0f);
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_FLOAT_EQ(output.channels[1][5], 0.5f);
    EXPECT_EQ(output.channels[2][5], 0.0f);
    EXPECT_EQ(output.channels[3][63], 0.0f);
    EXPECT_EQ(output.channels[3][64], 3.0f);  // past the block: not the plug-in's
    EXPECT_EQ(output.buffers.silenceFlags, 0xCu);
}

TEST_F(VST3PlugProcessTest, CoreWithoutOutputsPassesTheInputThrough)
{
    Recreate(Testing::ETestLayouts::kInputsOnly);
    Start();
    // A wider output bus: its extra channels are silenced.
    output.Resize(3, kMaxBlock, 9.0f);
    for (int index = 0; index < kMaxBlock; ++index)
        input.channels[1][static_cast<size_t>(index)] = 0.01f * index;
    Steinberg::Vst::ProcessData data = MakeBlock(100);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(core->lastSamplesCount, 100);
    EXPECT_EQ(output.channels[0][99], 0.5f);
    EXPECT_EQ(output.channels[1][42], 0.42f);
    EXPECT_EQ(output.channels[2][0], 0.0f);
    EXPECT_EQ(output.channels[2][100], 9.0f);
}

TEST_F(VST3PlugProcessTest, InPlaceBlocksOfEveryLengthAcrossSetups)
{
    CParameterChanges changes;
    changes.Add(kVST3PlugProcessGain, 0, 0.25); // plain 0.5
    Steinberg::Vst::ProcessData first = MakeBlock(16);
    first.inputParameterChanges = &changes;
    ASSERT_EQ(plug->process(first), Steinberg::kResultOk);
    Settle(16);

    const struct
    {
        int maxBlock;
        std::vector<int> blocks;
    } kRuns[] = {{8192, {8192, 4096, 17}}, {1024, {1024, 1, 0, 333, 1000}}, {kMaxBlock, {256}}};
    for (const auto& run : kRuns)
    {
        SCOPED_TRACE(run.maxBlock);
        ASSERT_EQ(plug->setProcessing(false), Steinberg::kResultOk);
        ASSERT_EQ(plug->setActive(false), Steinberg::kResultOk);
        ASSERT_EQ(Setup(run.maxBlock), Steinberg::kResultOk);
        ASSERT_EQ(plug->setActive(true), Steinberg::kResultOk);
        ASSERT_EQ(plug->setProcessing(true), Steinberg::kResultOk);
        for (const int samples : run.blocks)
        {
            SCOPED_TRACE(samples);
            Testing::CHostBus shared;
            shared.Resize(2, run.maxBlock, 0.0f);
            for (int index = 0; index < samples; ++index)
            {
                shared.channels[0][static_cast<size_t>(index)] = 0.001f * index;
                shared.channels[1][static_cast<size_t>(index)] = -0.002f * index;
            }
            Steinberg::Vst::ProcessData data = MakeBlock(samples);
            data.inputs = &shared.buffers;
            data.outputs = &shared.buffers;
            ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
            EXPECT_EQ(core->lastSamplesCount, samples);
            for (int index = 0; index < samples; ++index)
            {
                ASSERT_FLOAT_EQ(shared.channels[0][static_cast<size_t>(index)],
                                0.001f * index * 0.5f);
                ASSERT_FLOAT_EQ(shared.channels[1][static_cast<size_t>(index)],
                                -0.002f * index * 0.5f);
            }
        }
    }
}

TEST_F(VST3PlugProcessTest, BlockLongerThanAnnouncedIsAnsweredWithSilence)
{
    const int blocks = core->blocksCount;
    input.Resize(2, kMaxBlock + 1, 0.5f);
    output.Resize(2, kMaxBlock + 1, 2.0f);
    Steinberg::Vst::ProcessData data = MakeBlock(kMaxBlock + 1);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(core->blocksCount, blocks);
    EXPECT_EQ(output.channels[0][kMaxBlock], 0.0f);
}

TEST_F(VST3PlugProcessTest, TransportAndOfflineReachTheCore)
{
    Steinberg::Vst::ProcessContext context{};
    context.state = Steinberg::Vst::ProcessContext::kTempoValid;
    context.tempo = 133.0;
    Steinberg::Vst::ProcessData data = MakeBlock(32);
    data.processContext = &context;
    data.processMode = Steinberg::Vst::kOffline;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_TRUE(core->hadTransport);
    EXPECT_EQ(core->transportTempo, 133.0);
    EXPECT_TRUE(core->wasOffline);
    data = MakeBlock(32);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_FALSE(core->hadTransport);
    EXPECT_FALSE(core->wasOffline);
}

TEST_F(VST3PlugProcessTest, LatencyChangeRestartsOnTheMainThread)
{
    Testing::CRecordingHandler handler;
    plug->SetComponentHandler(&handler);
    core->latencySamples = 48;
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(plug->getLatencySamples(), 48u);
    // The timer runs elsewhere: it only posts to the main thread.
    std::thread timer([this] { plug->OnTimer(); });
    timer.join();
    EXPECT_EQ(handler.restarts.load(), 0);
    plug->GetMainThreadInvoker().RunPending();
    ASSERT_GE(handler.restarts.load(), 1);
    EXPECT_EQ(handler.lastFlags, Steinberg::Vst::kLatencyChanged);
    EXPECT_EQ(handler.lastThread, std::this_thread::get_id());
    // Nothing more is owed.
    const int restarts = handler.restarts.load();
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.restarts.load(), restarts);
    plug->SetComponentHandler(nullptr);
}

// A host that stops sending blocks (many do while the transport stands) still hears of a latency
// change: the internals' idle tick takes over after 1.5 s and refreshes latency and tail.
TEST_F(VST3PlugProcessTest, LatencyChangeWithoutBlocksReachesTheHost)
{
    plug->StopIdleTimer();
    Testing::CRecordingHandler handler;
    plug->SetComponentHandler(&handler);
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    core->latencySamples = 48;
    core->tailSamples = 300;
    // 1.5 s of 50 ms ticks without a block, then one that does the block's work.
    for (int tick = 0; tick < 32; ++tick)
        plug->OnIdleTimer();
    EXPECT_FALSE(plug->IsProcessingActive());
    EXPECT_EQ(plug->getLatencySamples(), 48u);
    EXPECT_EQ(plug->getTailSamples(), 300u);
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    ASSERT_GE(handler.restarts.load(), 1);
    EXPECT_EQ(handler.lastFlags, Steinberg::Vst::kLatencyChanged);
    // The blocks that come back find the latency the host already knows.
    const int restarts = handler.restarts.load();
    data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(handler.restarts.load(), restarts);
    plug->SetComponentHandler(nullptr);
}

TEST_F(VST3PlugProcessTest, ProcessingRestartsWhileBlocksRun)
{
    // The host's audio thread keeps processing while its main thread restarts the processing:
    // a restart never waits for the block in hand, and its reset never runs beside a block.
    // Restarts that come during one block are served by one reset before the next.
    constexpr int kRestarts = 50;
    const int resets = core->resetCount.load();
    std::atomic<bool> isRunning{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        Testing::CHostBus in;
        Testing::CHostBus out;
        in.Resize(2, 64, 0.25f);
        out.Resize(2, 64, 0.0f);
        do
        {
            Steinberg::Vst::ProcessData data = MakeBlock(64);
            data.inputs = &in.buffers;
            data.outputs = &out.buffers;
            static_cast<void>(plug->process(data));
            blocks.fetch_add(1);
        } while (isRunning.load());
    });
    // The first block always comes: the loop runs once before it looks at the flag.
    while (blocks.load() == 0)
        std::this_thread::yield();
    for (int restart = 0; restart < kRestarts; ++restart)
    {
        EXPECT_EQ(plug->setProcessing(false), Steinberg::kResultOk);
        EXPECT_EQ(plug->setProcessing(true), Steinberg::kResultOk);
    }
    isRunning.store(false);
    audio.join();
    // A reset left to the next block runs there.
    Settle();
    const int served = core->resetCount.load();
    EXPECT_GT(served, resets);
    EXPECT_LE(served, resets + kRestarts);
    Settle();
    EXPECT_EQ(core->resetCount.load(), served);
}

// A host may restart the processing from its audio thread: while a block holds the plug-in,
// setProcessing returns at once and the next block starts with the reset.
TEST_F(VST3PlugProcessTest, RestartDuringABlockIsLeftToTheNextBlock)
{
    const int resets = core->resetCount.load();
    {
        Mirren::Audio::Plugin::Testing::CLockHolder block(
            [this] { EXPECT_TRUE(plug->BeginProcessBlock()); },
            [this] { plug->EndProcessBlock(0); });
        EXPECT_EQ(plug->setProcessing(true), Steinberg::kResultOk);
        EXPECT_EQ(core->resetCount.load(), resets);
    }
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(core->resetCount.load(), resets + 1);
    EXPECT_EQ(plug->setProcessing(true), Steinberg::kResultOk);
    EXPECT_EQ(core->resetCount.load(), resets + 2);
}

// The processing is set up again on another thread (the editor changed the channel layout
// choice) while the host's audio thread sends a block: the block does not wait for the core to
// initialise. It is silence, sends no MIDI and is counted; the parameter change it carried
// still reaches the core.
TEST_F(VST3PlugProcessTest, BlockDuringSetupIsSilenceWithoutWaiting)
{
    constexpr int kWaitMs = 10000;
    Settle();
    Mirren::System::CEvent entered(false);
    Mirren::System::CEvent release(false);
    core->initializeEntered = &entered;
    core->initializeRelease = &release;
    std::thread setup([this] { plug->GetAudioIOConfiguration().SetValue(0); });
    ASSERT_TRUE(entered.Wait(kWaitMs));
    const int blocks = core->blocksCount;
    output.Resize(2, 64, 2.0f);
    CParameterChanges changes;
    changes.Add(kVST3PlugProcessGain, 0, 0.8);
    CEventList sent;
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    data.inputParameterChanges = &changes;
    data.outputEvents = &sent;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(core->blocksCount, blocks);
    EXPECT_EQ(output.channels[0][0], 0.0f);
    EXPECT_EQ(output.channels[1][63], 0.0f);
    EXPECT_EQ(sent.getEventCount(), 0);
    EXPECT_EQ(plug->GetSkippedBlocksCount(), 1);
    static_cast<void>(release.Set());
    setup.join();
    core->initializeEntered = nullptr;
    core->initializeRelease = nullptr;
    Settle();
    EXPECT_FLOAT_EQ(output.channels[1][63], 0.5f * 1.6f);
    EXPECT_EQ(plug->GetSkippedBlocksCount(), 1);
}

TEST_F(VST3PlugProcessTest, BlocksAllocateNothing)
{
    CEventList events;
    Event note{};
    note.type = Event::kNoteOnEvent;
    note.noteOn.pitch = 64;
    events.Add(note);
    const uint8_t sysEx[6] = {0xF0, 1, 2, 3, 4, 0xF7};
    Event data{};
    data.type = Event::kDataEvent;
    data.data = {6, Steinberg::Vst::DataEvent::kMidiSysEx, sysEx};
    events.Add(data);
    CParameterChanges changes;
    changes.Add(kVST3PlugProcessGain, 0, 0.3);
    changes.Add(ControllerId(3, 129), 5, 0.7);
    CEventList outputEvents;
    outputEvents.Add(note);
    outputEvents.Clear();
    // A controller that moves "Gain", whose value the host's copy then lacks: the blocks report
    // it, and the read-out, as output changes.
    Mirren::Audio::Plugin::IMIDICCSetting& setting =
        plug->GetMIDIController().GetInputSettings().GetAt(kVST3PlugProcessGain);
    setting.SetChannel(0);
    setting.SetNumber(74);
    setting.SetMax(2.0);
    setting.SetMIDIEnabled(true);
    CParameterChanges controllerMove(1, 1);
    CParameterChanges outputChanges;
    Steinberg::Vst::ProcessContext context{};
    context.state = Steinberg::Vst::ProcessContext::kPlaying;
    // The first blocks may set up what the processing keeps.
    Settle();
    Mirren::Testing::CThreadAllocationCounter counter;
    counter.Start();
    for (int block = 0; block < 8; ++block)
    {
        controllerMove.Clear();
        static_cast<void>(controllerMove.Add(ControllerId(0, 74), 0, block / 8.0));
        outputChanges.Clear();
        Steinberg::Vst::ProcessData block_ = MakeBlock(block % 2 == 0 ? 64 : 0);
        block_.inputEvents = &events;
        block_.outputEvents = &outputEvents;
        block_.inputParameterChanges = block < 4 ? &changes : &controllerMove;
        block_.outputParameterChanges = &outputChanges;
        block_.processContext = &context;
        static_cast<void>(plug->process(block_));
    }
    counter.Stop();
    EXPECT_EQ(counter.GetAllocationsCount(), 0);
}

// Which of an adapter's events ran, and whether on the audio thread.
class CEventLog
{
public:
    explicit CEventLog(CVST3ParamAdapter& adapter) : adapter(adapter)
    {
        entries.reserve(16);
        adapter.GetBeginCaptureEvent().AddListener(begun);
        adapter.GetValueChangedEvent().AddListener(changed);
        adapter.GetEndCaptureEvent().AddListener(ended);
    }
    CEventLog(const CEventLog&) = delete;
    CEventLog& operator=(const CEventLog&) = delete;
    ~CEventLog()
    {
        adapter.GetBeginCaptureEvent().RemoveListener(begun);
        adapter.GetValueChangedEvent().RemoveListener(changed);
        adapter.GetEndCaptureEvent().RemoveListener(ended);
    }

    std::vector<std::string> Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(entries, {});
    }
    std::atomic<std::thread::id> audioThread;

private:
    void Log(const char* name)
    {
        const std::lock_guard lock(mutex);
        const bool onAudio = std::this_thread::get_id() == audioThread.load();
        entries.push_back(std::string(name) + (onAudio ? " on audio" : ""));
    }
    void Begun() { Log("begun"); }
    void Changed() { Log("changed"); }
    void Ended() { Log("ended"); }

    CVST3ParamAdapter& adapter;
    std::mutex mutex;
    std::vector<std::string> entries;
    Mirren::Core::TCommand<CEventLog> begun{this, &CEventLog::Begun};
    Mirren::Core::TCommand<CEventLog> changed{this, &CEventLog::Changed};
    Mirren::Core::TCommand<CEventLog> ended{this, &CEventLog::Ended};
};

TEST_F(VST3PlugProcessTest, ChangesInABlockRaiseTheirEventsOnTheMainThreadOnly)
{
    CVST3ParamAdapter& gain =
        plug->GetController().GetInputAdapters().GetAdapter(kVST3PlugProcessGain);
    CEventLog log(gain);
    Settle();
    CParameterChanges first;
    first.Add(kVST3PlugProcessGain, 0, 0.3);
    CParameterChanges second;
    second.Add(kVST3PlugProcessGain, 7, 0.6);
    int allocations = -1;
    // A host change in each of two blocks and, as MIDI control makes them, a gesture: the
    // audio thread only marks the events owed, so it never enters a provider's lock, and it
    // allocates nothing.
    std::thread audio(
        [&]
        {
            log.audioThread.store(std::this_thread::get_id());
            Mirren::Testing::CThreadAllocationCounter counter;
            counter.Start();
            for (CParameterChanges* changes : {&first, &second})
            {
                Steinberg::Vst::ProcessData data = MakeBlock(64);
                data.inputParameterChanges = changes;
                static_cast<void>(plug->process(data));
            }
            gain.BeginCapture();
            gain.SetValue(1.0);
            gain.EndCapture();
            counter.Stop();
            allocations = counter.GetAllocationsCount();
        });
    audio.join();
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(log.Take().empty());
    // The core took the host's last value in its block all the same.
    EXPECT_DOUBLE_EQ(plug->GetController().getParamNormalized(kVST3PlugProcessGain), 0.5);
    EXPECT_FLOAT_EQ(output.channels[1][63], 0.5f * 1.2f);

    // The timer posts, the main thread fires what is owed, once each and in gesture order.
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"begun", "changed", "ended"}));
    plug->OnTimer();
    plug->GetMainThreadInvoker().RunPending();
    EXPECT_TRUE(log.Take().empty());
    // On the main thread the event fires at once.
    Steinberg::Vst::ProcessData data = MakeBlock(64);
    data.inputParameterChanges = &first;
    ASSERT_EQ(plug->process(data), Steinberg::kResultOk);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"changed"}));
}

} // namespace
} // namespace MirrenExt::VST3Plugin
