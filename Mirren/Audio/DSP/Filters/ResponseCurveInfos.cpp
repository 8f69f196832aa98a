// The shared response curve descriptions.
#include "Mirren/Audio/DSP/Filters/ResponseCurveInfos.h"

#include "Mirren/Math/FunctionsLibrary.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CCurveInfo;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::kParamTypeReal;

namespace ResponseCurveInfosLocal
{

// The audible band that response displays span.
constexpr double kLowestFrequencyHz = 20.0;
constexpr double kHighestFrequencyHz = 22000.0;
// Used with both signs, so the two gain curves cover the same span above and below unity, one in
// factors and one in decibels; a change here moves both together.
constexpr double kGainRangeDb = 40.0;

// The three curves take their horizontal axis from here, which keeps them aligned when drawn over
// one another. The default is the lowest frequency.
[[nodiscard]] CParamInfo MakeFrequencyAxis()
{
    return CParamInfo(kParamTypeReal, kLowestFrequencyHz, kHighestFrequencyHz, kLowestFrequencyHz,
                      "Frequency", "Hz");
}

} // namespace ResponseCurveInfosLocal
} // namespace

CCurveInfo MakeGainResponseInfo()
{
    // The limits are converted to factors because this curve's values are factors, although the
    // unit text says dB; the default of 1.0 is 0 dB.
    const CParamInfo gain(
        kParamTypeReal, Math::FunctionsLibrary::FromdB(-ResponseCurveInfosLocal::kGainRangeDb),
        Math::FunctionsLibrary::FromdB(ResponseCurveInfosLocal::kGainRangeDb), 1.0, "Gain", "dB");
    return CCurveInfo("Frequency Response (Gain)", "", ResponseCurveInfosLocal::MakeFrequencyAxis(),
                      gain, nullptr);
}

CCurveInfo MakeGainDbResponseInfo()
{
    // The limits stay in decibels, so the neutral default is 0 rather than 1.
    const CParamInfo gain(kParamTypeReal, -ResponseCurveInfosLocal::kGainRangeDb,
                          ResponseCurveInfosLocal::kGainRangeDb, 0.0, "Gain", "dB");
    return CCurveInfo("Frequency Response (Gain dB)", "",
                      ResponseCurveInfosLocal::MakeFrequencyAxis(), gain, nullptr);
}

CCurveInfo MakePhaseResponseInfo()
{
    // Phase is counted in turns, so a quarter turn is 0.25, and the unit text stays empty.
    const CParamInfo phase(kParamTypeReal, 0.0, 1.0, 0.0, "Phase", "");
    return CCurveInfo("Frequency Response (Phase)", "",
                      ResponseCurveInfosLocal::MakeFrequencyAxis(), phase, nullptr);
}

} // namespace Mirren::Audio::DSP::Filters
