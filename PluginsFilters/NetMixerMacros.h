// The mixer's macro controls: one control moves every hosted plug-in parameter that its row of
// the parameter map names, each over the entry's own range and along the parameter's own travel.
#pragma once

#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"

#include <cstdint>
#include <vector>

namespace Mirren::Audio::DSP
{
class CHostedPluginSlot;
}

namespace PluginsFilters
{

// RT: moves the parameter that entry names to the position controlPercent (0 to 100) picks
// between the entry's minimum and maximum, turned into a value by the parameter description's
// position mapper (the position itself without one). slots is the mixer's slot list, whose
// entries may be null. False, changing nothing, when the entry is skipped: a negative index, a
// slot beyond the list, a slot without plug-in or processor, a parameter beyond the processor's
// parameters, or a parameter in the middle of a user's gesture.
bool ApplyMacroEntry(const std::vector<Mirren::Audio::DSP::CHostedPluginSlot*>& slots,
                     const Mirren::Audio::PluginHost::CParamsMappingTable::PluginParamIndex& entry,
                     double controlPercent) noexcept;

} // namespace PluginsFilters
