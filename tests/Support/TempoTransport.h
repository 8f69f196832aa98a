// A playing host transport for the tests of the tempo-locked effects and their oscillators and
// delay times: the test sets the tempo, the time signature's denominator, whether it plays and
// the song position in quarter notes.
#pragma once

#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <cstdint>

namespace Mirren::Testing
{

class CTempoTransport final : public Audio::DSP::ITransportInfo
{
public:
    double tempo = 120.0;
    int32_t denominator = 4;
    bool playing = true;
    double quarterNotes = 0.0;

    double GetTempo() const override { return tempo; }
    int32_t GetTimeSigNumerator() const override { return denominator == 8 ? 6 : 4; }
    int32_t GetTimeSigDenominator() const override { return denominator; }
    bool IsPlaying() const override { return playing; }
    bool IsCycleActive() const override { return false; }
    bool IsRecording() const override { return false; }
    int64_t GetProjectTimeSamples() const override { return 0; }
    double GetProjectTimeSeconds() const override { return 0.0; }
    double GetProjectTimeMusic() const override { return quarterNotes; }
    double GetBarPositionMusic() const override { return 0.0; }
    double GetCycleStartMusic() const override { return 0.0; }
    double GetCycleEndMusic() const override { return 0.0; }
    int32_t GetFrameRate() const override { return 0; }
    double GetSMPTEOffset() const override { return 0.0; }
};

} // namespace Mirren::Testing
