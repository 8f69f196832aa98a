/*
 * Reads and edits the message bytes held inside an event, with the reported size limited to 0..4
 * wherever it is used. Reading a kind goes from the status byte through one of two switches, then
 * falls back to a search for a closing 0xF7; writing a kind goes the other way through a table.
 * The functions for data bytes, pitch bend and 14-bit values need the size to reach their bytes,
 * whereas those that write the kind or channel change the first byte whatever the size. Nothing is
 * kept between calls.
 */
#include "Mirren/Audio/MIDI/MIDIMessage.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <cstdint>

namespace Mirren::Audio::MIDI
{

namespace
{

constexpr uint8_t kStatusBit = 0x80;
constexpr uint8_t kDataMask = 0x7F;
constexpr uint8_t kChannelMask = 0x0F;
constexpr uint8_t kKindMask = 0xF0;
constexpr uint8_t kSysExStartStatus = 0xF0;
constexpr uint8_t kSysExEndStatus = 0xF7;
constexpr uint8_t kFirstRealTimeStatus = 0xF8;
// 0xF9 is undefined in the real-time range; the channel rule counts it as a system-common status.
constexpr uint8_t kUndefinedRealTimeStatus = 0xF9;
constexpr int kPitchBendCentre = 8192;
constexpr int kSevenBitRange = 128;
constexpr int kChannelCount = 16;

// Status written for each kind, in kind order; channel kinds keep the event's low nibble.
struct SKindStatus
{
    uint8_t status;
    bool hasChannel;
};

// Indexed by MIDIMessageKind, so the order must follow the enum and not the status values: entry 2
// is 0xB0 for kControlChange, entry 11 is 0xF2 for kSongPosition. kOther, 15, falls just past the
// end and so has no status to write.
constexpr SKindStatus kKindStatus[] = {
    {0x80, true},  {0x90, true},  {0xB0, true},  {0xC0, true},  {0xE0, true},
    {0xA0, true},  {0xD0, true},  {0xF0, false}, {0xF7, false}, {0xF8, false},
    {0xFA, false}, {0xF2, false}, {0xFB, false}, {0xFC, false}, {0xF1, false},
};
constexpr int kKindStatusCount = static_cast<int>(sizeof(kKindStatus) / sizeof(kKindStatus[0]));

// Setters do not validate sizes, so a size above the inline storage is read as the storage.
[[nodiscard]] int GetUsableSize(const IConstMIDIEvent& event) noexcept
{
    const int size = event.GetSize();
    if (size < 0)
        return 0;
    return size > kMIDIEventDataBytes ? kMIDIEventDataBytes : size;
}

[[nodiscard]] MIDIMessageKind GetChannelKind(uint8_t status) noexcept
{
    // Dropping the low nibble makes all 16 channels match one case: 0x93 becomes 0x90, a note on.
    // Bytes below 0x80 are data, not a status, and end in the default.
    switch (status & kKindMask)
    {
    case 0x80:
        return kNoteOff;
    case 0x90:
        return kNoteOn;
    case 0xA0:
        return kPolyPressure;
    case 0xB0:
        return kControlChange;
    case 0xC0:
        return kProgramChange;
    case 0xD0:
        return kChannelPressure;
    case 0xE0:
        return kPitchBend;
    default:
        return kOther;
    }
}

[[nodiscard]] MIDIMessageKind GetSystemKind(uint8_t status) noexcept
{
    switch (status)
    {
    case 0xF0:
        return kSysExStart;
    case 0xF1:
        return kTimeCodeQuarterFrame;
    case 0xF2:
        return kSongPosition;
    case 0xF7:
        return kSysExEnd;
    case 0xF8:
        return kClock;
    case 0xFA:
        return kStart;
    case 0xFB:
        return kContinue;
    case 0xFC:
        return kStop;
    default:
        return kOther;
    }
}

// A fragment in the middle or at the end of a long system-exclusive message starts with data
// bytes; the one holding the closing byte counts as its end.
[[nodiscard]] bool HoldsSysExEnd(const uint8_t* data, int size) noexcept
{
    // Starts at 1 because a 0xF7 in the first byte has already been classified by GetSystemKind.
    for (int index = 1; index < size; ++index)
    {
        if (data[index] == kSysExEndStatus)
            return true;
    }
    return false;
}

} // namespace

MIDIMessageKind GetMessageKind(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    if (data == nullptr)
        return kOther;
    const uint8_t status = data[0];
    const MIDIMessageKind kind =
        status >= kSysExStartStatus ? GetSystemKind(status) : GetChannelKind(status);
    if (kind != kOther)
        return kind;
    // Reached by leading data bytes and by statuses without a kind of their own. 01 02 F7 with
    // size 3 is kSysExEnd; with size 2 the closing byte is not looked at and the answer is kOther.
    return HoldsSysExEnd(data, GetUsableSize(event)) ? kSysExEnd : kOther;
}

void SetMessageKind(IMIDIEvent& event, int kind) noexcept
{
    uint8_t* const data = event.GetData();
    if (data == nullptr || kind < 0 || kind >= kKindStatusCount)
        return;
    const SKindStatus& target = kKindStatus[kind];
    // 0x93 set to kControlChange becomes 0xB3. A system kind replaces the whole byte, so the
    // channel is lost and cannot be recovered by setting a channel kind later.
    data[0] = target.hasChannel ? static_cast<uint8_t>(target.status | (data[0] & kChannelMask))
                                : target.status;
}

int GetChannel(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    // Must come before the nibble is used, or a lone 0xF0 would answer channel 1.
    if (data == nullptr || IsSystemExclusive(event))
        return 0;
    const uint8_t status = data[0];
    if (GetUsableSize(event) > 0 && status >= kFirstRealTimeStatus &&
        status != kUndefinedRealTimeStatus)
        return 0;
    // An event of size 0 passes both tests above, so its first byte still decides: all zero bytes
    // give channel 1, though the same bytes with size 3 count as system-exclusive and give 0.
    return (status & kChannelMask) + 1;
}

void SetChannel(IMIDIEvent& event, int channel) noexcept
{
    uint8_t* const data = event.GetData();
    if (data == nullptr || channel <= 0)
        return;
    // The channel counts from 1 but the nibble from 0: channel 3 turns 0x9A into 0x92, and channel
    // 17 wraps to nibble 0, the same as channel 1.
    data[0] = static_cast<uint8_t>((data[0] & kKindMask) | ((channel - 1) % kChannelCount));
}

int GetData1(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    if (data == nullptr || GetUsableSize(event) <= 1)
        return -1;
    return data[1] & kDataMask;
}

int GetData2(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    // A two-byte message, such as a program change, has a first data byte but no second, hence the
    // -1.
    if (data == nullptr || GetUsableSize(event) <= 2)
        return -1;
    return data[2] & kDataMask;
}

void SetData1(IMIDIEvent& event, int value) noexcept
{
    uint8_t* const data = event.GetData();
    if (data != nullptr && GetUsableSize(event) > 1)
        data[1] = static_cast<uint8_t>(value & kDataMask);
}

void SetData2(IMIDIEvent& event, int value) noexcept
{
    uint8_t* const data = event.GetData();
    if (data != nullptr && GetUsableSize(event) > 2)
        data[2] = static_cast<uint8_t>(value & kDataMask);
}

int GetPitchBend(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    if (data == nullptr || GetUsableSize(event) <= 2)
        return 0;
    // The low byte counts single steps and the high byte steps of 128 around 64: 00 40 gives 0, 7F
    // 7F gives 127 + 63 * 128 = 8191, and 00 00 gives -8192.
    return (data[1] & kDataMask) + ((data[2] & kDataMask) - kSevenBitRange / 2) * kSevenBitRange;
}

void SetPitchBend(IMIDIEvent& event, int value) noexcept
{
    uint8_t* const data = event.GetData();
    if (data == nullptr || GetUsableSize(event) <= 2)
        return;
    // Shifts the signed range to 0..16383 before splitting it: 0 becomes 8192, stored as 00 40.
    // The masks wrap instead of clamping, so 8192 would be stored as 00 00 and read back as -8192.
    const int unsignedValue = value + kPitchBendCentre;
    data[1] = static_cast<uint8_t>(unsignedValue & kDataMask);
    data[2] = static_cast<uint8_t>((unsignedValue / kSevenBitRange) & kDataMask);
}

void SetValue14(IMIDIEvent& event, int value) noexcept
{
    uint8_t* const data = event.GetData();
    if (data == nullptr || GetUsableSize(event) <= 2)
        return;
    data[1] = static_cast<uint8_t>(value & kDataMask);
    // Unlike SetPitchBend, no centre is added: 300 is stored as 44 and 2, since 2 * 128 + 44 =
    // 300.
    data[2] = static_cast<uint8_t>((value >> 7) & kDataMask);
}

bool IsSystemExclusive(const IConstMIDIEvent& event) noexcept
{
    const uint8_t* const data = event.GetData();
    const int size = GetUsableSize(event);
    // Without the size test an empty event would skip the loop and count as system-exclusive.
    if (data == nullptr || size == 0)
        return false;
    for (int index = 0; index < size; ++index)
    {
        const uint8_t byte = data[index];
        // Plain data bytes pass, so a middle fragment such as 10 20 30 is accepted without 0xF0 or
        // 0xF7, while 90 3C 40 fails at its first byte.
        if ((byte & kStatusBit) != 0 && byte != kSysExStartStatus && byte != kSysExEndStatus)
            return false;
    }
    return true;
}

void ClearData(IMIDIEvent& event) noexcept
{
    uint8_t* const data = event.GetData();
    const int size = GetUsableSize(event);
    if (data == nullptr)
        return;
    // The status byte is zeroed too, but the size stays, so a cleared event of size 1 or more then
    // passes IsSystemExclusive.
    for (int index = 0; index < size; ++index)
        data[index] = 0;
}

} // namespace Mirren::Audio::MIDI
