// The latency delay over audio streams.
#include "Mirren/Audio/DSP/LatencyDelayProcessing.h"

#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/AudioStreamReading.h"
#include "Mirren/Audio/DSP/ProcessContext.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

// A delay of six channels with four outputs and two inputs gives outputsCount 4 and common 2:
// channels 0 and 1 are delayed, 2 and 3 are marked silent. Outputs past the delay's own channel
// count are left untouched.
void ProcessLatencyDelay(Algorithm::CMultiChannelLatencyDelay& delay,
                         const CProcessContext& context) noexcept
{
    if (context.inputs == nullptr)
    {
        (void)ProcessLatencyDelaySilence(delay, context);
        return;
    }
    if (context.outputs == nullptr)
        return;
    // A block with input restarts the count that ProcessLatencyDelaySilence raises, since new
    // signal now has to come out of the delay.
    delay.ResetSilenceCounter();
    const int32_t samplesCount = context.samplesCount;
    const int32_t outputsCount = std::min(delay.GetChannelCount(), context.outputs->GetCount());
    const int32_t common = std::min(outputsCount, context.inputs->GetCount());
    for (int32_t channel = 0; channel < common; ++channel)
    {
        const IAudioStream& input = context.inputs->GetAt(channel);
        IAudioStream& output = context.outputs->GetAt(channel);
        // Read the input before the writable address of the output is taken: the output may
        // be the input itself, and taking it clears the silent flag.
        const AudioStreamDetail::CSourceView source = AudioStreamDetail::Read(input);
        // Without a delay the channel is a plain copy: the delay is called with a null target and
        // zero samples, and the audio goes past it.
        if (delay.GetChannelDelay(channel) < 1)
        {
            (void)delay.DelayChannel(channel, source.data, source.increment, nullptr, 0, 0);
            CopyAudioStream(input, output, samplesCount);
            continue;
        }
        float* target = output.GetData();
        if (target == nullptr)
            continue;
        (void)delay.DelayChannel(channel, source.data, source.increment, target,
                                 output.GetIncrement(), samplesCount);
    }
    for (int32_t channel = common; channel < outputsCount; ++channel)
        context.outputs->GetAt(channel).SetSilent(true);
}

// Channels are independent here: a block counts as delayed signal as soon as one channel with a
// delay reports some. Channels without a delay are cleared at once and never count, and without
// outputs nothing advances.
bool ProcessLatencyDelaySilence(Algorithm::CMultiChannelLatencyDelay& delay,
                                const CProcessContext& context) noexcept
{
    if (context.outputs == nullptr)
        return false;
    const int32_t samplesCount = context.samplesCount;
    const int32_t common = std::min(delay.GetChannelCount(), context.outputs->GetCount());
    bool delayedSignal = false;
    for (int32_t channel = 0; channel < common; ++channel)
    {
        IAudioStream& output = context.outputs->GetAt(channel);
        if (delay.GetChannelDelay(channel) < 1)
        {
            (void)delay.DelaySilence(channel, nullptr, 0, 0);
            ClearAudioStream(output, samplesCount);
            continue;
        }
        float* target = output.GetData();
        // The null test has to come first, as it keeps DelaySilence from being called without a
        // target.
        if (target != nullptr &&
            delay.DelaySilence(channel, target, output.GetIncrement(), samplesCount))
            delayedSignal = true;
    }
    // Added once per block, not per channel, and only while signal still came out; once no channel
    // reports any, the count stands still.
    if (delayedSignal)
        delay.AddSilence(samplesCount);
    return delayedSignal;
}

// Without inputs neither the recorded signal nor the silence count changes.
void WriteLatencyDelay(Algorithm::CMultiChannelLatencyDelay& delay,
                       const CProcessContext& context) noexcept
{
    if (context.inputs == nullptr)
        return;
    // Recorded input may still have to be output later, so earlier silence no longer counts.
    delay.ResetSilenceCounter();
    const int32_t common = std::min(delay.GetChannelCount(), context.inputs->GetCount());
    for (int32_t channel = 0; channel < common; ++channel)
    {
        const AudioStreamDetail::CSourceView source =
            AudioStreamDetail::Read(context.inputs->GetAt(channel));
        delay.WriteChannel(channel, source.data, source.increment, context.samplesCount);
    }
}

} // namespace Mirren::Audio::DSP
