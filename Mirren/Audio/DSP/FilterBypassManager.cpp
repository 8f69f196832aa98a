// Bypass of one filter: the dry path with its latency delay, the cross-fades and the silent
// processing that lets a bypassed delay or reverb ring out.
#include "Mirren/Audio/DSP/FilterBypassManager.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/Filter.h"
#include "Mirren/Audio/DSP/FilterPropertiesVariations.h"
#include "Mirren/Audio/DSP/IOConfiguration.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Mirren::Audio::DSP
{

namespace
{

// The reciprocal of 0.001 as single precision holds it: a fade then lasts the given
// milliseconds to the sample.
constexpr double kMillisecondsPerSecond = 999.999952502551;
// The longest dry-path delay the lines are sized for at Initialize, in time, unless the filter
// reports more there. A latency that later grows beyond it delays the dry signal by this much
// only: the audio thread never grows a line.
constexpr double kMaxDryLatencySeconds = 1.0;
// The same bound in samples, whatever the rate or the filter reports: the filter's latency must
// not size an allocation unchecked.
constexpr int32_t kMaxDryLatencySamples = int32_t{1} << 22;

[[nodiscard]] int32_t GetMaxDryLatency(double sampleRate, int32_t latency) noexcept
{
    const double rateBound = std::ceil(std::max(sampleRate, 0.0) * kMaxDryLatencySeconds);
    const double bound = std::max(rateBound, static_cast<double>(std::max(latency, 0)));
    return static_cast<int32_t>(std::min(bound, static_cast<double>(kMaxDryLatencySamples)));
}

[[nodiscard]] float AdvanceGain(float gain, float step) noexcept
{
    return std::clamp(gain + step, 0.0f, 1.0f);
}

// Every output channel i: (1 - g^2) x dry_i + g x wet_i, g moving by step after each sample
// from the stored gain. The square keeps the sum constant for a filter that passes its ramped
// input through unchanged, so the fade does not dip. Returns whether g is strictly inside
// (0, 1) afterwards.
bool CrossfadeBypass(const IConstAudioStreams& dry, const IConstAudioStreams& wet,
                     IAudioStreams& outputs, int32_t samplesCount, float& gain,
                     float step) noexcept
{
    using namespace AudioStreamDetail;
    float finalGain = gain;
    for (int channel = 0; channel < outputs.GetCount(); ++channel)
    {
        IAudioStream& target = outputs.GetAt(channel);
        const CSourceView dryView = ReadChannel(dry, channel);
        const CSourceView wetView = ReadChannel(wet, channel);
        float* out = target.GetData();
        const int increment = target.GetIncrement();
        float g = gain;
        for (int32_t sample = 0; sample < samplesCount; ++sample)
        {
            const float value = (1.0f - g * g) * dryView.data[sample * dryView.increment] +
                                g * wetView.data[sample * wetView.increment];
            if (out != nullptr)
                out[sample * increment] = FlushDenormal(value);
            g = AdvanceGain(g, step);
        }
        finalGain = g;
    }
    gain = finalGain;
    return gain > 0.0f && gain < 1.0f;
}

} // namespace

const MIDI::IConstMIDIEvent& CNoMIDIEvents::GetAt(int) const
{
    static const MIDI::CMIDIEvent none;
    return none;
}

float CFilterBypassManagerBase::ComputeFadeStep(double sampleRate, double fadeTimeMs,
                                                int32_t latency) noexcept
{
    if (!(sampleRate > 0.0) || !(fadeTimeMs > 0.0))
        return 0.0f;
    float fadeStep = static_cast<float>(kMillisecondsPerSecond / (sampleRate * fadeTimeMs));
    // A fade never runs faster than one latency length.
    if (latency > 0)
    {
        const float latencyStep = 1.0f / static_cast<float>(latency);
        if (!(latencyStep > fadeStep))
            fadeStep = latencyStep;
    }
    return fadeStep;
}

CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other,
                                                   CDynamicAudioStreams& wetStreams)
    : filter(other.filter), fadeState(other.fadeState), latency(other.latency),
      processed(other.processed), active(other.active), isBypassDeferred(other.isBypassDeferred),
      lastResult(other.lastResult), idleWhileBypassed(other.idleWhileBypassed),
      spilloverAlways(other.spilloverAlways), silentDryPath(other.silentDryPath),
      dryIsInput(other.dryIsInput), gain(other.gain), step(other.step), wet(&wetStreams),
      sampleRate(other.sampleRate), fadeTimeMs(other.fadeTimeMs), layoutInputs(other.layoutInputs),
      layoutOutputs(other.layoutOutputs), mainInputBusChannels(other.mainInputBusChannels),
      mainOutputBusChannels(other.mainOutputBusChannels), maxDryLatency(other.maxDryLatency),
      silentInputs(other.silentInputs)
{
    const int count = other.delayLines.GetCount();
    delayLines.SetCount(count, false);
    for (int index = 0; index < count; ++index)
        delayLines.GetVector()[index] = other.delayLines.GetVector()[index];
}

void CFilterBypassManagerBase::ReadLayout() noexcept
{
    layoutInputs = 0;
    layoutOutputs = 0;
    mainInputBusChannels = -1;
    mainOutputBusChannels = -1;
    dryIsInput = false;
    const IIOConfiguration* configuration =
        filter == nullptr ? nullptr : filter->GetIOConfiguration();
    if (configuration == nullptr)
        return;
    layoutInputs = configuration->GetInputsInfo().GetCount();
    layoutOutputs = configuration->GetOutputsInfo().GetCount();
    if (configuration->GetInputBusesInfo().GetCount() > 0)
        mainInputBusChannels = configuration->GetInputBusesInfo().GetAt(0).GetChannelsCount();
    if (configuration->GetOutputBusesInfo().GetCount() > 0)
        mainOutputBusChannels = configuration->GetOutputBusesInfo().GetAt(0).GetChannelsCount();
    // As FitToLayout fits a source: no spread of a mono input, no bus that cuts the streams.
    const int32_t fittedInputs = mainInputBusChannels >= 0 ? mainInputBusChannels : layoutInputs;
    const int32_t fittedOutputs =
        mainOutputBusChannels >= 0 ? mainOutputBusChannels : layoutOutputs;
    dryIsInput = layoutInputs == layoutOutputs && fittedInputs >= layoutInputs &&
                 fittedOutputs >= layoutInputs && !(fittedInputs == 1 && fittedOutputs > 1);
}

void CFilterBypassManagerBase::Initialize(IFilter* newFilter, double newSampleRate,
                                          int32_t maxBlockSize)
{
    filter = newFilter;
    keptLatency.Forget();
    if (filter != nullptr)
    {
        filter->SetStateFlag(!active);
        latency = filter->GetLatency();
    }
    sampleRate = newSampleRate;
    ReadLayout();
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetLayout(inputs, outputs);
    const int32_t channels = std::max(inputs, outputs);
    wet->SetCount(channels, false);
    delayLines.SetCount(inputs, false);
    for (int index = 0; index < channels; ++index)
    {
        if (maxBlockSize >= 1)
            wet->GetVector()[index].SetSamplesCount(maxBlockSize, false);
    }
    // The silent dry path never reads the lines; they are sized for it as for no latency.
    maxDryLatency = silentDryPath ? 0 : GetMaxDryLatency(sampleRate, latency);
    const int32_t blockLength = std::max(maxBlockSize, 0);
    for (int index = 0; index < inputs; ++index)
    {
        CDynamicAudioStream& line = delayLines.GetVector()[index];
        // Storage for the longest dry delay first, kept when the count drops back.
        line.SetSamplesCount(maxDryLatency + blockLength, false);
        line.SetSamplesCount(std::clamp(latency, 0, maxDryLatency) + blockLength, false);
    }
    SilenceAudioStreams(delayLines);
    SetFadeTime(fadeTimeMs);
    ResetFade();
}

void CFilterBypassManagerBase::SetFadeTime(double newFadeTimeMs) noexcept
{
    fadeTimeMs = newFadeTimeMs;
    step = ComputeFadeStep(sampleRate, fadeTimeMs, latency);
    if (step == 0.0f)
        fadeState = kSettled;
    if (!active)
        step = -step;
}

void CFilterBypassManagerBase::ResetFade() noexcept
{
    fadeState = kSettled;
    processed = false;
    lastResult = false;
    gain = active ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::SetBypass(bool bypassed) noexcept
{
    isBypassDeferred = false;
    if (filter != nullptr)
        filter->SetStateFlag(bypassed);
    if (active == !bypassed)
        return;
    step = -step;
    active = !bypassed;
    // A fade in progress runs back from where it is, with the step just negated.
    if (step == 0.0f || fadeState == kFading || !processed)
        return;
    gain = active ? 0.0f : 1.0f;
    step = active ? std::abs(step) : -std::abs(step);
    fadeState = kFading;
}

void CFilterBypassManagerBase::SetBypassForState(bool bypassed) noexcept
{
    if (bypassed)
    {
        // A cross-fade that starts now would let the state's ramps be heard through it (a gain
        // falling from loud while a mute opens): the filter works on until they are over.
        isBypassDeferred = active;
        return;
    }
    // A fade towards the filter (a mute closing) would let a rising ramp of the same state be
    // heard: the filter takes the whole block.
    isBypassDeferred = false;
    if (filter != nullptr)
        filter->SetStateFlag(false);
    active = true;
    fadeState = kSettled;
    gain = 1.0f;
    step = std::abs(step);
}

void CFilterBypassManagerBase::ApplyDeferredBypass(const CProcessContext& context) noexcept
{
    if (context.inputChanges == nullptr || !context.inputChanges->IsStateChange())
        SetBypass(true);
}

bool CFilterBypassManagerBase::HasBypassSpillover() const noexcept
{
    return spilloverAlways || (filter != nullptr && filter->HasBypassSpillover());
}

CFilterBypassManagerBase::ESteadyPath CFilterBypassManagerBase::GetSteadyPath() const noexcept
{
    if (filter == nullptr || fadeState != kSettled || latency != 0 || isBypassDeferred)
        return ESteadyPath::kMixing;
    if (active)
        return ESteadyPath::kFilterOnly;
    if (idleWhileBypassed && !spilloverAlways && !silentDryPath && dryIsInput)
        return ESteadyPath::kDryOnly;
    return ESteadyPath::kMixing;
}

void CFilterBypassManagerBase::NoteSteadyBlock(int32_t samplesCount) noexcept
{
    processed = processed || samplesCount != 0;
    lastResult = active;
}

void CFilterBypassManagerBase::FollowLatency(int32_t filterLatency) noexcept
{
    latency = filterLatency;
    SetFadeTime(fadeTimeMs);
}

CProcessContext CFilterBypassManagerBase::PrepareContext(const CProcessContext& context) noexcept
{
    CheckLatency();
    CProcessContext copy = context;
    if (!active && context.midiOutput != nullptr && filter->BypassesMIDI())
    {
        if (context.midiInput != nullptr)
            (void)context.midiOutput->ReceiveEvents(*context.midiInput);
        copy.midiInput = &noMIDIEvents;
        copy.midiOutput = &discardedMIDI;
    }
    return copy;
}

bool CFilterBypassManagerBase::IsRestingIdle(const CProcessContext& context) const noexcept
{
    return idleWhileBypassed && !active && fadeState == kSettled && latency == 0 &&
           !spilloverAlways && context.inputChanges == nullptr &&
           (context.midiInput == nullptr || context.midiInput->GetCount() == 0);
}

void CFilterBypassManagerBase::PrepareSilentInputs(int32_t samplesCount) noexcept
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetLayout(inputs, outputs);
    silentInputs.SetCount(inputs);
    silentInputs.SetSamplesCount(samplesCount);
}

void CFilterBypassManagerBase::DelayInput(const IConstAudioStreams* inputs,
                                          int32_t samplesCount) noexcept
{
    // Within the lines' storage for blocks up to the maximum block size given to Initialize.
    const int32_t delay = std::min(latency, maxDryLatency);
    for (int channel = 0; channel < delayLines.GetCount(); ++channel)
    {
        CDynamicAudioStream& line = delayLines.GetVector()[channel];
        const int32_t held = line.GetSamplesCount();
        // The last delay samples of the previous block move to the front.
        if (held > delay)
            std::memmove(line.GetData(), line.GetData() + (held - delay),
                         static_cast<size_t>(delay) * sizeof(float));
        line.SetSamplesCount(delay + samplesCount, false);
        float* data = line.GetData();
        if (held < delay)
        {
            std::memmove(data + (delay - held), data, static_cast<size_t>(held) * sizeof(float));
            std::fill_n(data, delay - held, 0.0f);
        }
        const AudioStreamDetail::CSourceView source =
            inputs == nullptr ? AudioStreamDetail::ReadZeros()
                              : AudioStreamDetail::ReadChannel(*inputs, channel);
        for (int32_t sample = 0; sample < samplesCount; ++sample)
            data[delay + sample] = source.data[sample * source.increment];
    }
}

const IConstAudioStreams& CFilterBypassManagerBase::FitToLayout(
    const IConstAudioStreams& source) noexcept
{
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetLayout(inputs, outputs);
    int32_t available = source.GetCount();
    if (mainInputBusChannels >= 0)
    {
        inputs = mainInputBusChannels;
        available = std::min(available, inputs);
    }
    if (mainOutputBusChannels >= 0)
    {
        outputs = mainOutputBusChannels;
        available = std::min(available, outputs);
    }
    // A mono input feeds every output.
    if (inputs == 1 && outputs > 1)
    {
        dryView.MapSpread(source, outputs);
        return dryView;
    }
    if (available == source.GetCount())
        return source;
    dryView.MapPrefix(source, available);
    return dryView;
}

const IConstAudioStreams& CFilterBypassManagerBase::BuildDry(const IConstAudioStreams* inputs,
                                                             int32_t samplesCount) noexcept
{
    if (silentDryPath)
        return FitToLayout(silentInputs);
    if (latency > 0)
    {
        DelayInput(inputs, samplesCount);
        return FitToLayout(delayLines);
    }
    return FitToLayout(inputs == nullptr ? static_cast<const IConstAudioStreams&>(silentInputs)
                                         : *inputs);
}

void CFilterBypassManagerBase::PrepareWet(int32_t count, int32_t samplesCount) noexcept
{
    wet->SetCount(count, false);
    for (int index = 0; index < count; ++index)
        wet->GetVector()[index].SetSamplesCount(samplesCount, false);
}

void CFilterBypassManagerBase::MixFade(const IConstAudioStreams& dry, IAudioStreams* outputs,
                                       int32_t samplesCount, bool spill) noexcept
{
    if (outputs == nullptr)
        return;
    bool fading = false;
    if (spill)
    {
        fading = CrossfadeAudioStreams(dry, silentInputs, *outputs, samplesCount, gain, step);
        AddAudioStreams(*wet, *outputs, samplesCount);
    }
    else
    {
        fading = CrossfadeBypass(dry, *wet, *outputs, samplesCount, gain, step);
    }
    if (!fading)
        fadeState = kSettled;
}

void CFilterBypassManagerBase::MixBypassed(const IConstAudioStreams& dry, IAudioStreams* outputs,
                                           int32_t samplesCount, bool spill) noexcept
{
    if (outputs == nullptr)
        return;
    CopyAudioStreamsAndClearRest(dry, *outputs, samplesCount);
    if (spill)
        AddAudioStreams(*wet, *outputs, samplesCount);
}

void CFilterBypassManagerBase::Process(const CProcessContext& context) noexcept
{
    const int32_t samplesCount = context.samplesCount;
    processed = processed || samplesCount != 0;
    if (filter == nullptr)
        return;
    if (isBypassDeferred)
        ApplyDeferredBypass(context);
    // The filter is not touched at all: what it would compute is silence that nobody hears. An
    // active filter never rests.
    if (!active && IsRestingIdle(context))
    {
        RestIdle(context);
        return;
    }
    lastResult = true;
    if (filter->IgnoresBypass(context))
    {
        filter->Process(context);
        return;
    }
    // Active and settled without latency: the dry signal would be views over the input that
    // nothing mixes, and there are no delay lines to feed. An active filter gets the block's
    // own context (PrepareContext would copy it unchanged).
    if (active)
    {
        CheckLatency();
        if (fadeState == kSettled && latency == 0)
        {
            filter->Process(context);
            return;
        }
    }
    ProcessWithDry(context);
}

void CFilterBypassManagerBase::RestIdle(const CProcessContext& context) noexcept
{
    const int32_t samplesCount = context.samplesCount;
    lastResult = false;
    PrepareSilentInputs(samplesCount);
    MixBypassed(BuildDry(context.inputs, samplesCount), context.outputs, samplesCount, false);
}

void CFilterBypassManagerBase::ProcessWithDry(const CProcessContext& context) noexcept
{
    const int32_t samplesCount = context.samplesCount;
    CProcessContext copy = PrepareContext(context);
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetLayout(inputs, outputs);
    PrepareSilentInputs(samplesCount);
    const IConstAudioStreams& dry = BuildDry(context.inputs, samplesCount);

    // Only a fade or a bypass mixes the filter's output with the dry signal: the spill-over
    // question, which walks every filter inside an aggregate, is asked only then.
    if (fadeState == kFading)
    {
        const bool spill = HasBypassSpillover();
        PrepareWet(std::max(inputs, outputs), samplesCount);
        SilenceAudioStreams(*wet);
        // The filter's own input follows the same ramp, so that it fades in (or out) too.
        float inputGain = gain;
        const IConstAudioStreams& input =
            context.inputs == nullptr ? static_cast<const IConstAudioStreams&>(silentInputs)
                                      : *context.inputs;
        (void)CrossfadeAudioStreams(silentInputs, input, *wet, samplesCount, inputGain, step);
        copy.inputs = wet;
        copy.outputs = wet;
        filter->Process(copy);
        MixFade(dry, context.outputs, samplesCount, spill);
        return;
    }
    if (!active)
    {
        const bool spill = HasBypassSpillover();
        PrepareWet(outputs, samplesCount);
        copy.inputs = nullptr;
        copy.outputs = wet;
        lastResult = filter->ProcessSilence(copy);
        MixBypassed(dry, context.outputs, samplesCount, spill);
        return;
    }
    filter->Process(copy);
}

bool CFilterBypassManagerBase::ProcessSilence(const CProcessContext& context) noexcept
{
    if (filter == nullptr)
        return lastResult;
    if (isBypassDeferred)
        ApplyDeferredBypass(context);
    if (filter->IgnoresBypass(context))
    {
        lastResult = filter->ProcessSilence(context);
        return lastResult;
    }
    const int32_t samplesCount = context.samplesCount;
    CProcessContext copy = PrepareContext(context);
    int32_t inputs = 0;
    int32_t outputs = 0;
    GetLayout(inputs, outputs);
    PrepareSilentInputs(samplesCount);
    // The delay lines still release the input inside them.
    const IConstAudioStreams& dry = BuildDry(&silentInputs, samplesCount);

    if (fadeState == kFading)
    {
        const bool spill = HasBypassSpillover();
        PrepareWet(outputs, samplesCount);
        copy.outputs = wet;
        lastResult = filter->ProcessSilence(copy);
        MixFade(dry, context.outputs, samplesCount, spill);
        return lastResult;
    }
    if (!active)
    {
        const bool spill = HasBypassSpillover();
        PrepareWet(outputs, samplesCount);
        copy.inputs = nullptr;
        copy.outputs = wet;
        lastResult = filter->ProcessSilence(copy);
        MixBypassed(dry, context.outputs, samplesCount, spill);
        return lastResult;
    }
    lastResult = filter->ProcessSilence(copy);
    return lastResult;
}

} // namespace Mirren::Audio::DSP
