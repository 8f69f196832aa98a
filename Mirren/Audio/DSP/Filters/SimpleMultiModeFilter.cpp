// The multimode filter's parameters, mode designs, output gain and ramps.
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <cmath>

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CParamInfo;

namespace SimpleMultiModeFilterLocal
{

// Turns a type, a frequency and a resonance into the coefficients of one second-order section and
// a matching output gain. The arrays type, w and r hold the values in force at index 0 and the
// ramp's increments above it. Design reads only index 0, and runs after new values have been
// stored there. Blocks go through CFrames, which filters a frame first and applies the gain
// afterwards, so the gain never enters the section's memories. The response shown to callers has
// the gain folded into the coefficients instead.
constexpr int kTypeParam = 0;
constexpr int kFrequencyParam = 1;
constexpr int kResonanceParam = 2;
constexpr double kTwoPi = 2.0 * 3.141592653589793;
constexpr double kPercent = 0.01;

// These numbers are also the positions in the text list "LP;HP;BP;Notch" and the limits of the
// Type parameter, so all three must change together.
constexpr int kModeLowPass = 0;
constexpr int kModeHighPass = 1;
constexpr int kModeBandPass = 2;
constexpr int kModeNotch = 3;

// The quality of the low-pass and high-pass modes runs from 10^-0.15 (about 1/√2) to exactly
// 10: the two factors are one unit in the last place above 1.15 and 0.15, which makes the
// exponent exactly 1 at full resonance.
constexpr double kQualitySlope = 1.1500000000000001;
constexpr double kQualityOffset = 0.15000000000000002;
// The band-pass and notch sharpen from alpha = 4 sin w (notch) towards 0.08 sin w.
constexpr double kWidestAlpha = 4.0;
// The factor is 4 - 3.92 * sqrt(resonance): 4 at 0 %, 2.04 at 25 % and 0.08 at 100 %. It stays
// positive up to full resonance.
constexpr double kWidthSlope = 3.92;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    // The table is built once, on first use, and shared by all instances. The order of the Add
    // calls has to match the parameter indices above, by which values are read.
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(CParamInfo(DataModel::Objects::kParamTypeInteger, kModeLowPass, kModeNotch,
                              kModeLowPass, "Type", "", "",
                              new DataModel::Objects::CEnumToText("LP;HP;BP;Notch", 0, false)));
        result.Add(MakeFrequencyInfo("Freq", 20.0, 1000.0));
        result.Add(CParamInfo(DataModel::Objects::kParamTypeReal, 0.0, 100.0, 50.0, "Resonance",
                              "%", "",
                              new DataModel::Objects::CParamValueToText("%.0f", false, "{value}")));
        return result;
    }();
    return infos;
}

// Halves round up; below 0 (and NaN) is the first mode, above 3 the last.
[[nodiscard]] int ToMode(double type) noexcept
{
    const double shifted = type + 0.5;
    // Written as a negation because every comparison with NaN is false, which sends NaN to the
    // first mode.
    if (!(shifted >= 1.0))
        return kModeLowPass;
    // The upper limit is tested before the cast, as converting a double beyond the range of int is
    // undefined. A type of 1.5 becomes 2.0 and so band-pass, and 2.5 becomes 3.0 and so notch.
    if (shifted >= kModeNotch)
        return kModeNotch;
    return static_cast<int>(shifted);
}

} // namespace SimpleMultiModeFilterLocal
} // namespace

// The frame loop's view of the filter: the section, then the output gain on every filtered
// channel. The memories keep the values before the gain.
class CSimpleMultiModeFilter::CFrames
{
public:
    explicit CFrames(CSimpleMultiModeFilter& filter) noexcept : filter(filter) {}

    void LoadRamps(const IConstVariations& variations) noexcept { filter.LoadRamps(variations); }
    void ProcessFrame(double* channels) noexcept
    {
        filter.FilterFrame(channels);
        const int32_t count = filter.GetFilteredChannelsCount();
        for (int32_t index = 0; index < count; ++index)
            channels[index] *= filter.outputGain;
    }
    void AdvanceRamps(int32_t orders) noexcept { filter.AdvanceRamps(orders); }
    void UpdateCoefficients() noexcept { filter.UpdateCoefficients(); }

private:
    // Not owned: the view lives on the stack for one ProcessBlock call, and the filter outlives
    // it.
    CSimpleMultiModeFilter& filter;
};

CSimpleMultiModeFilter::CSimpleMultiModeFilter(const Create& create) : CBiquadFilter(create)
{
    SetInputParamsInfo(SimpleMultiModeFilterLocal::GetParamsInfo());
}

const IConstFilterProductInfo* CSimpleMultiModeFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Filter", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CSimpleMultiModeFilter::OnInputsChanged(
    const Containers::IConstValueVector<double>& values) noexcept
{
    if (!HasSampleRate() || !IsCompleteSet(values))
        return;
    type[0] = values.GetAt(SimpleMultiModeFilterLocal::kTypeParam);
    // The frequency is kept in radians per sample: 1000 Hz at a rate of 48000 is about 0.131.
    w[0] = values.GetAt(SimpleMultiModeFilterLocal::kFrequencyParam) *
           SimpleMultiModeFilterLocal::kTwoPi / sampleRate;
    r[0] = values.GetAt(SimpleMultiModeFilterLocal::kResonanceParam) *
           SimpleMultiModeFilterLocal::kPercent;
    Design();
}

void CSimpleMultiModeFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    CFrames frames(*this);
    TFrameLoop<double>::ProcessFrames(*this, area, context, frames);
}

void CSimpleMultiModeFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Clearing first matters when an order has no steps, as the increments of an earlier ramp
        // would otherwise keep running.
        type[order] = 0.0;
        w[order] = 0.0;
        r[order] = 0.0;
        if (const Containers::IConstValueVector<double>* steps = GetRampSteps(variations, order))
        {
            type[order] = steps->GetAt(SimpleMultiModeFilterLocal::kTypeParam);
            // The conversions are plain factors without an offset, so a step scales exactly as a
            // value does.
            w[order] = steps->GetAt(SimpleMultiModeFilterLocal::kFrequencyParam) *
                       SimpleMultiModeFilterLocal::kTwoPi / sampleRate;
            r[order] = steps->GetAt(SimpleMultiModeFilterLocal::kResonanceParam) *
                       SimpleMultiModeFilterLocal::kPercent;
        }
    }
}

void CSimpleMultiModeFilter::AdvanceRamps(int32_t orders) noexcept
{
    // The type is ramped like the others, and the mode changes where the rounding does: going from
    // 0 to 1, it turns to high-pass at 0.5.
    AdvanceBySum(type, orders);
    AdvanceBySum(w, orders);
    AdvanceBySum(r, orders);
}

void CSimpleMultiModeFilter::Design() noexcept
{
    const int mode = SimpleMultiModeFilterLocal::ToMode(type[0]);
    // Values from owners that do not clamp to the table must not take a root of a negative.
    const double root = std::sqrt(r[0] > 0.0 ? r[0] : 0.0);
    if (mode == SimpleMultiModeFilterLocal::kModeLowPass ||
        mode == SimpleMultiModeFilterLocal::kModeHighPass)
    {
        const double quality = std::pow(10.0, r[0] * SimpleMultiModeFilterLocal::kQualitySlope -
                                                  SimpleMultiModeFilterLocal::kQualityOffset);
        // The gain falls as the resonant peak grows. At 0 % the quality is about 0.708 and the
        // gain about 1, at 50 % they are 2.66 and 0.52, at 100 % 10 and 0.27.
        outputGain = 1.0 / std::sqrt(quality * 1.4142135623730951);
        if (mode == SimpleMultiModeFilterLocal::kModeLowPass)
            DesignLowPass(w[0], quality, processor.coefficients);
        else
            DesignHighPass(w[0], quality, processor.coefficients);
    }
    else if (mode == SimpleMultiModeFilterLocal::kModeBandPass)
    {
        // Here the gain rises with resonance while the band narrows, from 1 at 0 % to about 3.16
        // at 100 %. The width passed below is half the notch's, running from 2 to 0.04.
        outputGain = std::pow(10.0, r[0] * 0.5);
        DesignBandPass(w[0],
                       (SimpleMultiModeFilterLocal::kWidestAlpha -
                        root * SimpleMultiModeFilterLocal::kWidthSlope) *
                           0.5,
                       processor.coefficients);
    }
    else
    {
        // The gain is a member and would otherwise keep what the previous mode left in it.
        outputGain = 1.0;
        DesignNotch(w[0],
                    SimpleMultiModeFilterLocal::kWidestAlpha -
                        root * SimpleMultiModeFilterLocal::kWidthSlope,
                    processor.coefficients);
    }
    // Marked last, once both the coefficients and the gain are final, because the shown response
    // depends on both.
    MarkResponseChanged();
}

Functions::BiquadCoefficients CSimpleMultiModeFilter::GetResponseCoefficients() const noexcept
{
    Functions::BiquadCoefficients shown = processor.coefficients;
    // Scaling just the input side multiplies the whole response by the gain and leaves the
    // feedback alone. This is done on a copy, since the running section would otherwise get the
    // gain twice, here and in CFrames.
    shown.inputCoeff0 *= outputGain;
    shown.inputCoeff1 *= outputGain;
    shown.inputCoeff2 *= outputGain;
    return shown;
}

} // namespace Mirren::Audio::DSP::Filters
