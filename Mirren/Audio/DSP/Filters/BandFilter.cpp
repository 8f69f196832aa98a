// The band-pass effect's parameters, ramps and design.
#include "Mirren/Audio/DSP/Filters/BandFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace BandFilterLocal
{

// Turns a frequency in Hz and a bandwidth in octaves into an angle w and a half bandwidth k, and
// designs a band-pass section from them. A complete parameter set writes element 0 of both terms
// and designs at once. For a ramped block LoadRamps fills the higher elements, and AdvanceRamps
// and Design then move the section on. The two indices must match the order in which GetParamsInfo
// adds the parameters.
constexpr int kFrequencyParam = 0;
constexpr int kBandwidthParam = 1;
constexpr double kTwoPi = 2.0 * 3.141592653589793;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeFrequencyInfo("Frequency", 20.0, 650.0));
        result.Add(MakeBandwidthInfo());
        return result;
    }();
    return infos;
}

} // namespace BandFilterLocal
} // namespace

CBandFilter::CBandFilter(const Create& create) : CBiquadFilter(create)
{
    SetInputParamsInfo(BandFilterLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CBandFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "BP Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CBandFilter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate no angle can be formed; w, k and the section then stay as they were.
    if (!HasSampleRate() || !IsCompleteSet(values))
        return;
    // 650 Hz at 48 kHz gives 2π · 650 / 48000, about 0.085 radians per sample.
    w[0] = BandFilterLocal::kTwoPi * values.GetAt(BandFilterLocal::kFrequencyParam) *
           GetSamplePeriod();
    k[0] = values.GetAt(BandFilterLocal::kBandwidthParam) * 0.5;
    Design();
}

void CBandFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Zeroed first, so an order the block lacks adds nothing and no increment survives from an
        // earlier block.
        w[order] = 0.0;
        k[order] = 0.0;
        if (const Containers::IConstValueVector<double>* steps = GetRampSteps(variations, order))
        {
            // Increments are scaled exactly like the values, so they can be added to them
            // directly.
            w[order] = BandFilterLocal::kTwoPi * steps->GetAt(BandFilterLocal::kFrequencyParam) *
                       GetSamplePeriod();
            k[order] = steps->GetAt(BandFilterLocal::kBandwidthParam) * 0.5;
        }
    }
}

void CBandFilter::AdvanceRamps(int32_t orders) noexcept
{
    AdvanceBySum(w, orders);
    AdvanceBySum(k, orders);
}

void CBandFilter::Design() noexcept
{
    // The design limits its own copy of the angle; w[0] keeps the unlimited value, so a ramp
    // continues from where it really is.
    DesignBandPass(w[0], k[0], processor.coefficients);
    MarkResponseChanged();
}

} // namespace Mirren::Audio::DSP::Filters
