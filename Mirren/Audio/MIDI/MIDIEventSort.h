// The stable in-place sort of MIDI events by time, run on the audio thread wherever a block's
// events must be read in order.
#pragma once

namespace Mirren::Audio::MIDI
{

class CMIDIEvent;

// RT: sorts events[0..count) by time, ascending. Stable: the only test is whether one event's
// time is less than another's, so events of equal time keep their order. No heap memory: merges
// go through a cache of events on the stack (64, 256 or 512 events as count grows) and through
// rotations where both halves exceed it. Times that are not numbers compare equal to every time;
// the result is then some permutation, never a fault. A null array or a count below 2 does
// nothing.
void SortMIDIEvents(CMIDIEvent* events, int count) noexcept;

} // namespace Mirren::Audio::MIDI
