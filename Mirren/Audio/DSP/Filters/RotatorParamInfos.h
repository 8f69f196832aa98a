// The rotator's parameter and meter descriptions.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"

namespace Mirren::Audio::DSP::Filters
{

// Not RT on first use, built once: the nineteen inputs "Tremolo", "Doppler", "Hi Cut", "Speed",
// "Brake", "Reverse", "Warping", "Lo Rate", "Hi Rate", "Sync Lo Rate", "Sync Hi Rate", "Accel",
// "Decel", "Level", "Spread", "Dry-Wet", "Sync", "Dephase", "Reset LFO". "Reverse" moves at most
// 2 per second, so that a change of direction slows the rotor, stops it and turns it back.
[[nodiscard]] const CParamInfos& GetRotatorParamsInfo();
// Not RT on first use, built once: the meters "LFO" (0 to 100 %) and "Angle" (0 to 360 deg).
[[nodiscard]] const CParamInfos& GetRotatorMetersInfo();

} // namespace Mirren::Audio::DSP::Filters
