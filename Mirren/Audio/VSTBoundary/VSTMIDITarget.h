// Framework MIDI events turned into the event list of a VST2 effect: short messages one record
// each, system-exclusive messages gathered from their four-byte parts into one record.
#pragma once

#include "Mirren/Audio/MIDI/MIDITarget.h"

#include <pluginterfaces/fst/fst.h>

#include <cstdint>
#include <memory>

namespace Mirren::Audio::VSTBoundary::VSTUtils
{

// Fills a borrowed event list whose entries point to zeroed blocks of at least 48 bytes (room
// for the sysex record), capacity of them. The owner empties the list after each block
// (numEvents = 0) and then calls ReleaseSysexBuffers. Everything runs on the audio thread;
// the sysex memory is allocated at construction, so nothing allocates afterwards: a message that
// outgrows its buffer, or a block with more messages than buffers, is refused.
class CVSTMIDITarget : public virtual Mirren::Audio::MIDI::IMIDITarget
{
public:
    static constexpr int32_t kSysexBuffers = 64;
    static constexpr int32_t kSysexBufferBytes = 4096;

    // Not RT: allocates the sysex buffers.
    CVSTMIDITarget(VstEvents* list, int32_t capacity);
    CVSTMIDITarget(const CVSTMIDITarget&) = delete;
    CVSTMIDITarget& operator=(const CVSTMIDITarget&) = delete;
    ~CVSTMIDITarget() override;

    // RT: false when the list is full, when a message that is not system-exclusive has more
    // than three bytes, or when a system-exclusive message finds no room. A part of an
    // unfinished system-exclusive message is accepted without adding a record, and so is a
    // continuation part while no message is in progress (it is dropped).
    bool ReceiveEvent(const Mirren::Audio::MIDI::IConstMIDIEvent& event) noexcept override;
    // RT: every event in turn; true when all were accepted.
    bool ReceiveEvents(const Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>&
                           events) noexcept override;

    // RT: after a block, the finished messages' buffers are free again; an unfinished message
    // keeps its bytes, moved to the first buffer, to continue in the next block.
    void ReleaseSysexBuffers() noexcept;
    [[nodiscard]] bool IsSysexInProgress() const noexcept { return isSysexInProgress; }

private:
    struct CSysexBuffer
    {
        std::unique_ptr<uint8_t[]> bytes;
        int32_t length = 0;
    };

    [[nodiscard]] bool ReceiveSysexPart(const uint8_t* data, int size,
                                        int32_t deltaFrames) noexcept;
    [[nodiscard]] VstEvent* NextBlock() noexcept;

    VstEvents* list;
    int32_t capacity;
    std::unique_ptr<CSysexBuffer[]> buffers;
    int32_t buffersInUse = 0;
    bool isSysexInProgress = false;
};

} // namespace Mirren::Audio::VSTBoundary::VSTUtils
