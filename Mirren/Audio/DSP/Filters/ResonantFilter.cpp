// The resonant filters' parameters, ramps and design choice.
#include "Mirren/Audio/DSP/Filters/ResonantFilter.h"

#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ResonantFilterLocal
{

// These indices follow the order in which MakeParamsInfo adds its entries; moving an entry there
// means changing them here.
constexpr int kFrequencyParam = 0;
constexpr int kBoostParam = 1;
constexpr double kTwoPi = 2.0 * 3.141592653589793;

// Decibels to an amplitude factor: -3 dB gives about 0.708, 0 dB gives 1 and 20 dB gives 10.
[[nodiscard]] double ToFactor(double gainDb) noexcept
{
    return std::pow(10.0, gainDb * 0.05);
}

} // namespace ResonantFilterLocal
} // namespace

CResonantFilter::CResonantFilter(const Create& create, bool isHighPass,
                                 const CParamInfos& paramsInfo)
    : CBiquadFilter(create), isHighPass(isHighPass)
{
    SetInputParamsInfo(paramsInfo);
}

CParamInfos CResonantFilter::MakeParamsInfo(double defaultHz)
{
    CParamInfos infos;
    infos.Add(MakeFrequencyInfo("Frequency", 20.0, defaultHz, "Cutoff Frequency"));
    infos.Add(MakeGainDbInfo("Reso Boost", -3.0, 20.0, -3.0, "Gain at Cutoff Frequency"));
    return infos;
}

void CResonantFilter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate the period that scales the cutoff is unknown, so the earlier working
    // values and section stay.
    if (!HasSampleRate() || !IsCompleteSet(values))
        return;
    // Hertz to radians per sample: 1000 Hz at 48000 Hz becomes about 0.1309.
    w[0] = values.GetAt(ResonantFilterLocal::kFrequencyParam) * ResonantFilterLocal::kTwoPi *
           GetSamplePeriod();
    q[0] = ResonantFilterLocal::ToFactor(values.GetAt(ResonantFilterLocal::kBoostParam));
    Design();
}

void CResonantFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // An order without steps must leave the values alone, which means adding 0 to the cutoff
        // but multiplying the boost by 1; a 0 there would wipe out q at the first advance.
        w[order] = 0.0;
        q[order] = 1.0;
        if (const Containers::IConstValueVector<double>* steps = GetRampSteps(variations, order))
        {
            w[order] = steps->GetAt(ResonantFilterLocal::kFrequencyParam) *
                       ResonantFilterLocal::kTwoPi * GetSamplePeriod();
            // A step in decibels turns into a factor by the same conversion as the value: 6 dB
            // plus a 1 dB step is about 1.995 times 1.122, which is the factor of 7 dB.
            q[order] =
                ResonantFilterLocal::ToFactor(steps->GetAt(ResonantFilterLocal::kBoostParam));
        }
    }
}

// This moves the working values alone; the section's coefficients keep their old state until
// Design runs.
void CResonantFilter::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(w, orders);
    AdvanceByProduct(q, orders);
}

void CResonantFilter::Design() noexcept
{
    if (isHighPass)
        DesignHighPass(w[0], q[0], processor.coefficients);
    else
        DesignLowPass(w[0], q[0], processor.coefficients);
    // The coefficients have just been replaced, so a response worked out from the earlier ones no
    // longer holds.
    MarkResponseChanged();
}

} // namespace Mirren::Audio::DSP::Filters
