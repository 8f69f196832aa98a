/*
 * Turns the events of a borrowed buffer into a count and one packed block of records, and back
 * again. Writing copies each event into a single array that goes out in one call. Reading settles
 * the count and the block's size first, then fetches the block and feeds its records to the buffer
 * one by one. In both directions a count of 0 ends the work before the block is touched.
 */
#include "Mirren/Audio/MIDI/MIDIDataSerializer.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Serialization/DataStream.h"
#include "Mirren/Serialization/LittleEndian.h"

#include <cstring>
#include <vector>

namespace Mirren::Audio::MIDI
{

namespace
{

// Entry names of the network form.
constexpr const char* kCountEntry = "count";
constexpr const char* kEventsEntry = "events";
// The time follows the data bytes directly: 4 bytes plus an 8-byte double make the 12 of
// kRecordBytes, so these sizes must change together.
constexpr int kTimeOffset = kMIDIEventDataBytes;
constexpr int kSysExEventSize = 4;

void StoreRecord(const CMIDIEvent& event, uint8_t* record) noexcept
{
    std::memcpy(record, event.GetData(), kMIDIEventDataBytes);
    Serialization::StoreLittleEndian(event.GetTime(), record + kTimeOffset);
}

[[nodiscard]] CMIDIEvent LoadRecord(const uint8_t* record) noexcept
{
    CMIDIEvent event;
    std::memcpy(event.GetData(), record, kMIDIEventDataBytes);
    // The bytes must be in place before this test, which runs at the default size of 3 and so
    // looks at the first three only: F0 10 20 30 gets size 4, while 90 3C 40 00 keeps 3.
    if (IsSystemExclusive(event))
        event.SetSize(kSysExEventSize);
    event.SetTime(Serialization::LoadLittleEndian<double>(record + kTimeOffset));
    return event;
}

} // namespace

bool CMIDIDataSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    const int32_t count = buffer.GetCount();
    if (count > kMaxEvents)
        return false;
    if (!stream.WriteInt32(kCountEntry, count))
        return false;
    if (count == 0)
        return true;
    std::vector<uint8_t> records(static_cast<size_t>(count) * kRecordBytes);
    // The limit on count keeps the int offset small: the last record starts at 65535 * 12 = 786420
    // at most.
    for (int32_t index = 0; index < count; ++index)
        StoreRecord(buffer.GetEventAt(index), records.data() + index * kRecordBytes);
    return stream.WriteBytes(kEventsEntry, records.data(), records.size());
}

bool CMIDIDataSerializer::DeSerialize(Serialization::IReadDataStream& stream)
{
    buffer.Clear();
    int32_t count = 0;
    if (!stream.ReadInt32(kCountEntry, count))
        return false;
    // A peer is never trusted: its count must not size the buffer before it is checked against
    // a limit and against the records actually present.
    if (count < 0 || count > kMaxEvents)
        return false;
    if (count == 0)
        return true;
    uint64_t presentBytes = 0;
    // Passes no destination, because only the reported size is wanted before memory is taken for
    // the records.
    if (!stream.ReadBytesInto(kEventsEntry, nullptr, presentBytes))
        return false;
    const uint64_t expectedBytes = static_cast<uint64_t>(count) * kRecordBytes;
    if (presentBytes != expectedBytes)
        return false;
    std::vector<uint8_t> records(expectedBytes);
    uint64_t readBytes = expectedBytes;
    if (!stream.ReadBytesInto(kEventsEntry, records.data(), readBytes) ||
        readBytes != expectedBytes)
        return false;
    buffer.Reserve(count);
    for (int32_t index = 0; index < count; ++index)
    {
        // A refusal halfway drops the events already taken, so the caller gets all of them or
        // none.
        if (!buffer.ReceiveEvent(LoadRecord(records.data() + index * kRecordBytes)))
        {
            buffer.Clear();
            return false;
        }
    }
    return true;
}

} // namespace Mirren::Audio::MIDI
