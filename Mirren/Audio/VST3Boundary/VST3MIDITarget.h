// The plug-in's MIDI output as the host sees it: framework MIDI events written into the VST3
// output event list of the current block.
#pragma once

#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <cstdint>
#include <memory>

namespace Steinberg::Vst
{
class IEventList;
} // namespace Steinberg::Vst

namespace Mirren::Audio::VST3Boundary::VST3Utils
{

// Owned by the processor; bound to the host's output list for one block on the audio thread.
// Channel messages become note, pressure and legacy controller events; a system-exclusive
// message, which arrives as consecutive 4-byte events, is gathered into one of the buffers
// reserved at construction and handed to the host as one data event once its end byte (0xF7)
// arrives. The buffers stay untouched until the next block's KeepUnfinishedMessage, since the
// host reads the data after the process call returns; a message still open then goes on in the
// next block with the bytes gathered so far.
class CVST3MIDITarget final : public Mirren::Audio::MIDI::IMIDITarget
{
public:
    static constexpr int kSysExBuffersCount = 64;
    static constexpr int kSysExBufferBytes = 4096;

    // Not RT: reserves the system-exclusive buffers; unbound.
    CVST3MIDITarget();
    CVST3MIDITarget(const CVST3MIDITarget&) = delete;
    CVST3MIDITarget& operator=(const CVST3MIDITarget&) = delete;
    ~CVST3MIDITarget() override;

    // RT: borrowed for the block; null unbinds.
    void Bind(Steinberg::Vst::IEventList* list) noexcept { eventList = list; }
    void Unbind() noexcept { eventList = nullptr; }
    // RT: every buffer free again and no message half gathered.
    void ResetBuffers() noexcept;
    // RT: before a block: every buffer free again except an open message's bytes, which move to
    // the first buffer and keep gathering.
    void KeepUnfinishedMessage() noexcept;

    // RT: false when unbound, when the host refuses the event, for a message the host's events
    // cannot carry, for a system-exclusive piece that does not end its message (or continues
    // none), and for a system-exclusive message longer than a buffer or beyond the buffers of
    // the block (dropped whole). A second start byte restarts the open message.
    bool ReceiveEvent(const Mirren::Audio::MIDI::IConstMIDIEvent& event) noexcept override;
    bool ReceiveEvents(
        const Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>& events)
        noexcept override;

private:
    bool ReceiveSysExChunk(const Mirren::Audio::MIDI::IConstMIDIEvent& event) noexcept;
    bool ReceiveChannelMessage(const Mirren::Audio::MIDI::IConstMIDIEvent& event) noexcept;

    Steinberg::Vst::IEventList* eventList = nullptr;
    // Left unwritten until a message arrives: a host event points only at the bytes gathered,
    // and an instance that sends no system-exclusive messages costs no resident pages.
    std::unique_ptr<uint8_t[]> sysExStorage;
    int usedBuffers = 0;
    // Bytes gathered in buffer usedBuffers; -1 when no message is open.
    int openBytes = -1;
    // A message that overflowed its buffer is skipped up to its end byte.
    bool isSkipping = false;
};

} // namespace Mirren::Audio::VST3Boundary::VST3Utils
