// MIDI beat clock made from the host transport of each block, for network peers: 24 pulses per
// quarter note, with Stop, Song Position Pointer and Continue when the transport starts, stops or
// jumps, or when the lead time (how far the clock runs ahead of the local transport) changes.
#pragma once

namespace Mirren::Audio::DSP
{
class ITransportInfo;
}

namespace Mirren::Audio::MIDI
{

class IMIDITarget;

// Owned by a network send filter and run on its audio thread once per block while clock sending
// is on; events go to the filter's event buffer, which sorts them by time. Messages have size 3;
// only the song position carries data bytes.
class CMIDIClockGenerator
{
public:
    static constexpr int kPulsesPerQuarterNote = 24;

    // RT: writes the block's clock events into out, at times from 0 to blockLength. The tempo
    // is read in quarter notes per minute and scaled by 4 / the time-signature denominator, so
    // the pulse follows the beat. A null transport, a sample rate that is not positive or a
    // negative block length does nothing. A tempo that is not positive (or not a number) counts
    // as no tempo: pulses then run as at one quarter note per minute and are not aligned to
    // the song position.
    void Process(IMIDITarget& out, const DSP::ITransportInfo* transport, double sampleRate,
                 int blockLength, double leadSeconds) noexcept;
    // RT: forgets the transport seen so far, so the next block behaves like the first one.
    void Reset() noexcept;

private:
    // The pulse grid of this block: where pulses fall and from when.
    struct SBlock
    {
        double tempo;
        double sampleRate;
        int length;
        double step;
    };

    void FollowTempoChange(const SBlock& block, double positionMusic) noexcept;
    // Sends Song Position Pointer for the position at pulse p and, while playing, moves p to
    // the sixteenth note that it names.
    [[nodiscard]] double Relocate(IMIDITarget& out, const SBlock& block, double positionMusic,
                                  double p, double leadMusic) noexcept;
    void SendPulses(IMIDITarget& out, const SBlock& block, double p) noexcept;

    bool restartAtZero = true;
    bool playing = false;
    double phaseSamples = 0.0;
    double expectedPositionMusic = 0.0;
    double lastLeadSeconds = 0.0;
    double lastLeadMusic = 0.0;
    double lastTempo = 0.0;
    int continueCountdown = 0;
};

} // namespace Mirren::Audio::MIDI
