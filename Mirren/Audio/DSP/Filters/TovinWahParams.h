// The descriptions of the wah's parameters, its pedal position output and its three response
// curves, built once and copied into every instance.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"

namespace Mirren::Audio::DSP::Filters
{

// Not RT: the 22 input parameters, "In Gain" first and "Phase" last.
[[nodiscard]] const CParamInfos& GetTovinWahParamsInfo();
// Not RT: "Pedal Position", 0 to 100 %.
[[nodiscard]] const CParamInfos& GetTovinWahOutputInfos();
// Not RT: "Min Pos Response", "Current Pos Response" and "Max Pos Response", gain in dB over
// frequency.
[[nodiscard]] const CCurveInfos& GetTovinWahCurvesInfo();

} // namespace Mirren::Audio::DSP::Filters
