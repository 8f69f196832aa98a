// Tempo conversion, the short-way phase target and the offset smoother of the tempo lock.
#include "Mirren/Audio/DSP/Algorithm/LFOTempoSync.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <cmath>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

constexpr double kLastIndex = kLFOSyncRatesCount - 1;

[[nodiscard]] double LimitSyncIndex(double syncIndex) noexcept
{
    // NaN needs its own test: it fails both comparisons and would otherwise reach the callers'
    // casts to an integer.
    if (std::isnan(syncIndex) || syncIndex <= 0.0)
        return 0.0;
    return syncIndex >= kLastIndex ? kLastIndex : syncIndex;
}

} // namespace

int32_t LFOSyncRateIndex(double syncIndex) noexcept
{
    // Adding a half before truncating rounds to nearest because the limited value is never
    // negative: 3.5 gives 4, and the top, 23.5, still gives 23.
    return static_cast<int32_t>(LimitSyncIndex(syncIndex) + 0.5);
}

double LFOSyncCyclesPerQuarterNote(double syncIndex) noexcept
{
    const double limited = LimitSyncIndex(syncIndex);
    const auto index = static_cast<int32_t>(limited);
    const double first = kLFOSyncRates[static_cast<size_t>(index)];
    const double second = kLFOSyncRates[static_cast<size_t>(index) + 1];
    // A value of 13.5 lies midway between 1.0 and 0.75 and gives 0.875.
    return (second - first) * (limited - index) + first;
}

void CLFOTempoSync::SetSampleRate(double sampleRate) noexcept
{
    constexpr double kLn10 = 2.302585092994046;
    // After sampleRate / 100 steps the remaining gap is exp(-ln 10), a tenth; at 48000 that takes
    // 480 steps.
    smoothingCoefficient = sampleRate > 0.0 ? 1.0 - std::exp(-100.0 * kLn10 / sampleRate) : 0.0;
}

bool CLFOTempoSync::UpdateFromTransport(double sampleRate, double samplesIntoCycle,
                                        const ITransportInfo* transport,
                                        double cyclesPerQuarterNote) noexcept
{
    if (transport == nullptr)
        return false;
    const double tempo = transport->GetTempo();
    double beats = std::isfinite(tempo) && tempo > 0.0 ? tempo * 0.016666666666666666 : 0.0;
    const int32_t denominator = transport->GetTimeSigDenominator();
    if (denominator > 0)
        beats *= 4.0 / denominator;

    const bool changed = beats != beatsPerSecond;
    // Rescaling keeps the offset the same fraction of a cycle: from 2 to 4 beats per second, 100
    // samples become 50. It needs the old tempo, so it comes before the store below.
    if (changed && beats != 0.0)
        smoothedOffset = beatsPerSecond / beats * smoothedOffset;
    beatsPerSecond = beats;

    const double cyclesPerSecond = beats * cyclesPerQuarterNote;
    double cycleLength = 0.0;
    if (cyclesPerSecond != 0.0)
    {
        cycleLength = sampleRate / cyclesPerSecond;
        if (changed)
            smoothedOffset = std::fmod(smoothedOffset, cycleLength);
    }
    // The negated comparisons also turn away NaN. While stopped, the target holds its last value.
    if (!transport->IsPlaying() || !(cyclesPerSecond > 0.0) || !(cycleLength > 0.0))
        return changed;

    const double position = transport->GetProjectTimeMusic();
    if (!std::isfinite(position))
        return changed;
    const double hostIntoCycle = std::fmod(position * sampleRate / beatsPerSecond, cycleLength);
    const double oscillatorIntoCycle = std::fmod(samplesIntoCycle, cycleLength);
    // Distance is measured from the previous target, not from 0: with a cycle of 1000 and a target
    // of 450, a raw -480 becomes 520, a move of 70.
    double difference = hostIntoCycle - oscillatorIntoCycle;
    // The short way round, so that the oscillator never jumps by a whole cycle.
    if (std::fabs(difference - targetOffset) > 0.5 * cycleLength)
        difference += difference > targetOffset ? -cycleLength : cycleLength;
    // A NaN target would stay in smoothedOffset, which feeds back into itself.
    if (std::isfinite(difference))
        targetOffset = difference;
    return changed;
}

void CLFOTempoSync::Smooth() noexcept
{
    smoothedOffset =
        FlushDenormal((targetOffset - smoothedOffset) * smoothingCoefficient + smoothedOffset);
}

} // namespace Mirren::Audio::DSP::Algorithm
