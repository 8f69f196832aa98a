// Running a hosted plug-in inside a filter's block: channel caps, pass-through or silence of the
// channels the plug-in does not write, fan-out of a mono output, latency per output channel.
#include "Mirren/Audio/DSP/HostedPluginSlot.h"

#include "Mirren/Audio/DSP/AudioPlugin.h"
#include "Mirren/Audio/DSP/AudioProcessingOptions.h"
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/DynamicAudioStream.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/LeadingAudioStreams.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/ProcessorIOMapInterface.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// The category codes (of the filter product info) of plug-ins that make sound without input: an
// instrument, and the two codes that hosts read as a generator.
constexpr int kInstrumentCategory = 1;
constexpr int kGeneratorCategory = 2;
constexpr int kOtherGeneratorCategory = 12;

[[nodiscard]] int GetProcessorInputsCount(const Plugin::IAudioProcessor& processor) noexcept
{
    // Without a configuration the plug-in counts as having no channels on this side.
    const IIOConfiguration* configuration = processor.GetIOConfiguration();
    return configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
}

[[nodiscard]] int GetProcessorOutputsCount(const Plugin::IAudioProcessor& processor) noexcept
{
    const IIOConfiguration* configuration = processor.GetIOConfiguration();
    return configuration == nullptr ? 0 : configuration->GetOutputsInfo().GetCount();
}

// The channels handed to the plug-in on one side: its own count, capped by the slot's limit
// (-1: none) and by the streams the block has (when it has any).
template<class Streams>
[[nodiscard]] int CapChannels(int count, int limit, const Streams* streams) noexcept
{
    // A count of 6 with limit 2 and 8 streams gives 2; with limit −1 it stays 6.
    if (limit >= 0)
        count = std::min(count, limit);
    if (streams != nullptr)
        count = std::min(count, streams->GetCount());
    return std::max(count, 0);
}

} // namespace

// Spare output streams lent to the channel map, with the block size they were sized for.
struct CHostedPluginSlot::CScratchStreams
{
    CDynamicAudioStreams streams;
    int32_t maxBlockSize = 0;
};

CHostedPluginSlot::CHostedPluginSlot() noexcept = default;

// Defined where CScratchStreams is complete, since destroying scratch needs the whole type.
CHostedPluginSlot::~CHostedPluginSlot()
{
    Empty();
}

void CHostedPluginSlot::SetScratchStreams(int32_t channels, int32_t maxBlockSize)
{
    // Dropping the scratch is allowed: Process then hands the channel map no spare outputs.
    if (channels <= 0 || maxBlockSize <= 0)
    {
        scratch.reset();
        return;
    }
    if (scratch == nullptr)
        scratch = std::make_unique<CScratchStreams>();
    scratch->streams.SetCount(channels, false);
    for (int channel = 0; channel < channels; ++channel)
        scratch->streams.GetVector()[channel].SetSamplesCount(maxBlockSize, false);
    // Process compares each block with this size before it uses the streams, so it must match the
    // capacity set above.
    scratch->maxBlockSize = maxBlockSize;
}

void CHostedPluginSlot::Init() noexcept
{
    Empty();
    // Empty leaves latency, fan-out and limits alone, so they go back to their defaults here: a
    // fan-out of 1 copies nothing and −1 means no limit.
    latency = 0;
    fanOutChannels = 1;
    maxInputs = -1;
    maxOutputs = -1;
}

void CHostedPluginSlot::Empty() noexcept
{
    // plugin, ioMap and processingOptions are views into the object that value holds. All are
    // cleared before the reference is released, so none is left pointing into an object that the
    // release may destroy.
    SharedCustomProperty* released = value;
    value = nullptr;
    plugin = nullptr;
    ioMap = nullptr;
    processingOptions = nullptr;
    if (released != nullptr)
        released->Release();
}

void CHostedPluginSlot::SetValue(SharedCustomProperty& newValue) noexcept
{
    // The new reference is taken before the old one is dropped, so setting the value already held
    // cannot destroy it in between.
    newValue.AddRef();
    // Property values are shared read-only between threads, but the hosted plug-in they hold is
    // the processing object of exactly one slot, which is why its parts are asked for writable.
    auto& object = const_cast<DataModel::Objects::IDynamicPropertyValue&>(newValue.Get());
    plugin = Runtime::QueryInterface<Plugin::IAudioPlugin>(&object);
    ioMap = Runtime::QueryInterface<IProcessorIOMap>(&object);
    processingOptions = Runtime::QueryInterface<Plugin::IAudioProcessingOptions>(&object);
    // The latency of the previous plug-in no longer applies; UpdateLatency has to run before the
    // new one's is reported.
    latency = 0;
    SharedCustomProperty* previous = value;
    value = &newValue;
    if (previous != nullptr)
        previous->Release();
}

Plugin::IAudioProcessor* CHostedPluginSlot::GetProcessor() const noexcept
{
    // Null both for an empty slot and for a plug-in without a processor, so each caller checks the
    // result.
    return plugin == nullptr ? nullptr : plugin->GetAudioProcessor();
}

void CHostedPluginSlot::SetChannelLimits(int32_t newMaxInputs, int32_t newMaxOutputs) noexcept
{
    maxInputs = newMaxInputs;
    maxOutputs = newMaxOutputs;
}

void CHostedPluginSlot::SetFanOutChannels(int32_t count) noexcept
{
    // The count includes channel 0: a value of 2 makes one copy, onto channel 1.
    fanOutChannels = count;
}

void CHostedPluginSlot::UpdateLatency() noexcept
{
    // A latency of 0 or more in the processing options takes precedence over the processor's own;
    // a negative one defers to the processor.
    if (processingOptions != nullptr && processingOptions->GetLatency() >= 0)
    {
        latency = processingOptions->GetLatency();
        return;
    }
    const Plugin::IAudioProcessor* processor = GetProcessor();
    // A plug-in that reports a negative latency is read as having none.
    latency = processor == nullptr ? 0 : std::max(processor->GetLatency(), 0);
}

int32_t CHostedPluginSlot::GetTailLength() const noexcept
{
    // −1 stands for a tail without end, and the options can declare it whatever length the
    // processor reports.
    if (processingOptions != nullptr && processingOptions->IsInfiniteTail())
        return -1;
    const Plugin::IAudioProcessor* processor = GetProcessor();
    return processor == nullptr ? 0 : processor->GetTailLength();
}

int32_t CHostedPluginSlot::GetChannelLatency(int32_t channel) const noexcept
{
    if (plugin == nullptr || latency == 0)
        return latency;
    if (channel < 0)
        return 0;
    // With mapped outputs the map decides: a channel with a negative source gets nothing from the
    // plug-in and so has no delay.
    if (HasCustomOutputs())
        return ioMap->GetOutputSource(channel) >= 0 ? latency : 0;
    const Plugin::IAudioProcessor* processor = GetProcessor();
    if (processor == nullptr)
        return 0;
    int outputs = GetProcessorOutputsCount(*processor);
    if (maxOutputs >= 0)
        outputs = std::min(outputs, maxOutputs);
    // A mono output counts as written on all the channels it is fanned out to. With latency 64 and
    // a fan-out of 2, channels 0 and 1 report 64 and channel 2 reports 0, because passed-through
    // channels are not delayed.
    const int writtenChannels = outputs == 1 ? fanOutChannels : outputs;
    return channel < writtenChannels ? latency : 0;
}

bool CHostedPluginSlot::RequiresProcessingAlways() const noexcept
{
    if (plugin == nullptr)
        return false;
    const IConstFilterProductInfo* info = plugin->GetProductInfo();
    if (info == nullptr)
        return false;
    const int category = info->GetCategory();
    // These plug-ins can sound while their input is silent, so silent input is no reason to skip
    // them.
    return category == kInstrumentCategory || category == kGeneratorCategory ||
           category == kOtherGeneratorCategory;
}

bool CHostedPluginSlot::HasCustomOutputs() const noexcept
{
    // −1 means that the map leaves the outputs in the plug-in's own layout; a count of 0 is still
    // a custom layout.
    return ioMap != nullptr && ioMap->GetOutputsCount() != -1;
}

bool CHostedPluginSlot::IsSilencingRest() const noexcept
{
    return ioMap != nullptr && ioMap->IsMuteUnusedChannels();
}

void CHostedPluginSlot::Process(const CProcessContext& context) noexcept
{
    Plugin::IAudioProcessor* processor = GetProcessor();
    // Without a processor the outputs are left as they are, neither copied nor silenced.
    if (processor == nullptr)
        return;
    const bool silenceRest = IsSilencingRest();
    // A custom layout on one side is enough to hand the whole block to the map; only −1 on both
    // sides leads to ProcessDirect.
    if (ioMap != nullptr && (ioMap->GetInputsCount() != -1 || ioMap->GetOutputsCount() != -1))
    {
        IAudioStreams* spareOutputs = nullptr;
        // A block longer than the reserved size would have to grow the streams on the processing
        // thread, so the map gets null instead.
        if (scratch != nullptr && context.samplesCount <= scratch->maxBlockSize)
        {
            // Within the capacity sized in advance: nothing is allocated.
            for (int channel = 0; channel < scratch->streams.GetCount(); ++channel)
                scratch->streams.GetVector()[channel].SetSamplesCount(context.samplesCount, false);
            spareOutputs = &scratch->streams;
        }
        ioMap->Process(*processor, context, spareOutputs, maxInputs, maxOutputs);
    }
    else
        ProcessDirect(*processor, context, silenceRest);
    // Runs after the plug-in has filled channel 0, and also when the map customised the inputs
    // alone. Custom outputs already place each channel, and a map that mutes unused channels wants
    // them silent, not copied.
    if (!HasCustomOutputs() && !silenceRest)
        FanOut(*processor, context);
}

void CHostedPluginSlot::ProcessDirect(Plugin::IAudioProcessor& processor,
                                      const CProcessContext& context, bool silenceRest) noexcept
{
    const int inputs = CapChannels(GetProcessorInputsCount(processor), maxInputs, context.inputs);
    const int outputs =
        CapChannels(GetProcessorOutputsCount(processor), maxOutputs, context.outputs);
    // A missing vector stays missing: an instrument or generator runs without inputs.
    CLeadingInputs leadingInputs(context.inputs, inputs);
    CLeadingOutputs leadingOutputs(context.outputs, outputs);
    // The other fields of the context reach the plug-in unchanged. The leading views live on this
    // call's stack, so the pointers to them hold only until Process returns.
    CProcessContext pluginContext = context;
    if (context.inputs != nullptr)
        pluginContext.inputs = &leadingInputs;
    if (context.outputs != nullptr)
        pluginContext.outputs = &leadingOutputs;
    processor.Process(pluginContext);
    if (context.outputs == nullptr)
        return;
    const int slotInputs = context.inputs == nullptr ? 0 : context.inputs->GetCount();
    // A plug-in with 2 outputs in a block of 6 output and 4 input streams leaves channels 2 to 5:
    // 2 and 3 pass their input through, while 4 and 5 have none and are silenced. With silenceRest
    // all four are silenced.
    for (int channel = outputs; channel < context.outputs->GetCount(); ++channel)
    {
        IAudioStream& output = context.outputs->GetAt(channel);
        if (channel < slotInputs && !silenceRest)
            CopyAudioStream(context.inputs->GetAt(channel), output, context.samplesCount);
        else
            SilenceAudioStream(output);
    }
}

void CHostedPluginSlot::FanOut(const Plugin::IAudioProcessor& processor,
                               const CProcessContext& context) noexcept
{
    // The plug-in's own layout decides, before any cap: only a mono plug-in fans out.
    if (GetProcessorOutputsCount(processor) != 1 || context.outputs == nullptr ||
        context.outputs->GetCount() < 1)
        return;
    // With 6 output streams and a fan-out of 4, channels 1 to 3 receive channel 0, replacing any
    // input that ProcessDirect passed through; channels 4 and 5 keep what they hold.
    const int lastChannel = std::min(context.outputs->GetCount(), fanOutChannels);
    const IAudioStream& source = context.outputs->GetAt(0);
    for (int channel = 1; channel < lastChannel; ++channel)
        CopyAudioStream(source, context.outputs->GetAt(channel), context.samplesCount);
}

} // namespace Mirren::Audio::DSP
