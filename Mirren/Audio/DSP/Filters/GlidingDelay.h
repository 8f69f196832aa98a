// The average delay of the delay-line modulation effects (chorus, flanger): it glides towards its
// target, closing 90 % of a change in 50 ms, and starts a block on its target after a reset or a
// silence.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{

// Owned by one effect, on its audio thread except SetSampleRate; copied with the effect.
struct SGlidingDelay
{
    // Decades of the distance to the target closed per second.
    static constexpr double kDecadesPerSecond = 20.0;

    // Share of the distance to the target covered per sample.
    double coefficient = 0.0;
    double current = 0.0;
    double target = 0.0;
    // Cleared by a reset or a silence, so that the next block starts on the target.
    bool isInitialised = false;

    // Not RT: the glide's share per sample at sampleRate.
    void SetSampleRate(double sampleRate) noexcept
    {
        coefficient = 1.0 - std::exp(-kDecadesPerSecond * std::numbers::ln10 / sampleRate);
    }

    // RT: one sample of the glide; a delay too small for a normal double becomes 0.
    double Step() noexcept
    {
        current = Algorithm::FlushDenormal((target - current) * coefficient + current);
        return current;
    }

    // RT: at the start of a block: after a reset or a silence the delay starts on its target.
    void StartBlock() noexcept
    {
        if (isInitialised)
            return;
        current = target;
        isInitialised = true;
    }

    // RT: the delay on its target; the next block starts without a glide.
    void Reset() noexcept
    {
        current = target;
        isInitialised = false;
    }
};

} // namespace Mirren::Audio::DSP::Filters
