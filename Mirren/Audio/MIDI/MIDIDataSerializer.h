// A block's MIDI events as a named-entry object: the form in which MIDI travels between
// instances over the network, so its reader treats every object as coming from an untrusted peer.
#pragma once

#include "Mirren/Serialization/Serialize.h"

#include <cstdint>

namespace Mirren::Audio::MIDI
{

class CBufferMIDITarget;

// Entries: "count" (Int32, the number of events) and, when count is not 0, "events" (bytes:
// count records of 12 bytes, in buffer order: the four data bytes whatever the size, then the
// time in samples as a little-endian IEEE 754 double). Sizes and extra values are not stored: a
// read event has size 3, or 4 when its bytes pass the system-exclusive test, and extra -1.
// Not RT: writing builds the records in a temporary block and reading may grow the buffer. Runs
// on the thread that owns the buffer.
class CMIDIDataSerializer : public virtual Serialization::ISerializable
{
public:
    // The most events one object may carry; a larger object is refused on both sides.
    static constexpr int32_t kMaxEvents = 1 << 16;
    static constexpr int kRecordBytes = 12;

    // buffer is borrowed and must outlive the serializer.
    explicit CMIDIDataSerializer(CBufferMIDITarget& buffer) noexcept : buffer(buffer) {}

    // Writes every event the buffer holds, in its current order (not sorted here). False when
    // a write failed, or when the buffer holds more than kMaxEvents events (then nothing is
    // written).
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Replaces the buffer's events by the object's. The object is refused (false, buffer empty)
    // when "count" is missing or negative or above kMaxEvents, or when count is not 0 and
    // "events" is missing or does not hold exactly count records. The buffer grows to count only
    // after these checks.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    ~CMIDIDataSerializer() override {}

private:
    CBufferMIDITarget& buffer;
};

} // namespace Mirren::Audio::MIDI
