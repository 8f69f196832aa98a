// Writes framework MIDI events into the host's output event list.
#include "MirrenExt/VST3Plugin/VST3MIDITarget.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cmath>

namespace MirrenExt::VST3Plugin::VST3Utils
{
namespace
{
using Steinberg::Vst::Event;
using Mirren::Audio::MIDI::IConstMIDIEvent;

// Turns each incoming MIDI event into one host event, or collects it as a piece of a system
// exclusive message that may span several events. Channel messages are converted and added at
// once. System exclusive bytes gather in one of a fixed set of preallocated buffers, and the host
// event is added when the end byte arrives. openBytes, isSkipping and usedBuffers carry that state
// from one event to the next, until ResetBuffers clears it.
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr float kDataByteScale = 1.0f / 127.0f;

// The offset is the whole part of the time, so 12.7 gives sample 12; zero and negative times give
// 0. Fields not set here stay zero.
Event MakeEvent(const IConstMIDIEvent& source, Event::EventTypes type) noexcept
{
    Event event{};
    event.type = static_cast<Steinberg::uint16>(type);
    const double time = source.GetTime();
    event.sampleOffset = time > 0.0 ? static_cast<Steinberg::int32>(std::floor(time)) : 0;
    return event;
}

// The mask keeps both values within 0..127, so the cast to a signed byte can't turn negative: 0xFF
// becomes 127.
void SetLegacy(Event& event, int number, int channel, uint8_t value, uint8_t value2) noexcept
{
    event.midiCCOut.controlNumber = static_cast<Steinberg::uint8>(number);
    event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
    event.midiCCOut.value = static_cast<Steinberg::int8>(value & 0x7F);
    event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2 & 0x7F);
}
} // namespace

CVST3MIDITarget::CVST3MIDITarget()
    : sysExStorage(std::make_unique<uint8_t[]>(kSysExBuffersCount * kSysExBufferBytes))
{
}

CVST3MIDITarget::~CVST3MIDITarget() = default;

// Added events point into these buffers, so call this only once the host has finished with the
// events of the previous round. A message still open is dropped.
void CVST3MIDITarget::ResetBuffers() noexcept
{
    usedBuffers = 0;
    openBytes = -1;
    isSkipping = false;
}

bool CVST3MIDITarget::ReceiveEvents(
    const Mirren::Containers::IConstVector<IConstMIDIEvent>& events) noexcept
{
    bool isAllTaken = true;
    // ReceiveEvent stands left of the && so that it runs for the later events even after one was
    // refused.
    for (int index = 0; index < events.GetCount(); ++index)
        isAllTaken = ReceiveEvent(events.GetAt(index)) && isAllTaken;
    return isAllTaken;
}

bool CVST3MIDITarget::ReceiveEvent(const IConstMIDIEvent& event) noexcept
{
    if (eventList == nullptr || event.GetData() == nullptr || event.GetSize() <= 0)
        return false;
    const uint8_t status = event.GetData()[0];
    // Later pieces of a message don't begin with 0xF0; the open or skipping state is what sends
    // them to the collector.
    if (status == kSysExStart || openBytes >= 0 || isSkipping)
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
        // An abandoned message never raised usedBuffers, so the new one overwrites the same buffer
        // from its start. With every buffer taken, the message is skipped up to its end byte.
        openBytes = isSkipping ? -1 : 0;
    }
    bool isEnded = false;
    // With every buffer used this points just past the storage, which is harmless because
    // isSkipping then prevents any write.
    uint8_t* buffer = sysExStorage.get() + usedBuffers * kSysExBufferBytes;
    for (int index = 0; index < size && !isEnded; ++index)
    {
        isEnded = bytes[index] == kSysExEnd;
        if (isSkipping)
            continue;
        // Tested before the write: a message of exactly kSysExBufferBytes, start and end bytes
        // included, still fits, and one more byte makes it skipped.
        if (openBytes >= kSysExBufferBytes)
        {
            isSkipping = true;
            openBytes = -1;
            continue;
        }
        buffer[openBytes++] = bytes[index];
    }
    // True here means the piece was kept; the host gets nothing until the end byte.
    if (!isEnded)
        return !isSkipping;
    // The end byte also closes a skipped message, so the next event is routed normally again.
    const bool wasSkipping = isSkipping;
    isSkipping = false;
    if (wasSkipping)
        return false;
    Event dataEvent = MakeEvent(event, Event::kDataEvent);
    dataEvent.data.type = Steinberg::Vst::DataEvent::kMidiSysEx;
    dataEvent.data.size = static_cast<Steinberg::uint32>(openBytes);
    // The event holds a pointer, not a copy. That is why the buffer counts as used from here on,
    // even if the host refuses the event.
    dataEvent.data.bytes = buffer;
    openBytes = -1;
    ++usedBuffers;
    return eventList->addEvent(dataEvent) == Steinberg::kResultOk;
}

bool CVST3MIDITarget::ReceiveChannelMessage(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* bytes = event.GetData();
    const int channel = bytes[0] & 0x0F;
    const uint8_t data1 = bytes[1] & 0x7F;
    const uint8_t data2 = bytes[2] & 0x7F;
    Event out{};
    switch (bytes[0] & 0xF0)
    {
    case 0x80:
    case 0x90:
    {
        // A note-on of velocity 0 is a note-off by MIDI convention.
        const bool isOn = (bytes[0] & 0xF0) == 0x90 && data2 > 0;
        out = MakeEvent(event, isOn ? Event::kNoteOnEvent : Event::kNoteOffEvent);
        if (isOn)
        {
            // The fields go by position: channel, pitch, tuning, velocity, length, note id.
            // Velocity 127 becomes 1.0, and -1 means no note id.
            out.noteOn = {static_cast<Steinberg::int16>(channel), data1, 0.0f,
                          data2 * kDataByteScale, 0, -1};
        }
        else
        {
            // The order differs from the note-on: velocity and note id come before tuning.
            out.noteOff = {static_cast<Steinberg::int16>(channel), data1,
                           data2 * kDataByteScale, -1, 0.0f};
        }
        break;
    }
    case 0xA0:
        out = MakeEvent(event, Event::kPolyPressureEvent);
        out.polyPressure = {static_cast<Steinberg::int16>(channel), data1,
                            data2 * kDataByteScale, -1};
        break;
    case 0xB0:
        out = MakeEvent(event, Event::kLegacyMIDICCOutEvent);
        SetLegacy(out, data1, channel, data2, 0);
        break;
    case 0xC0:
        out = MakeEvent(event, Event::kLegacyMIDICCOutEvent);
        SetLegacy(out, Steinberg::Vst::kCtrlProgramChange, channel, data1, 0);
        break;
    case 0xD0:
        out = MakeEvent(event, Event::kLegacyMIDICCOutEvent);
        SetLegacy(out, Steinberg::Vst::kAfterTouch, channel, data1, 0);
        break;
    case 0xE0:
        out = MakeEvent(event, Event::kLegacyMIDICCOutEvent);
        // Pitch bend sends its low seven bits first: the centre, 0x2000, arrives as 0 and 64.
        SetLegacy(out, Steinberg::Vst::kPitchBend, channel, data1, data2);
        break;
    default:
        // Other system messages, and events that begin with a data byte, add nothing to the list.
        return false;
    }
    return eventList->addEvent(out) == Steinberg::kResultOk;
}

} // namespace MirrenExt::VST3Plugin::VST3Utils
