// A host transport whose every field the test sets, and that can move itself on by one block as
// a host would.
#pragma once

#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <cstdint>

namespace MIDITestSupport
{

class CFakeTransport : public virtual Mirren::Audio::DSP::ITransportInfo
{
public:
    double GetTempo() const override { return tempo; }
    int32_t GetTimeSigNumerator() const override { return numerator; }
    int32_t GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return isPlaying; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    int64_t GetProjectTimeSamples() const override { return positionSamples; }
    double GetProjectTimeSeconds() const override
    {
        return sampleRate > 0.0 ? positionSamples / sampleRate : 0.0;
    }
    double GetProjectTimeMusic() const override { return positionMusic; }
    double GetBarPositionMusic() const override { return 0.0; }
    double GetCycleStartMusic() const override { return 0.0; }
    double GetCycleEndMusic() const override { return 0.0; }
    int32_t GetFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }

    // Moves on by one block when playing, at the current tempo (quarter notes per minute).
    void Advance(int blockLength)
    {
        if (!isPlaying)
            return;
        positionSamples += blockLength;
        positionMusic += blockLength * tempo / (60.0 * sampleRate);
    }

    double tempo = 120.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool isPlaying = false;
    int64_t positionSamples = 0;
    double positionMusic = 0.0;
    double sampleRate = 48000.0;
};

} // namespace MIDITestSupport
