/*
 * Checks how a buffer of MIDI events becomes a "count" integer plus an "events" byte block in a
 * data object, and how that object is read back. The round-trip tests fill one buffer, run
 * Serialize into an in-memory record and DeSerialize into a second buffer, while the refusal tests
 * build the record by hand so that its two entries can disagree. Several receivers start with a
 * leftover event, because a read has to replace the old content even when it fails. An event takes
 * 12 bytes, so a valid block is exactly 12 times the count.
 */
#include "Mirren/Audio/MIDI/MIDIDataSerializer.h"

#include "MIDITestSupport.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Serialization/MemDataObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Mirren::Audio::MIDI
{
namespace
{

using MIDITestSupport::ImagesOf;
using MIDITestSupport::MakeEvent;
using MIDITestSupport::SEventImage;
using Serialization::CMemDataObject;

// Reads in two calls: the first passes a null pointer and gets the length back in size, the second
// fills a vector of that length. The checks are EXPECT rather than ASSERT because GoogleTest's
// ASSERT macros return without a value and so need a void function.
std::vector<uint8_t> ReadEventsEntry(CMemDataObject& record)
{
    uint64_t size = 0;
    EXPECT_TRUE(record.ReadBytesInto("events", nullptr, size));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(record.ReadBytesInto("events", bytes.data(), size));
    return bytes;
}

// A receiving buffer holding an event left from an earlier message, to show that a read
// replaces it.
class CStaleBuffer : public CBufferMIDITarget
{
public:
    CStaleBuffer() : CBufferMIDITarget(4)
    {
        // EXPECT again, since an ASSERT cannot be used in a constructor. The leftover must really
        // be stored: a receiver that was empty from the start would pass the "count is 0" checks
        // below without proving anything.
        EXPECT_TRUE(ReceiveEvent(MakeEvent({0x80, 1, 2, 3}, 3, 7.0)));
    }
};

// Pins the exact bytes, so a change of field order, padding or byte order fails here even if
// writer and reader still agree with each other.
TEST(MIDIDataSerializerTest, WritesTheNetworkBytes)
{
    CBufferMIDITarget buffer(4);
    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0x90, 0x3C, 0x64, 0x00}, 3, 10.5)));
    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0xF0, 0x43, 0x10, 0x4C}, 4, 20.0)));
    CMemDataObject record;
    ASSERT_TRUE(CMIDIDataSerializer(buffer).Serialize(record));
    int32_t count = 0;
    ASSERT_TRUE(record.ReadInt32("count", count));
    EXPECT_EQ(count, 2);
    // Each record is the four message bytes, then the time as a little-endian 64-bit IEEE double.
    // 10.5 is 0x4025000000000000 and therefore ends in 0x25, 0x40; 20.0 is 0x4034000000000000 and
    // ends in 0x34, 0x40. The size is not among the bytes.
    EXPECT_EQ(ReadEventsEntry(record),
              (std::vector<uint8_t>{0x90, 0x3C, 0x64, 0x00, 0, 0, 0, 0, 0, 0, 0x25, 0x40,
                                    0xF0, 0x43, 0x10, 0x4C, 0, 0, 0, 0, 0, 0, 0x34, 0x40}));

    // Capacity 0 shows that the reader makes room for the events itself. The sizes 3 and 4
    // expected below are worked out from the message bytes: the 0xF0 record comes back as 4, the
    // note as 3.
    CBufferMIDITarget received(0);
    ASSERT_TRUE(CMIDIDataSerializer(received).DeSerialize(record));
    EXPECT_EQ(ImagesOf(received), (std::vector<SEventImage>{{{0x90, 0x3C, 0x64, 0x00}, 3, 10.5},
                                                            {{0xF0, 0x43, 0x10, 0x4C}, 4, 20.0}}));
}

TEST(MIDIDataSerializerTest, RoundTripKeepsOrderAndAllFourBytes)
{
    CBufferMIDITarget buffer(8);
    // Unsorted on purpose: the writer keeps the buffer's order, the reader's buffer sorts later.
    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0xF8, 0x04, 0x00, 0x00}, 3, 300.0)));
    // Has no status byte in front, yet it must come back with size 4, because the 0xF7 inside it
    // marks the tail of a system-exclusive message.
    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0x01, 0x02, 0xF7, 0x00}, 4, 0.25)));
    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0xF1, 0x23, 0x55, 0x00}, 2, -3.0)));
    CMemDataObject record;
    ASSERT_TRUE(CMIDIDataSerializer(buffer).Serialize(record));
    CStaleBuffer received;
    ASSERT_TRUE(CMIDIDataSerializer(received).DeSerialize(record));
    // Sizes are not carried: a quarter frame comes back with size 3 and its third byte.
    EXPECT_EQ(ImagesOf(received), (std::vector<SEventImage>{{{0xF8, 0x04, 0x00, 0x00}, 3, 300.0},
                                                            {{0x01, 0x02, 0xF7, 0x00}, 4, 0.25},
                                                            {{0xF1, 0x23, 0x55, 0x00}, 3, -3.0}}));
    // The extra value has no place in the 12 bytes, so an event that was read carries the default
    // -1.
    EXPECT_EQ(received.GetEventAt(0).GetExtra(), -1);
    // The third record holds the earliest time. After the seek it stands at index 0 of the view,
    // which shows that the sort happens here and not while reading.
    received.Seek(-1.0);
    EXPECT_EQ(received.GetEvents().GetAt(0).GetTime(), -3.0);
}

TEST(MIDIDataSerializerTest, EmptyBufferWritesOnlyTheCount)
{
    CBufferMIDITarget buffer(4);
    CMemDataObject record;
    ASSERT_TRUE(CMIDIDataSerializer(buffer).Serialize(record));
    // Starts at -1 so that the 0 expected below can only come from the record.
    int32_t count = -1;
    ASSERT_TRUE(record.ReadInt32("count", count));
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(record.HasEntry("events"));
    CStaleBuffer received;
    // An absent "events" entry is valid when the count is 0. The read succeeds and still has to
    // remove the leftover event.
    EXPECT_TRUE(CMIDIDataSerializer(received).DeSerialize(record));
    EXPECT_EQ(received.GetCount(), 0);
}

// Each case breaks one rule between the two entries. With 12 bytes a record, a count of 3 needs 36
// bytes but gets 30, a count of 2 needs 24 and has 6 left over, and a count of 1 needs 12 but
// finds 24. INT32_MAX times 12 does not fit in 32 bits, so the limit has to be applied before a
// length is computed in that width.
TEST(MIDIDataSerializerTest, MalformedOrOversizedObjectsAreRefused)
{
    const struct
    {
        const char* what;
        bool hasCount;
        int32_t count;
        bool hasEvents;
        size_t eventBytes;
    } kCases[] = {
        {"count missing", false, 0, true, 24},
        {"negative count", true, -1, false, 0},
        {"count past the limit", true, CMIDIDataSerializer::kMaxEvents + 1, true, 24},
        {"huge count", true, INT32_MAX, true, 24},
        {"events missing", true, 2, false, 0},
        {"fewer records than counted", true, 3, true, 30},
        {"trailing partial record", true, 2, true, 30},
        {"more records than counted", true, 1, true, 24},
        {"empty events", true, 2, true, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        CMemDataObject record;
        // Leaving the entry out differs from writing 0: a zero count is a valid empty object, a
        // missing one is refused.
        if (c.hasCount)
        {
            ASSERT_TRUE(record.WriteInt32("count", c.count));
        }
        const std::vector<uint8_t> bytes(c.eventBytes, 0x11);
        if (c.hasEvents)
        {
            ASSERT_TRUE(record.WriteBytes("events", bytes.data(), bytes.size()));
        }
        CStaleBuffer received;
        EXPECT_FALSE(CMIDIDataSerializer(received).DeSerialize(record));
        // A refused read leaves the buffer empty, with neither the leftover event nor part of the
        // bad record.
        EXPECT_EQ(received.GetCount(), 0);
        // The capacity is still that of CStaleBuffer, so a count that is refused never made the
        // buffer grow.
        EXPECT_EQ(received.GetCapacity(), 4);
    }
}

TEST(MIDIDataSerializerTest, EventsOfTheWrongTypeAreRefused)
{
    CMemDataObject record;
    ASSERT_TRUE(record.WriteInt32("count", 1));
    // The text is exactly 12 characters long, the right length for a count of 1. Only the entry's
    // type can cause the refusal.
    ASSERT_TRUE(record.WriteString("events", "twelve bytes"));
    CStaleBuffer received;
    EXPECT_FALSE(CMIDIDataSerializer(received).DeSerialize(record));
    EXPECT_EQ(received.GetCount(), 0);
}

TEST(MIDIDataSerializerTest, LargestObjectRoundTripsAndOneMoreIsNotWritten)
{
    // One place more than the serializer's limit, so that the extra event added later is accepted
    // by the buffer and refused by the serializer.
    CBufferMIDITarget buffer(CMIDIDataSerializer::kMaxEvents + 1);
    for (int index = 0; index < CMIDIDataSerializer::kMaxEvents; ++index)
        ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0x90, 0x3C, 0x01, 0}, 3, index)));
    CMemDataObject record;
    ASSERT_TRUE(CMIDIDataSerializer(buffer).Serialize(record));
    CBufferMIDITarget received(0);
    ASSERT_TRUE(CMIDIDataSerializer(received).DeSerialize(record));
    EXPECT_EQ(received.GetCount(), CMIDIDataSerializer::kMaxEvents);
    // Times equal the index, so the last event read back must carry kMaxEvents - 1; a shortened or
    // shifted block would show here.
    EXPECT_EQ(received.GetEventAt(CMIDIDataSerializer::kMaxEvents - 1).GetTime(),
              CMIDIDataSerializer::kMaxEvents - 1);

    ASSERT_TRUE(buffer.ReceiveEvent(MakeEvent({0x90, 0x3C, 0x01, 0}, 3, 0.0)));
    CMemDataObject tooLarge;
    EXPECT_FALSE(CMIDIDataSerializer(buffer).Serialize(tooLarge));
    // The limit is checked before the first write. A refused Serialize leaves no "count" behind
    // that a reader could take for a complete object.
    EXPECT_FALSE(tooLarge.HasEntry("count"));
}

} // namespace
} // namespace Mirren::Audio::MIDI
