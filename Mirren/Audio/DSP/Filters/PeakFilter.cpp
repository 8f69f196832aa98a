// The peak band's parameters, ramps and design.
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace PeakFilterLocal
{

// Turns frequency, bandwidth and gain into the working values w, k and a, and those into the
// coefficients of one biquad section. Element 0 of each array is the current value and the higher
// elements are its ramp terms: OnInputsChanged sets the former, LoadRamps the latter, and
// AdvanceRamps steps them. The coefficients follow only when Design() runs. These indices must
// match the order of the Add calls in GetParamsInfo.
constexpr int kFrequencyParam = 0;
constexpr int kBandwidthParam = 1;
constexpr int kGainParam = 2;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kGainRangeDb = 40.0;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // Built once, on the first call, and shared by every instance.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeFrequencyInfo("Frequency", 20.0, 650.0));
        result.Add(MakeBandwidthInfo());
        result.Add(MakeGainDbInfo("Gain", -kGainRangeDb, kGainRangeDb, 0.0));
        return result;
    }();
    return infos;
}

// a is the square root of the linear centre gain.
[[nodiscard]] double ToRootFactor(double gainDb) noexcept
{
    // Halving decibels takes the square root: +40 dB gives 10, -40 dB gives 0.1.
    return Math::FunctionsLibrary::FromdB(gainDb * 0.5);
}

} // namespace PeakFilterLocal
} // namespace

CPeakFilter::CPeakFilter(const Create& create) : CBiquadFilter(create)
{
    SetInputParamsInfo(PeakFilterLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CPeakFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Peak Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CPeakFilter::Design(double w, double k, double a, Functions::BiquadCoefficients& out) noexcept
{
    DesignPeak(w, k, a, out);
}

void CPeakFilter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // An early return leaves the working values and the section as they were; w needs the sample
    // period.
    if (!HasSampleRate() || !IsCompleteSet(values))
        return;
    // For example, 1000 Hz at 48 kHz gives about 0.1309 radians per sample.
    w[0] = values.GetAt(PeakFilterLocal::kFrequencyParam) * PeakFilterLocal::kTwoPi *
           GetSamplePeriod();
    k[0] = values.GetAt(PeakFilterLocal::kBandwidthParam) * 0.5;
    a[0] = PeakFilterLocal::ToRootFactor(values.GetAt(PeakFilterLocal::kGainParam));
    Design();
}

void CPeakFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Neutral terms, 0 for sums and 1 for the product, so an order without steps keeps nothing
        // from an earlier ramp.
        w[order] = 0.0;
        k[order] = 0.0;
        a[order] = 1.0;
        if (const Containers::IConstValueVector<double>* steps = GetRampSteps(variations, order))
        {
            w[order] = steps->GetAt(PeakFilterLocal::kFrequencyParam) * PeakFilterLocal::kTwoPi *
                       GetSamplePeriod();
            k[order] = steps->GetAt(PeakFilterLocal::kBandwidthParam) * 0.5;
            // Adding decibels multiplies a: a step of 0.5 dB becomes a factor of about 1.0292.
            a[order] = PeakFilterLocal::ToRootFactor(steps->GetAt(PeakFilterLocal::kGainParam));
        }
    }
}

void CPeakFilter::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(w, orders);
    AdvanceBySum(k, orders);
    AdvanceByProduct(a, orders);
}

void CPeakFilter::Design() noexcept
{
    DesignPeak(w[0], k[0], a[0], processor.coefficients);
    MarkResponseChanged();
}

} // namespace Mirren::Audio::DSP::Filters
