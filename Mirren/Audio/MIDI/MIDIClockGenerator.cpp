#include "Mirren/Audio/MIDI/MIDIClockGenerator.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::MIDI
{

namespace
{

constexpr double kSecondsPerMinute = 60.0;
constexpr double kQuarterNotesPerWholeNote = 4.0;
constexpr int kPulsesPerSongPosition = 6;
// A transport that moved more than this from where it was predicted has jumped.
constexpr double kJumpToleranceMusic = 0.05;
// A lead that moved more than this in musical time needs the peer to relocate.
constexpr double kLeadDriftSeconds = 0.001;
// Subtracted before rounding a song position up, so that a pulse a hair past a sixteenth note
// still names that sixteenth note.
constexpr double kSongPositionRounding = 0.01;
// The song position pointer has 14 bits.
constexpr double kMaxSongPosition = 16383.0;
// Pulses closer than a sample are not told apart; a step this short only comes from absurd
// tempos and would flood the buffer.
constexpr double kMinStepSamples = 1.0;
constexpr int kClockMessageSize = 3;

// A negative phase is brought forward by whole steps, in one computation: the distance can be
// large after a tempo change across a jump, and the audio thread must not loop over it.
[[nodiscard]] double WrapForward(double phase, double step) noexcept
{
    if (!std::isfinite(phase))
        return 0.0;
    if (phase >= 0.0)
        return phase;
    return phase + std::ceil(-phase / step) * step;
}

void Send(IMIDITarget& out, MIDIMessageKind kind, double time, int value = 0) noexcept
{
    CMIDIEvent event;
    event.SetSize(kClockMessageSize);
    SetMessageKind(event, kind);
    if (kind == kSongPosition)
        SetValue14(event, value);
    event.SetTime(time);
    out.ReceiveEvent(event);
}

} // namespace

void CMIDIClockGenerator::Reset() noexcept
{
    playing = false;
    phaseSamples = 0.0;
    expectedPositionMusic = 0.0;
    lastLeadSeconds = 0.0;
    lastLeadMusic = 0.0;
    lastTempo = 0.0;
    continueCountdown = 0;
}

void CMIDIClockGenerator::Process(IMIDITarget& out, const DSP::ITransportInfo* transport,
                                  double sampleRate, int blockLength, double leadSeconds) noexcept
{
    if (transport == nullptr || !(sampleRate > 0.0) || !std::isfinite(sampleRate) ||
        blockLength < 0)
        return;
    double tempo = transport->GetTempo();
    const int denominator = transport->GetTimeSigDenominator();
    if (denominator != 0)
        tempo = tempo * kQuarterNotesPerWholeNote / denominator;
    if (!(tempo > 0.0) || !std::isfinite(tempo))
        tempo = 0.0;
    if (lastTempo == 0.0)
        lastTempo = tempo;
    const bool wasPlaying = playing;
    playing = transport->IsPlaying();

    const double pulsesPerMinute = kPulsesPerQuarterNote * (tempo != 0.0 ? tempo : 1.0);
    const SBlock block{tempo, sampleRate, blockLength,
                       std::max(sampleRate * kSecondsPerMinute / pulsesPerMinute, kMinStepSamples)};
    if (tempo != 0.0 && tempo != lastTempo)
        FollowTempoChange(block, transport->GetProjectTimeMusic());
    phaseSamples = WrapForward(phaseSamples, block.step);
    double p = phaseSamples;

    const double positionMusic = transport->GetProjectTimeMusic();
    const bool jumped = positionMusic > expectedPositionMusic + kJumpToleranceMusic ||
                        positionMusic < expectedPositionMusic - kJumpToleranceMusic;
    const bool leadChanged = leadSeconds != lastLeadSeconds;
    const double leadMusic = tempo * leadSeconds / kSecondsPerMinute;
    const bool leadDrifted =
        tempo != 0.0 &&
        std::fabs(lastLeadMusic - leadMusic) * kSecondsPerMinute / tempo > kLeadDriftSeconds;
    const bool isDisrupted = jumped || leadChanged || leadDrifted;
    if ((wasPlaying && !playing) || isDisrupted)
    {
        Send(out, kStop, 0.0);
        continueCountdown = 0;
    }
    if ((playing && !wasPlaying) || isDisrupted)
    {
        if (restartAtZero && !wasPlaying)
            p = 0.0;
        p = Relocate(out, block, positionMusic, p, leadMusic);
        lastLeadSeconds = leadSeconds;
        lastLeadMusic = leadMusic;
    }
    SendPulses(out, block, p);
    // A stopped transport stays where it is; predicting it to move would make every long block
    // of a stopped transport look like a jump.
    expectedPositionMusic =
        positionMusic + (playing ? blockLength * tempo / (kSecondsPerMinute * sampleRate) : 0.0);
}

void CMIDIClockGenerator::FollowTempoChange(const SBlock& block, double positionMusic) noexcept
{
    // The next pulse keeps its musical position: where it was due at the old tempo, relative to
    // where the transport is now, measured at the new tempo.
    const double samplesPerMinute = kSecondsPerMinute * block.sampleRate;
    const double dueMusic = expectedPositionMusic + phaseSamples * lastTempo / samplesPerMinute;
    const double nowMusic = positionMusic + phaseSamples * block.tempo / samplesPerMinute;
    phaseSamples += (dueMusic - nowMusic) * samplesPerMinute / block.tempo;
    lastTempo = block.tempo;
}

double CMIDIClockGenerator::Relocate(IMIDITarget& out, const SBlock& block, double positionMusic,
                                     double p, double leadMusic) noexcept
{
    const double samplesPerMinute = kSecondsPerMinute * block.sampleRate;
    const double pulses =
        (positionMusic + (playing ? p * block.tempo / samplesPerMinute : 0.0) + leadMusic) *
        kPulsesPerQuarterNote;
    double songPosition = std::ceil(pulses / kPulsesPerSongPosition - kSongPositionRounding);
    if (!(songPosition >= 0.0))
        songPosition = 0.0;
    songPosition = std::min(songPosition, kMaxSongPosition);
    Send(out, kSongPosition, 0.0, static_cast<int>(songPosition));
    if (!playing)
        return p;
    if (block.tempo != 0.0)
    {
        const double pulseSamples =
            block.sampleRate * kSecondsPerMinute / (kPulsesPerQuarterNote * block.tempo);
        p += std::max(songPosition * kPulsesPerSongPosition - pulses, 0.0) * pulseSamples;
    }
    continueCountdown = 1;
    return p;
}

void CMIDIClockGenerator::SendPulses(IMIDITarget& out, const SBlock& block, double p) noexcept
{
    // Pulses run whether the transport plays or not, so the peer's tempo follows ours.
    while (p < block.length)
    {
        if (continueCountdown > 0 && --continueCountdown == 0)
            Send(out, kContinue, p);
        Send(out, kClock, p);
        p += block.step;
    }
    phaseSamples = WrapForward(p - block.length, block.step);
}

} // namespace Mirren::Audio::MIDI
