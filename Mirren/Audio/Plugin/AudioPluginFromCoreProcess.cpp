// The built-in plug-in's block: the caller's context copied with this plug-in's streams and
// events, then the same road of the internals as the VST3 process call.
#include "Mirren/Audio/Plugin/AudioPluginFromCore.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsBase.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "Mirren/System/PerformanceCounter.h"

#include <algorithm>

namespace Mirren::Audio::Plugin
{

namespace
{
// Bank select MSB, LSB and program change.
constexpr int kProgramMessageKinds = 3;
// At most one message per channel and request: the bound only guards the loops.
constexpr int kMIDIChannels = 16;

} // namespace

void CAudioPluginFromCore::CAudioProcessor::MapInputs(const DSP::CProcessContext& context,
                                                      int32_t samples) noexcept
{
    const int given = context.inputs != nullptr ? context.inputs->GetCount() : 0;
    for (size_t index = 0; index < inputStreams.size(); ++index)
    {
        DSP::CAudioStream& stream = inputStreams[index];
        if (static_cast<int>(index) < given)
        {
            const DSP::IAudioStream& source = context.inputs->GetAt(static_cast<int>(index));
            // Read only: the core never writes its inputs.
            stream = DSP::CAudioStream(const_cast<float*>(source.GetData()), samples, 0,
                                       source.GetIncrement());
            stream.SetSilent(source.IsSilent());
            continue;
        }
        stream = DSP::CAudioStream(&zeroSample, samples, 0, 0);
        stream.SetSilent(true);
    }
}

void CAudioPluginFromCore::CAudioProcessor::MapOutputs(const DSP::CProcessContext& context,
                                                       int32_t samples) noexcept
{
    const int given = context.outputs != nullptr ? context.outputs->GetCount() : 0;
    size_t scratch = 0;
    for (size_t index = 0; index < outputStreams.size(); ++index)
    {
        if (static_cast<int>(index) < given)
        {
            DSP::IAudioStream& target = context.outputs->GetAt(static_cast<int>(index));
            outputStreams[index] =
                DSP::CAudioStream(target.GetData(), samples, 0, target.GetIncrement());
            continue;
        }
        outputStreams[index] = DSP::CAudioStream(scratchOutputs[scratch++].data(), samples);
    }
}

void CAudioPluginFromCore::CAudioProcessor::Process(const DSP::CProcessContext& context) noexcept
{
    const int64_t callCount = context.callCount >= 0
                                  ? context.callCount
                                  : System::GetSystemPerformanceCounter().GetCount();
    const int32_t samples = context.samplesCount;
    const bool fits = samples >= 0 && samples <= std::max(setup.maxBlockSize, 0);
    if (!internals.BeginProcessBlock())
    {
        // Set-up or a reset holds the internals: silence and no MIDI, never a wait.
        if (context.outputs != nullptr && samples > 0)
            DSP::ClearAudioStreams(*context.outputs, samples);
        return;
    }
    DSP::CProcessContext copy = context;
    copy.callCount = callCount;
    blockEvents.Clear();
    if (context.midiLoopback == nullptr)
    {
        copy.midiLoopback = &internals.GetMIDILoopBack();
        if (internals.TakeQueuedMIDIEvents(blockEvents, std::max(samples, 0)))
        {
            if (context.midiInput != nullptr)
                static_cast<void>(blockEvents.ReceiveEvents(*context.midiInput));
            blockEvents.Seek(-1.0);
            copy.midiInput = &blockEvents.GetEvents();
        }
    }
    if (copy.midiInput != nullptr)
        internals.GetMIDIControl().HandleMIDIInputEvents(*copy.midiInput);
    internals.AdvanceMIDIHolds(std::max(samples, 0));
    internals.GetBypassManager().SetBypass(plainValues[0].load() > 0.5);
    // The core's scratch outputs hold the set-up's block: a longer block is not processed, and
    // its outputs are silence.
    if (!fits)
    {
        if (context.outputs != nullptr && samples > 0)
            DSP::ClearAudioStreams(*context.outputs, samples);
        blockEvents.Clear();
        internals.EndProcessBlock(0);
        return;
    }
    DSP::CAudioStreams inputs(static_cast<int>(inputStreams.size()), inputStreams.data(), false);
    DSP::CAudioStreams outputs(static_cast<int>(outputStreams.size()), outputStreams.data(),
                               false);
    // Channels the caller gives no stream for, or a caller without inputs, read silence: such
    // a block counts as silent.
    MapInputs(context, samples);
    copy.inputs = &inputs;
    if (context.outputs != nullptr)
    {
        MapOutputs(context, samples);
        copy.outputs = &outputs;
    }
    const DSP::IConstFilterPropertiesVariations* changes = internals.PrepareInputs(samples);
    if (context.inputChanges == nullptr)
        copy.inputChanges = changes;
    // A core without inputs hears silence: it may skip the block when it has nothing to play.
    internals.ProcessCore(copy, true);
    internals.AdvanceOutputSync(samples);
    if (changes != nullptr)
        internals.GetPropertiesVariations().Commit(true);
    internals.SyncDSPState();
    if (context.midiOutput != nullptr)
        SendInputMIDI(*context.midiOutput);
    const bool hasOutputs = internals.DispatchOutputUpdateIfDue();
    // The caller reads the output parameters as it reads them from a VST3 plug-in: each refresh
    // hands it the values the core published, not only the set-up's and the idle ticks'. Their
    // listeners hear of them on the editor's thread.
    if (hasOutputs)
        StoreOutputValues();
    if (hasOutputs && context.midiOutput != nullptr)
    {
        for (int index = 0; index < outputParams.GetCount(); ++index)
        {
            if (internals.GetMIDIControl().GetOutputParamMIDIEvent(index, scratchEvent))
                static_cast<void>(context.midiOutput->ReceiveEvent(scratchEvent));
        }
    }
    blockEvents.Clear();
    internals.EndProcessBlock(samples);
}

void CAudioPluginFromCore::CAudioProcessor::SendInputMIDI(MIDI::IMIDITarget& target) noexcept
{
    CAudioPluginMIDIControl& control = internals.GetMIDIControl();
    const int sending = control.IsMIDIOutForInputParamsEnabled() ? inputsCount : 0;
    for (int index = 0; index < sending; ++index)
    {
        for (int count = 0;
             count < kMIDIChannels && control.GetInputParamMIDIEvent(index, scratchEvent, 0);
             ++count)
            static_cast<void>(target.ReceiveEvent(scratchEvent));
    }
    // The program messages have a switch of their own.
    if (!control.IsMIDIOutForProgramChangeEnabled())
        return;
    for (int kind = 0; kind < kProgramMessageKinds; ++kind)
    {
        for (int request = 0; request < kMIDIChannels &&
                              control.GetProgramChangeMIDIEvent(kind, scratchEvent, request);
             ++request)
            static_cast<void>(target.ReceiveEvent(scratchEvent));
    }
}

} // namespace Mirren::Audio::Plugin
