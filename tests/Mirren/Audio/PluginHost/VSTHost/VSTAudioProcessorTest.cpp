// The VST2 processor over the scripted test effect: channels handed to the effect, block
// splitting, both kinds of bypass, MIDI both ways, the tail and the time record.
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"
#include "tests/Mirren/Audio/Plugin/CountingCommand.h"
#include "tests/Mirren/Audio/PluginHost/VSTHost/TestEffectModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::MIDI::CBufferMIDITarget;
using Mirren::Audio::Plugin::Testing::CCountingCommand;
using Mirren::Audio::VSTHost::CVSTAudioProcessor;
using Mirren::Audio::VSTHost::CVSTPluginAdapter;
using Mirren::Audio::VSTHost::SVSTTimeInfo;
using Mirren::Audio::VSTHost::Testing::CTestBlock;
using Mirren::Audio::VSTHost::Testing::CTestEffectModule;
using Mirren::Audio::VSTHost::Testing::CTestEvents;
using Mirren::Audio::VSTHost::Testing::STestNoteList;

// A transport whose tempo, signature and playing state a test may change between blocks. The
// position stays fixed even while playing, and its three forms do not agree with each other (0.1 s
// at 120 beats per minute would be 0.2 quarter notes, not 2.5), so a value taken from the wrong
// getter shows.
class CTestTransport final : public Mirren::Audio::DSP::ITransportInfo
{
public:
    double tempo = 120.0;
    int32_t numerator = 3;
    int32_t denominator = 4;
    bool playing = false;
    double GetTempo() const override { return tempo; }
    int32_t GetTimeSigNumerator() const override { return numerator; }
    int32_t GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    int64_t GetProjectTimeSamples() const override { return 4800; }
    double GetProjectTimeSeconds() const override { return 0.1; }
    double GetProjectTimeMusic() const override { return 2.5; }
    double GetBarPositionMusic() const override { return 0.0; }
    double GetCycleStartMusic() const override { return 0.0; }
    double GetCycleEndMusic() const override { return 0.0; }
    // The time test expects 3 in the effect's record for this 5, so the frame rate is translated
    // on the way and not copied.
    int32_t GetFrameRate() const override { return 5; }
    // In frames. VST2 counts the offset in subframes, 80 to a frame, so the effect sees 1.5 x 80 =
    // 120.
    double GetSMPTEOffset() const override { return 1.5; }
};

// Loads the scripted effect and initializes its processor at 48000 Hz. The script is a plain
// function pointer, so the lambdas passed in cannot capture; tests with varying values pass them
// through static locals.
struct SLoaded
{
    explicit SLoaded(void (*script)(Mirren::Audio::VSTHost::Testing::STestEffectScript&),
                     int32_t maxBlockSize = 512)
    {
        // The script must be in the record before Load, so that whatever the effect is asked while
        // loading is already answered from it. The module's constructor has reset the record, so
        // nothing remains from an earlier test.
        script(module.record->script);
        adapter = module.Load();
        EXPECT_NE(adapter, nullptr) << module.reason.c_str();
        processor = &adapter->GetProcessor();
        CFilterInitConfig setup;
        setup.maxBlockSize = maxBlockSize;
        processor->Initialize(48000.0, setup);
    }
    CTestEffectModule module;
    // Declared after module and therefore destroyed before it: the effect is closed while its code
    // and record are still mapped.
    std::unique_ptr<CVSTPluginAdapter> adapter;
    CVSTAudioProcessor* processor = nullptr;
};

// Sample n holds n + 1, so no sample is zero and each has its own value: a lost or shifted sample
// changes the result.
void Ramp(std::vector<float>& samples)
{
    for (size_t index = 0; index < samples.size(); ++index)
        samples[index] = static_cast<float>(index + 1);
}

TEST(VSTAudioProcessorTest, InputsHandedToTheEffect)
{
    const struct
    {
        const char* name;
        int32_t effectInputs;
        int contextInputs;
        // Expected gain of each of the effect's three outputs over input channel 0's ramp.
        float expected[3];
    } kCases[] = {
        {"a mono input feeds both inputs", 2, 1, {0.5f, 0.5f, 0.5f}},
        {"missing inputs are silent", 3, 2, {0.5f, 0.0f, 0.0f}},
        {"every input its own", 3, 3, {0.5f, 0.0f, 0.0f}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        static int32_t inputs;
        // Assigned apart from the declaration, because a static's initializer would run for the
        // first case only.
        inputs = c.effectInputs;
        SLoaded loaded(
            [](auto& s)
            {
                s.numInputs = inputs;
                s.numOutputs = 3;
            });
        CTestBlock block(c.contextInputs, 3, 64);
        Ramp(block.inputData[0]);
        loaded.processor->Process(block.context);
        for (int channel = 0; channel < 3; ++channel)
        {
            SCOPED_TRACE(channel);
            // Sample 9 of the ramp is 10, so a gain of 0.5 gives 5. A silent channel must read 0,
            // not the 7 that CTestBlock fills outputs with, so an output nobody wrote fails as
            // well.
            EXPECT_FLOAT_EQ(block.outputData[channel][9], 10.0f * c.expected[channel]);
        }
    }
}

// A maximum of 0 or -1 counts as none given, and 4096 samples then reach the effect as four calls
// of 1024. With a maximum of 4096 the same block goes through in one call.
TEST(VSTAudioProcessorTest, LongBlocksWithoutAMaximumAreSplit)
{
    const struct
    {
        int32_t maxBlockSize;
        std::vector<int32_t> calls;
    } kCases[] = {{0, {1024, 1024, 1024, 1024}}, {4096, {4096}}, {-1, {1024, 1024, 1024, 1024}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.maxBlockSize);
        SLoaded loaded([](auto&) {}, c.maxBlockSize);
        CTestBlock block(2, 2, 4096);
        Ramp(block.inputData[1]);
        loaded.processor->Process(block.context);
        const auto* record = loaded.module.record;
        // Stops the test on a wrong count, so that the loop does not compare sizes of calls that
        // were never made.
        ASSERT_EQ(record->processCalls, static_cast<int32_t>(c.calls.size()));
        for (size_t call = 0; call < c.calls.size(); ++call)
            EXPECT_EQ(record->processSizes[call], c.calls[call]);
        // The last ramp sample is 4096, halved by the effect to 2048. It lies in the fourth chunk,
        // so it is right only if input and output both advance by 1024 samples per call.
        EXPECT_FLOAT_EQ(block.outputData[1][4095], 2048.0f) << "every chunk reached its place";
    }
}

// An effect that does not claim a bypass of its own is bypassed by the processor: the effect is
// not called, and the input comes out late by the effect's 64 samples of latency, so that
// switching bypass does not shift the signal in time.
TEST(VSTAudioProcessorTest, HostBypassDelaysTheInputByTheLatency)
{
    SLoaded loaded([](auto& s) { s.initialDelay = 64; });
    CCountingCommand changed;
    ASSERT_NE(loaded.processor->GetBypassChangedEvent(), nullptr);
    loaded.processor->GetBypassChangedEvent()->AddListener(changed);
    loaded.processor->SetBypass(true);
    // Setting the same state again raises no second event, which is why one change is counted
    // below.
    loaded.processor->SetBypass(true);
    EXPECT_EQ(changed.Take(), 1);
    EXPECT_EQ(loaded.module.record->bypassCalls, 0);

    CTestBlock block(2, 2, 128);
    // One impulse per channel at different places: sample 0 must come out at 64 and sample 10 at
    // 74, with zeros everywhere else, including the first 64 samples, where the delay has no input
    // yet.
    block.inputData[0][0] = 1.0f;
    block.inputData[1][10] = -1.0f;
    CTestEvents events;
    events.Add(3, 5.0, 0x90, 60, 100);
    CBufferMIDITarget output(8);
    block.context.midiInput = &events;
    block.context.midiOutput = &output;
    loaded.processor->Process(block.context);

    EXPECT_EQ(loaded.module.record->processCalls, 0);
    for (int sample = 0; sample < 128; ++sample)
    {
        EXPECT_EQ(block.outputData[0][sample], sample == 64 ? 1.0f : 0.0f) << sample;
        EXPECT_EQ(block.outputData[1][sample], sample == 74 ? -1.0f : 0.0f) << sample;
    }
    // MIDI input passes straight to the output during bypass, although the effect receives no
    // event list.
    ASSERT_EQ(output.GetCount(), 1);
    EXPECT_EQ(output.GetEventAt(0).GetData()[1], 60);
    EXPECT_EQ(loaded.module.record->eventLists, 0) << "the effect hears nothing";
    // changed is destroyed before loaded, so it has to leave the event while both still exist.
    loaded.processor->GetBypassChangedEvent()->RemoveListener(changed);
}

// With canBypass set, the processor hands bypass to the effect and offers no change event.
// Repeated calls are passed on as well, hence two for the same state, where the host's own bypass
// ignores the second.
TEST(VSTAudioProcessorTest, SoftBypassIsTheEffectsOwn)
{
    SLoaded loaded([](auto& s) { s.canBypass = 1; });
    EXPECT_EQ(loaded.processor->GetBypassChangedEvent(), nullptr);
    loaded.processor->SetBypass(true);
    loaded.processor->SetBypass(true);
    EXPECT_EQ(loaded.module.record->bypassCalls, 2);
    EXPECT_EQ(loaded.module.record->lastBypass, 1);
    EXPECT_TRUE(loaded.processor->IsBypassed());
    CTestBlock block(2, 2, 32);
    loaded.processor->Process(block.context);
    EXPECT_EQ(loaded.module.record->processCalls, 1) << "the effect runs and bypasses itself";
}

TEST(VSTAudioProcessorTest, MIDIInputWithASysexOverTwoBlocks)
{
    SLoaded loaded([](auto&) {});
    CTestBlock block(2, 2, 32);
    CTestEvents first;
    // The time 2.7 becomes frame 2: the fraction is cut off, not rounded.
    first.Add(3, 2.7, 0x90, 64, 90);
    // Starts a sysex without the closing 0xF7, so the processor has to keep these four bytes until
    // a later block.
    first.Add(4, 4.0, 0xF0, 0x7E, 0x7F, 0x09);
    // Four bytes that do not start with 0xF0 do not continue the open sysex either: the finished
    // dump below has 6 bytes, 4 from the start and 2 from the end, and none of these.
    first.Add(4, 5.0, 0x91, 1, 2, 3);
    block.context.midiInput = &first;
    loaded.processor->Process(block.context);
    const auto* record = loaded.module.record;
    ASSERT_EQ(record->eventsCount, 1) << "the unfinished sysex and the long event stay out";
    EXPECT_EQ(record->events[0].type, kVstMidiType);
    EXPECT_EQ(record->events[0].deltaFrames, 2);
    EXPECT_EQ(record->events[0].bytes[1], 64);

    CTestEvents second;
    // The closing part starts with a data byte and is recognized as sysex only because one is
    // still open from the first block.
    second.Add(2, 1.0, 0x01, 0xF7);
    block.context.midiInput = &second;
    loaded.processor->Process(block.context);
    ASSERT_EQ(record->eventsCount, 2);
    EXPECT_EQ(record->eventLists, 2);
    EXPECT_EQ(record->events[1].type, kVstSysExType);
    EXPECT_EQ(record->events[1].dumpBytes, 6);
    const uint8_t expected[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    EXPECT_EQ(std::memcmp(record->sysex, expected, sizeof(expected)), 0);
}

// The requested channel counts are offered to the effect as speaker arrangements: type -1 for no
// channels, 0 for one, 1 for two. A request for 8 outputs is cut to the effect's 2, and a count of
// -1 takes the layout's own. If the effect refuses, its own 2 and 2 apply whatever was asked.
TEST(VSTAudioProcessorTest, SpeakerArrangementsSettleTheChannels)
{
    const struct
    {
        const char* name;
        int32_t setupInputs;
        int32_t setupOutputs;
        intptr_t answer;
        int32_t inputType;
        int32_t outputType;
        int inputs;
        int outputs;
    } kCases[] = {
        {"accepted mono to stereo", 1, 2, 1, 0, 1, 1, 2},
        {"no inputs, more outputs than the effect has", 0, 8, 1, -1, 1, 0, 2},
        {"the layout's own counts", -1, -1, 1, 1, 1, 2, 2},
        {"refused: the effect's own counts", 1, 1, 0, 0, 0, 2, 2},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        static intptr_t answer;
        answer = c.answer;
        SLoaded loaded([](auto& s) { s.speakerAnswer = answer; });
        CFilterInitConfig setup;
        setup.inputChannels = c.setupInputs;
        setup.outputChannels = c.setupOutputs;
        // The second set-up, after the one in SLoaded. The effect must be switched off before it
        // and on again after it, which gives two switches on and one off, and the new rate and
        // block size must replace 48000 and 512.
        loaded.processor->Initialize(44100.0, setup);
        const auto* record = loaded.module.record;
        EXPECT_EQ(record->speakerInputType, c.inputType);
        EXPECT_EQ(record->speakerOutputType, c.outputType);
        EXPECT_EQ(record->speakerOutputSpeakerType, 2147483647);
        const auto* configuration = loaded.processor->GetIOConfiguration();
        EXPECT_EQ(configuration->GetInputsInfo().GetCount(), c.inputs);
        EXPECT_EQ(configuration->GetOutputsInfo().GetCount(), c.outputs);
        // The process info keeps the effect's real channel count even where the configuration
        // settled on fewer.
        EXPECT_EQ(loaded.processor->GetProcessInfo()->GetInputsInfo().GetCount(), 2);
        EXPECT_EQ(record->sampleRateSet, 44100.0f);
        EXPECT_EQ(record->blockSizeSet, 1024);
        EXPECT_EQ(record->mainsOnCount, 2) << "each set-up switches the effect on again";
        EXPECT_EQ(record->mainsOffCount, 1);
    }
}

// VST2 effects answer 1 for "no tail" and 0 when they do not handle the question. So 1 becomes a
// length of 0, while 0 and negative answers become -1; larger answers are taken as samples.
TEST(VSTAudioProcessorTest, TailTable)
{
    const struct
    {
        intptr_t answer;
        int32_t tail;
    } kCases[] = {{0, -1}, {1, 0}, {48000, 48000}, {-5, -1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.answer);
        static intptr_t answer;
        answer = c.answer;
        SLoaded loaded([](auto& s) { s.tailAnswer = answer; });
        EXPECT_EQ(loaded.processor->GetTailLength(), c.tail);
    }
}

// Runs one block and returns a copy of the time record the effect received in it, so a later block
// cannot change the result. The script must set asksTimeInProcess, or the effect does not fetch
// the record.
SVSTTimeInfo RunTimedBlock(SLoaded& loaded, const CTestTransport& transport)
{
    CTestBlock block(2, 2, 16);
    block.context.transport = &transport;
    loaded.processor->Process(block.context);
    SVSTTimeInfo seen;
    std::memcpy(&seen, loaded.module.record->timeInfo, sizeof(seen));
    return seen;
}

TEST(VSTAudioProcessorTest, TimeInformationFromTheTransport)
{
    SLoaded loaded(
        [](auto& s)
        {
            s.canReceiveTimeInfo = 1;
            s.asksTimeInProcess = true;
        });
    CTestTransport transport;
    SVSTTimeInfo seen = RunTimedBlock(loaded, transport);
    EXPECT_EQ(seen.tempo, 120.0);
    EXPECT_EQ(seen.timeSigNumerator, 3);
    EXPECT_EQ(seen.samplePos, 4800.0);
    EXPECT_EQ(seen.ppqPos, 2.5);
    EXPECT_EQ(seen.smpteFrameRate, 3);
    EXPECT_EQ(seen.smpteOffset, 120);
    // Compared whole, so a stray flag fails too: a stopped transport sets neither playing nor
    // changed in the first block, and an inactive cycle sets none of its own.
    EXPECT_EQ(seen.flags, kVstNanosValid | kVstTempoValid | kVstTimeSigValid | kVstBarsValid |
                              kVstPpqPosValid | kVstSmpteValid);

    transport.tempo = 0.0;
    transport.numerator = 0;
    transport.denominator = 0;
    transport.playing = true;
    seen = RunTimedBlock(loaded, transport);
    EXPECT_EQ(seen.tempo, 100.0);
    EXPECT_EQ(seen.timeSigNumerator, 4);
    EXPECT_EQ(seen.timeSigDenominator, 4);
    EXPECT_EQ(seen.flags & (kVstTempoValid | kVstTimeSigValid), 0);
    EXPECT_EQ(seen.flags & (kVstTransportPlaying | kVstTransportChanged | kVstNanosValid),
              kVstTransportPlaying | kVstTransportChanged | kVstNanosValid);

    seen = RunTimedBlock(loaded, transport);
    EXPECT_NE(seen.flags & kVstTransportPlaying, 0);
    EXPECT_EQ(seen.flags & kVstTransportChanged, 0) << "changed once, at the start";
    transport.playing = false;
    seen = RunTimedBlock(loaded, transport);
    // Stopping counts as a change just as starting does: the changed flag is set for this block
    // while the playing flag is already gone.
    EXPECT_EQ(seen.flags & (kVstTransportPlaying | kVstTransportChanged), kVstTransportChanged);
}

TEST(VSTAudioProcessorTest, EffectEventsReachTheNextBlocksOutput)
{
    SLoaded loaded([](auto& s) { s.sendsNoteInProcess = true; });
    STestNoteList list(0xB0, 7, 99, 7);
    // Sent outside a block, the event is accepted and waits for the next block, where it keeps its
    // offset: 7 frames become the time 7.0.
    EXPECT_EQ(loaded.module.AskHost(audioMasterProcessEvents, 0, 0, &list), 1);
    EXPECT_EQ(loaded.module.AskHost(audioMasterProcessEvents), 0) << "no list";
    list.numEvents = 0;
    EXPECT_EQ(loaded.module.AskHost(audioMasterProcessEvents, 0, 0, &list), 0) << "empty list";
    list.numEvents = 1;

    CTestBlock block(2, 2, 32);
    CBufferMIDITarget output(8);
    block.context.midiOutput = &output;
    loaded.processor->Process(block.context);
    ASSERT_EQ(output.GetCount(), 2) << "the waiting event, then the one sent inside the block";
    EXPECT_EQ(output.GetEventAt(0).GetData()[0], 0xB0);
    EXPECT_EQ(output.GetEventAt(0).GetTime(), 7.0);
    EXPECT_EQ(output.GetEventAt(1).GetData()[0], 0x90);
    EXPECT_EQ(loaded.module.record->noteAnswerInProcess, 1);

    // Without a MIDI output the note sent inside the block is refused with 0 and not queued. The
    // last block shows this: the effect sends nothing there, so a kept note would be the only
    // event in the output.
    block.context.midiOutput = nullptr;
    loaded.processor->Process(block.context);
    EXPECT_EQ(loaded.module.record->noteAnswerInProcess, 0) << "dropped inside a block";
    block.context.midiOutput = &output;
    output.Clear();
    loaded.module.record->script.sendsNoteInProcess = false;
    loaded.processor->Process(block.context);
    EXPECT_EQ(output.GetCount(), 0) << "nothing dropped was kept";
}

// The two input parts are joined into one 6-byte sysex for the effect. On its way back it is cut
// into events of four bytes, the last filled up with zeros, and both parts keep the dump's time.
TEST(VSTAudioProcessorTest, EchoedSysexComesBackAsFourByteEvents)
{
    SLoaded loaded([](auto& s) { s.echoesEvents = true; });
    CTestBlock block(2, 2, 32);
    CTestEvents events;
    events.Add(4, 3.0, 0xF0, 0x01, 0x02, 0x03);
    events.Add(2, 3.0, 0x04, 0xF7);
    CBufferMIDITarget output(8);
    block.context.midiInput = &events;
    block.context.midiOutput = &output;
    loaded.processor->Process(block.context);
    ASSERT_EQ(output.GetCount(), 2);
    const uint8_t expected[2][4] = {{0xF0, 1, 2, 3}, {4, 0xF7, 0, 0}};
    for (int index = 0; index < 2; ++index)
    {
        EXPECT_EQ(output.GetEventAt(index).GetSize(), 4);
        EXPECT_EQ(std::memcmp(output.GetEventAt(index).GetData(), expected[index], 4), 0);
        EXPECT_EQ(output.GetEventAt(index).GetTime(), 3.0);
    }
}

} // namespace
