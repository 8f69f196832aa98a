// The shelving filters' parameters, ramps and design choice.
#include "Mirren/Audio/DSP/Filters/ShelfFilter.h"

#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"
#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace ShelfFilterLocal
{

// These indices follow the order of the Add calls in GetParamsInfo; change both together.
constexpr int kFrequencyParam = 0;
constexpr int kGainParam = 1;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kGainRangeDb = 40.0;
// Shelves reach below the 20 Hz of the other filters, for rumble below the audible band.
constexpr double kLowestFrequencyHz = 10.0;

[[nodiscard]] const CParamInfos& GetParamsInfo()
{
    static const CParamInfos infos = []
    {
        CParamInfos result;
        result.Add(MakeFrequencyInfo("Frequency", kLowestFrequencyHz, 500.0));
        result.Add(MakeGainDbInfo("Gain", -kGainRangeDb, kGainRangeDb, 0.0));
        return result;
    }();
    return infos;
}

// A quarter of the decibels gives the fourth root of the linear gain: +40 dB is a gain of 100 and
// returns about 3.16, −40 dB about 0.316. Adding decibels multiplies the results, which lets gain
// ramps run as products.
[[nodiscard]] double ToRootAmplitude(double gainDb) noexcept
{
    return Math::FunctionsLibrary::FromdB(gainDb * 0.25);
}

} // namespace ShelfFilterLocal
} // namespace

CShelfFilter::CShelfFilter(const Create& create, bool isHighShelf)
    : CBiquadFilter(create), isHighShelf(isHighShelf)
{
    SetInputParamsInfo(ShelfFilterLocal::GetParamsInfo());
}

void CShelfFilter::OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept
{
    // Without a sample rate there is no period to scale by, so the previous settings and
    // coefficients stay.
    if (!HasSampleRate() || !IsCompleteSet(values))
        return;
    // Radians per sample: 500 Hz at 48 kHz gives about 0.0654.
    w[0] = values.GetAt(ShelfFilterLocal::kFrequencyParam) * ShelfFilterLocal::kTwoPi *
           GetSamplePeriod();
    r[0] = ShelfFilterLocal::ToRootAmplitude(values.GetAt(ShelfFilterLocal::kGainParam));
    Design();
}

void CShelfFilter::LoadRamps(const IConstVariations& variations) noexcept
{
    for (int32_t order = 1; order <= kMaxRampOrders; ++order)
    {
        // Neutral steps for an order without a ramp: adding 0 and multiplying by 1 change nothing.
        // Without them, steps from an earlier ramp would carry on.
        w[order] = 0.0;
        r[order] = 1.0;
        if (const Containers::IConstValueVector<double>* steps = GetRampSteps(variations, order))
        {
            w[order] = steps->GetAt(ShelfFilterLocal::kFrequencyParam) * ShelfFilterLocal::kTwoPi *
                       GetSamplePeriod();
            // A step in decibels becomes a ratio: +4 dB gives about 1.122 per step.
            r[order] =
                ShelfFilterLocal::ToRootAmplitude(steps->GetAt(ShelfFilterLocal::kGainParam));
        }
    }
}

void CShelfFilter::AdvanceRamps(int32_t orders) noexcept
{
    // Frequency steps add and gain steps multiply, matching the neutral values in LoadRamps. The
    // coefficients stay as they are until Design runs.
    AdvanceBySum(w, orders);
    AdvanceByProduct(r, orders);
}

// Reads only order 0, the current values, so it has to follow any change to them.
void CShelfFilter::Design() noexcept
{
    if (isHighShelf)
        DesignHighShelf(w[0], r[0], processor.coefficients);
    else
        DesignLowShelf(w[0], r[0], processor.coefficients);
    MarkResponseChanged();
}

} // namespace Mirren::Audio::DSP::Filters
