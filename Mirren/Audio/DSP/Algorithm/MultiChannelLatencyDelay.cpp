// Ring sizing and the per-sample delay of every channel.
#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"

#include <algorithm>
#include <climits>

namespace Mirren::Audio::DSP::Algorithm
{

CMultiChannelLatencyDelay::CMultiChannelLatencyDelay(int32_t channelsCount)
{
    SetChannelCount(channelsCount);
}

void CMultiChannelLatencyDelay::Setup(int32_t newMinimumLength, int32_t channelsCount)
{
    if (channelsCount >= 0)
        SetChannelCount(channelsCount);
    minimumLength = std::max(newMinimumLength, 0);
    SetBufferLength(newMinimumLength);
    Clear();
}

void CMultiChannelLatencyDelay::SetChannelCount(int32_t count)
{
    const size_t formerCount = channels.size();
    channels.resize(static_cast<size_t>(std::max(count, 0)));
    // A channel without ring would read through a null pointer once it is given a delay.
    for (size_t index = formerCount; index < channels.size(); ++index)
    {
        channels[index].ring.SetCount(ringLength);
        ClearRing(channels[index]);
    }
}

void CMultiChannelLatencyDelay::SetDelay(int32_t delaySamples)
{
    const int32_t delay = std::clamp(delaySamples, 0, kMaxRingLength);
    for (CChannel& channel : channels)
        channel.delay = delay;
    SetBufferLength(delay);
}

void CMultiChannelLatencyDelay::SetChannelDelay(int32_t channel, int32_t delaySamples) noexcept
{
    if (channel >= 0 && channel < GetChannelCount())
        channels[static_cast<size_t>(channel)].delay = std::max(delaySamples, 0);
}

void CMultiChannelLatencyDelay::SetBufferLength(int32_t length)
{
    const int32_t wanted = Core::TCircularBuffer<float>::RoundLength(
        std::min(std::max({length, minimumLength, 1}), kMaxRingLength));
    ringLength = wanted;
    for (CChannel& channel : channels)
    {
        if (channel.ring.GetCount() == wanted)
            continue;
        // New storage is not initialised: clear it before it is read.
        channel.ring.SetCount(wanted);
        ClearRing(channel);
    }
}

void CMultiChannelLatencyDelay::Clear() noexcept
{
    for (CChannel& channel : channels)
        ClearRing(channel);
}

int32_t CMultiChannelLatencyDelay::GetChannelDelay(int32_t channel) const noexcept
{
    return channels[static_cast<size_t>(channel)].delay;
}

int32_t CMultiChannelLatencyDelay::GetRingLength(int32_t channel) const noexcept
{
    return channels[static_cast<size_t>(channel)].ring.GetCount();
}

void CMultiChannelLatencyDelay::ClearRing(CChannel& channel) noexcept
{
    channel.ring.Clear();
    channel.clear = true;
}

void CMultiChannelLatencyDelay::ClearRingOnce(CChannel& channel) noexcept
{
    if (!channel.clear)
        ClearRing(channel);
}

bool CMultiChannelLatencyDelay::DelayChannel(int32_t index, const float* input,
                                             int32_t inputIncrement, float* output,
                                             int32_t outputIncrement, int32_t samplesCount) noexcept
{
    CChannel& channel = channels[static_cast<size_t>(index)];
    if (channel.delay < 1)
    {
        ClearRingOnce(channel);
        return false;
    }
    channel.clear = false;
    const int32_t back = channel.delay - 1;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        // The input is read before the output is stored: in-place delays stay correct.
        const float value = input[sample * inputIncrement];
        // Read before write, so that a delay of the ring's full length is exact.
        const float delayed = channel.ring.GetDelayed(back);
        channel.ring.Push(value);
        output[sample * outputIncrement] = delayed;
    }
    return true;
}

bool CMultiChannelLatencyDelay::DelaySilence(int32_t index, float* output, int32_t outputIncrement,
                                             int32_t samplesCount) noexcept
{
    CChannel& channel = channels[static_cast<size_t>(index)];
    if (channel.delay < 1)
    {
        ClearRingOnce(channel);
        return false;
    }
    channel.clear = false;
    const int32_t back = channel.delay - 1;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        const float delayed = channel.ring.GetDelayed(back);
        channel.ring.Push(0.0f);
        output[sample * outputIncrement] = delayed;
    }
    return silenceCounter < channel.delay;
}

void CMultiChannelLatencyDelay::WriteChannel(int32_t index, const float* input,
                                             int32_t inputIncrement, int32_t samplesCount) noexcept
{
    CChannel& channel = channels[static_cast<size_t>(index)];
    for (int32_t sample = 0; sample < samplesCount; ++sample)
        channel.ring.Push(input[sample * inputIncrement]);
    channel.clear = false;
}

void CMultiChannelLatencyDelay::AddSilence(int32_t samplesCount) noexcept
{
    silenceCounter =
        samplesCount > INT_MAX - silenceCounter ? INT_MAX : silenceCounter + samplesCount;
}

} // namespace Mirren::Audio::DSP::Algorithm
