// Writes framework MIDI events into the host's output event list.
#include "Mirren/Audio/VST3Boundary/VST3MIDITarget.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include <cstring>

namespace Mirren::Audio::VST3Boundary::VST3Utils
{
namespace
{
using Steinberg::Vst::Event;
using Mirren::Audio::MIDI::IConstMIDIEvent;

// Turns framework MIDI events into host events: pieces of system-exclusive messages are gathered
// in a buffer across calls, everything else is converted and added at once. usedBuffers picks the
// buffer being filled, openBytes tells how far it is filled, and isSkipping marks a message being
// dropped up to its end byte. KeepUnfinishedMessage has to run between blocks to free the buffers,
// as the other way, ResetBuffers, also forgets an open message.
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;

// Only data bytes and the start and end bytes: a piece of a system-exclusive message.
bool IsSysExPiece(const uint8_t* bytes, int size) noexcept
{
    for (int index = 0; index < size; ++index)
    {
        // A channel status byte such as 0x90 fails here, while F0 01 02 03 and 04 F7 pass.
        if (bytes[index] >= 0x80 && bytes[index] != kSysExStart && bytes[index] != kSysExEnd)
            return false;
    }
    return true;
}
} // namespace

CVST3MIDITarget::CVST3MIDITarget()
    : sysExStorage(
          std::make_unique_for_overwrite<uint8_t[]>(kSysExBuffersCount * kSysExBufferBytes))
{
}

CVST3MIDITarget::~CVST3MIDITarget() = default;

void CVST3MIDITarget::ResetBuffers() noexcept
{
    usedBuffers = 0;
    openBytes = -1;
    isSkipping = false;
}

void CVST3MIDITarget::KeepUnfinishedMessage() noexcept
{
    // Gathering goes on in buffer 0 once usedBuffers is zeroed, so the open bytes must be there:
    // with two buffers used they move down from offset 8192. isSkipping is left alone, so the rest
    // of a dropped message is still dropped in the next block.
    if (openBytes > 0 && usedBuffers > 0)
    {
        uint8_t* storage = sysExStorage.get();
        std::memmove(storage, storage + usedBuffers * kSysExBufferBytes,
                     static_cast<size_t>(openBytes));
    }
    usedBuffers = 0;
}

bool CVST3MIDITarget::ReceiveEvents(
    const Mirren::Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    bool isAllTaken = true;
    // The call stands left of && so that later events are still delivered after one returns false.
    for (int index = 0; index < events.GetCount(); ++index)
        isAllTaken = ReceiveEvent(events.GetAt(index)) && isAllTaken;
    return isAllTaken;
}

bool CVST3MIDITarget::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    if (eventList == nullptr || event.GetData() == nullptr || event.GetSize() <= 0)
        return false;
    const int size = event.GetSize() > Mirren::Audio::MIDI::kMIDIEventDataBytes
                         ? Mirren::Audio::MIDI::kMIDIEventDataBytes
                         : event.GetSize();
    if (IsSysExPiece(event.GetData(), size))
        return ReceiveSysExChunk(event);
    return ReceiveChannelMessage(event);
}

bool CVST3MIDITarget::ReceiveSysExChunk(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* bytes = event.GetData();
    const int size = event.GetSize() > Mirren::Audio::MIDI::kMIDIEventDataBytes
                         ? Mirren::Audio::MIDI::kMIDIEventDataBytes
                         : event.GetSize();
    if (bytes[0] == kSysExStart)
    {
        // A new start abandons a message whose end never came.
        isSkipping = usedBuffers >= kSysExBuffersCount;
        openBytes = isSkipping ? -1 : 0;
    }
    else if (openBytes < 0 && !isSkipping)
    {
        return false;  // a continuation without its start
    }
    bool isEnded = false;
    // With all 64 buffers used this points just past the storage, but isSkipping is then set, so
    // nothing is written through it.
    uint8_t* buffer = sysExStorage.get() + usedBuffers * kSysExBufferBytes;
    for (int index = 0; index < size && !isEnded; ++index)
    {
        isEnded = bytes[index] == kSysExEnd;
        if (isSkipping)
            continue;
        // Checked before the write, so a message of exactly 4096 bytes, start and end included,
        // still fits; one more byte drops it.
        if (openBytes >= kSysExBufferBytes)
        {
            isSkipping = true;
            openBytes = -1;
            continue;
        }
        buffer[openBytes++] = bytes[index];
    }
    if (!isEnded)
        return false;  // nothing added yet
    const bool wasSkipping = isSkipping;
    isSkipping = false;
    if (wasSkipping)
        return false;
    Event dataEvent{};
    dataEvent.type = Event::kDataEvent;
    const double time = event.GetTime();
    dataEvent.sampleOffset = time > 0.0 ? static_cast<Steinberg::int32>(time) : 0;
    dataEvent.data.type = Steinberg::Vst::DataEvent::kMidiSysEx;
    dataEvent.data.size = static_cast<Steinberg::uint32>(openBytes);
    dataEvent.data.bytes = buffer;
    openBytes = -1;
    // Counted whatever the host answers, so the buffer stays taken for the block even when the
    // event is refused.
    ++usedBuffers;
    return eventList->addEvent(dataEvent) == Steinberg::kResultOk;
}

bool CVST3MIDITarget::ReceiveChannelMessage(const IConstMIDIEvent& event) noexcept
{
    Event out{};
    if (!VST3Utils::MIDIToVST3Event(event, out))
        return false;
    return eventList->addEvent(out) == Steinberg::kResultOk;
}

} // namespace Mirren::Audio::VST3Boundary::VST3Utils
