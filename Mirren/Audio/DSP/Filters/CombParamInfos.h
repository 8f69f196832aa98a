// The parameter table that both comb filters show: the frequency that sets their delay and the
// percentage of their second parameter.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"

namespace Mirren::Audio::DSP::Filters
{

// Not RT on first use, built once: "Freq" (20 to 22000 Hz, default 20, logarithmic) and "Mix"
// (-100 to 100 %, default 0, shown signed).
[[nodiscard]] const CParamInfos& GetCombMixParamsInfo();
// The same with "Feedback" in place of "Mix".
[[nodiscard]] const CParamInfos& GetCombFeedbackParamsInfo();

} // namespace Mirren::Audio::DSP::Filters
