// The per-channel peak follower of the limiter, the dynamics effects and the peak meter: an
// envelope that rises towards a louder sample by the attack coefficient, may hold after a new
// peak, and falls by the release coefficient.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{

// One channel's follower state: 16 bytes, so that four channels' states fill one cache line.
struct PeakEnvelopeState
{
    // Never negative.
    double envelopeLevel = 0.0;
    int32_t holdCounter = 0;
    // Raised once a sample of magnitude above 1.0 has been seen; only a reset of its own (by the
    // owner) lowers it.
    bool overFlag = false;
};

// A plain member of its effect: sized off the audio thread (constructor, SetChannelsCount), then
// stepped per sample. Not locked: the owner serialises every call.
class PeakEnvelopeProc
{
public:
    // A coefficient exp(-ln 10 / n) covers 90 % of a step (a factor of 10) in n samples.
    static constexpr double kLn10 = 2.302585092994046;

    // Not RT: channelsCount zeroed states (none for a count of 0 or less), coefficients and
    // lengths 0: instant attack, no hold, instant release.
    explicit PeakEnvelopeProc(int32_t channelsCount = 0);

    // Not RT: growing keeps the existing states and adds zeroed ones, shrinking keeps the first
    // count; the storage is trimmed to the count, so a state dropped by a shrink comes back
    // zeroed.
    void SetChannelsCount(int32_t count);
    [[nodiscard]] int32_t GetChannelsCount() const noexcept
    {
        return static_cast<int32_t>(states.size());
    }

    // RT: lengths in samples. Stores the hold length and the release length truncated, and sets
    // each coefficient to exp(-ln 10 / length). A length that is not above 0 (0, negative or
    // NaN) gives the coefficient 0, an instant move: a negative length, which a ramp can
    // overshoot to, would otherwise give a coefficient above 1 and an envelope that runs away.
    void Setup(double attackSamples, int32_t holdLength, double releaseLength) noexcept;

    // RT: a follower that jumps up at once, holds holdLength samples, then falls by
    // decadesPerSample decades (20 dB) per sample; 0 never falls. The release length is the
    // number of samples per decade, truncated into the int32 range (0 when it never falls).
    void SetHoldAndFallSpeed(int32_t holdLength, double decadesPerSample) noexcept;

    // RT: one sample of channel (below the channel count) at magnitude |x|; the new envelope.
    double Step(int32_t channel, double x) noexcept
    {
        return Step(states[static_cast<size_t>(channel)], x);
    }
    // RT: the same on any state that follows this processor's settings.
    double Step(PeakEnvelopeState& state, double x) const noexcept
    {
        const double magnitude = std::fabs(x);
        const double level = state.envelopeLevel;
        if (magnitude > level)
        {
            state.holdCounter = 0;
            state.envelopeLevel = (level - magnitude) * attackCoeff + magnitude;
        }
        else if (state.holdCounter < holdSamples)
        {
            ++state.holdCounter;
        }
        else
        {
            state.envelopeLevel = (level - magnitude) * releaseCoeff + magnitude;
        }
        state.overFlag = state.overFlag || magnitude > 1.0;
        state.envelopeLevel = FlushTinyLevel(state.envelopeLevel);
        return state.envelopeLevel;
    }

    // RT: hold counters and envelopes to 0; the over flags stay.
    void ResetEnvelopes() noexcept;

    [[nodiscard]] PeakEnvelopeState& GetState(int32_t channel) noexcept
    {
        return states[static_cast<size_t>(channel)];
    }
    [[nodiscard]] const PeakEnvelopeState& GetState(int32_t channel) const noexcept
    {
        return states[static_cast<size_t>(channel)];
    }

    // Weight of the old envelope while falling.
    double releaseCoeff = 0.0;
    // Weight of the old envelope while rising.
    double attackCoeff = 0.0;
    // Samples the envelope stays put after a new peak before it may fall.
    int32_t holdSamples = 0;
    // The release length, truncated: the tail computations read it.
    int32_t releaseSamples = 0;

private:
    // An envelope decaying below 2^-1021 would reach the slow subnormal range on its next steps.
    // A magnitude below 2^-1021 is one whose exponent field is 0 or 1; NaN stays NaN. Compared
    // as a double, so that the envelope's dependency chain never leaves the vector registers.
    [[nodiscard]] static double FlushTinyLevel(double level) noexcept
    {
        constexpr double kSmallestKept = 0x1p-1021;
        return std::fabs(level) < kSmallestKept ? 0.0 : level;
    }

    std::vector<PeakEnvelopeState> states;
};

} // namespace Mirren::Audio::DSP::Algorithm
