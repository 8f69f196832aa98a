// The speaker table and the event conversions of the VST3 boundary.
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <cmath>

namespace Mirren::Audio::VST3Boundary::VST3Utils
{
namespace
{
using Steinberg::Vst::Event;

// The channel nibble of these status bytes is zero: ToStatus ORs a channel into it and
// MIDIToVST3Event masks it off again, so one set of constants serves both directions.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kPolyPressure = 0xA0;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr int kChannelsCount = 16;
// Also the last valid index of kNamedLayouts, so a change here needs a matching change in the
// table's entries.
constexpr int kLargestNamedCount = 14;
constexpr int kMaskBits = 64;
constexpr float kDataByteScale = 0.007874016f;  // 1 / 127

// The masks of the named layouts for 0 to 14 channels, then 24.
constexpr uint64_t kNamedLayouts[kLargestNamedCount + 1] = {
    0x0,     0x80000, 0x3,     0x7,     0x107,   0x37,    0x3F,    0x13F,
    0xFF,    0x2D037, 0x2D03F, 0x2D83F, 0x2F83F, 0x2FE37, 0x2FE3F,
};
constexpr int kTwentyFourChannels = 24;
constexpr uint64_t kTwentyFourLayout = 0x7307FFFF;

// A channel outside 0 to 15 falls back to 0. Without the check its bits would spill into the kind:
// channel 16 would turn 0x80 into 0x90, a note-off into a note-on.
uint8_t ToStatus(uint8_t kind, int channel) noexcept
{
    const int index = channel >= 0 && channel < kChannelsCount ? channel : 0;
    return static_cast<uint8_t>(kind | index);
}

// Clamps instead of masking, so 200 becomes 127 rather than wrapping to 72, and bit 7, which marks
// a status byte, stays clear.
uint8_t ToDataByte(int value) noexcept
{
    return static_cast<uint8_t>(value < 0 ? 0 : (value > 127 ? 127 : value));
}

// A host value of 0..1 on the 7-bit scale, rounded.
uint8_t ScaleToDataByte(float value) noexcept
{
    // Written as a negated comparison so that NaN, for which every ordering test is false, also
    // gives 0 and never reaches lround.
    if (!(value > 0.0f))
        return 0;
    // lround takes halves away from zero: 0.5 becomes 63.5 and then 64.
    return ToDataByte(static_cast<int>(std::lround(value * 127.0f)));
}

// Returns false before touching target, which is what lets VST3EventToMIDI leave its own target
// unchanged on failure.
bool ConvertLegacyController(const Event& event, Mirren::Audio::MIDI::CMIDIEvent& target) noexcept
{
    const auto& cc = event.midiCCOut;
    const uint8_t value = ToDataByte(cc.value);
    const uint8_t value2 = ToDataByte(cc.value2);
    switch (cc.controlNumber)
    {
    case Steinberg::Vst::kAfterTouch:
        target.SetMessage(3, ToStatus(kChannelPressure, cc.channel), value);
        return true;
    case Steinberg::Vst::kPitchBend:
        // Both sides hold the 14-bit bend as two 7-bit halves, low half first, so they pass
        // through without recombining; the centre is 0 and 64.
        target.SetMessage(3, ToStatus(kPitchBend, cc.channel), value, value2);
        return true;
    case Steinberg::Vst::kCtrlProgramChange:
        target.SetMessage(3, ToStatus(kProgramChange, cc.channel), value);
        return true;
    case Steinberg::Vst::kCtrlPolyPressure:
        target.SetMessage(3, ToStatus(kPolyPressure, cc.channel), value, value2);
        return true;
    default:
        // The special numbers handled above lie from 128 up. Any other number in that range does
        // not fit a 7-bit data byte and has no message.
        if (cc.controlNumber >= 128)
            return false;
        target.SetMessage(3, ToStatus(kControlChange, cc.channel), cc.controlNumber, value);
        return true;
    }
}
// Fills only the fields common to all event types. It clears the whole event, so callers must set
// the type's own fields afterwards.
void MakeEvent(const Mirren::Audio::MIDI::IConstMIDIEvent& source, Event::EventTypes type,
               Event& target) noexcept
{
    target = Event{};
    target.type = static_cast<Steinberg::uint16>(type);
    const double time = source.GetTime();
    // A time of 12.9 gives offset 12; negative times and NaN give 0.
    target.sampleOffset = time > 0.0 ? static_cast<Steinberg::int32>(time) : 0;
}

// The masks keep both values within 0 to 127, so the casts to a signed byte cannot turn them
// negative.
void SetLegacy(Event& event, int number, int channel, uint8_t value, uint8_t value2) noexcept
{
    event.midiCCOut.controlNumber = static_cast<Steinberg::uint8>(number);
    event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
    event.midiCCOut.value = static_cast<Steinberg::int8>(value & 0x7F);
    event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2 & 0x7F);
}
} // namespace

// The tests run from special to general: the table, then the 24-channel layout, then the full
// mask, and last the lowest-bits rule. Moving the general rule up would hide the 24-channel
// layout.
uint64_t SpeakerArrangementForChannels(int32_t channelCount) noexcept
{
    if (channelCount < 0 || channelCount > kMaskBits)
        return 0;
    if (channelCount <= kLargestNamedCount)
        return kNamedLayouts[channelCount];
    if (channelCount == kTwentyFourChannels)
        return kTwentyFourLayout;
    // Shifting a 64-bit value by 64 is undefined in C++, so the full mask cannot come from the
    // formula below.
    if (channelCount == kMaskBits)
        return ~uint64_t{0};
    // For 16 channels: 1 << 16 is 0x10000, and less 1 it is 0xFFFF, the lowest 16 bits.
    return (uint64_t{1} << channelCount) - 1;
}

bool VST3EventToMIDI(const Event& event, Mirren::Audio::MIDI::CMIDIEvent& target) noexcept
{
    switch (event.type)
    {
    case Event::kNoteOnEvent:
        target.SetMessage(3, ToStatus(kNoteOn, event.noteOn.channel),
                          ToDataByte(event.noteOn.pitch), ScaleToDataByte(event.noteOn.velocity));
        break;
    case Event::kNoteOffEvent:
        target.SetMessage(3, ToStatus(kNoteOff, event.noteOff.channel),
                          ToDataByte(event.noteOff.pitch), ScaleToDataByte(event.noteOff.velocity));
        break;
    case Event::kPolyPressureEvent:
        target.SetMessage(3, ToStatus(kPolyPressure, event.polyPressure.channel),
                          ToDataByte(event.polyPressure.pitch),
                          ScaleToDataByte(event.polyPressure.pressure));
        break;
    case Event::kLegacyMIDICCOutEvent:
        if (!ConvertLegacyController(event, target))
            return false;
        break;
    default:
        return false;
    }
    // Reached only after a successful conversion. The time is the bare sample offset within the
    // block; SendEventsAsMIDI adds its own offset on top.
    target.SetTime(event.sampleOffset);
    return true;
}

// All length checks come before the first MakeEvent, and the default case does not call it, so
// target keeps its old content whenever the result is false.
bool MIDIToVST3Event(const Mirren::Audio::MIDI::IConstMIDIEvent& event, Event& target) noexcept
{
    const uint8_t* bytes = event.GetData();
    const int size = event.GetSize();
    if (bytes == nullptr || size < 2)
        return false;
    const uint8_t kind = bytes[0] & 0xF0;
    // Program change and channel pressure carry a single data byte; the other channel messages
    // need both, so for them a two-byte event is refused.
    const bool isTwoBytes = kind == kProgramChange || kind == kChannelPressure;
    if (!isTwoBytes && size < 3)
        return false;
    const auto channel = static_cast<Steinberg::int16>(bytes[0] & 0x0F);
    const uint8_t data1 = bytes[1] & 0x7F;
    const uint8_t data2 = bytes[2] & 0x7F;
    switch (kind)
    {
    case kNoteOff:
    case kNoteOn:
        // A note-on of velocity 0 is a note-off by MIDI convention.
        if (kind == kNoteOn && data2 > 0)
        {
            MakeEvent(event, Event::kNoteOnEvent, target);
            // The initialisers follow the member order of the SDK structs, which differs between
            // note-on (tuning before velocity, then length) and note-off (velocity, note id,
            // tuning). The -1 means no note id. Velocity 100 becomes about 0.787, which
            // ScaleToDataByte rounds back to 100.
            target.noteOn = {channel, data1, 0.0f, data2 * kDataByteScale, 0, -1};
        }
        else
        {
            MakeEvent(event, Event::kNoteOffEvent, target);
            target.noteOff = {channel, data1, kind == kNoteOn ? 0.0f : data2 * kDataByteScale, -1,
                              0.0f};
        }
        return true;
    case kPolyPressure:
        MakeEvent(event, Event::kPolyPressureEvent, target);
        target.polyPressure = {channel, data1, data2 * kDataByteScale, -1};
        return true;
    case kControlChange:
        MakeEvent(event, Event::kLegacyMIDICCOutEvent, target);
        SetLegacy(target, data1, channel, data2, 0);
        return true;
    case kProgramChange:
        MakeEvent(event, Event::kLegacyMIDICCOutEvent, target);
        SetLegacy(target, Steinberg::Vst::kCtrlProgramChange, channel, data1, 0);
        return true;
    case kChannelPressure:
        MakeEvent(event, Event::kLegacyMIDICCOutEvent, target);
        SetLegacy(target, Steinberg::Vst::kAfterTouch, channel, data1, 0);
        return true;
    case kPitchBend:
        MakeEvent(event, Event::kLegacyMIDICCOutEvent, target);
        SetLegacy(target, Steinberg::Vst::kPitchBend, channel, data1, data2);
        return true;
    default:
        return false;
    }
}

// One midi object is refilled for each message, so a target that wants to keep an event must take
// its own copy during ReceiveEvent.
void SendEventsAsMIDI(Steinberg::Vst::IEventList& events, double timeOffset,
                      Mirren::Audio::MIDI::IMIDITarget& target) noexcept
{
    Mirren::Audio::MIDI::CMIDIEvent midi;
    const Steinberg::int32 count = events.getEventCount();
    for (Steinberg::int32 index = 0; index < count; ++index)
    {
        Event event{};
        if (events.getEvent(index, event) != Steinberg::kResultOk)
            continue;
        if (event.type != Event::kDataEvent)
        {
            // On false, midi may still hold the previous message, so it must not be sent.
            if (VST3EventToMIDI(event, midi))
            {
                midi.SetTime(midi.GetTime() + timeOffset);
                static_cast<void>(target.ReceiveEvent(midi));
            }
            continue;
        }
        // System exclusive travels as consecutive 4-byte events of one time.
        const Steinberg::uint32 size = event.data.bytes != nullptr ? event.data.size : 0;
        // Six bytes F0 7E 7F 09 01 F7 go out as F0 7E 7F 09 and then 01 F7 00 00. A receiver has
        // to stop at F7 to ignore the padding, as CVSTMIDITarget does.
        for (Steinberg::uint32 start = 0; start < size; start += 4)
        {
            uint8_t chunk[4] = {0, 0, 0, 0};
            for (Steinberg::uint32 byte = 0; byte < 4 && start + byte < size; ++byte)
                chunk[byte] = event.data.bytes[start + byte];
            midi.SetMessage(4, chunk[0], chunk[1], chunk[2], chunk[3]);
            midi.SetTime(event.sampleOffset + timeOffset);
            static_cast<void>(target.ReceiveEvent(midi));
        }
    }
}

} // namespace Mirren::Audio::VST3Boundary::VST3Utils
