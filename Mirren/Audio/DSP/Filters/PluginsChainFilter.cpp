// The plug-ins chain: slot descriptions and their metadata, bypass parameters, slot values, the
// serial run of the hosted plug-ins and the alignment of their latencies.
#include "Mirren/Audio/DSP/Filters/PluginsChainFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AutoAudioIOMappingFactory.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/Filters/RegisteredLoaderFactory.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/HostedPluginSlot.h"
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"
#include "Mirren/Audio/MIDI/MIDIRouterPort.h"
#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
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

// Runs hosted plug-ins one after another in place on the output streams, then delays the channels
// that took a shorter path so that all share the chain's total latency. Setup prepares the delays,
// spare streams and output view that ProcessBlock relies on. ProcessBlock applies the current
// inputs, runs the slots, aligns the latencies and applies the next inputs. UpdateInputs fills and
// empties the slots, which the latency, tail and MIDI queries also read. The passingThrough flag
// is set after a block that changed nothing and dropped when a slot or bypass value is applied.
constexpr double kBypassThreshold = 0.5;
// Stream length when the initialisation names no block size.
constexpr int32_t kDefaultBlockSize = 256;
// Shortest ring of the latency delays.
constexpr int32_t kMinimumDelayLength = 512;
// Latency the delays hold without allocating (about 0.7 s at 48 kHz): plug-ins loaded while
// the chain runs may add latency up to this much, or what the chain had at set-up if more.
constexpr int32_t kDelayStorage = 32768;

// An index past the end of the flags counts as unchanged, so a short set leaves the remaining
// slots as they are.
[[nodiscard]] bool IsFlagged(const IConstDirtyFlags& flags, int index) noexcept
{
    return index < flags.GetCount() && flags.GetAt(index).IsDirty();
}

} // namespace PluginsChainFilterLocal
} // namespace

// A negative slot count gives a chain without slots.
CPluginsChainFilter::CPluginsChainFilter(const IProcessInfo& processInfo, const Settings& settings)
    : slotsCount(std::max(settings.slotsCount, 0)),
      slots(std::make_unique<CHostedPluginSlot[]>(static_cast<size_t>(slotsCount))),
      processInfo(processInfo)
{
    // Copied into the member, so later slot changes do not need the settings. Without a mapper the
    // member keeps its default state.
    if (settings.ioMapper != nullptr)
        ioMapper = *settings.ioMapper;
    BuildSlotDescriptions(settings);
    if (settings.bypassParams)
        BuildBypassParams(settings.lockedEntry);
}

// The clone gets a fresh slot array of the same size and takes over no plug-in; its slots fill
// only when values are applied to it.
CPluginsChainFilter::CPluginsChainFilter(const CPluginsChainFilter& other)
    : CBaseCoreDSPFilter(other), slotsCount(other.slotsCount),
      slots(std::make_unique<CHostedPluginSlot[]>(static_cast<size_t>(slotsCount))),
      processInfo(other.processInfo), ioMapper(other.ioMapper),
      firstPluginIndex(other.firstPluginIndex)
{
    // Goes through the setter so that the clone builds a router port of its own for the same
    // router.
    SetMIDIRouter(other.midiRouter, other.firstPluginIndex);
    // Every slot of the clone is empty.
    SetLiveLatency(false);
}

// The delays, views and streams go first; then each slot lets go of its value.
CPluginsChainFilter::~CPluginsChainFilter() = default;

// Fills one metadata object first and then describes every slot with it, so all slots accept the
// same loaders and carry the same entry flags.
void CPluginsChainFilter::BuildSlotDescriptions(const Settings& settings)
{
    DataModel::Objects::CMTSharedMetadata metadata;
    if (settings.lockedEntry)
        metadata.SetLockedDefault(false);
    if (settings.readOnlyEntry)
        metadata.SetReadOnly();
    if (settings.referenceEntry)
        metadata.SetIsReference();
    AddRegisteredLoaderFactory(metadata, kSOLoaderName, kSOLoaderClassId);
    AddRegisteredLoaderFactory(metadata, kVST3LoaderName, kVST3LoaderClassId);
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

// Each parameter starts as a copy of one template. Three slots give "Bypass 1" to "Bypass 3",
// while a single slot keeps the plain "Bypass". When this is not called, inputParams gains no
// bypass entries and the bypass code finds nothing to apply.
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

// Replaces the port along with the router; a null router removes it. The first index is the
// router's number for slot 0 of this chain.
void CPluginsChainFilter::SetMIDIRouter(MIDI::CMIDIRouter* router, int32_t firstIndex)
{
    midiRouter = router;
    firstPluginIndex = firstIndex;
    routerPort = router == nullptr ? nullptr : std::make_unique<MIDI::CMIDIRouterPort>(*router);
}

// The index is not checked and must lie between 0 and slotsCount - 1.
CHostedPluginSlot& CPluginsChainFilter::GetSlot(int32_t index) noexcept
{
    return slots[static_cast<size_t>(index)];
}

// A value must exceed 0.5 to bypass, so 0.5 itself leaves the plug-in active. With no processor in
// the slot the value is dropped, which is why ApplySlotValue reads it from the set again after
// loading.
void CPluginsChainFilter::SetSlotBypass(int32_t index, double value) noexcept
{
    Plugin::IAudioProcessor* const processor = slots[static_cast<size_t>(index)].GetProcessor();
    if (processor != nullptr)
        processor->SetBypass(value > PluginsChainFilterLocal::kBypassThreshold);
}

void CPluginsChainFilter::ApplySlotValue(int32_t index,
                                         const IConstFilterProperties& inputs) noexcept
{
    // The slot takes its new value before anything else, because the channel limits and the bypass
    // state below belong to the plug-in that is in it afterwards.
    CHostedPluginSlot& slot = slots[static_cast<size_t>(index)];
    SharedCustomProperty* value = inputs.GetCustomPropertiesValues().GetAt(index);
    if (value == nullptr)
        slot.Empty();
    else
        slot.SetValue(*value);
    if (slot.HasPlugin())
    {
        Plugin::IAudioProcessor* const processor = slot.GetProcessor();
        const IProcessInfo* const layouts =
            processor != nullptr ? processor->GetProcessInfo() : nullptr;
        // The mapper picks channel counts from the plug-in's own layouts to suit those of the
        // chain, and the slot is held to them.
        if (layouts != nullptr)
        {
            CAudioInitRequest request;
            request.inputChannels = processInfo.GetInputsInfo().GetCount();
            request.outputChannels = processInfo.GetOutputsInfo().GetCount();
            CAudioInitRequest chosen;
            (void)ioMapper.MapChannels(chosen, *layouts, request);
            slot.SetChannelLimits(chosen.inputChannels, chosen.outputChannels);
        }
        else
        {
            // Replaces the limits that an earlier plug-in may have left in the slot.
            slot.SetChannelLimits(-1, -1);
        }
        // A newly loaded plug-in takes its slot's bypass state from the set, flagged or not.
        if (index < static_cast<int32_t>(inputParams.GetCount()) &&
            index < inputs.GetParamsValues().GetCount())
            SetSlotBypass(index, inputs.GetParamsValues().GetAt(index));
    }
    // Set for an empty slot as well. With 2 inputs and 6 outputs the value is 2.
    slot.SetFanOutChannels(std::min(inputChannels, outputChannels));
}

// Applies only flagged entries, slot values before bypass values, so that a flagged bypass reaches
// the plug-in loaded by the same set.
void CPluginsChainFilter::UpdateInputs(const IConstFilterProperties& inputs) noexcept
{
    // Slot values arrive complete after Initialize; earlier ones would be lost with its reset.
    if (sampleRate == 0.0)
        return;
    const IConstDirtyFlags& slotFlags = inputs.GetDirty(kInputKindCustomProperties);
    const int32_t slotValues =
        std::min(slotsCount, static_cast<int32_t>(inputs.GetCustomPropertiesValues().GetCount()));
    bool slotsChanged = false;
    for (int32_t index = 0; index < slotValues; ++index)
    {
        if (!PluginsChainFilterLocal::IsFlagged(slotFlags, index))
            continue;
        // The chain may now hold a plug-in, so the finding of an earlier block no longer counts.
        passingThrough = false;
        slotsChanged = true;
        ApplySlotValue(index, inputs);
    }
    // Before anything reads the latency again: a plug-in that arrives is asked from now on.
    if (slotsChanged)
        SetLiveLatency(HoldsAnyPlugin());
    const IConstDirtyFlags& paramFlags = inputs.GetDirty(kInputKindParams);
    // Bounded by the declared parameters too, so a chain built without bypass parameters skips the
    // loop.
    const int32_t params = std::min({slotsCount, static_cast<int32_t>(inputParams.GetCount()),
                                     static_cast<int32_t>(inputs.GetParamsValues().GetCount())});
    for (int32_t index = 0; index < params; ++index)
    {
        if (!PluginsChainFilterLocal::IsFlagged(paramFlags, index))
            continue;
        passingThrough = false;
        SetSlotBypass(index, inputs.GetParamsValues().GetAt(index));
    }
}

// The plug-ins run in series, so their latencies add up: 64 and 128 samples give 192.
int32_t CPluginsChainFilter::GetLiveLatency() const noexcept
{
    int32_t total = 0;
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        CHostedPluginSlot& slot = slots[static_cast<size_t>(index)];
        // Refreshes the slot before it is read, so a latency the plug-in has changed is picked up.
        // The method is const, but the constness does not extend to the slots behind the pointer.
        slot.UpdateLatency();
        if (slot.HasPlugin())
            total += slot.GetLatency();
    }
    return total;
}

// Tails add up along the series, 1000 and 500 giving 1500, but one negative tail makes the whole
// result -1, whatever the other slots report.
int32_t CPluginsChainFilter::GetTailLength() const noexcept
{
    int32_t total = 0;
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        const int32_t tail = slots[static_cast<size_t>(index)].GetTailLength();
        if (tail < 0)
            return -1;
        total += tail;
    }
    return total;
}

bool CPluginsChainFilter::IsProcessingAlwaysRequired() const noexcept
{
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        if (slots[static_cast<size_t>(index)].RequiresProcessingAlways())
            return true;
    }
    return false;
}

// Any loaded plug-in is enough, whether or not it makes use of MIDI.
bool CPluginsChainFilter::IsMIDIProcessingRequired() const noexcept
{
    return HoldsAnyPlugin();
}

bool CPluginsChainFilter::HoldsAnyPlugin() const noexcept
{
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        if (slots[static_cast<size_t>(index)].HasPlugin())
            return true;
    }
    return false;
}

void CPluginsChainFilter::Setup(const CFilterInitConfig& config, bool /*changed*/)
{
    passingThrough = false;
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        Plugin::IAudioProcessor* const processor = slots[static_cast<size_t>(index)].GetProcessor();
        if (processor != nullptr)
            processor->StartProcessing();
    }
    const int32_t inputs = std::max(inputChannels, 0);
    const int32_t outputs = std::max(outputChannels, 0);
    const int32_t widest = std::max(inputs, outputs);
    // One delay line per output is enough, as AlignLatencies works on the outputs alone.
    latencyDelay.Setup(PluginsChainFilterLocal::kMinimumDelayLength,
                       std::max(GetLatency(), PluginsChainFilterLocal::kDelayStorage), outputs);
    latencyDelay.Clear();
    // Only a negative size falls back to the default; 0 is taken as it stands.
    const int32_t blockSize =
        config.maxBlockSize < 0 ? PluginsChainFilterLocal::kDefaultBlockSize : config.maxBlockSize;
    // With 4 inputs and 2 outputs, two extra streams stand in for channels 2 and 3, so the
    // plug-ins can work in place on as many channels as the chain has inputs.
    extraStreams.resize(static_cast<size_t>(widest - outputs));
    for (auto& stream : extraStreams)
    {
        // Resizing keeps the streams of an earlier set-up, so only new places need one.
        if (stream == nullptr)
            stream = std::make_unique<CDynamicAudioStream>();
        stream->SetSamplesCount(blockSize, false);
    }
    // The plug-ins work in place on the chain's streams: each slot's map has scratch streams for
    // outputs that must not overwrite an input still to be read.
    for (int32_t index = 0; index < slotsCount; ++index)
        slots[static_cast<size_t>(index)].SetScratchStreams(widest, blockSize);
    outputView.Reserve(widest);
    outputView.SetCount(widest);
    // These entries stay until the next set-up. The ones before them belong to the caller's output
    // streams, which ProcessBlock enters for each block.
    for (int32_t extra = 0; extra < widest - outputs; ++extra)
        outputView.SetEntry(outputs + extra, *extraStreams[static_cast<size_t>(extra)]);
}

void CPluginsChainFilter::Uninitialize()
{
    for (int32_t index = 0; index < slotsCount; ++index)
    {
        // Only processing stops: the slots keep their plug-ins, and the next Setup starts them
        // again.
        Plugin::IAudioProcessor* const processor = slots[static_cast<size_t>(index)].GetProcessor();
        if (processor != nullptr)
            processor->StopProcessing();
    }
    extraStreams.clear();
    // Emptied along with the extra streams that its last entries stood for.
    outputView.Reserve(0);
    passingThrough = false;
}

void CPluginsChainFilter::AlignLatencies(const CProcessContext& context, int32_t total) noexcept
{
    // No slot holds a plug-in with latency: every channel's delay is 0, and the delay in place
    // would leave every sample as it is.
    if (total == 0)
    {
        // Reached on every block without latency, so the delay is told to settle even though no
        // samples pass through it.
        latencyDelay.SettleWithoutDelay();
        return;
    }
    const int32_t channels = latencyDelay.GetChannelCount();
    latencyDelay.SetDelay(total);
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        int32_t processed = 0;
        for (int32_t index = 0; index < slotsCount; ++index)
        {
            const CHostedPluginSlot& slot = slots[static_cast<size_t>(index)];
            if (slot.HasPlugin())
                processed += slot.GetChannelLatency(channel);
        }
        // Tops up what the channel has already been through: with a total of 192, a channel
        // delayed by only 64 waits another 128. The lower bound covers a channel whose slots
        // report more than the total.
        latencyDelay.SetChannelDelay(channel, std::max(total - processed, 0));
    }
    // Input and output are the same streams, so the alignment reworks what the plug-ins or the
    // plain copy left there.
    CProcessContext inPlace;
    inPlace.inputs = context.outputs;
    inPlace.outputs = context.outputs;
    inPlace.samplesCount = context.samplesCount;
    ProcessLatencyDelay(latencyDelay, inPlace);
}

void CPluginsChainFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    // Comes before the latency is read, so a plug-in arriving with this block already counts in
    // the total.
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetCurrent());
    // Read once, so the alignment and the pass-through decision below use the same figure.
    const int32_t total = GetLatency();
    if (context.outputs != nullptr)
    {
        // Setup reserved the view for the widest side; streams beyond that capacity are not
        // entered.
        const int32_t outputs = std::min(context.outputs->GetCount(), outputView.GetCapacity());
        for (auto& stream : extraStreams)
            stream->SetSamplesCount(context.samplesCount, false);
        for (int32_t channel = 0; channel < outputs; ++channel)
            outputView.SetEntry(channel, context.outputs->GetAt(channel));
    }
    CProcessContext working = context;
    working.outputs = &outputView;
    // The changes are meant for the chain itself, which has applied the current set above, so the
    // plug-ins do not see them.
    working.inputChanges = nullptr;
    working.midiOutput = nullptr;
    bool anyRan = false;
    for (int32_t index = 0; index < slotsCount && context.outputs != nullptr; ++index)
    {
        CHostedPluginSlot& slot = slots[static_cast<size_t>(index)];
        if (!slot.HasPlugin())
            continue;
        MIDI::CSlotMIDI slotMIDI;
        // Without a port each plug-in gets the chain's own MIDI input and no MIDI output.
        if (routerPort != nullptr)
        {
            // Slots are numbered across the router: with a first index of 4, this chain's second
            // slot is 5.
            routerPort->PrepareSlot(firstPluginIndex + index, context.midiInput,
                                    context.samplesCount, slotMIDI);
            working.midiInput = slotMIDI.events;
            working.midiOutput = slotMIDI.midiOutput;
        }
        slot.Process(working);
        // Every later plug-in processes the previous one's output in place.
        working.inputs = &outputView;
        // Bypass is not considered here, so a chain holding only bypassed plug-ins still counts as
        // having run and is not marked as passing through.
        anyRan = true;
    }
    if (context.outputs != nullptr)
    {
        // No plug-in has written the outputs, so they must be filled here: from the inputs if
        // there are any, otherwise with silence.
        if (!anyRan && context.inputs != nullptr)
            CopyAudioStreamsAndClearRest(*context.inputs, *context.outputs, context.samplesCount);
        else if (!anyRan)
            ClearAudioStreams(*context.outputs, context.samplesCount);
        AlignLatencies(context, total);
    }
    // Without a plug-in or latency the delay lines were cleared and every output is its input:
    // the same block in place would change nothing.
    passingThrough = !anyRan && total == 0 && context.inputChanges == nullptr &&
                     context.inputs != nullptr && context.outputs != nullptr &&
                     context.inputs->GetCount() >= context.outputs->GetCount();
    // Applied after the audio, so these values leave the block just processed alone and act from
    // the next one on.
    if (context.inputChanges != nullptr)
        UpdateInputs(context.inputChanges->GetNext());
}

} // namespace Mirren::Audio::DSP::Filters
