// The feedback comb's per-sample step, shared by the feedback comb filter, the flanger and the
// echo: the line is read before it is written, so the feedback tap sits one sample beyond the
// delay.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Core/CircularBuffer.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// The settings of one comb, whole and fractional delay in samples.
struct SCombSettings
{
    double dry = 1.0;
    double wet = 0.0;
    double feedback = 0.0;
    double delayFraction = 0.0;
    int32_t delayWhole = 0;
};

// RT: one sample x through the line: the tap between delayWhole and delayWhole + 1 samples
// back, scaled by the feedback, is fed back with x and mixed with it into the output. Both the
// fed-back value and the output are flushed, so that a decaying comb ends in exact zeros.
[[nodiscard]] inline double StepComb(const SCombSettings& comb, Core::TCircularBuffer<double>& line,
                                     double x) noexcept
{
    const double a = line.GetDelayed(comb.delayWhole);
    const double b = line.GetDelayed(comb.delayWhole + 1);
    const double delayed =
        Algorithm::FlushDenormal((a + (b - a) * comb.delayFraction) * comb.feedback);
    line.Push(delayed + x);
    return Algorithm::FlushDenormal(comb.dry * x + comb.wet * delayed);
}

} // namespace Mirren::Audio::DSP::Filters
