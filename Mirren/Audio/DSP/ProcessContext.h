// The record of one audio block, handed from the plug-in core down to every filter: streams,
// length, input changes, MIDI, transport, when the call began and the offline flag.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"

#include <cstdint>

namespace Mirren::Audio::MIDI
{
class IConstMIDIEvent;
class IMIDITarget;
} // namespace Mirren::Audio::MIDI

namespace Mirren::Audio::DSP
{

class IConstFilterPropertiesVariations;
class ITransportInfo;

using IConstMIDIEvents = Containers::IConstVector<MIDI::IConstMIDIEvent>;

// Passed by const reference; a layer that forwards a block with some fields replaced copies
// it. Every pointer may be null and is borrowed for the block only.
struct CProcessContext
{
    const IConstAudioStreams* inputs = nullptr;
    IAudioStreams* outputs = nullptr;
    // 0 is a legal block length.
    int32_t samplesCount = 0;
    // The values in force, the values requested for the end of the block and the per-sample
    // ramps between them; null when nothing changed.
    const IConstFilterPropertiesVariations* inputChanges = nullptr;
    const IConstMIDIEvents* midiInput = nullptr;
    MIDI::IMIDITarget* midiOutput = nullptr;
    // Events sent here come back as MIDI input of later blocks; every filter but the mixer
    // passes it on unchanged.
    MIDI::IMIDITarget* midiLoopback = nullptr;
    const ITransportInfo* transport = nullptr;
    // Whether the plug-in's output is connected: -1 unknown (counted as connected), 0 or 1.
    // Meters measure only while it is not 0.
    int32_t connected = -1;
    // When the host's call for this block began, on the system's performance counter; -1 where
    // whoever made the block did not read it. A filter that times the block (a network sender's
    // stamp, a receiver's pull) takes it from here, so that the work done before it in the same
    // call does not count as delay.
    int64_t callCount = -1;
    bool offline = false;
};

} // namespace Mirren::Audio::DSP
