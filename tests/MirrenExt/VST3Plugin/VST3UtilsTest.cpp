// The VST3 boundary helpers: the speaker table, host events to MIDI, and MIDI written into the
// host's output list, system-exclusive messages gathered from their 4-byte events.
#include "MirrenExt/VST3Plugin/VST3Utils.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "MirrenExt/VST3Plugin/VST3MIDITarget.h"

#include "tools/vst3-host/HostEventList.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <vector>

namespace MirrenExt::VST3Plugin::VST3Utils
{
namespace
{
using Mirren::Audio::MIDI::CMIDIEvent;
using Steinberg::Vst::Event;
using Corvex::VST3Host::CHostEventList;

// Drives the conversions both ways, with hand-built host events going to ConvertEventToMIDI, and
// MIDI messages going through CVST3MIDITarget into a CHostEventList whose contents are then read
// back. NoteOn, Legacy and Message build the inputs, and SendSysEx cuts a long message into the
// 4-byte events the target has to join again. The target keeps state between calls: a list has to
// be bound before it accepts anything, a started system-exclusive message changes how following
// events are read, and its buffers stay used until ResetBuffers.
TEST(VST3UtilsTest, DefaultSpeakerArrangements)
{
    // Each mask that is not zero has as many bits set as there are channels: 0x107 has one bit in
    // the 1 and three in the 7, so four. Counts with no arrangement, here 0, 65 and -1, give 0.
    const struct
    {
        int32_t channels;
        uint64_t mask;
    } kCases[] = {
        {0, 0x0},       {1, 0x80000},   {2, 0x3},       {3, 0x7},        {4, 0x107},
        {5, 0x37},      {6, 0x3F},      {7, 0x13F},     {8, 0xFF},       {9, 0x2D037},
        {10, 0x2D03F},  {11, 0x2D83F},  {12, 0x2F83F},  {13, 0x2FE37},   {14, 0x2FE3F},
        {15, 0x7FFF},   {16, 0xFFFF},   {24, 0x7307FFFF}, {31, 0x7FFFFFFF},
        {32, 0xFFFFFFFF}, {64, ~uint64_t{0}}, {65, 0},  {-1, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.channels);
        EXPECT_EQ(GetDefaultSpeakerArrangement(c.channels), c.mask);
    }
}

// Takes ints so that cases can pass values outside the MIDI range, such as pitch 300 or channel
// 16, and leave the limiting to the conversion.
Event NoteOn(int channel, int pitch, float velocity, int offset)
{
    Event event{};
    event.type = Event::kNoteOnEvent;
    event.sampleOffset = offset;
    event.noteOn.channel = static_cast<Steinberg::int16>(channel);
    event.noteOn.pitch = static_cast<Steinberg::int16>(pitch);
    event.noteOn.velocity = velocity;
    return event;
}

// The fixed offset 7 is what the legacy cases expect back as the time. The control number is cast
// to unsigned because the SDK's special controllers, such as kPitchBend, lie above 127.
Event Legacy(int number, int channel, int value, int value2)
{
    Event event{};
    event.type = Event::kLegacyMIDICCOutEvent;
    event.sampleOffset = 7;
    event.midiCCOut.controlNumber = static_cast<Steinberg::uint8>(number);
    event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
    event.midiCCOut.value = static_cast<Steinberg::int8>(value);
    event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
    return event;
}

TEST(VST3UtilsTest, EventsToMIDI)
{
    // The aggregates fill channel, pitch, velocity or pressure, then the note id; -1 means no id.
    // Channel 2 turns up in the low half of the status byte, 0x82.
    Event noteOff{};
    noteOff.type = Event::kNoteOffEvent;
    noteOff.noteOff = {2, 64, 0.5f, -1, 0.0f};
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure = {0, 60, 1.0f, -1};
    // Velocities scale by 127 and round to nearest: 0.5 gives 63.5, stored as 64. Pitch and
    // velocity are clamped to 0..127, while a channel past 15 falls back to the first one instead
    // of being clamped to the last.
    const struct
    {
        const char* name;
        Event event;
        uint8_t bytes[3];
        double time;
    } kCases[] = {
        {"note on", NoteOn(0, 60, 1.0f, 12), {0x90, 60, 127}, 12},
        {"note on velocity rounded", NoteOn(3, 61, 0.5f, 0), {0x93, 61, 64}, 0},
        {"pitch limited", NoteOn(0, 300, 0.0f, 0), {0x90, 127, 0}, 0},
        {"velocity limited", NoteOn(0, -4, 2.0f, 0), {0x90, 0, 127}, 0},
        {"channel 16 and above go to channel 1", NoteOn(16, 60, 1.0f, 0), {0x90, 60, 127}, 0},
        {"channel 16", NoteOn(15, 60, 1.0f, 0), {0x9F, 60, 127}, 0},
        {"note off", noteOff, {0x82, 64, 64}, 0},
        {"polyphonic pressure", pressure, {0xA0, 60, 127}, 0},
        {"channel pressure", Legacy(Steinberg::Vst::kAfterTouch, 1, 100, 0), {0xD1, 100, 0}, 7},
        {"pitch bend", Legacy(Steinberg::Vst::kPitchBend, 2, 0x11, 0x40), {0xE2, 0x11, 0x40}, 7},
        {"program", Legacy(Steinberg::Vst::kCtrlProgramChange, 0, 5, 0), {0xC0, 5, 0}, 7},
        {"legacy pressure", Legacy(Steinberg::Vst::kCtrlPolyPressure, 0, 60, 9), {0xA0, 60, 9},
         7},
        {"control change", Legacy(7, 4, 99, 0), {0xB4, 7, 99}, 7},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMIDIEvent midi;
        ASSERT_TRUE(ConvertEventToMIDI(c.event, midi));
        // The size is 3 even for program change and channel pressure, which have a single data
        // byte; the third byte is then 0.
        EXPECT_EQ(midi.GetSize(), 3);
        EXPECT_EQ(midi.GetData()[0], c.bytes[0]);
        EXPECT_EQ(midi.GetData()[1], c.bytes[1]);
        EXPECT_EQ(midi.GetData()[2], c.bytes[2]);
        EXPECT_EQ(midi.GetTime(), c.time);
    }
}

TEST(VST3UtilsTest, OtherEventsAreNotConverted)
{
    Event data{};
    data.type = Event::kDataEvent;
    Event chord{};
    chord.type = Event::kChordEvent;
    // Quarter frame comes in the same event type as the control changes, so the refusal has to
    // look at the control number and not just at the type.
    for (const Event& event : {data, chord, Legacy(Steinberg::Vst::kCtrlQuarterFrame, 0, 1, 0)})
    {
        CMIDIEvent midi;
        // Filled beforehand so that the check below can tell an untouched output from one cleared
        // on refusal.
        midi.SetMessage(3, 0x91, 1, 2);
        EXPECT_FALSE(ConvertEventToMIDI(event, midi));
        EXPECT_EQ(midi.GetData()[0], 0x91);
    }
}

CMIDIEvent Message(double time, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0,
                   int size = 3)
{
    CMIDIEvent event;
    event.SetMessage(size, b0, b1, b2, b3);
    event.SetTime(time);
    return event;
}

TEST(VST3MIDITargetTest, ChannelMessagesBecomeHostEvents)
{
    CVST3MIDITarget target;
    CHostEventList list;
    // With no list bound the event is refused and not kept for later: it is missing from the five
    // events counted at the end.
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0x90, 60, 100)));  // unbound
    target.Bind(&list);
    EXPECT_TRUE(target.ReceiveEvent(Message(3.7, 0x91, 60, 127)));
    EXPECT_TRUE(target.ReceiveEvent(Message(4, 0x91, 60, 0)));  // note-on at velocity 0
    EXPECT_TRUE(target.ReceiveEvent(Message(5, 0xB2, 7, 64)));
    EXPECT_TRUE(target.ReceiveEvent(Message(6, 0xE0, 0x7F, 0x7F)));
    EXPECT_TRUE(target.ReceiveEvent(Message(6, 0xCF, 9)));
    EXPECT_FALSE(target.ReceiveEvent(Message(6, 0xF8, 0, 0, 0, 1)));  // clock: no host event
    target.Unbind();
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0x90, 60, 100)));

    const std::vector<Event>& events = list.Events();
    // Eight messages were sent; the one before Bind, the clock and the one after Unbind leave
    // nothing in the list.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, Event::kNoteOnEvent);
    // The fraction of the time is cut off, not rounded: 3.7 becomes sample 3.
    EXPECT_EQ(events[0].sampleOffset, 3);
    EXPECT_EQ(events[0].noteOn.channel, 1);
    EXPECT_EQ(events[0].noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(events[0].noteOn.velocity, 1.0f);
    // MIDI treats a note-on with velocity 0 as a release, so the host gets a note-off.
    EXPECT_EQ(events[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(events[2].type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(events[2].midiCCOut.controlNumber, 7);
    EXPECT_EQ(events[2].midiCCOut.channel, 2);
    EXPECT_EQ(events[2].midiCCOut.value, 64);
    // Pitch bend has no controller of its own in MIDI; the number stands for the message kind,
    // with the low 7 bits in value and the high 7 bits in value2.
    EXPECT_EQ(events[3].midiCCOut.controlNumber, Steinberg::Vst::kPitchBend);
    EXPECT_EQ(events[3].midiCCOut.value2, 0x7F);
    EXPECT_EQ(events[4].midiCCOut.controlNumber, Steinberg::Vst::kCtrlProgramChange);
    EXPECT_EQ(events[4].midiCCOut.channel, 15);
    EXPECT_EQ(events[4].midiCCOut.value, 9);
}

// A system-exclusive message as the framework carries it: 4-byte events of one time.
void SendSysEx(CVST3MIDITarget& target, const std::vector<uint8_t>& message, double time)
{
    for (size_t start = 0; start < message.size(); start += 4)
    {
        // Bytes past the end of the message stay 0, so a last chunk can hold padding after the end
        // byte, which the target must not pass on.
        uint8_t chunk[4] = {0, 0, 0, 0};
        for (size_t index = 0; index < 4 && start + index < message.size(); ++index)
            chunk[index] = message[start + index];
        target.ReceiveEvent(Message(time, chunk[0], chunk[1], chunk[2], chunk[3], 4));
    }
}

TEST(VST3MIDITargetTest, SystemExclusiveIsGatheredIntoOneDataEvent)
{
    CVST3MIDITarget target;
    CHostEventList list;
    target.Bind(&list);
    // Ten bytes make three events, the last being 7, 0xF7, 0, 0. The second starts with 3, which
    // is no status byte, so it makes sense only as a continuation.
    const std::vector<uint8_t> message = {0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7};
    SendSysEx(target, message, 9);
    ASSERT_EQ(list.Events().size(), 1u);
    const Event& event = list.Events()[0];
    EXPECT_EQ(event.type, Event::kDataEvent);
    EXPECT_EQ(event.sampleOffset, 9);
    EXPECT_EQ(event.data.type, Steinberg::Vst::DataEvent::kMidiSysEx);
    // Size 10, not 12: gathering stops at 0xF7 and leaves out the two padding bytes.
    ASSERT_EQ(event.data.size, message.size());
    EXPECT_EQ(std::vector<uint8_t>(event.data.bytes, event.data.bytes + event.data.size), message);
    // A channel message after the end byte is a channel message again.
    EXPECT_TRUE(target.ReceiveEvent(Message(10, 0x90, 1, 1)));
    EXPECT_EQ(list.Events().back().type, Event::kNoteOnEvent);
}

TEST(VST3MIDITargetTest, SystemExclusiveBeyondTheBuffersIsDroppedWhole)
{
    CVST3MIDITarget target;
    CHostEventList list;
    target.Bind(&list);
    // The filler 0x11 is a plain data byte, so nothing but the length can cause the refusal.
    std::vector<uint8_t> tooLong(CVST3MIDITarget::kSysExBufferBytes + 8, 0x11);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    SendSysEx(target, tooLong, 0);
    EXPECT_TRUE(list.Events().empty());
    const std::vector<uint8_t> shortMessage = {0xF0, 1, 0xF7};
    // Each short message fits in one event and takes one buffer, however few bytes it has; the
    // last three find none left. That the full count gets through also shows that the oversized
    // message kept no buffer and that its end byte closed it.
    for (int index = 0; index < CVST3MIDITarget::kSysExBuffersCount + 3; ++index)
        SendSysEx(target, shortMessage, index);
    EXPECT_EQ(list.Events().size(), static_cast<size_t>(CVST3MIDITarget::kSysExBuffersCount));
    // The next block has every buffer again.
    target.ResetBuffers();
    SendSysEx(target, shortMessage, 0);
    // ResetBuffers frees the target's buffers but does not empty the list, hence one more than
    // before.
    EXPECT_EQ(list.Events().size(), static_cast<size_t>(CVST3MIDITarget::kSysExBuffersCount + 1));
}

} // namespace
} // namespace MirrenExt::VST3Plugin::VST3Utils
