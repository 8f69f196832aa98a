// The shared biquad parameter descriptions.
#include "Mirren/Audio/DSP/Filters/BiquadParamInfos.h"

#include "Mirren/DataModel/LogPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

using DataModel::Objects::CLogPositionMapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamValueToText;
using DataModel::Objects::kParamTypeReal;

namespace BiquadParamInfosLocal
{

// Builds parameter descriptions from a range, a default, a unit and a text formatter, adding a
// logarithmic position mapper for frequency and bandwidth. Each call allocates its own formatter
// and mapper and hands them to the CParamInfo. No pointer to them is kept here, so two
// descriptions never start out sharing one.
constexpr double kLowestBandwidthOctaves = 0.01;
constexpr double kHighestBandwidthOctaves = 5.0;
constexpr int32_t kShownDigits = 3;

// Small bandwidths get a unit prefix as well ("10 m" octaves), like the frequencies.
[[nodiscard]] CParamValueToText* MakePrefixedText()
{
    auto* text = new CParamValueToText("%.2f", true, "{value}");
    text->SetSignificantDigits(kShownDigits);
    text->SetDropTrailingZeros(true);
    text->SetAddSpaceAfterValue(true);
    return text;
}

} // namespace BiquadParamInfosLocal
} // namespace

// minimumHz must be above zero, since a logarithmic scale cannot start at 0. The range and the
// mapper take the same bounds, so the ends of travel match the limits.
CParamInfo MakeFrequencyInfo(const char* name, double minimumHz, double defaultHz,
                             const char* comment)
{
    return CParamInfo(kParamTypeReal, minimumHz, kHighestFrequencyHz, defaultHz, name, "Hz",
                      comment, BiquadParamInfosLocal::MakePrefixedText(),
                      new CLogPositionMapper(kParamTypeReal, minimumHz, kHighestFrequencyHz));
}

CParamInfo MakeBandwidthInfo()
{
    // On logarithmic travel the middle is the geometric mean, sqrt(0.01 * 5) or about 0.22
    // octaves, and the default of 1 lies about 74% of the way up.
    return CParamInfo(kParamTypeReal, BiquadParamInfosLocal::kLowestBandwidthOctaves,
                      BiquadParamInfosLocal::kHighestBandwidthOctaves, 1.0, "Bandwidth", "Oct", "",
                      BiquadParamInfosLocal::MakePrefixedText(),
                      new CLogPositionMapper(kParamTypeReal,
                                             BiquadParamInfosLocal::kLowestBandwidthOctaves,
                                             BiquadParamInfosLocal::kHighestBandwidthOctaves));
}

// Takes no logarithmic mapper, as decibels are logarithmic already and the range may include 0 and
// negative values. The format writes 3 as "+3.0".
CParamInfo MakeGainDbInfo(const char* name, double minimumDb, double maximumDb, double defaultDb,
                          const char* comment)
{
    return CParamInfo(kParamTypeReal, minimumDb, maximumDb, defaultDb, name, "dB", comment,
                      new CParamValueToText("%+.1f", false, "{value}"));
}

} // namespace Mirren::Audio::DSP::Filters
