// The process call: the host's block turned into one framework block, run through the
// internals, and the host's buffers and flags left as hosts expect.
#include "MirrenExt/VST3Plugin/VST3Plug.h"

#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterBypassManager.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/DSP/IOConfigurationQueries.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/MIDI/MIDIMessage.h"
#include "Mirren/Audio/Plugin/AudioPluginMIDIControl.h"
#include "MirrenExt/VST3Plugin/VST3Controller.h"
#include "MirrenExt/VST3Plugin/VST3ParamsAdapter.h"
#include "MirrenExt/VST3Plugin/VST3TransportInfo.h"
#include "Mirren/Audio/VST3Boundary/VST3Utils.h"
#include "Mirren/System/PerformanceCounter.h"

#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace MirrenExt::VST3Plugin
{
namespace
{
namespace DSP = Mirren::Audio::DSP;
using Steinberg::Vst::AudioBusBuffers;

constexpr int kMIDIChannels = CVST3Controller::kMIDIChannels;
constexpr int kControllersPerChannel = CVST3Controller::kControllersPerChannel;
constexpr int kChannelPressureIndex = 128;
constexpr int kPitchBendIndex = 129;
constexpr double kPitchBendSteps = 16383.0;
// Bank select MSB, bank select LSB and program change.
constexpr int kProgramMessageKinds = 3;
// About 50 ms at 44.1 or 48 kHz.
constexpr int32_t kTailRefreshSamples = 2048;
// A request that waits for the host's main thread is reported again this often, about 50 ms.
constexpr int32_t kRequestReportSamples = 2048;

uint8_t ToSevenBits(double value) noexcept
{
    const double scaled = std::trunc(value * 127.0 + 0.5);
    return static_cast<uint8_t>(scaled < 0.0 ? 0 : (scaled > 127.0 ? 127 : scaled));
}

bool IsSilentBit(const AudioBusBuffers& bus, int channel) noexcept
{
    return channel < 64 && (bus.silenceFlags & (Steinberg::uint64{1} << channel)) != 0;
}

bool HasChannels(const AudioBusBuffers& bus) noexcept
{
    return bus.channelBuffers32 != nullptr && bus.numChannels > 0;
}

void ClearChannel(float* channel, int32_t samples) noexcept
{
    if (channel != nullptr && samples > 0)
        std::memset(channel, 0, static_cast<size_t>(samples) * sizeof(float));
}

bool IsSilentChannel(const float* channel, int32_t samples) noexcept
{
    // Sixteen samples a step: any sample that is neither +0 nor -0 (a NaN included) ends the
    // scan, as comparing one sample at a time does.
    const __m128 zero = _mm_setzero_ps();
    int32_t index = 0;
    for (; index + 16 <= samples; index += 16)
    {
        const __m128 first = _mm_cmpneq_ps(_mm_loadu_ps(channel + index), zero);
        const __m128 second = _mm_cmpneq_ps(_mm_loadu_ps(channel + index + 4), zero);
        const __m128 third = _mm_cmpneq_ps(_mm_loadu_ps(channel + index + 8), zero);
        const __m128 fourth = _mm_cmpneq_ps(_mm_loadu_ps(channel + index + 12), zero);
        if (_mm_movemask_ps(_mm_or_ps(_mm_or_ps(first, second), _mm_or_ps(third, fourth))) != 0)
            return false;
    }
    for (; index < samples; ++index)
    {
        if (channel[index] != 0.0f)
            return false;
    }
    return true;
}

uint64_t ChannelBit(Steinberg::int32 channel) noexcept
{
    return channel < 64 ? Steinberg::uint64{1} << channel : 0;
}

// Every channel zeroed and flagged silent.
void ClearHostOutputs(Steinberg::Vst::ProcessData& data) noexcept
{
    for (Steinberg::int32 bus = 0; data.outputs != nullptr && bus < data.numOutputs; ++bus)
    {
        AudioBusBuffers& buffers = data.outputs[bus];
        buffers.silenceFlags = 0;
        for (Steinberg::int32 channel = 0; HasChannels(buffers) && channel < buffers.numChannels;
             ++channel)
        {
            ClearChannel(buffers.channelBuffers32[channel], data.numSamples);
            buffers.silenceFlags |= ChannelBit(channel);
        }
    }
}
} // namespace

void CVST3Plug::SetZeroSource(DSP::CAudioStream& stream, int32_t samples) noexcept
{
    stream = DSP::CAudioStream(&zeroSample, samples, 0, 0);
    stream.SetSilent(true);
}

void CVST3Plug::SetScratch(size_t index, int32_t samples) noexcept
{
    outputStreams[index] = DSP::CAudioStream(scratchOutputs[index].data(), samples, 0, 1);
}

Steinberg::tresult PLUGIN_API CVST3Plug::process(Steinberg::Vst::ProcessData& data)
{
    const int64_t callCount = Mirren::System::GetSystemPerformanceCounter().GetCount();
    const int32_t samples = data.numSamples;
    // Buffers are sized by the set-up: a block without one, or longer than announced, is
    // answered with silence rather than processed out of bounds.
    if (!IsInitialized() || samples < 0 || samples > appliedSetup.maxBlockSize)
    {
        ClearHostOutputs(data);
        return Steinberg::kResultOk;
    }
    if (!BeginProcessBlock())
    {
        // Set-up or a reset holds the internals: the block is silence and sends no MIDI, and
        // never waits. The host sends each parameter change once: the values are kept.
        ApplyParameterChanges(data.inputParameterChanges);
        blockEvents.Clear();
        ClearHostOutputs(data);
        return Steinberg::kResultOk;
    }
    blockEvents.Clear();
    static_cast<void>(TakeQueuedMIDIEvents(blockEvents, samples));
    ApplyParameterChanges(data.inputParameterChanges);
    AddInputEvents(data.inputEvents);
    // Shows every event, sorted by time; events of equal time keep their order.
    blockEvents.Seek(-1.0);
    OfferEventsToMIDIControl(samples);
    // After MIDI control: a controller assigned to "Bypass" acts in the block that brought it.
    GetBypassManager().SetBypass(ReadBypass());
    MapInputs(data);
    MapOutputs(data);
    const DSP::IConstFilterPropertiesVariations* changes = PrepareInputs(samples);

    DSP::CAudioStreams inputs(static_cast<int>(inputStreams.size()), inputStreams.data(), false);
    DSP::CAudioStreams outputs(static_cast<int>(outputStreams.size()), outputStreams.data(),
                               false);
    midiOutput.Bind(data.outputEvents);
    midiOutput.KeepUnfinishedMessage();
    const CVST3TransportInfo transport(data.processContext);
    DSP::CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = samples;
    context.inputChanges = changes;
    context.midiInput = &blockEvents.GetEvents();
    context.midiOutput = &midiOutput;
    context.midiLoopback = &GetMIDILoopBack();
    context.transport = data.processContext != nullptr ? &transport : nullptr;
    context.callCount = callCount;
    context.offline = data.processMode == Steinberg::Vst::kOffline;
    ProcessCore(context, false);

    AdvanceOutputSync(samples);
    if (changes != nullptr)
        GetPropertiesVariations().Commit(true);
    SyncDSPState();
    blockEvents.Clear();
    // A block of 0 samples is the host asking for the outputs now.
    const bool isFlush = samples == 0;
    const bool hasOutputs = isFlush ? DispatchOutputUpdate() : DispatchOutputUpdateIfDue();
    if (hasOutputs)
        controller->TakeOutputValues(GetCore()->GetOutputParamsValues());
    SendOutputMIDI(hasOutputs);
    ReportToHost(data.outputParameterChanges, samples);
    if (outputStreams.empty())
        PassThroughWithoutOutputs(data);
    UpdateLatencyAfterBlock(samples);
    SilenceUndrivenOutputs(data);
    midiOutput.Unbind();
    EndProcessBlock(samples);
    return Steinberg::kResultOk;
}

bool CVST3Plug::ReadBypass() noexcept
{
    // Read before the value: a change made meanwhile moves it again, and the next block reads
    // the value once more. Every change of a plain value, from any side, moves it.
    const uint64_t revision =
        controller->GetInputAdapters().GetRevision().load(std::memory_order_acquire);
    if (hasBypassRead && revision == bypassRevision)
        return isBypassed;
    bypassRevision = revision;
    hasBypassRead = true;
    isBypassed = controller->IsBypassed();
    return isBypassed;
}

void CVST3Plug::OfferEventsToMIDIControl(int32_t samples) noexcept
{
    GetMIDIControl().HandleMIDIInputEvents(blockEvents.GetEvents());
    FindRequestCarrier();
    // Once here and once more with the output clock: a gesture MIDI opened is counted down
    // twice per block.
    AdvanceMIDIHolds(samples);
}

void CVST3Plug::FindRequestCarrier() noexcept
{
    if (!GetOptions().hostRequestsOnMainThread || !GetMIDIControl().HasPendingRequests())
        return;
    // The last program change of the block, else its last control change (a preset or bank
    // step's trigger), as the parameter a host sends it as.
    const Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>& events =
        blockEvents.GetEvents();
    int64_t controlId = -1;
    double controlValue = 0.0;
    for (int index = events.GetCount() - 1; index >= 0; --index)
    {
        const Mirren::Audio::MIDI::IConstMIDIEvent& event = events.GetAt(index);
        const int channel = Mirren::Audio::MIDI::GetChannel(event) - 1;
        const int data1 = Mirren::Audio::MIDI::GetData1(event);
        if (channel < 0 || channel >= kMIDIChannels || data1 < 0)
            continue;
        const Mirren::Audio::MIDI::MIDIMessageKind kind =
            Mirren::Audio::MIDI::GetMessageKind(event);
        if (kind == Mirren::Audio::MIDI::kProgramChange)
        {
            requestCarrierId = controller->GetProgramChangeBaseId() + channel;
            requestCarrierValue = data1 / 127.0;
            return;
        }
        const int data2 = Mirren::Audio::MIDI::GetData2(event);
        if (kind == Mirren::Audio::MIDI::kControlChange && controlId < 0 && data2 >= 0)
        {
            controlId = controller->GetControllerBaseId() +
                        int64_t{kControllersPerChannel} * channel + data1;
            controlValue = data2 / 127.0;
        }
    }
    if (controlId >= 0)
    {
        requestCarrierId = controlId;
        requestCarrierValue = controlValue;
    }
}

void CVST3Plug::ReportToHost(Steinberg::Vst::IParameterChanges* outputs, int32_t samples) noexcept
{
    if (outputs == nullptr)
        return;
    controller->ReportOwedValues(*outputs);
    ReportMainThreadCall(*outputs, samples);
    if (!GetOptions().hostRequestsOnMainThread || !GetMIDIControl().HasPendingRequests())
    {
        requestSamplesWaited = -1;
        return;
    }
    if (requestSamplesWaited >= 0 && requestSamplesWaited < kRequestReportSamples)
    {
        requestSamplesWaited += samples;
        return;
    }
    requestSamplesWaited = 0;
    if (requestCarrierId < 0)
        return;
    Steinberg::int32 index = 0;
    if (Steinberg::Vst::IParamValueQueue* queue =
            outputs->addParameterData(static_cast<Steinberg::Vst::ParamID>(requestCarrierId), index))
        static_cast<void>(queue->addPoint(0, requestCarrierValue, index));
}

void CVST3Plug::ReportMainThreadCall(Steinberg::Vst::IParameterChanges& outputs,
                                     int32_t samples) noexcept
{
    const bool isWaiting =
        !invoker.IsServedByRunLoop() &&
        (invoker.HasPending() || latencyChanged.load() || updatePending.load() ||
         (GetOptions().hostRequestsOnMainThread && GetMIDIControl().HasPendingRequests()));
    if (!isWaiting)
    {
        callSamplesWaited = -1;
        return;
    }
    if (callSamplesWaited >= 0 && callSamplesWaited < kRequestReportSamples)
    {
        callSamplesWaited += samples;
        return;
    }
    Steinberg::int32 index = 0;
    Steinberg::Vst::IParamValueQueue* queue = outputs.addParameterData(
        static_cast<Steinberg::Vst::ParamID>(controller->GetMainThreadCallId()), index);
    // A full list: the next block tries again.
    const double value = callValue > 0.5 ? 0.0 : 1.0;
    if (queue == nullptr || queue->addPoint(0, value, index) != Steinberg::kResultOk)
        return;
    callValue = value;
    callSamplesWaited = 0;
}

void CVST3Plug::SendOutputMIDI(bool hasOutputs) noexcept
{
    Mirren::Audio::Plugin::CAudioPluginMIDIControl& control = GetMIDIControl();
    if (control.IsMIDIOutForInputParamsEnabled())
    {
        // At most one message per channel and request: the bound only guards the loop.
        for (int index = 0; index < GetInputParamsInfo().GetCount(); ++index)
        {
            for (int count = 0;
                 count < kMIDIChannels && control.GetInputParamMIDIEvent(index, scratchEvent, 0);
                 ++count)
                static_cast<void>(midiOutput.ReceiveEvent(scratchEvent));
        }
        for (int kind = 0; kind < kProgramMessageKinds; ++kind)
        {
            for (int request = 0; request < kMIDIChannels &&
                                  control.GetProgramChangeMIDIEvent(kind, scratchEvent, request);
                 ++request)
                static_cast<void>(midiOutput.ReceiveEvent(scratchEvent));
        }
    }
    if (!hasOutputs)
        return;
    for (int index = 0; index < GetOutputParamsInfo().GetCount(); ++index)
    {
        if (control.GetOutputParamMIDIEvent(index, scratchEvent))
            static_cast<void>(midiOutput.ReceiveEvent(scratchEvent));
    }
}

void CVST3Plug::ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept
{
    if (changes == nullptr)
        return;
    const Steinberg::int32 queues = changes->getParameterCount();
    for (Steinberg::int32 queueIndex = 0; queueIndex < queues; ++queueIndex)
    {
        Steinberg::Vst::IParamValueQueue* queue = changes->getParameterData(queueIndex);
        if (queue == nullptr)
            continue;
        const Steinberg::Vst::ParamID id = queue->getParameterId();
        const Steinberg::int32 points = queue->getPointCount();
        Steinberg::int32 offset = 0;
        Steinberg::Vst::ParamValue value = 0.0;
        // Only the last point reaches the plug-in parameter: the internals ramp towards it.
        CVST3ParamsAdapter& inputs = controller->GetInputAdapters();
        const auto inputsCount = static_cast<Steinberg::Vst::ParamID>(inputs.GetAdaptersCount());
        CConstVST3ParamsAdapter& outputs = controller->GetOutputAdapters();
        if (points > 0 && queue->getPoint(points - 1, offset, value) == Steinberg::kResultOk)
        {
            if (id < inputsCount)
            {
                CVST3ParamAdapter& input = inputs.GetAdapter(static_cast<int>(id));
                if (input.IsHostsOwnChange(input.SetNormalizedFromHost(value)))
                    NoteOutsideChange(static_cast<int>(id), input.GetValue());
            }
            else if (id - inputsCount <
                     static_cast<Steinberg::Vst::ParamID>(outputs.GetAdaptersCount()))
            {
                CVST3ParamAdapter& output = outputs.GetAdapter(static_cast<int>(id - inputsCount));
                if (!output.IsReportedValue(value))
                    controller->RefuseHostValue(output, value);
            }
        }
        for (Steinberg::int32 point = 0; point < points; ++point)
        {
            if (queue->getPoint(point, offset, value) == Steinberg::kResultOk)
                AddParameterMIDI(id, value, offset);
        }
    }
}

void CVST3Plug::AddParameterMIDI(Steinberg::Vst::ParamID id, double value,
                                 Steinberg::int32 offset) noexcept
{
    // The controller numbers the MIDI parameters; the program change ones come just before.
    const int64_t controllerBase = controller->GetControllerBaseId();
    const int64_t programBase = controllerBase - kMIDIChannels;
    const int64_t controllerEnd = controllerBase + int64_t{kMIDIChannels} * kControllersPerChannel;
    const auto key = static_cast<int64_t>(id);
    if (key >= programBase && key < controllerBase)
    {
        const auto channel = static_cast<uint8_t>(key - programBase);
        scratchEvent.SetMessage(3, static_cast<uint8_t>(0xC0 | channel), ToSevenBits(value));
    }
    else if (key >= controllerBase && key < controllerEnd)
    {
        const auto channel = static_cast<uint8_t>((key - controllerBase) / kControllersPerChannel);
        const auto number = static_cast<int>((key - controllerBase) % kControllersPerChannel);
        if (number == kChannelPressureIndex)
        {
            scratchEvent.SetMessage(3, static_cast<uint8_t>(0xD0 | channel), ToSevenBits(value));
        }
        else if (number == kPitchBendIndex)
        {
            const int bits = std::clamp(
                static_cast<int>(std::trunc(value * kPitchBendSteps + 0.5)), 0, 16383);
            scratchEvent.SetMessage(3, static_cast<uint8_t>(0xE0 | channel),
                                    static_cast<uint8_t>(bits & 0x7F),
                                    static_cast<uint8_t>(bits >> 7));
        }
        else
        {
            scratchEvent.SetMessage(3, static_cast<uint8_t>(0xB0 | channel),
                                    static_cast<uint8_t>(number), ToSevenBits(value));
        }
    }
    else
    {
        return;
    }
    scratchEvent.SetTime(offset);
    static_cast<void>(blockEvents.ReceiveEvent(scratchEvent));
}

void CVST3Plug::AddInputEvents(Steinberg::Vst::IEventList* events) noexcept
{
    if (events != nullptr)
        Mirren::Audio::VST3Boundary::VST3Utils::SendEventsAsMIDI(*events, 0.0, blockEvents);
}

void CVST3Plug::MapInputs(const Steinberg::Vst::ProcessData& data) noexcept
{
    const int32_t samples = data.numSamples;
    const DSP::IIOConfiguration* layout = GetCore()->GetIOConfiguration();
    const size_t streams = inputStreams.size();
    size_t next = 0;
    const int32_t buses = layout == nullptr || data.inputs == nullptr
                              ? 0
                              : std::min(DSP::GetInputBusesCount(*layout), data.numInputs);
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        const AudioBusBuffers& host = data.inputs[bus];
        const int32_t channels = DSP::GetInputBusChannelsCount(*layout, bus);
        const bool isActive = static_cast<size_t>(bus) < inputBuses.size() &&
                              inputBuses[static_cast<size_t>(bus)].active;
        int32_t channel = 0;
        if (isActive && HasChannels(host))
        {
            for (; channel < channels && channel < host.numChannels && next < streams; ++channel)
            {
                DSP::CAudioStream& stream = inputStreams[next++];
                float* source = host.channelBuffers32[channel];
                if (source == nullptr)
                {
                    SetZeroSource(stream, samples);
                    continue;
                }
                stream = DSP::CAudioStream(source, samples, 0, 1);
                stream.SetSilent(IsSilentBit(host, channel));
            }
        }
        for (; channel < channels && next < streams; ++channel)
            SetZeroSource(inputStreams[next++], samples);
    }
    while (next < streams)
        SetZeroSource(inputStreams[next++], samples);
}

void CVST3Plug::MapOutputs(const Steinberg::Vst::ProcessData& data) noexcept
{
    const int32_t samples = data.numSamples;
    const DSP::IIOConfiguration* layout = GetCore()->GetIOConfiguration();
    const size_t streams = outputStreams.size();
    size_t next = 0;
    const int32_t buses = layout == nullptr || data.outputs == nullptr
                              ? 0
                              : std::min(DSP::GetOutputBusesCount(*layout), data.numOutputs);
    for (int32_t bus = 0; bus < buses; ++bus)
    {
        const AudioBusBuffers& host = data.outputs[bus];
        const int32_t channels = DSP::GetOutputBusChannelsCount(*layout, bus);
        const bool isActive = static_cast<size_t>(bus) < outputBuses.size() &&
                              outputBuses[static_cast<size_t>(bus)].active;
        for (int32_t channel = 0; channel < channels && next < streams; ++channel, ++next)
        {
            float* target = HasChannels(host) && channel < host.numChannels
                                ? host.channelBuffers32[channel]
                                : nullptr;
            // The host's output flags are not marked on the stream: marking zeroes the buffer,
            // which in place is the input not yet read.
            if (isActive && target != nullptr)
                outputStreams[next] = DSP::CAudioStream(target, samples, 0, 1);
            else
                SetScratch(next, samples);
        }
    }
    for (; next < streams; ++next)
        SetScratch(next, samples);
}

void CVST3Plug::PassThroughWithoutOutputs(const Steinberg::Vst::ProcessData& data) noexcept
{
    const int32_t samples = data.numSamples;
    for (Steinberg::int32 bus = 0; data.outputs != nullptr && bus < data.numOutputs; ++bus)
    {
        AudioBusBuffers& out = data.outputs[bus];
        if (!HasChannels(out))
            continue;
        const AudioBusBuffers* in =
            data.inputs != nullptr && bus < data.numInputs ? &data.inputs[bus] : nullptr;
        const Steinberg::int32 copied =
            in != nullptr && HasChannels(*in) ? std::min(in->numChannels, out.numChannels) : 0;
        for (Steinberg::int32 channel = 0; channel < out.numChannels; ++channel)
        {
            float* target = out.channelBuffers32[channel];
            const float* source = channel < copied ? in->channelBuffers32[channel] : nullptr;
            if (target == nullptr || target == source)
                continue;
            if (source != nullptr && samples > 0)
                std::memmove(target, source, static_cast<size_t>(samples) * sizeof(float));
            else
                ClearChannel(target, samples);
        }
    }
}

bool CVST3Plug::IsDriven(const float* channel) const noexcept
{
    // Without outputs of its own the plug-in passes the inputs through to every output.
    if (outputStreams.empty())
        return true;
    for (const DSP::CAudioStream& stream : outputStreams)
    {
        if (stream.GetData() == channel)
            return true;
    }
    return false;
}

void CVST3Plug::SilenceUndrivenOutputs(Steinberg::Vst::ProcessData& data) noexcept
{
    // A host may hand any buffer for an output the block did not write (an inactive bus, one
    // the layout lacks, channels beyond the layout's), in place the input itself: each is
    // cleared after the block, when no input is read any more. Every flag is set anew: a
    // flag the host left from an earlier block must not hide audio or claim silence.
    const int32_t samples = data.numSamples;
    for (Steinberg::int32 bus = 0; data.outputs != nullptr && bus < data.numOutputs; ++bus)
    {
        AudioBusBuffers& host = data.outputs[bus];
        if (!HasChannels(host))
            continue;
        uint64_t silent = 0;
        for (Steinberg::int32 channel = 0; channel < host.numChannels; ++channel)
        {
            float* samplesOut = host.channelBuffers32[channel];
            if (samplesOut == nullptr)
                continue;
            if (!IsDriven(samplesOut))
            {
                ClearChannel(samplesOut, samples);
                silent |= ChannelBit(channel);
            }
            else if (IsSilentChannel(samplesOut, samples))
            {
                silent |= ChannelBit(channel);
            }
        }
        host.silenceFlags = silent;
    }
}

void CVST3Plug::UpdateLatencyAfterBlock(int32_t samples) noexcept
{
    // The tail walks every filter of the core: hosts read it seldom, and it changes only when
    // a hosted plug-in's does, so it is asked again every few thousand samples.
    samplesSinceTail += samples;
    if (samplesSinceTail >= kTailRefreshSamples)
    {
        samplesSinceTail = 0;
        tailSamples.store(GetCore()->GetTailLength());
    }
    const int32_t latency = GetBypassManager().GetLatency();
    if (latency != latencySamples.load())
    {
        latencySamples.store(latency);
        latencyChanged.store(true);
    }
}

} // namespace MirrenExt::VST3Plugin
