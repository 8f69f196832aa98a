// Framework MIDI events into a VST2 effect's event list, without allocating on the audio thread.
#include "Mirren/Audio/VSTBoundary/VSTMIDITarget.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Mirren::Audio::VSTBoundary::VSTUtils
{

namespace
{

using Mirren::Audio::MIDI::IConstMIDIEvent;

constexpr uint8_t kSysexStart = 0xF0;
constexpr uint8_t kSysexEnd = 0xF7;
constexpr uint8_t kStatusBit = 0x80;
constexpr int kShortMessageBytes = 3;
// byteSize of the records as the interface defines them.
constexpr int kMIDIRecordBytes = 32;
constexpr int kSysexRecordBytes = 48;

// A part of a system-exclusive message: data bytes and the start and end markers only.
bool IsSysexPart(const uint8_t* data, int size) noexcept
{
    if (size < 1)
        return false;
    for (int index = 0; index < size; ++index)
    {
        const uint8_t byte = data[index];
        if ((byte & kStatusBit) != 0 && byte != kSysexStart && byte != kSysexEnd)
            return false;
    }
    return true;
}

// The event's time truncated to whole samples; a time out of range never reaches the cast.
int32_t ToDeltaFrames(double time) noexcept
{
    // The negated test also sends NaN to 0.
    if (!(time > 0.0))
        return 0;
    if (time >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(time);
}

} // namespace

// A negative capacity becomes 0, so every event is then refused.
CVSTMIDITarget::CVSTMIDITarget(VstEvents* list, int32_t capacity)
    : list(list), capacity(capacity < 0 ? 0 : capacity),
      buffers(std::make_unique<CSysexBuffer[]>(kSysexBuffers))
{
    for (int32_t index = 0; index < kSysexBuffers; ++index)
        buffers[index].bytes = std::make_unique<uint8_t[]>(kSysexBufferBytes);
}

CVSTMIDITarget::~CVSTMIDITarget() = default;

// Clears room for the larger of the two record kinds, so the block can be cast to either. It does
// not advance numEvents: the caller does that once the record is filled, and must have checked
// capacity before.
VstEvent* CVSTMIDITarget::NextBlock() noexcept
{
    VstEvent* const block = list->events[list->numEvents];
    std::memset(block, 0, kSysexRecordBytes);
    return block;
}

bool CVSTMIDITarget::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    if (list == nullptr || list->numEvents >= capacity)
        return false;
    const uint8_t* const data = event.GetData();
    int size = event.GetSize();
    if (data == nullptr || size < 0)
        size = 0;
    if (size > Mirren::Audio::MIDI::kMIDIEventDataBytes)
        size = Mirren::Audio::MIDI::kMIDIEventDataBytes;
    const int32_t deltaFrames = ToDeltaFrames(event.GetTime());
    // This test has to come before the length limit, because a four-byte sysex part would
    // otherwise be refused as too long.
    if (IsSysexPart(data, size))
        return ReceiveSysexPart(data, size, deltaFrames);
    if (size > kShortMessageBytes)
        return false;
    auto* const record = reinterpret_cast<VstMidiEvent*>(NextBlock());
    std::memcpy(record->midiData, data, static_cast<size_t>(size));
    record->byteSize = kMIDIRecordBytes;
    record->type = kVstMidiType;
    record->deltaFrames = deltaFrames;
    ++list->numEvents;
    return true;
}

// While a message is in progress, its buffer is the one at buffersInUse - 1; those before it
// belong to finished messages. The parts F0 7E 7F 09 and 01 F7 00 00 collect into six bytes, and
// the end marker triggers the record.
bool CVSTMIDITarget::ReceiveSysexPart(const uint8_t* data, int size, int32_t deltaFrames) noexcept
{
    if (data[0] == kSysexStart)
    {
        if (!isSysexInProgress)
        {
            if (buffersInUse >= kSysexBuffers)
                return false;
            ++buffersInUse;
            isSysexInProgress = true;
        }
        // A start marker while a message is still open restarts it in the same buffer, discarding
        // the bytes gathered so far.
        buffers[buffersInUse - 1].length = 0;
    }
    else if (!isSysexInProgress)
        return true;

    CSysexBuffer& buffer = buffers[buffersInUse - 1];
    bool isFinished = false;
    // Stops at the end marker, so padding after it is not stored.
    for (int index = 0; index < size && !isFinished; ++index)
    {
        // A message of exactly 4096 bytes fits; one more byte abandons it and gives its buffer
        // back. Its later parts then find no message in progress and are dropped.
        if (buffer.length >= kSysexBufferBytes)
        {
            // The message outgrew the memory prepared for it: it is abandoned, not cut short.
            buffer.length = 0;
            --buffersInUse;
            isSysexInProgress = false;
            return false;
        }
        buffer.bytes[buffer.length++] = data[index];
        isFinished = data[index] == kSysexEnd;
    }
    if (!isFinished)
        return true;
    isSysexInProgress = false;
    auto* const record = reinterpret_cast<VstMidiSysexEvent*>(NextBlock());
    record->byteSize = kSysexRecordBytes;
    record->type = kVstSysExType;
    record->dumpBytes = buffer.length;
    // The record points into the buffer rather than holding a copy, so the buffer must stay
    // untouched until the effect has read the list. The time stored is that of the part that ended
    // the message.
    record->sysexDump = reinterpret_cast<char*>(buffer.bytes.get());
    record->deltaFrames = deltaFrames;
    ++list->numEvents;
    return true;
}

bool CVSTMIDITarget::ReceiveEvents(
    const Mirren::Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    bool isAllAccepted = true;
    const int count = events.GetCount();
    // ReceiveEvent stands on the left of && so that it still runs after an earlier refusal;
    // swapped, the first refusal would skip the rest.
    for (int index = 0; index < count; ++index)
        isAllAccepted = ReceiveEvent(events.GetAt(index)) && isAllAccepted;
    return isAllAccepted;
}

// Call only once the effect is done with the list, since the buffers its records point to become
// reusable and the first may be overwritten.
void CVSTMIDITarget::ReleaseSysexBuffers() noexcept
{
    if (!isSysexInProgress)
    {
        buffersInUse = 0;
        return;
    }
    // With three buffers in use and the third unfinished, its bytes move to buffer 0 and the count
    // drops to 1. With only one in use, the message already sits there.
    if (buffersInUse > 1)
    {
        CSysexBuffer& last = buffers[buffersInUse - 1];
        std::memcpy(buffers[0].bytes.get(), last.bytes.get(), static_cast<size_t>(last.length));
        buffers[0].length = last.length;
        buffersInUse = 1;
    }
}

} // namespace Mirren::Audio::VSTBoundary::VSTUtils
