// Table fills, the interpolated read and the phase bookkeeping of the wavetable oscillator.
#include "Mirren/Audio/DSP/Algorithm/LFO.h"

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{

// Fills a table with one cycle of a waveform and reads it back by linear interpolation. Phase is
// counted in table points and increment in points per sample, so the queries divide by the
// increment to get samples or by the table size to get a fraction of the cycle. The phase setters
// store their value unwrapped, while Advance and WrapPhase reduce it by the table size.
CLFO::CLFO(int32_t size) : table(size) {}

void CLFO::FillSine(float minimum, float maximum) noexcept
{
    float* points = table.GetData();
    if (points == nullptr)
        return;
    const int32_t size = table.GetSize();
    // The last point falls one step short of the full cycle, because the read wraps from it to
    // point 0.
    const double step = 2.0 * std::numbers::pi / size;
    // The span is taken in float, as the table stores it.
    const double halfSpan = static_cast<double>(maximum - minimum) * 0.5;
    for (int32_t index = 0; index < size; ++index)
        points[index] = static_cast<float>((std::sin(index * step) + 1.0) * halfSpan) + minimum;
}

void CLFO::FillTriangle() noexcept
{
    float* points = table.GetData();
    const int32_t size = table.GetSize();
    if (points == nullptr || size < 2)
        return;
    // Eight points give a quarter of 2 and the values 0, 0.5, 1, 0.5, 0, −0.5, −1, −0.5.
    const int32_t quarter = size / 4;
    if (quarter == 0)
        return; // two points hold no quarter cycle: they stay at 0
    const double step = 1.0 / quarter;
    for (int32_t index = 0; index < quarter; ++index)
        points[index] = static_cast<float>(index * step);
    for (int32_t index = 0; index < 2 * quarter; ++index)
        points[quarter + index] = static_cast<float>(1.0 - index * step);
    for (int32_t index = 0; index < quarter; ++index)
        points[3 * quarter + index] = static_cast<float>(index * step - 1.0);
}

void CLFO::FillFunction(double (*function)(double)) noexcept
{
    float* points = table.GetData();
    if (points == nullptr || function == nullptr)
        return;
    const int32_t size = table.GetSize();
    // The function sees arguments from 0 up to but not including 1: four points ask for 0, 0.25,
    // 0.5 and 0.75.
    const double step = 1.0 / size;
    for (int32_t index = 0; index < size; ++index)
        points[index] = static_cast<float>(function(index * step));
}

double CLFO::ValueAt(double position) const noexcept
{
    const float* points = table.GetData();
    if (points == nullptr)
        return 0.0;
    const int32_t mask = table.GetMask();
    const auto index = static_cast<int32_t>(position);
    const auto fraction = static_cast<float>(position - index);
    // Masking pairs the last point with point 0: with a mask of 7, position 7.5 blends points 7
    // and 0 equally.
    const float first = points[index & mask];
    const float second = points[(index + 1) & mask];
    return (second - first) * fraction + first;
}

double CLFO::GetSamplesIntoCycle(double samplesAhead) const noexcept
{
    // Written as a negated comparison so that a NaN increment also returns 0.
    if (!(increment > 0.0))
        return 0.0;
    // With 8 points, increment 0.5 and phase 7, four samples ahead is point 9, wrapped to 1, hence
    // 2 samples into the cycle.
    return std::fmod(increment * samplesAhead + phase, table.GetSize()) / increment;
}

double CLFO::GetNormalizedPhase(double samplesAhead) const noexcept
{
    const int32_t size = table.GetSize();
    if (size <= 0)
        return 0.0;
    return std::fmod(samplesAhead * increment + phase, size) / size;
}

void CLFO::SetNormalizedPhase(double fraction) noexcept
{
    phase = table.GetSize() * fraction;
}

void CLFO::SetPosition(int64_t samples) noexcept
{
    // Uses the current increment for the whole distance, so set the increment first.
    phase = static_cast<double>(samples) * increment;
}

void CLFO::Advance(int32_t samples) noexcept
{
    // fmod by a size of 0 would give NaN, which would then persist in phase.
    if (table.GetSize() > 0)
        phase = std::fmod(samples * increment + phase, table.GetSize());
}

void CLFO::WrapPhase() noexcept
{
    if (table.GetSize() > 0)
        phase = std::fmod(phase, table.GetSize());
}

} // namespace Mirren::Audio::DSP::Algorithm
