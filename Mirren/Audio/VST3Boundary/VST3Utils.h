// What the VST3 adapters share at the format boundary: the default speaker layout for a channel
// count and the conversions between VST3 events and the framework's MIDI events.
#pragma once

#include <cstdint>

namespace Steinberg::Vst
{
struct Event;
class IEventList;
} // namespace Steinberg::Vst

namespace Mirren::Audio::MIDI
{
class CMIDIEvent;
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::VST3Boundary::VST3Utils
{

// The VST3 speaker mask of the usual layout for channelCount channels: 0 empty, 1 mono,
// 2 stereo, 6 the 5.1 layout, and so on. Counts without a named layout take their lowest bits
// (as many as channels, up to the 64 the mask holds); a negative count or one above 64 gives 0.
[[nodiscard]] uint64_t SpeakerArrangementForChannels(int32_t channelCount) noexcept;

// RT: fills target from a host event: note on and off, polyphonic pressure and the legacy
// controller output events become 3-byte channel messages at the event's sample offset. False,
// leaving target unchanged, for any other event type (and a legacy controller number the MIDI
// messages have no place for).
bool VST3EventToMIDI(const Steinberg::Vst::Event& event,
                        Mirren::Audio::MIDI::CMIDIEvent& target) noexcept;

// RT: fills target (cleared first) from a framework channel message: note on (velocity 0 as a
// note off), note off and polyphonic pressure as note events with values over 127, control
// change, program change (legacy controller 130), channel pressure (128) and pitch bend (129) as
// legacy controller events, at the event's time truncated to whole samples (negative times at 0).
// False for any other message (system messages, short or empty events).
bool MIDIToVST3Event(const Mirren::Audio::MIDI::IConstMIDIEvent& event,
                     Steinberg::Vst::Event& target) noexcept;

// RT: every event of events that has a MIDI form, sent to target at its sample offset plus
// timeOffset: a data event as consecutive 4-byte events of one time (the last padded with zero
// bytes), any other through VST3EventToMIDI. What the target refuses is dropped.
void SendEventsAsMIDI(Steinberg::Vst::IEventList& events, double timeOffset,
                      Mirren::Audio::MIDI::IMIDITarget& target) noexcept;

} // namespace Mirren::Audio::VST3Boundary::VST3Utils
