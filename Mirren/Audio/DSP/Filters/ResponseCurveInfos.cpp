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

// The audible band that response displays span.
constexpr double kLowestFrequencyHz = 20.0;
constexpr double kHighestFrequencyHz = 22000.0;
constexpr double kGainRangeDb = 40.0;

[[nodiscard]] CParamInfo MakeFrequencyAxis()
{
    return CParamInfo(kParamTypeReal, kLowestFrequencyHz, kHighestFrequencyHz, kLowestFrequencyHz,
                      "Frequency", "Hz");
}

} // namespace

CCurveInfo MakeGainResponseInfo()
{
    const CParamInfo gain(kParamTypeReal, Math::FunctionsLibrary::FromdB(-kGainRangeDb),
                          Math::FunctionsLibrary::FromdB(kGainRangeDb), 1.0, "Gain", "dB");
    return CCurveInfo("Frequency Response (Gain)", "", MakeFrequencyAxis(), gain, nullptr);
}

CCurveInfo MakeGainDbResponseInfo()
{
    const CParamInfo gain(kParamTypeReal, -kGainRangeDb, kGainRangeDb, 0.0, "Gain", "dB");
    return CCurveInfo("Frequency Response (Gain dB)", "", MakeFrequencyAxis(), gain, nullptr);
}

CCurveInfo MakePhaseResponseInfo()
{
    const CParamInfo phase(kParamTypeReal, 0.0, 1.0, 0.0, "Phase", "");
    return CCurveInfo("Frequency Response (Phase)", "", MakeFrequencyAxis(), phase, nullptr);
}

} // namespace Mirren::Audio::DSP::Filters
