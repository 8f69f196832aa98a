// The plug-ins chain: slot descriptions and their metadata, bypass parameters, slot values and
// the serial run of the hosted plug-ins.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/MIDI/MIDIRouterPort.h"
#include "Mirren/Core/CharString.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/CustomPropertyInfo.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/MTSharedMetadata.h"
#include "Mirren/DataModel/ParamInfo.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

namespace
{
namespace PluginsChainFilterLocal
{

constexpr double kBypassThreshold = 0.5;

[[nodiscard]] bool IsFlagged(const IConstDirtyFlags& flags, int index) noexcept
{
    return index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

} // namespace PluginsChainFilterLocal
} // namespace

CPluginsChainFilter::CPluginsChainFilter(const IProcessInfo& processInfo, const Settings& settings)
    : slotsCount(std::max(settings.slotsCount, 0)),
      slots(std::make_unique<CHostedPluginSlot[]>(static_cast<size_t>(slotsCount))),
      bypassed(static_cast<size_t>(slotsCount), 0), processInfo(processInfo)
{
    if (settings.ioMapper != nullptr)
        ioMapper = *settings.ioMapper;
    BuildSlotDescriptions(settings);
    if (settings.bypassParams)
        BuildBypassParams(settings.lockedEntry);
}

CPluginsChainFilter::CPluginsChainFilter(const CPluginsChainFilter& other)
    : CBaseCoreDSPFilter(other), slotsCount(other.slotsCount),
      slots(std::make_unique<CHostedPluginSlot[]>(static_cast<size_t>(slotsCount))),
      bypassed(other.bypassed), processInfo(other.processInfo), ioMapper(other.ioMapper),
      firstPluginIndex(other.firstPluginIndex)
{
    SetMIDIRouter(other.midiRouter, other.firstPluginIndex);
}

CPluginsChainFilter::~CPluginsChainFilter() = default;

void CPluginsChainFilter::BuildSlotDescriptions(const Settings& settings)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    if (settings.lockedEntry)
        metadata.SetLockedDefault(false);
    if (settings.readOnlyEntry)
        metadata.SetReadOnly();
    if (settings.referenceEntry)
        metadata.SetIsReference();
    if (settings.extraFactory != nullptr)
        metadata.AddObjectsFactory(settings.extraFactory);
    const CAutoAudioIOMappingFactory mappingFactory(settings.ioMapper);
    metadata.AddObjectsFactory(&mappingFactory);
    inputCustomProperties.Reserve(slotsCount);
    for (int32_t slot = 0; slot < slotsCount; ++slot)
    {
        DataModel::Objects::CCustomPropertyInfo info(nullptr, nullptr, &metadata);
        if (settings.defaultValue != nullptr)
            info.SetDefault(*settings.defaultValue);
        inputCustomProperties.Add(info);
    }
}

void CPluginsChainFilter::BuildBypassParams(bool lockedEntry)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    if (lockedEntry)
        metadata.SetLockedDefault(false);
    const DataModel::Objects::CParamInfo bypass(
        DataModel::Objects::kParamTypeBoolean, 0.0, 1.0, 0.0, "Bypass", "", "",
        new DataModel::Objects::CEnumToText("Active;Bypassed", 0, false), nullptr,
        lockedEntry ? &metadata : nullptr);
    inputParams.Reserve(slotsCount);
    Core::CCharString name;
    for (int32_t slot = 0; slot < slotsCount; ++slot)
    {
        DataModel::Objects::CParamInfo& info = inputParams.Add(bypass);
        if (slotsCount == 1)
            continue;
        (void)name.Format("Bypass %d", slot + 1);
        info.SetName(name.c_str());
    }
}

const IConstFilterProductInfo* CPluginsChainFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Vaduder Azadoru", "2", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

void CPluginsChainFilter::SetMIDIRouter(MIDI::CMIDIRouter* router, int32_t firstIndex)
{
    midiRouter = router;
    firstPluginIndex = firstIndex;
    routerPort = router == nullptr ? nullptr : std::make_unique<MIDI::CMIDIRouterPort>(*router);
}

CHostedPluginSlot& CPluginsChainFilter::GetSlot(int32_t index) noexcept
{
    return slots[static_cast<size_t>(index)];
}

void CPluginsChainFilter::ApplySlotValue(int32_t index,
                                         const IConstFilterProperties& inputs) noexcept
{
    CHostedPluginSlot& slot = slots[static_cast<size_t>(index)];
    SharedCustomProperty* value = inputs.GetCustomPropertiesValues().GetAt(index);
    if (value == nullptr)
        slot.Empty();
    else
        slot.SetValue(*value);
    slot.SetFanOutChannels(std::min(inputChannels, outputChannels));
    // A newly loaded plug-in takes its slot's bypass state from the set, flagged or not.
    if (index < static_cast<int32_t>(inputParams.GetCount()) &&
        index < inputs.GetParamsValues().GetCount())
    {
        bypassed[static_cast<size_t>(index)] =
            inputs.GetParamsValues().GetAt(index) > PluginsChainFilterLocal::kBypassThreshold ? 1
                                                                                              : 0;
    }
    slot.UpdateLatency();
}

void CPluginsChainFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    // Slot values arrive complete after Initialize; earlier ones would be lost with its reset.
    if (sampleRate == 0.0)
        return;
    const IConstDirtyFlags& slotFlags = inputs.GetDirty(kInputKindCustomProperties);
    const int32_t slotValues =
        std::min(slotsCount, static_cast<int32_t>(inputs.GetCustomPropertiesValues().GetCount()));
    for (int32_t index = 0; index < slotValues; ++index)
    {
        if (PluginsChainFilterLocal::IsFlagged(slotFlags, index))
            ApplySlotValue(index, inputs);
    }
    const IConstDirtyFlags& paramFlags = inputs.GetDirty(kInputKindParams);
    const int32_t params = std::min(static_cast<int32_t>(inputParams.GetCount()),
                                    static_cast<int32_t>(inputs.GetParamsValues().GetCount()));
    for (int32_t index = 0; index < params; ++index)
    {
        if (PluginsChainFilterLocal::IsFlagged(paramFlags, index))
        {
            bypassed[static_cast<size_t>(index)] =
                inputs.GetParamsValues().GetAt(index) > PluginsChainFilterLocal::kBypassThreshold
                    ? 1
                    : 0;
        }
    }
}

void CPluginsChainFilter::RefreshLatencies() noexcept
{
    for (int32_t index = 0; index < slotsCount; ++index)
        slots[static_cast<size_t>(index)].UpdateLatency();
}

bool CPluginsChainFilter::IsSlotRunning(int32_t index) const noexcept
{
    return slots[static_cast<size_t>(index)].HasPlugin() &&
           bypassed[static_cast<size_t>(index)] == 0;
}

int32_t CPluginsChainFilter::GetLatency() const noexcept
{
    int32_t total = 0;
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        if (IsSlotRunning(index))
            total += slots[static_cast<size_t>(index)].GetLatency();
    }
    return total;
}

int32_t CPluginsChainFilter::GetTailLength() const noexcept
{
    int32_t total = 0;
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        const int32_t tail = slots[static_cast<size_t>(index)].GetTailLength();
        if (tail < 0)
            return -1;
        if (IsSlotRunning(index))
            total += tail;
    }
    return total;
}

bool CPluginsChainFilter::IsProcessingAlwaysRequired() const noexcept
{
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        if (IsSlotRunning(index) && slots[static_cast<size_t>(index)].RequiresProcessingAlways())
            return true;
    }
    return false;
}

bool CPluginsChainFilter::IsMIDIProcessingRequired() const noexcept
{
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        if (IsSlotRunning(index))
            return true;
    }
    return false;
}

void CPluginsChainFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    RefreshLatencies();
    CProcessContext working = context;
    working.inputChanges = nullptr;
    working.midiOutput = nullptr;
    bool anyRan = false;
    for (int32_t index = 0; index < slotsCount && context.outputs != nullptr; ++index)
    {
        if (!IsSlotRunning(index))
            continue;
        if (routerPort != nullptr)
        {
            MIDI::CSlotMIDI slotMIDI;
            routerPort->PrepareSlot(firstPluginIndex + index, context.midiInput,
                                    context.samplesCount, slotMIDI);
            working.midiInput = slotMIDI.events;
            working.midiOutput = slotMIDI.midiOutput;
        }
        slots[static_cast<size_t>(index)].Process(working);
        // Every later plug-in processes the previous one's output in place.
        working.inputs = context.outputs;
        anyRan = true;
    }
    if (!anyRan && context.outputs != nullptr)
    {
        if (context.inputs != nullptr)
            CopyAudioStreamsAndClearRest(*context.inputs, *context.outputs, context.samplesCount);
        else
            ClearAudioStreams(*context.outputs, context.samplesCount);
    }
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

} // namespace Mirren::Audio::DSP::Filters
