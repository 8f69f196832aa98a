// The output refresh clock. Rates come from settings files and hosts, so a rate that would make
// the period meaningless (not a number, or beyond the int range) is held to the nearest sound
// period instead of being converted with undefined behaviour.
#include "Mirren/Audio/DSP/OutputDataSync.h"

#include <climits>
#include <cmath>

namespace Mirren::Audio::DSP
{
namespace
{

// sampleRate / hz truncated toward zero; 0 for a zero or NaN rate; held within the int range.
[[nodiscard]] int ComputePeriodSamples(double sampleRate, double hz)
{
    if (hz == 0.0)
        return 0;
    const double period = std::trunc(sampleRate / hz);
    if (std::isnan(period))
        return 0;
    if (period >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (period <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(period);
}

} // namespace

void COutputDataSync::SetRefreshRate(double hz)
{
    refreshRateHz = hz;
    periodSamples = ComputePeriodSamples(sampleRate, hz);
}

void COutputDataSync::AddSamples(int count) noexcept
{
    const long long sum = static_cast<long long>(elapsedSamples) + count;
    elapsedSamples = sum > INT_MAX ? INT_MAX : (sum < INT_MIN ? INT_MIN : static_cast<int>(sum));
}

void COutputDataSync::SetSampleRate(double rate)
{
    sampleRate = rate;
    periodSamples = ComputePeriodSamples(rate, refreshRateHz);
    elapsedSamples = refreshRateHz != 0.0 ? periodSamples : 0;
}

} // namespace Mirren::Audio::DSP
