/*
 * Checks the event record and the free functions that read and change its message bytes. An event
 * holds four inline bytes, a size, a time and an extra value, and the size decides which bytes a
 * function may use. Getters answer a default when a byte is outside the size, and setters then do
 * nothing. The tables pair raw bytes with expected answers; the last test runs the functions on an
 * event that has no storage at all.
 */
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"

#include "MIDITestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::ImageOf;
using MIDITestSupport::MakeEvent;

// A view of an event whose storage is missing, as an adapter over a foreign record may be.
class CEventWithoutData : public virtual IMIDIEvent
{
public:
    // Claims three bytes although GetData gives null, so a function that checks only the size
    // before reading would fail on this event.
    int GetSize() const noexcept override { return 3; }
    const uint8_t* GetData() const noexcept override { return nullptr; }
    double GetTime() const noexcept override { return 0.0; }
    int GetExtra() const noexcept override { return -1; }
    void SetSize(int) noexcept override {}
    uint8_t* GetData() noexcept override { return nullptr; }
    void SetTime(double) noexcept override {}
    void SetExtra(int) noexcept override {}
};

// The data getters answer 0 rather than -1 because a new event has size 3, so its zero bytes count
// as present. Pitch bend is -8192 for the same reason: the 14-bit value 0 lies 8192 below the
// centre.
TEST(MIDIEventTest, NewEventDefaults)
{
    const CMIDIEvent event;
    EXPECT_EQ(event.GetSize(), 3);
    EXPECT_EQ(event.GetTime(), 0.0);
    EXPECT_EQ(event.GetExtra(), -1);
    EXPECT_EQ(ImageOf(event).bytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(GetMessageKind(event), kOther);
    EXPECT_EQ(GetChannel(event), 0);
    EXPECT_EQ(GetData1(event), 0);
    EXPECT_EQ(GetData2(event), 0);
    EXPECT_EQ(GetPitchBend(event), -8192);
}

// A program change of size 2 has two bytes behind its end. Copying by size would lose 0x66 and
// 0x77, so all four bytes have to travel, whether the copy is made through the interface or by
// assignment.
TEST(MIDIEventTest, CopyKeepsBytesBeyondSizeAndExtra)
{
    const CMIDIEvent source = MakeEvent({0xC3, 0x05, 0x66, 0x77}, 2, 12.25, 42);
    const IConstMIDIEvent& asInterface = source;
    const CMIDIEvent viaInterface(asInterface);
    CMIDIEvent assigned;
    assigned = source;
    // The cast gives both list elements one pointer type; without it the braced list mixes const
    // and non-const pointers and its type cannot be deduced.
    for (const CMIDIEvent* copy : {&viaInterface, static_cast<const CMIDIEvent*>(&assigned)})
    {
        EXPECT_EQ(ImageOf(*copy), ImageOf(source));
        // Checked on its own because an event image holds only bytes, size and time.
        EXPECT_EQ(copy->GetExtra(), 42);
    }
}

// Channel kinds come from the high four bits, so 0x9F is a note-on just like 0x90, while statuses
// from 0xF0 up are matched as whole bytes. A 0xF0 in front wins over a 0xF7 later in the same
// event. An undefined status such as 0xF5 still counts as an end when a 0xF7 lies within the size.
TEST(MIDIEventTest, MessageKindOfStatus)
{
    const struct
    {
        std::array<uint8_t, 4> bytes;
        int size;
        MIDIMessageKind kind;
    } kCases[] = {
        {{0x83, 0x3C, 0x00, 0}, 3, kNoteOff},
        {{0x9F, 0x3C, 0x64, 0}, 3, kNoteOn},
        {{0xA0, 0x3C, 0x10, 0}, 3, kPolyPressure},
        {{0xB5, 0x07, 0x7F, 0}, 3, kControlChange},
        {{0xC0, 0x05, 0x00, 0}, 3, kProgramChange},
        {{0xD1, 0x40, 0x00, 0}, 3, kChannelPressure},
        {{0xE0, 0x00, 0x40, 0}, 3, kPitchBend},
        {{0xF0, 0x7E, 0xF7, 0}, 3, kSysExStart},
        {{0xF7, 0x00, 0x00, 0}, 1, kSysExEnd},
        {{0xF8, 0, 0, 0}, 3, kClock},
        {{0xFA, 0, 0, 0}, 3, kStart},
        {{0xF2, 0x04, 0x00, 0}, 3, kSongPosition},
        {{0xFB, 0, 0, 0}, 3, kContinue},
        {{0xFC, 0, 0, 0}, 3, kStop},
        {{0xF1, 0x23, 0, 0}, 2, kTimeCodeQuarterFrame},
        {{0xF9, 0, 0, 0}, 3, kOther},
        {{0xFE, 0, 0, 0}, 1, kOther},
        {{0xF3, 0x01, 0, 0}, 2, kOther},
        // A tail fragment of a long system-exclusive message ends it only when the 0xF7 lies
        // inside its size.
        {{0x01, 0x02, 0xF7, 0x00}, 4, kSysExEnd},
        {{0x01, 0x02, 0xF7, 0x00}, 2, kOther},
        {{0xF5, 0xF7, 0x00, 0x00}, 2, kSysExEnd},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.bytes[0]));
        EXPECT_EQ(GetMessageKind(MakeEvent(c.bytes, c.size, 0.0)), c.kind);
    }
}

// A channel kind replaces the high four bits and keeps the low ones: 0xB5 set to note-on gives
// 0x90 | 0x05 = 0x95. System kinds replace the whole byte, so 0x93 becomes 0xFA for start. The low
// bits are kept even when the old status had no channel, which is how 0xF8 turns into 0xB8. kOther
// and numbers outside the known kinds change nothing.
TEST(MIDIEventTest, SetMessageKindKeepsChannelOfChannelKinds)
{
    const struct
    {
        uint8_t status;
        // An int rather than MIDIMessageKind, so that the table can hold -1 and 99.
        int kind;
        uint8_t expected;
    } kCases[] = {
        {0x93, kStart, 0xFA},         {0xB5, kNoteOn, 0x95},   {0x9E, kPitchBend, 0xEE},
        {0xF8, kControlChange, 0xB8}, {0x93, kSysExEnd, 0xF7}, {0x00, kTimeCodeQuarterFrame, 0xF1},
        {0x93, kOther, 0x93},         {0x93, -1, 0x93},        {0x93, 99, 0x93},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.kind);
        CMIDIEvent event = MakeEvent({c.status, 0x11, 0x22, 0}, 3, 0.0);
        SetMessageKind(event, c.kind);
        EXPECT_EQ(event.GetData()[0], c.expected);
        // The data byte and the size must survive, as a caller may change the kind of an event
        // that is already filled in.
        EXPECT_EQ(event.GetData()[1], 0x11);
        EXPECT_EQ(event.GetSize(), 3);
    }
}

// Channels count from 1, so 0x93 answers 3 + 1 = 4, and 0 means that the event has none. In the
// last row the leading 0x01 is a data byte of a system-exclusive fragment and must not be read as
// a status.
TEST(MIDIEventTest, ChannelOfStatus)
{
    const struct
    {
        std::array<uint8_t, 4> bytes;
        int size;
        int channel;
    } kCases[] = {
        {{0x93, 0x3C, 0x64, 0}, 3, 4},
        {{0x80, 0x3C, 0x00, 0}, 3, 1},
        {{0xEF, 0x00, 0x40, 0}, 3, 16},
        {{0xF8, 0x00, 0x00, 0}, 3, 0},
        {{0xFF, 0x00, 0x00, 0}, 1, 0},
        // Undefined real-time and system-common statuses answer their low nibble.
        {{0xF9, 0x00, 0x00, 0}, 3, 10},
        {{0xF2, 0x04, 0x00, 0}, 3, 3},
        // System-exclusive data belongs to no channel.
        {{0xF0, 0x7E, 0x00, 0x09}, 4, 0},
        {{0x01, 0x02, 0x03, 0x04}, 4, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(static_cast<int>(c.bytes[0]));
        EXPECT_EQ(GetChannel(MakeEvent(c.bytes, c.size, 0.0)), c.channel);
    }
}

// Positive numbers wrap at 16 through (channel - 1) & 0x0F: 17 gives 0 and 0x90, 20 gives 3 and
// 0x93. Zero and negative numbers leave the status at 0x95.
TEST(MIDIEventTest, SetChannelWrapsAndIgnoresZero)
{
    const struct
    {
        int channel;
        uint8_t expected;
    } kCases[] = {{16, 0x9F}, {1, 0x90}, {0, 0x95}, {-3, 0x95}, {17, 0x90}, {20, 0x93}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.channel);
        CMIDIEvent event = MakeEvent({0x95, 0x3C, 0x64, 0}, 3, 0.0);
        SetChannel(event, c.channel);
        EXPECT_EQ(event.GetData()[0], c.expected);
    }
}

TEST(MIDIEventTest, DataBytesFollowTheSize)
{
    CMIDIEvent twoBytes = MakeEvent({0xC0, 0x85, 0x33, 0}, 2, 0.0);
    EXPECT_EQ(GetData1(twoBytes), 0x05);
    // The third byte holds 0x33 but lies past size 2, so the answer is -1, a value no seven-bit
    // data byte can have.
    EXPECT_EQ(GetData2(twoBytes), -1);
    SetData2(twoBytes, 0x10);
    // The write was ignored, also because of the size. The next one lies inside the size and is
    // cut to seven bits, 0xFF to 0x7F.
    EXPECT_EQ(twoBytes.GetData()[2], 0x33);
    SetData1(twoBytes, 0xFF);
    EXPECT_EQ(twoBytes.GetData()[1], 0x7F);

    CMIDIEvent threeBytes = MakeEvent({0xB0, 0, 0, 0}, 3, 0.0);
    SetData2(threeBytes, 0x80 + 0x21);
    EXPECT_EQ(GetData2(threeBytes), 0x21);

    // A size past the inline storage reads as the storage, never beyond it.
    CMIDIEvent oversized = MakeEvent({0x01, 0x02, 0x03, 0xF7}, 9, 0.0);
    // The 0xF7 is in the fourth and last stored byte, so it is found only if the size of 9 is
    // limited to 4 and not rejected.
    EXPECT_EQ(GetMessageKind(oversized), kSysExEnd);
    EXPECT_TRUE(IsSystemExclusive(oversized));
    ClearData(oversized);
    EXPECT_EQ(ImageOf(oversized).bytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

// The value is low + high * 128 - 8192. Bytes 0x00, 0x40 give 64 * 128 - 8192 = 0, and 0x7F, 0x3F
// give 127 + 63 * 128 - 8192 = -1.
TEST(MIDIEventTest, PitchBendRoundTrip)
{
    const struct
    {
        std::array<uint8_t, 4> bytes;
        int value;
    } kCases[] = {
        {{0xE0, 0x00, 0x40, 0}, 0}, {{0xE0, 0x7F, 0x7F, 0}, 8191}, {{0xE0, 0x00, 0x00, 0}, -8192},
        {{0xE0, 0x01, 0x40, 0}, 1}, {{0xE0, 0x7F, 0x3F, 0}, -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(GetPitchBend(MakeEvent(c.bytes, 3, 0.0)), c.value);
        // Both data bytes start as 0x55, a value in none of the cases, so a byte that SetPitchBend
        // left unwritten would show.
        CMIDIEvent written = MakeEvent({0xE0, 0x55, 0x55, 0}, 3, 0.0);
        SetPitchBend(written, c.value);
        EXPECT_EQ(ImageOf(written).bytes, c.bytes);
    }
    // A bend needs both data bytes. With size 2 the getter answers 0, the centre, and the setter
    // must not write even the one byte that is inside the size.
    CMIDIEvent shortEvent = MakeEvent({0xE0, 0x11, 0x22, 0}, 2, 0.0);
    EXPECT_EQ(GetPitchBend(shortEvent), 0);
    SetPitchBend(shortEvent, 100);
    EXPECT_EQ(shortEvent.GetData()[1], 0x11);
}

// Unlike pitch bend there is no centre offset: 300 = 2 * 128 + 44, stored as 0x2C and then 0x02.
// 16383 is the largest value that fits.
TEST(MIDIEventTest, Value14IsLowThenHighSevenBits)
{
    const struct
    {
        int value;
        uint8_t low;
        uint8_t high;
    } kCases[] = {{4, 0x04, 0x00}, {128, 0x00, 0x01}, {16383, 0x7F, 0x7F}, {300, 0x2C, 0x02}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        CMIDIEvent event = MakeEvent({0xF2, 0, 0, 0}, 3, 0.0);
        SetValue14(event, c.value);
        EXPECT_EQ(event.GetData()[1], c.low);
        EXPECT_EQ(event.GetData()[2], c.high);
    }
}

// The fragment with 0xF7 counts even though it has no 0xF0 in front. A status such as 0xF8 among
// the bytes rules the event out, but only when it lies inside the size, which is why the same
// bytes fail at size 4 and pass at size 2. Size 0 is never system-exclusive.
TEST(MIDIEventTest, SystemExclusiveTest)
{
    const struct
    {
        std::array<uint8_t, 4> bytes;
        int size;
        bool isSysEx;
    } kCases[] = {
        {{0xF0, 0x43, 0x10, 0x4C}, 4, true},
        {{0x01, 0x02, 0xF7, 0x00}, 4, true},
        {{0x90, 0x3C, 0x64, 0x00}, 3, false},
        {{0xF0, 0x43, 0xF8, 0x00}, 4, false},
        // The byte that fails lies past the size.
        {{0xF0, 0x43, 0xF8, 0x00}, 2, true},
        {{0x00, 0x00, 0x00, 0x00}, 0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(IsSystemExclusive(MakeEvent(c.bytes, c.size, 0.0)), c.isSysEx);
    }
}

TEST(MIDIEventTest, EventWithoutDataGivesDefaultsAndIsLeftAlone)
{
    CEventWithoutData event;
    EXPECT_EQ(GetMessageKind(event), kOther);
    EXPECT_EQ(GetChannel(event), 0);
    EXPECT_EQ(GetData1(event), -1);
    EXPECT_EQ(GetData2(event), -1);
    EXPECT_EQ(GetPitchBend(event), 0);
    EXPECT_FALSE(IsSystemExclusive(event));
    // The setters have no result to compare here; the check is that they return without writing
    // through the null pointer.
    SetMessageKind(event, kNoteOn);
    SetChannel(event, 3);
    SetData1(event, 1);
    SetData2(event, 1);
    SetPitchBend(event, 1);
    SetValue14(event, 1);
    ClearData(event);
    // Copying from missing storage must give four zero bytes rather than leave them unset.
    const CMIDIEvent copy(event);
    EXPECT_EQ(ImageOf(copy).bytes, (std::array<uint8_t, 4>{0, 0, 0, 0}));
}

} // namespace
} // namespace Mirren::Audio::MIDI
