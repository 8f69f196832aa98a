// MIDI Time Code at 30 frames per second (non-drop) made from the host transport of each block,
// for network peers: quarter frames while playing, a full frame when the transport starts, jumps
// or the lead time changes, and the tempo as text in user bits.
#pragma once

#include <cstdint>

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::MIDI
{

class CMIDIEvent;
class IMIDITarget;

// Owned by a network send filter beside its beat clock, run on its audio thread once per block
// while clock sending is on, writing into the same event buffer. System-exclusive messages go
// out as consecutive events of the same time: four-byte fragments, the last one holding the
// closing 0xF7 with its true size. Quarter frames have size 2.
class CMIDITimeCodeGenerator
{
public:
    static constexpr int kFramesPerSecond = 30;

    // RT: writes the block's time code into out, at times from 0 to blockLength. Reads the play
    // state, the position in samples and in seconds, and the tempo. A null transport only
    // remembers the lead; a sample rate that is not positive or a negative block length does
    // nothing. The tempo is sent when it changes or on a restart, for tempos between 0 and
    // 1000 quarter notes per minute.
    void Process(IMIDITarget& out, const DSP::ITransportInfo* transport, double sampleRate,
                 int blockLength, double leadSeconds) noexcept;
    // RT: forgets the transport seen so far; the tempo last sent is kept.
    void Reset() noexcept;

private:
    // Sends the full frame for the position at sample p of the block and returns p moved on
    // to the next frame boundary (or to where a position before zero reaches zero).
    [[nodiscard]] double SendFullFrame(IMIDITarget& out, double positionSeconds, double sampleRate,
                                       double p) noexcept;
    void SendQuarterFrame(IMIDITarget& out, double seconds, double time) noexcept;
    void SendTempo(IMIDITarget& out, double tempo) noexcept;

    bool playing = false;
    double phaseSamples = 0.0;
    int64_t expectedPositionSamples = 0;
    int quarterFrameIndex = 0;
    double lastLeadSeconds = 0.0;
    double lastTempo = 0.0;
    bool sendTempo = true;
};

} // namespace Mirren::Audio::MIDI
