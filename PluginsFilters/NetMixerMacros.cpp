// The mixer's macro controls at run time: the rows of the parameter map whose control changed
// move their hosted plug-in parameters.
#include "PluginsFilters/NetMixerMacros.h"

#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/PluginHost/ParamsMappingTable.h"
#include "Mirren/Containers/Vector.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/DataModel/ParamPosition.h"
#include "PluginsFilters/NetMixer.h"

#include <algorithm>

namespace PluginsFilters
{

namespace
{

using Mirren::Audio::PluginHost::CParamsMappingTable;

// The controls show percent; an entry's range is crossed from 0 to 100.
constexpr double kPercent = 0.01;

} // namespace

bool ApplyMacroEntry(const std::vector<Mirren::Audio::DSP::CHostedPluginSlot*>& slots,
                     const CParamsMappingTable::PluginParamIndex& entry,
                     double controlPercent) noexcept
{
    if (entry.pluginPropIndex < 0 || entry.paramIndex < 0 ||
        entry.pluginPropIndex >= static_cast<int32_t>(slots.size()))
        return false;
    // The list keeps a null entry where the MIDI endpoint sits between the slots.
    const Mirren::Audio::DSP::CHostedPluginSlot* slot =
        slots[static_cast<size_t>(entry.pluginPropIndex)];
    Mirren::Audio::Plugin::IAudioProcessor* processor =
        slot != nullptr ? slot->GetProcessor() : nullptr;
    if (processor == nullptr)
        return false;
    const Mirren::Audio::Plugin::IAudioProcessor::Parameters* params = processor->GetParameters();
    if (params == nullptr || entry.paramIndex >= params->GetCount())
        return false;
    const auto& param = params->GetAt(entry.paramIndex);
    // The user's hand on the parameter wins over the macro until the gesture ends.
    if (param.IsCaptured())
        return false;
    const double position = entry.min + controlPercent * kPercent * (entry.max - entry.min);
    processor->SetInputParamValue(entry.paramIndex,
                                  Mirren::DataModel::Objects::ToValue(param.GetInfo(), position));
    return true;
}

void CNetMixer::ApplyMacros(const Mirren::Audio::DSP::IConstFilterProperties& inputs) noexcept
{
    if (paramsMap == nullptr)
        return;
    // The id is the table's class id: the answer is the table itself.
    const auto* table = static_cast<const CParamsMappingTable*>(
        paramsMap->Get().GetInterface(CParamsMappingTable::kClassId));
    if (table == nullptr)
        return;
    const auto& values = inputs.GetParamsValues();
    const auto& changed = inputs.GetDirty(Mirren::Audio::DSP::kInputKindParams);
    const int32_t rows = std::min(kMacroControlsCount, table->GetRowsCount());
    for (int32_t row = 0; row < rows; ++row)
    {
        const int32_t control = kFirstControlParam + row;
        if (control >= values.GetCount() || control >= changed.GetCount() ||
            !changed.GetAt(control).IsDirty())
            continue;
        for (int32_t index = 0; index < table->GetEntriesCount(row); ++index)
            (void)ApplyMacroEntry(slotList, *table->GetEntry(row, index), values.GetAt(control));
    }
}

} // namespace PluginsFilters
