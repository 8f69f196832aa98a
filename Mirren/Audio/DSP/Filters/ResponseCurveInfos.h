// The descriptions of the frequency response curves that effects publish, so that one
// response display draws any of them: gain as a factor, gain in decibels, and phase.
#pragma once

#include "Mirren/DataModel/CurveInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Not RT. "Frequency Response (Gain)": frequency 20 to 22000 Hz, gain factor 0.01 to 100
// (-40 to +40 dB, shown in dB by viewers), default 1.
[[nodiscard]] DataModel::Objects::CCurveInfo MakeGainResponseInfo();
// Not RT. "Frequency Response (Gain dB)": the same frequency axis, -40 to 40 dB, default 0.
[[nodiscard]] DataModel::Objects::CCurveInfo MakeGainDbResponseInfo();
// Not RT. "Frequency Response (Phase)": the same frequency axis, phase 0 to 1 turn, default 0.
[[nodiscard]] DataModel::Objects::CCurveInfo MakePhaseResponseInfo();

} // namespace Mirren::Audio::DSP::Filters
