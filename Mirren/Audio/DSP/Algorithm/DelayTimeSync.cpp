// The delay effects' tempo reading, delay glide and line sizing.
#include "Mirren/Audio/DSP/Algorithm/DelayTimeSync.h"

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/MIDI/TransportInfo.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// Turns the host tempo and the delay parameters into a target in samples and moves the current
// delay towards it. UpdateFromTransport stores the tempo that SetTarget divides by, so a block has
// to call them in that order; a glide step then closes the share of the distance that
// SetSampleRate worked out. The free functions size a delay line and advance it through silence.
constexpr double kSecondsPerMinute = 60.0;
constexpr double kQuarterNoteDenominator = 4.0;
// Decades the glide closes per second: a tenth of the distance remains after 0.1 s.
constexpr double kGlideDecadesPerSecond = 10.0;
// Squared distance in samples below which the multi-tap glide lands on its target.
constexpr double kSnapDistanceSquared = 0.0001;

} // namespace

int32_t DelaySyncNoteIndex(double syncDelay) noexcept
{
    // Written as a negated comparison so that NaN also lands here; with the upper limit below, the
    // cast sees only values that fit.
    if (!(syncDelay > 0.0))
        return 0;
    if (syncDelay >= kDelaySyncNotesCount - 1)
        return kDelaySyncNotesCount - 1;
    return static_cast<int32_t>(syncDelay);
}

int32_t DelayLineRequest(double maxDelayMs, double sampleRate, int32_t taps) noexcept
{
    const double delaySamples = std::trunc(maxDelayMs * 0.001 * sampleRate + 0.5);
    // One second at 48000 Hz with two taps asks for 48000 · 2 + 1 = 96001 samples; zero or
    // negative taps count as one.
    const double request = delaySamples * std::max(taps, 1) + 1.0;
    if (!(request >= 1.0))
        return 1;
    if (request >= Core::TCircularBuffer<double>::kMaxLength)
        return Core::TCircularBuffer<double>::kMaxLength;
    return static_cast<int32_t>(request);
}

void PushZeros(Core::TCircularBuffer<double>& line, int32_t count) noexcept
{
    if (count <= 0 || line.GetCount() == 0)
        return;
    // Beyond one turn of the ring every slot is zero; only the write position still moves.
    if (count >= line.GetCount())
    {
        const int32_t position = line.GetPosition();
        line.Clear();
        // For a ring of 8 and a count of 19 the position moves on by 19 & 7 = 3. It is read before
        // Clear, so the result does not depend on what Clear does to it.
        line.SetPosition(position + (count & line.GetMask()));
        return;
    }
    for (int32_t index = 0; index < count; ++index)
        line.Push(0.0);
}

void CDelayTimeSync::SetSampleRate(double sampleRate) noexcept
{
    coefficient = sampleRate > 0.0 ? 1.0 - std::pow(10.0, -kGlideDecadesPerSecond / sampleRate)
                                   : 1.0;
}

CDelayTimeSync::TempoChange CDelayTimeSync::UpdateFromTransport(const ITransportInfo* transport,
                                                                double sampleRate) noexcept
{
    if (transport == nullptr || !(sampleRate > 0.0))
        return TempoChange::kNone;
    double tempo = transport->GetTempo();
    if (!std::isfinite(tempo) || tempo < 0.0)
        tempo = 0.0;
    double rate = tempo / kSecondsPerMinute / sampleRate;
    const int32_t denominator = transport->GetTimeSigDenominator();
    if (denominator > 0)
        rate = rate * kQuarterNoteDenominator / denominator;
    // 120 beats per minute at 48000 Hz gives 1/24000 quarter note per sample over a denominator of
    // 4, and half that over 8.
    if (rate == quarterNotesPerSample)
        return TempoChange::kNone;
    // A rate of 0 stands for no tempo: losing the tempo reports kChanged, and its return reports
    // kFirst again.
    const bool wasUnknown = quarterNotesPerSample == 0.0;
    quarterNotesPerSample = rate;
    return wasUnknown ? TempoChange::kFirst : TempoChange::kChanged;
}

void CDelayTimeSync::SetTarget(double sync, double syncDelay, double delaySamples,
                               double maxDelaySamples, double maxSyncedSamples) noexcept
{
    isSynced = sync > 0.5;
    double target = delaySamples;
    double limit = maxDelaySamples;
    if (isSynced)
    {
        target = quarterNotesPerSample > 0.0
                     ? kDelaySyncQuarterNotes[static_cast<size_t>(DelaySyncNoteIndex(syncDelay))] /
                           quarterNotesPerSample
                     : 0.0;
        limit = maxSyncedSamples;
    }
    // Has to come before the clamp, which would let a NaN through into the glide, where it would
    // stay.
    if (std::isnan(target))
        target = 0.0;
    targetDelay = std::clamp(target, 0.0, std::max(limit, 0.0));
}

double CDelayTimeSync::GlideFlushing() noexcept
{
    currentDelay = FlushDenormal(currentDelay + (targetDelay - currentDelay) * coefficient);
    return currentDelay;
}

double CDelayTimeSync::GlideSnapping() noexcept
{
    const double distance = targetDelay - currentDelay;
    // Without the landing the distance would only shrink by a constant factor per step and linger
    // above zero.
    if (distance * distance < kSnapDistanceSquared)
        currentDelay = targetDelay;
    else
        currentDelay += distance * coefficient;
    return currentDelay;
}

} // namespace Mirren::Audio::DSP::Algorithm
