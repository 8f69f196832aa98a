// The parameter descriptions that the delay effects share: the delay time, the tempo sync pair,
// and the output gain and spill-over switch that loading a preset leaves alone.
#pragma once

#include "Mirren/Audio/DSP/FilterInfos.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// Not RT: "Delay", 0 to maxDelayMs ms, default 500, shown with three significant digits; its
// control travels along (11^p − 1) / 10 of the maximum, so short delays get most of it.
[[nodiscard]] DataModel::Objects::CParamInfo MakeDelayTimeInfo(double maxDelayMs);
// Not RT: "Sync", an integer switch "Off;On", default off.
[[nodiscard]] DataModel::Objects::CParamInfo MakeDelaySyncInfo();
// Not RT: "Sync Delay", the note lengths 0 to 21 by their names, default "1/4".
[[nodiscard]] DataModel::Objects::CParamInfo MakeDelaySyncNoteInfo();
// Not RT: "Gain", −20 to 20 dB, default 0, locked when a preset loads.
[[nodiscard]] DataModel::Objects::CParamInfo MakeLockedGainInfo();
// Not RT: "Spillover", a boolean "Off;On", default off, locked when a preset loads.
[[nodiscard]] DataModel::Objects::CParamInfo MakeSpilloverInfo();

// The parameters a synced delay ends with (see SSyncedDelayValues): "Mix", 0 to 100 %, default
// 50, then "Sync", "Gain" and "Spillover".
inline constexpr int32_t kSyncedDelayEndParamsCount = 4;
// Not RT: appends those four to infos.
void AddSyncedDelayEndInfos(CParamInfos& infos);

} // namespace Mirren::Audio::DSP::Filters
