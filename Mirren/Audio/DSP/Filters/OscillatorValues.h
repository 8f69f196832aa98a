// The oscillator settings that the modulation effects (tremolo, chorus, flanger, phaser, sweep
// filter) share, read from their parameters and stepped across a ramp in one place.
#pragma once

#include "Mirren/Containers/ValueVector.h"
#include "Mirren/Math/FunctionsLibrary.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// In the units the frame arithmetic uses, or their per-sample increments. An effect derives its
// record from this and adds the values of its own.
struct SOscillatorValues
{
    double rate = 0.0;      // Hz
    double syncIndex = 0.0; // "Sync Rate", fractional while ramping
    double spread = 0.0;    // cycles over all channels
    double sync = 0.0;      // 0 or 1
    double dephase = 0.0;   // cycles, negative
    double gain = 1.0;      // linear; its increments are factors

    // RT: from a full parameter vector that holds "Rate" at rateIndex and "Sync Rate" after it,
    // "Spread" (%) at spreadIndex, and ends "Sync", "Dephase" (%), "Gain" (dB); the effect's own
    // parameters lie around them. An increment in dB per sample becomes a factor.
    void Read(const Containers::IConstValueVector<double>& values, int32_t rateIndex,
              int32_t spreadIndex) noexcept
    {
        const int32_t last = values.GetCount() - 1;
        rate = values.GetAt(rateIndex);
        syncIndex = values.GetAt(rateIndex + 1);
        spread = values.GetAt(spreadIndex) * 0.01;
        sync = values.GetAt(last - 2);
        dephase = values.GetAt(last - 1) * -0.01;
        gain = Math::FunctionsLibrary::FromdB(values.GetAt(last));
    }

    // RT: one sample of the ramp whose next-order increments are step.
    void Step(const SOscillatorValues& step) noexcept
    {
        rate += step.rate;
        syncIndex += step.syncIndex;
        spread += step.spread;
        sync += step.sync;
        dephase += step.dephase;
        gain *= step.gain;
    }
};

} // namespace Mirren::Audio::DSP::Filters
