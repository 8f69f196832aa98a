// The parameter descriptions that the biquad filters share: frequencies and bandwidths on
// logarithmic travel with unit-prefixed texts, and decibel gains with a sign.
#pragma once

#include "Mirren/DataModel/ParamInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// The top of every biquad frequency range, whatever the sample rate (the designs hold the
// frequency below the Nyquist frequency).
inline constexpr double kHighestFrequencyHz = 22000.0;

// Not RT. A frequency in "Hz" from minimumHz to 22000 Hz on logarithmic travel, shown with
// 3 significant digits and a unit prefix ("1.5 k").
[[nodiscard]] DataModel::Objects::CParamInfo
MakeFrequencyInfo(const char* name, double minimumHz, double defaultHz, const char* comment = "");
// Not RT. "Bandwidth" in "Oct", 0.01 to 5, default 1, shown like the frequencies.
[[nodiscard]] DataModel::Objects::CParamInfo MakeBandwidthInfo();
// Not RT. A gain in "dB" with its sign and one decimal, on linear travel.
[[nodiscard]] DataModel::Objects::CParamInfo MakeGainDbInfo(const char* name, double minimumDb,
                                                            double maximumDb, double defaultDb,
                                                            const char* comment = "");

} // namespace Mirren::Audio::DSP::Filters
