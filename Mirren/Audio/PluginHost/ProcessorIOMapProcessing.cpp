// One block of a hosted processor run through a slot's channel map: which slot channels its
// inputs read, where its outputs go, and what the slot outputs it does not feed receive.
#include "Mirren/Audio/DSP/AudioProcessor.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/LeadingAudioStreams.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/ProcessorIOMap.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{
namespace
{

// The channels an automatic side hands the processor: the slot's limit, else the processor's
// configuration, capped by the block's streams (when there are any) and by the processor.
int GetAutomaticSlotChannels(int limit, int processorChannels, int slotChannels,
                             bool hasSlotStreams) noexcept
{
    // With no limit, a stereo processor on a one-channel slot gets 1 channel; with a limit of 8
    // and no slot streams it gets its own 2.
    int count = limit >= 0 ? limit : processorChannels;
    if (hasSlotStreams)
        count = std::min(count, slotChannels);
    return std::max(std::min(count, processorChannels), 0);
}

} // namespace

void CProcessorIOMap::Process(Plugin::IAudioProcessor& processor,
                              const DSP::CProcessContext& context, int32_t maxInputs,
                              int32_t maxOutputs) noexcept
{
    // Without scratch streams, each output bound for a slot channel is written straight to it,
    // even where another input reads that channel in place.
    Process(processor, context, nullptr, maxInputs, maxOutputs);
}

void CProcessorIOMap::Process(Plugin::IAudioProcessor& processor,
                              const DSP::CProcessContext& context, DSP::IAudioStreams* spareOutputs,
                              int32_t maxInputs, int32_t maxOutputs) noexcept
{
    const int samples = context.samplesCount;
    // One silent stream is enough for all inputs that have no slot channel.
    DSP::CEmptyStreams silentInputs(1, samples);
    // The spare streams take plug-in outputs that have no slot channel. Length and silent mark are
    // set anew for each block, since the block length may change and the processor may have
    // written to them.
    const int spareCount = spareView.GetCapacity();
    for (int index = 0; index < spareCount; ++index)
    {
        DSP::CEmptyStream& spare = spareStreams[static_cast<size_t>(index)];
        spare.SetSamplesCount(samples);
        spare.SetSilent(true);
        spareView.SetEntry(index, spare);
    }
    spareView.SetCount(spareCount);

    // Without a configuration both counts are 0, so an automatic side hands over no channels.
    const DSP::IIOConfiguration* configuration = processor.GetIOConfiguration();
    const int processorInputs =
        configuration == nullptr ? 0 : configuration->GetInputsInfo().GetCount();
    const int processorOutputs =
        configuration == nullptr ? 0 : configuration->GetOutputsInfo().GetCount();
    const int slotInputs = context.inputs == nullptr ? 0 : context.inputs->GetCount();
    const int slotOutputs = context.outputs == nullptr ? 0 : context.outputs->GetCount();
    const int automaticInputs =
        GetAutomaticSlotChannels(maxInputs, processorInputs, slotInputs, context.inputs != nullptr);
    const int automaticOutputs = GetAutomaticSlotChannels(maxOutputs, processorOutputs, slotOutputs,
                                                          context.outputs != nullptr);

    // Only this copy gets the replaced streams; the distribution after the call still needs the
    // slot's own from context.
    DSP::CProcessContext pluginContext = context;
    DSP::CLeadingInputs leadingInputs(context.inputs, automaticInputs);
    DSP::CLeadingOutputs leadingOutputs(context.outputs, automaticOutputs);
    if (context.inputs != nullptr)
    {
        if (inputsCount < 0)
        {
            pluginContext.inputs = &leadingInputs;
        }
        else
        {
            for (int index = 0; index < inputsCount; ++index)
            {
                const int channel = GetInputMap(index);
                // Map {1, -1} on a two-channel slot lets input 0 read channel 1 and input 1 read
                // silence. A channel the slot lacks in this block is treated like -1.
                if (channel >= 0 && channel < slotInputs)
                    inputView.SetEntry(index, context.inputs->GetAt(channel));
                else
                    inputView.SetEntry(index, silentInputs.GetAt(0));
            }
            inputView.SetCount(inputsCount);
            pluginContext.inputs = &inputView;
        }
    }
    if (context.outputs != nullptr)
    {
        if (outputsCount < 0)
        {
            pluginContext.outputs = &leadingOutputs;
        }
        else
        {
            const int spareOutputsCount = spareOutputs == nullptr ? 0 : spareOutputs->GetCount();
            for (int index = 0; index < outputsCount; ++index)
            {
                const int channel = GetOutputMap(index);
                if (channel < 0 || channel >= slotOutputs)
                {
                    // The processor still gets a stream to write to, but what it writes there is
                    // not passed on.
                    outputView.SetEntry(index, spareView.GetAt(index));
                    continue;
                }
                // With inputs {0, 1} and outputs {1, 0} run in place, output 0 goes to channel 1,
                // which input 1 reads. It therefore writes to scratch stream 1, and the loop after
                // the call copies that to the slot. Scratch streams are indexed by slot channel,
                // not by plug-in output.
                const int reader = channel < slotInputs ? GetInputReader(channel) : -1;
                // Written in place, this output would overwrite what another input still reads.
                if (reader >= 0 && reader != index && channel < spareOutputsCount &&
                    DSP::AudioStreamsOverlap(context.inputs->GetAt(channel),
                                             context.outputs->GetAt(channel)))
                    outputView.SetEntry(index, spareOutputs->GetAt(channel));
                else
                    outputView.SetEntry(index, context.outputs->GetAt(channel));
            }
            outputView.SetCount(outputsCount);
            pluginContext.outputs = &outputView;
        }
    }

    processor.Process(pluginContext);

    if (context.outputs == nullptr)
        return;
    // Sources from this number up count as no source, so those slot outputs are passed through or
    // silenced.
    const int fed = outputsCount < 0 ? automaticOutputs : outputsCount;
    const DSP::IAudioStreams& processed = *pluginContext.outputs;
    for (int channel = 0; channel < slotOutputs; ++channel)
    {
        DSP::IAudioStream& output = context.outputs->GetAt(channel);
        // On an automatic side channel n comes from output n; otherwise the reverse map names the
        // highest output bound for the channel, which wins if several are.
        const int source = outputsCount < 0 ? channel : GetOutputSource(channel);
        if (source < 0 || source >= fed)
        {
            // With two slot inputs, four slot outputs and the output map {0}, channel 1 receives
            // input 1 and channels 2 and 3 are silenced. With muteUnusedChannels on, channel 1 is
            // silenced too.
            if (channel < slotInputs && !muteUnusedChannels)
                DSP::CopyAudioStream(context.inputs->GetAt(channel), output, samples);
            else
                DSP::SilenceAudioStream(output);
        }
        else if (source < processed.GetCount())
            DSP::CopyAudioStream(processed.GetAt(source), output, samples);
    }
}

} // namespace Mirren::Audio::DSP
