// The VST3 boundary helpers: the speaker table, host events to MIDI, and MIDI written into the
// host's output list, system-exclusive messages gathered from their 4-byte events.
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/VST3Boundary/VST3MIDITarget.h"

#include "Mirren/Audio/VST3Boundary/EventList.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <gtest/gtest.h>

#include <vector>

namespace Mirren::Audio::VST3Boundary::VST3Utils
{
namespace
{
using Mirren::Audio::MIDI::CMIDIEvent;
using Steinberg::Vst::Event;
using Mirren::Audio::VST3Boundary::CEventList;

// Checks the translation between VST3 host events and MIDI messages in both directions. The single
// conversions keep no state, so tables drive them: one input, one expected output, or a refusal.
// CVST3MIDITarget does keep state: the list it is bound to, a system-exclusive message still open,
// and a limited number of buffers that the data events point into. A block therefore begins with
// KeepUnfinishedMessage or ResetBuffers, and the list of the block before must have been read by
// then. SendEventsAsMIDI goes the other way and splits long messages into 4-byte events again.
TEST(VST3UtilsTest, DefaultSpeakerArrangements)
{
    const struct
    {
        int32_t channels;
        // In the rows with a layout the mask has as many bits set as there are channels: 5
        // channels give 0x37, binary 110111. 64 channels fill the whole 64-bit mask, and counts
        // outside 1 to 64 give 0.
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
        EXPECT_EQ(SpeakerArrangementForChannels(c.channels), c.mask);
    }
}

// Channel and pitch come in as plain ints and fit int16 even when they are no valid MIDI values,
// such as 300 or -1, so the conversion meets them unchanged.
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

// The sample offset is fixed at 7, which is the time the tables below expect for these events.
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
    Event noteOff{};
    noteOff.type = Event::kNoteOffEvent;
    // In order: channel 2, pitch 64, velocity 0.5, no note id, no tuning.
    noteOff.noteOff = {2, 64, 0.5f, -1, 0.0f};
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.polyPressure = {0, 60, 1.0f, -1};
    const struct
    {
        const char* name;
        Event event;
        // The status byte is the message kind plus the channel: note on 0x90 on channel 3 is 0x93.
        // Velocities are scaled by 127 and rounded, so 0.5 gives 63.5 and then 64. Pitch and
        // velocity are held to 0 to 127, but a channel outside 0 to 15 becomes 0, not the nearest
        // valid one.
        uint8_t bytes[3];
        double time;
    } kCases[] = {
        {"note on", NoteOn(0, 60, 1.0f, 12), {0x90, 60, 127}, 12},
        {"note on velocity rounded", NoteOn(3, 61, 0.5f, 0), {0x93, 61, 64}, 0},
        {"pitch limited", NoteOn(0, 300, 0.0f, 0), {0x90, 127, 0}, 0},
        {"velocity limited", NoteOn(0, -4, 2.0f, 0), {0x90, 0, 127}, 0},
        {"channel 16 and above go to channel 1", NoteOn(16, 60, 1.0f, 0), {0x90, 60, 127}, 0},
        {"negative channels go to channel 1", NoteOn(-1, 60, 1.0f, 0), {0x90, 60, 127}, 0},
        {"velocity above 1", NoteOn(0, 60, 1.2f, 0), {0x90, 60, 127}, 0},
        {"negative velocity", NoteOn(0, 60, -0.1f, 0), {0x90, 60, 0}, 0},
        {"channel 16", NoteOn(15, 60, 1.0f, 0), {0x9F, 60, 127}, 0},
        {"note off", noteOff, {0x82, 64, 64}, 0},
        {"polyphonic pressure", pressure, {0xA0, 60, 127}, 0},
        {"channel pressure", Legacy(Steinberg::Vst::kAfterTouch, 1, 100, 0), {0xD1, 100, 0}, 7},
        {"pitch bend", Legacy(Steinberg::Vst::kPitchBend, 2, 0x11, 0x40), {0xE2, 0x11, 0x40}, 7},
        {"program", Legacy(Steinberg::Vst::kCtrlProgramChange, 0, 5, 0), {0xC0, 5, 0}, 7},
        {"legacy pressure", Legacy(Steinberg::Vst::kCtrlPolyPressure, 0, 60, 9), {0xA0, 60, 9},
         7},
        {"control change", Legacy(7, 4, 99, 0), {0xB4, 7, 99}, 7},
        // A host's int8 below 0 is held to the data bytes' range, never a status byte.
        {"control value below 0", Legacy(7, 4, -5, 0), {0xB4, 7, 0}, 7},
        {"pitch bend values below 0", Legacy(Steinberg::Vst::kPitchBend, 2, -1, -128),
         {0xE2, 0, 0}, 7},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMIDIEvent midi;
        ASSERT_TRUE(VST3EventToMIDI(c.event, midi));
        // Program change and channel pressure come out with three bytes too, the last being 0,
        // though MIDI gives them a single data byte.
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
    // Data and chord events have no single-message form here, and neither do the quarter frame and
    // control number 135 among the legacy events.
    for (const Event& event : {data, chord, Legacy(Steinberg::Vst::kCtrlQuarterFrame, 0, 1, 0),
                               Legacy(135, 0, 1, 0)})
    {
        CMIDIEvent midi;
        // Filled beforehand to show that a refused conversion leaves the caller's message as it
        // was.
        midi.SetMessage(3, 0x91, 1, 2);
        EXPECT_FALSE(VST3EventToMIDI(event, midi));
        EXPECT_EQ(midi.GetData()[0], 0x91);
    }
}

// The size comes last and is 3 unless given. Bytes beyond the size may be passed, but they are not
// part of the message.
CMIDIEvent Message(double time, uint8_t b0, uint8_t b1 = 0, uint8_t b2 = 0, uint8_t b3 = 0,
                   int size = 3)
{
    CMIDIEvent event;
    event.SetMessage(size, b0, b1, b2, b3);
    event.SetTime(time);
    return event;
}

TEST(VST3UtilsTest, MIDIToEvents)
{
    // Expected host events: the type, then the fields the type has, values over 127.
    const struct
    {
        const char* name;
        CMIDIEvent midi;
        // The type also decides which of the columns after it are compared; those that the type
        // doesn't use hold 0.
        Steinberg::uint16 type;
        int channel;
        int number;  // pitch or control number
        float value; // velocity or pressure
        int value1;  // legacy controller values
        int value2;
        int offset;
    } kCases[] = {
        {"note on", Message(3.7, 0x93, 60, 127), Event::kNoteOnEvent, 3, 60, 1.0f, 0, 0, 3},
        {"note on at velocity 0", Message(1, 0x90, 61, 0), Event::kNoteOffEvent, 0, 61, 0.0f, 0, 0,
         1},
        {"note off", Message(0, 0x8F, 62, 64), Event::kNoteOffEvent, 15, 62, 64 / 127.0f, 0, 0, 0},
        {"polyphonic pressure", Message(0, 0xA1, 63, 127), Event::kPolyPressureEvent, 1, 63, 1.0f,
         0, 0, 0},
        {"control change", Message(2, 0xB2, 7, 99), Event::kLegacyMIDICCOutEvent, 2, 7, 0, 99, 0,
         2},
        {"program change", Message(0, 0xC2, 5, 0, 0, 2), Event::kLegacyMIDICCOutEvent, 2,
         Steinberg::Vst::kCtrlProgramChange, 0, 5, 0, 0},
        {"channel pressure", Message(0, 0xD4, 77, 0, 0, 2), Event::kLegacyMIDICCOutEvent, 4,
         Steinberg::Vst::kAfterTouch, 0, 77, 0, 0},
        {"pitch bend", Message(0, 0xE5, 0x01, 0x40), Event::kLegacyMIDICCOutEvent, 5,
         Steinberg::Vst::kPitchBend, 0, 0x01, 0x40, 0},
        {"negative time", Message(-2, 0x90, 60, 1), Event::kNoteOnEvent, 0, 60, 1 / 127.0f, 0, 0,
         0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Event event{};
        // A stale bus index shows that the conversion sets the field itself and doesn't rely on a
        // cleared event.
        event.busIndex = 9;
        ASSERT_TRUE(MIDIToVST3Event(c.midi, event));
        EXPECT_EQ(event.busIndex, 0);
        EXPECT_EQ(event.type, c.type);
        // The offset is the message's time cut down to a whole sample and never below 0: 3.7 gives
        // 3, and -2 gives 0.
        EXPECT_EQ(event.sampleOffset, c.offset);
        switch (c.type)
        {
        case Event::kNoteOnEvent:
            EXPECT_EQ(event.noteOn.channel, c.channel);
            EXPECT_EQ(event.noteOn.pitch, c.number);
            EXPECT_FLOAT_EQ(event.noteOn.velocity, c.value);
            // -1 is VST3's mark for a note without an id, since a MIDI note message carries none.
            EXPECT_EQ(event.noteOn.noteId, -1);
            break;
        // A note-on at velocity 0 lands here as well, as MIDI defines it to mean note off.
        case Event::kNoteOffEvent:
            EXPECT_EQ(event.noteOff.channel, c.channel);
            EXPECT_EQ(event.noteOff.pitch, c.number);
            EXPECT_FLOAT_EQ(event.noteOff.velocity, c.value);
            EXPECT_EQ(event.noteOff.noteId, -1);
            break;
        case Event::kPolyPressureEvent:
            EXPECT_EQ(event.polyPressure.channel, c.channel);
            EXPECT_EQ(event.polyPressure.pitch, c.number);
            EXPECT_FLOAT_EQ(event.polyPressure.pressure, c.value);
            break;
        // Control change, program change, channel pressure and pitch bend share the legacy event
        // and are told apart by the control number. Pitch bend needs both values, the low seven
        // bits first: 0x01, then 0x40.
        default:
            EXPECT_EQ(event.midiCCOut.channel, c.channel);
            EXPECT_EQ(event.midiCCOut.controlNumber, c.number);
            EXPECT_EQ(event.midiCCOut.value, c.value1);
            EXPECT_EQ(event.midiCCOut.value2, c.value2);
            break;
        }
    }
}

TEST(VST3UtilsTest, MIDIWithoutAnEventForm)
{
    // Refused are a clock, a system-exclusive piece, and two messages shorter than their kind
    // needs: a note-on without its velocity and a program change without its program.
    for (const CMIDIEvent& midi : {Message(0, 0xF8, 0, 0, 0, 1), Message(0, 0xF0, 1, 2, 0xF7, 4),
                                   Message(0, 0x90, 60, 0, 0, 2), Message(0, 0xC0, 0, 0, 0, 1)})
    {
        Event event{};
        EXPECT_FALSE(MIDIToVST3Event(midi, event));
    }
}

TEST(VST3MIDITargetTest, ChannelMessagesBecomeHostEvents)
{
    CVST3MIDITarget target;
    CEventList list;
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0x90, 60, 100)));  // unbound
    target.Bind(&list);
    EXPECT_TRUE(target.ReceiveEvent(Message(3.7, 0x91, 60, 127)));
    EXPECT_TRUE(target.ReceiveEvent(Message(4, 0x91, 60, 0)));  // note-on at velocity 0
    EXPECT_TRUE(target.ReceiveEvent(Message(5, 0xB2, 7, 64)));
    EXPECT_TRUE(target.ReceiveEvent(Message(6, 0xE0, 0x7F, 0x7F)));
    // Sent with the default size of 3: a program change with a spare byte is accepted, and its
    // program is still the first data byte.
    EXPECT_TRUE(target.ReceiveEvent(Message(6, 0xCF, 9)));
    EXPECT_FALSE(target.ReceiveEvent(Message(6, 0xF8, 0, 0, 0, 1)));  // clock: no host event
    target.Unbind();
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0x90, 60, 100)));

    const std::vector<Event>& events = list.Events();
    // Five of the eight calls add an event; the clock and the notes sent before Bind and after
    // Unbind leave nothing in the list.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(events[0].sampleOffset, 3);
    EXPECT_EQ(events[0].noteOn.channel, 1);
    EXPECT_EQ(events[0].noteOn.pitch, 60);
    EXPECT_FLOAT_EQ(events[0].noteOn.velocity, 1.0f);
    EXPECT_EQ(events[1].type, Event::kNoteOffEvent);
    EXPECT_EQ(events[2].type, Event::kLegacyMIDICCOutEvent);
    EXPECT_EQ(events[2].midiCCOut.controlNumber, 7);
    EXPECT_EQ(events[2].midiCCOut.channel, 2);
    EXPECT_EQ(events[2].midiCCOut.value, 64);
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
        // Cleared for each piece, so the last one is padded with zeros: a 10-byte message goes out
        // as 4, 4 and 2 bytes plus two zeros, each piece with size 4.
        uint8_t chunk[4] = {0, 0, 0, 0};
        for (size_t index = 0; index < 4 && start + index < message.size(); ++index)
            chunk[index] = message[start + index];
        // The result is left unchecked, because a piece that doesn't finish the message returns
        // false in normal use.
        target.ReceiveEvent(Message(time, chunk[0], chunk[1], chunk[2], chunk[3], 4));
    }
}

TEST(VST3MIDITargetTest, SystemExclusiveIsGatheredIntoOneDataEvent)
{
    CVST3MIDITarget target;
    CEventList list;
    target.Bind(&list);
    const std::vector<uint8_t> message = {0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7};
    SendSysEx(target, message, 9);
    ASSERT_EQ(list.Events().size(), 1u);
    const Event& event = list.Events()[0];
    EXPECT_EQ(event.type, Event::kDataEvent);
    EXPECT_EQ(event.sampleOffset, 9);
    EXPECT_EQ(event.data.type, Steinberg::Vst::DataEvent::kMidiSysEx);
    // 10 bytes, although 12 were sent: the message ends at 0xF7, and the padding after it is not
    // taken in.
    ASSERT_EQ(event.data.size, message.size());
    // The event holds a pointer and a size, not the bytes themselves, so the target has to be
    // alive while the list is read.
    EXPECT_EQ(std::vector<uint8_t>(event.data.bytes, event.data.bytes + event.data.size), message);
    // A channel message after the end byte is a channel message again.
    EXPECT_TRUE(target.ReceiveEvent(Message(10, 0x90, 1, 1)));
    EXPECT_EQ(list.Events().back().type, Event::kNoteOnEvent);
}

TEST(VST3UtilsTest, EventListSentAsMIDIAtItsTimesPlusAnOffset)
{
    CEventList list;
    list.Add(NoteOn(2, 60, 1.0f, 3));
    // The data event below refers to this array, so it has to live until the list has been sent.
    const uint8_t sysEx[] = {0xF0, 0x7D, 1, 2, 3, 0xF7};
    Event data{};
    data.type = Event::kDataEvent;
    data.sampleOffset = 5;
    data.data.type = Steinberg::Vst::DataEvent::kMidiSysEx;
    data.data.size = sizeof(sysEx);
    data.data.bytes = sysEx;
    list.Add(data);
    Event chord{};
    chord.type = Event::kChordEvent;
    list.Add(chord);
    list.Add(Legacy(7, 0, 99, 0));

    Mirren::Audio::MIDI::CBufferMIDITarget target(8);
    // The offset is added to the sample offset of each event: 3, 5 and 7 become 1027, 1029 and
    // 1031.
    SendEventsAsMIDI(list, 1024.0, target);
    const auto& events = target.GetEvents();
    // Four host events give four messages: the note one, the six-byte system-exclusive message
    // two, the chord none and the control change one. The second piece holds the remaining two
    // bytes, filled up with zeros to size 4, at the same time as the first.
    const struct
    {
        int size;
        uint8_t bytes[4];
        double time;
    } kExpected[] = {
        {3, {0x92, 60, 127, 0}, 1027.0},
        {4, {0xF0, 0x7D, 1, 2}, 1029.0},
        {4, {3, 0xF7, 0, 0}, 1029.0},
        {3, {0xB0, 7, 99, 0}, 1031.0},
    };
    ASSERT_EQ(events.GetCount(), 4);
    for (int index = 0; index < 4; ++index)
    {
        SCOPED_TRACE(index);
        const auto& event = events.GetAt(index);
        EXPECT_EQ(event.GetSize(), kExpected[index].size);
        for (int byte = 0; byte < kExpected[index].size; ++byte)
            EXPECT_EQ(event.GetData()[byte], kExpected[index].bytes[byte]);
        EXPECT_EQ(event.GetTime(), kExpected[index].time);
    }
}

// For data events only, since the members of an Event share one union. It copies the bytes at the
// time of the call, so the buffer behind them must not have been used again.
std::vector<uint8_t> DataBytes(const Event& event)
{
    return std::vector<uint8_t>(event.data.bytes, event.data.bytes + event.data.size);
}

TEST(VST3MIDITargetTest, SystemExclusivePiecesAddNothingUntilTheEnd)
{
    CVST3MIDITarget target;
    CEventList list;
    target.Bind(&list);
    // False means that no host event was added, not that the piece was lost: it is kept until the
    // end byte comes.
    EXPECT_FALSE(target.ReceiveEvent(Message(1, 0xF0, 0x7D, 1, 2, 4)));
    EXPECT_FALSE(target.ReceiveEvent(Message(1, 3, 4, 5, 6, 4)));
    // A channel message between the pieces is passed on and leaves the message open.
    EXPECT_TRUE(target.ReceiveEvent(Message(2, 0x90, 60, 1)));
    EXPECT_TRUE(target.ReceiveEvent(Message(5, 7, 0xF7, 0, 0, 4)));
    ASSERT_EQ(list.Events().size(), 2u);
    // The note stands first, because a system-exclusive message enters the list when it ends. It
    // also takes the time of its last piece, 5, not the 1 of its start.
    const Event& event = list.Events()[1];
    EXPECT_EQ(event.type, Event::kDataEvent);
    EXPECT_EQ(event.sampleOffset, 5);
    EXPECT_EQ(DataBytes(event), (std::vector<uint8_t>{0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7}));
    // A continuation without a start and an end byte alone are dropped.
    EXPECT_FALSE(target.ReceiveEvent(Message(6, 8, 9, 0xF7, 0, 4)));
    EXPECT_FALSE(target.ReceiveEvent(Message(6, 0xF7, 0, 0, 0, 1)));
    EXPECT_EQ(list.Events().size(), 2u);
}

TEST(VST3MIDITargetTest, SecondStartRestartsTheMessage)
{
    CVST3MIDITarget target;
    CEventList list;
    target.Bind(&list);
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0xF0, 1, 2, 3, 4)));
    // The new start byte throws away the 1, 2, 3 collected so far. With size 3, the 0 after the 9
    // is not part of the message, and the expected bytes have no gap there.
    EXPECT_FALSE(target.ReceiveEvent(Message(0, 0xF0, 0x7E, 9, 0, 3)));
    EXPECT_TRUE(target.ReceiveEvent(Message(0, 8, 0xF7, 0, 0, 2)));
    ASSERT_EQ(list.Events().size(), 1u);
    EXPECT_EQ(DataBytes(list.Events()[0]), (std::vector<uint8_t>{0xF0, 0x7E, 9, 8, 0xF7}));
}

// Blocks as the process call runs them: the host reads a block's list after the call, then the
// next block starts with KeepUnfinishedMessage and a new list.
TEST(VST3MIDITargetTest, UnfinishedMessageGoesOnInTheNextBlock)
{
    CVST3MIDITarget target;
    CEventList first;
    // Called before the first block as well, when there is nothing to keep, so the blocks run the
    // same way from the start.
    target.KeepUnfinishedMessage();
    target.Bind(&first);
    SendSysEx(target, {0xF0, 0x11, 0xF7}, 0);  // finished: takes the first buffer
    // A second message starts in the same block and stays open, so it must not disturb the
    // finished one, which the first list still points to.
    EXPECT_FALSE(target.ReceiveEvent(Message(4, 0xF0, 0x22, 0x23, 0x24, 4)));
    EXPECT_FALSE(target.ReceiveEvent(Message(4, 0x25, 0x26, 0, 0, 2)));
    ASSERT_EQ(first.Events().size(), 1u);
    // Read before KeepUnfinishedMessage runs again, because from then on the buffers may be filled
    // with new messages.
    EXPECT_EQ(DataBytes(first.Events()[0]), (std::vector<uint8_t>{0xF0, 0x11, 0xF7}));

    CEventList second;
    target.KeepUnfinishedMessage();
    target.Bind(&second);
    EXPECT_TRUE(target.ReceiveEvent(Message(2, 0x27, 0xF7, 0, 0, 2)));
    ASSERT_EQ(second.Events().size(), 1u);
    EXPECT_EQ(second.Events()[0].sampleOffset, 2);
    // Eight bytes from three pieces in two blocks: 4 and 2 in the first, 2 in the second. The
    // offset is that of the ending piece, counted within the second block.
    EXPECT_EQ(DataBytes(second.Events()[0]),
              (std::vector<uint8_t>{0xF0, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0xF7}));

    // With nothing open, the next block starts from the first buffer again.
    CEventList third;
    target.KeepUnfinishedMessage();
    target.Bind(&third);
    // As many messages as there are buffers fit only if none is still held from the blocks before.
    for (int index = 0; index < CVST3MIDITarget::kSysExBuffersCount; ++index)
        SendSysEx(target, {0xF0, 0x33, 0xF7}, 0);
    EXPECT_EQ(third.Events().size(), static_cast<size_t>(CVST3MIDITarget::kSysExBuffersCount));
}

TEST(VST3MIDITargetTest, SystemExclusiveBeyondTheBuffersIsDroppedWhole)
{
    CVST3MIDITarget target;
    CEventList list;
    target.Bind(&list);
    // Eight bytes more than a buffer holds. Nothing reaches the list, not even a shortened
    // message.
    std::vector<uint8_t> tooLong(CVST3MIDITarget::kSysExBufferBytes + 8, 0x11);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    SendSysEx(target, tooLong, 0);
    EXPECT_TRUE(list.Events().empty());
    const std::vector<uint8_t> shortMessage = {0xF0, 1, 0xF7};
    // Three messages more than there are buffers. The full number still gets through, so the
    // overlong message before has not used up a buffer; the last three are dropped.
    for (int index = 0; index < CVST3MIDITarget::kSysExBuffersCount + 3; ++index)
        SendSysEx(target, shortMessage, index);
    EXPECT_EQ(list.Events().size(), static_cast<size_t>(CVST3MIDITarget::kSysExBuffersCount));
    // The next block has every buffer again.
    target.ResetBuffers();
    // The list was not cleared, so one more event is expected on top of the earlier ones. Their
    // buffers are free to be written again, which is why the count is checked here and not the
    // bytes.
    SendSysEx(target, shortMessage, 0);
    EXPECT_EQ(list.Events().size(), static_cast<size_t>(CVST3MIDITarget::kSysExBuffersCount + 1));
}

// A message split over several events of one collection: the pieces before its end add nothing,
// and the collection still goes on to them and to the events after the message.
TEST(VST3MIDITargetTest, ACollectionGoesOnPastTheOpenPiecesOfAMessage)
{
    Mirren::Audio::MIDI::CBufferMIDITarget block(8);
    block.ReceiveEvent(Message(1, 0xF0, 0x7D, 1, 2, 4));
    block.ReceiveEvent(Message(1, 3, 4, 5, 6, 4));
    block.ReceiveEvent(Message(1, 7, 0xF7, 0, 0, 2));
    block.ReceiveEvent(Message(2, 0x90, 60, 100));
    CVST3MIDITarget target;
    CEventList list;
    target.Bind(&list);
    // Not every event added one: the open pieces did not.
    EXPECT_FALSE(target.ReceiveEvents(block.GetEvents()));
    // Four messages went in and two events came out: the three pieces make one data event, and the
    // note after them still arrives with its own offset.
    ASSERT_EQ(list.Events().size(), 2u);
    EXPECT_EQ(list.Events()[0].type, Event::kDataEvent);
    EXPECT_EQ(DataBytes(list.Events()[0]),
              (std::vector<uint8_t>{0xF0, 0x7D, 1, 2, 3, 4, 5, 6, 7, 0xF7}));
    EXPECT_EQ(list.Events()[1].type, Event::kNoteOnEvent);
    EXPECT_EQ(list.Events()[1].sampleOffset, 2);
}

} // namespace
} // namespace Mirren::Audio::VST3Boundary::VST3Utils
