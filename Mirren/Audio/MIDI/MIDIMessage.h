// Classifying and editing the bytes of a MIDI event: message kind, channel, data bytes, pitch
// bend and the 14-bit values, shared by every producer and consumer of events.
#pragma once

namespace Mirren::Audio::MIDI
{

class IConstMIDIEvent;
class IMIDIEvent;

// The kinds of message the system tells apart; the numbers are part of the stored forms.
enum MIDIMessageKind : int
{
    kNoteOff = 0,
    kNoteOn = 1,
    kControlChange = 2,
    kProgramChange = 3,
    kPitchBend = 4,
    kPolyPressure = 5,
    kChannelPressure = 6,
    kSysExStart = 7,
    // 0xF7, or a fragment of a longer system-exclusive message that holds the closing 0xF7.
    kSysExEnd = 8,
    kClock = 9,
    kStart = 10,
    kSongPosition = 11,
    kContinue = 12,
    kStop = 13,
    kTimeCodeQuarterFrame = 14,
    kOther = 15,
};

// Every helper is RT: it only reads or writes the event's inline bytes. An event without data
// (a null GetData) gives the defaults: kind kOther, channel 0, data bytes -1, pitch bend 0;
// setters then do nothing.

[[nodiscard]] MIDIMessageKind GetMessageKind(const IConstMIDIEvent& event) noexcept;
// Rewrites the status byte for kind, keeping the channel of channel kinds; kinds outside
// kNoteOff..kTimeCodeQuarterFrame leave the status unchanged. The size is not touched.
void SetMessageKind(IMIDIEvent& event, int kind) noexcept;

// 1 to 16; 0 for system-exclusive data and for the real-time statuses 0xF8..0xFF except 0xF9.
// The other system statuses (0xF1..0xF6, 0xF9) answer their low nibble + 1, so filters by
// channel treat them as belonging to that channel.
[[nodiscard]] int GetChannel(const IConstMIDIEvent& event) noexcept;
// channel 1 to 16 sets the low nibble of the status; 0 or less changes nothing; 17 and above
// wrap modulo 16.
void SetChannel(IMIDIEvent& event, int channel) noexcept;

// The first and second data bytes (7 bits), -1 when the size does not reach them.
[[nodiscard]] int GetData1(const IConstMIDIEvent& event) noexcept;
[[nodiscard]] int GetData2(const IConstMIDIEvent& event) noexcept;
// Store value AND 0x7F when the size reaches the byte; otherwise nothing.
void SetData1(IMIDIEvent& event, int value) noexcept;
void SetData2(IMIDIEvent& event, int value) noexcept;

// -8192 to 8191 (0 is the centre); 0 when the size is below 3.
[[nodiscard]] int GetPitchBend(const IConstMIDIEvent& event) noexcept;
// value -8192 to 8191; nothing when the size is below 3.
void SetPitchBend(IMIDIEvent& event, int value) noexcept;
// A 14-bit value (0 to 16383, such as the song position) as low then high 7 bits; nothing when
// the size is below 3.
void SetValue14(IMIDIEvent& event, int value) noexcept;

// True when size > 0 and each of the first size bytes is a data byte (below 0x80), 0xF0 or 0xF7:
// a piece of a system-exclusive message.
[[nodiscard]] bool IsSystemExclusive(const IConstMIDIEvent& event) noexcept;
// Zeroes the first size bytes.
void ClearData(IMIDIEvent& event) noexcept;

} // namespace Mirren::Audio::MIDI
