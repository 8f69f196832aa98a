// The Weaver step and the frequency shifter's high-pass design.
#include "Mirren/Audio/DSP/Filters/FrequencyShiftChannel.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Filters
{
namespace
{
namespace FrequencyShiftChannelLocal
{

constexpr int kHighPassOrder = 12;
constexpr int kWeaverOrder = 6;
constexpr uint8_t kSteepCoefficients = 1;
// The highest cutoff, as a fraction of the sample rate: at the Nyquist frequency the sections
// of the cascade turn unstable.
constexpr double kMaxCutoffFraction = 0.499;

} // namespace FrequencyShiftChannelLocal
} // namespace

CFrequencyShiftChannel::CFrequencyShiftChannel()
    : preFilter(1, FrequencyShiftChannelLocal::kHighPassOrder),
      postFilter(1, FrequencyShiftChannelLocal::kHighPassOrder),
      carrierStep(std::numbers::pi * 0.5), shiftStep(std::numbers::pi * 0.5)
{
    weaverFilter.SetChannelCount(2);
    weaverFilter.Design(FrequencyShiftChannelLocal::kWeaverOrder,
                        FrequencyShiftChannelLocal::kSteepCoefficients);
    for (Algorithm::ButterworthFilterProc<double>* filter : {&preFilter, &postFilter})
    {
        filter->PrepareMaxOrder(FrequencyShiftChannelLocal::kHighPassOrder);
        filter->SetOrder(FrequencyShiftChannelLocal::kHighPassOrder);
        filter->ResizeChannelStates();
    }
}

void CFrequencyShiftChannel::SetHighPass(Algorithm::ButterworthFilterProc<double>& filter,
                                         double omega) noexcept
{
    filter.SetOrder(FrequencyShiftChannelLocal::kHighPassOrder);
    filter.DesignHighPass(
        std::min(omega, 2.0 * std::numbers::pi * FrequencyShiftChannelLocal::kMaxCutoffFraction));
}

double CFrequencyShiftChannel::WeaverStep(double u) noexcept
{
    const double sinPart = std::sin(carrierPhase) * u;
    const double q = weaverFilter.Filter(kSinePath, sinPart);
    // Weighted rather than interpolated, so that either end of the blend is exactly its path.
    const double quadrature = q * (1.0 - ringAmount) + sinPart * ringAmount;
    const double cosPart = std::cos(carrierPhase) * u;
    const double i = weaverFilter.Filter(kCosinePath, cosPart);
    const double inPhase = i * (1.0 - ringAmount) + cosPart * ringAmount;
    const double result =
        2.0 * (std::cos(shiftPhase) * inPhase + std::sin(shiftPhase) * quadrature);
    carrierPhase += carrierStep;
    shiftPhase += shiftStep;
    return result;
}

void CFrequencyShiftChannel::Reset() noexcept
{
    carrierPhase = 0.0;
    shiftPhase = 0.0;
    weaverFilter.ResetStates();
    preFilter.ClearStates();
    postFilter.ClearStates();
}

} // namespace Mirren::Audio::DSP::Filters
