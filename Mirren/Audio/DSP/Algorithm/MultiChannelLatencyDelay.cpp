// Ring storage sized at set-up, ring lengths chosen within it, and the per-sample delay of every
// channel.
#include "Mirren/Audio/DSP/Algorithm/MultiChannelLatencyDelay.h"

#include "Mirren/Core/CircularBuffer.h"

#include <algorithm>
#include <climits>

namespace Mirren::Audio::DSP::Algorithm
{

namespace
{

// 0 and 1 give 2 and anything else the next power of two, never beyond kMaxRingLength.
[[nodiscard]] int32_t RoundRingLength(int32_t length) noexcept
{
    // Clamping before rounding suffices as a bound because kMaxRingLength is itself a power of
    // two, so no clamped length rounds past it.
    return Core::TCircularBuffer<float>::RoundLength(
        std::clamp(length, 2, CMultiChannelLatencyDelay::kMaxRingLength));
}

} // namespace

CMultiChannelLatencyDelay::CMultiChannelLatencyDelay(int32_t channelsCount)
{
    SetChannelCount(channelsCount);
}

void CMultiChannelLatencyDelay::Setup(int32_t newMinimumLength, int32_t maxDelaySamples,
                                      int32_t channelsCount)
{
    // A negative count keeps the present channels. Channels added here get storage of the former
    // length first, and the step below replaces it if the length changes.
    if (channelsCount >= 0)
        SetChannelCount(channelsCount);
    minimumLength = std::max(newMinimumLength, 0);
    maxDelay = std::clamp(maxDelaySamples, 0, kMaxRingLength);
    // The storage covers both the minimum and the longest delay: a minimum of 100 with a maximum
    // delay of 1000 gives 1024 samples. A maximum of exactly 1024 also fits in 1024, since
    // Exchange reads before it writes.
    const int32_t newStorageLength = RoundRingLength(std::max(minimumLength, maxDelay));
    if (newStorageLength != storageLength)
    {
        // AllocateStorage reads storageLength, so the member has to change before the loop.
        storageLength = newStorageLength;
        for (CChannel& channel : channels)
            AllocateStorage(channel);
    }
    for (CChannel& channel : channels)
        channel.delay = std::min(channel.delay, maxDelay);
    // The rings return to the minimum length even where a kept delay is longer. With a minimum of
    // 0 they hold 2 samples, and a kept delay of 500 is exact again only after SetDelay(500) has
    // made them 512.
    ringLength = RoundRingLength(minimumLength);
    // This must follow the new ringLength: it zeroes that many samples, the first writes to fresh
    // storage, and puts every position back inside the ring.
    Clear();
}

void CMultiChannelLatencyDelay::SetChannelCount(int32_t count)
{
    const size_t formerCount = channels.size();
    // A smaller count drops the last channels with their storage, and a negative one leaves none.
    channels.resize(static_cast<size_t>(std::max(count, 0)));
    // A channel without storage would read through a null pointer once it is given a delay.
    for (size_t index = formerCount; index < channels.size(); ++index)
    {
        AllocateStorage(channels[index]);
        ClearRing(channels[index]);
    }
}

void CMultiChannelLatencyDelay::AllocateStorage(CChannel& channel) const
{
    // The old block is released before the new one is requested, so the two never take up memory
    // together.
    channel.samples.reset();
    channel.samples = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(storageLength));
}

void CMultiChannelLatencyDelay::SetDelay(int32_t delaySamples) noexcept
{
    // After this clamp SetBufferLength can always reach a ring long enough, as the storage is at
    // least maxDelay. Going from 1000 to 600 samples keeps the 1024 ring and its history, while
    // going to 300 takes a 512 ring (with a minimum no larger) and clears it.
    const int32_t delay = std::clamp(delaySamples, 0, maxDelay);
    for (CChannel& channel : channels)
        channel.delay = delay;
    SetBufferLength(delay);
}

void CMultiChannelLatencyDelay::SetChannelDelay(int32_t channel, int32_t delaySamples) noexcept
{
    // No upper clamp is applied here: in a ring of 512 a delay of 700 wraps and sounds as 700 -
    // 512 = 188 samples.
    if (channel >= 0 && channel < GetChannelCount())
        channels[static_cast<size_t>(channel)].delay = std::max(delaySamples, 0);
}

void CMultiChannelLatencyDelay::SetBufferLength(int32_t length) noexcept
{
    // Both operands are powers of two, so the smaller is one as well, which the index masks rely
    // on.
    const int32_t wanted =
        std::min(RoundRingLength(std::max(length, minimumLength)), storageLength);
    if (wanted == ringLength)
        return;
    // A ring of another length holds no valid history.
    ringLength = wanted;
    Clear();
}

void CMultiChannelLatencyDelay::Clear() noexcept
{
    for (CChannel& channel : channels)
        ClearRing(channel);
}

void CMultiChannelLatencyDelay::SettleWithoutDelay() noexcept
{
    // SetDelay clears the rings only if their length changes; the loop after it catches those that
    // kept their length and still hold signal.
    SetDelay(0);
    for (CChannel& channel : channels)
        ClearRingOnce(channel);
    silenceCounter = 0;
}

int32_t CMultiChannelLatencyDelay::GetChannelDelay(int32_t channel) const noexcept
{
    // The index is not checked here, unlike in SetChannelDelay: the caller keeps it below the
    // channel count.
    return channels[static_cast<size_t>(channel)].delay;
}

void CMultiChannelLatencyDelay::ClearRing(CChannel& channel) const noexcept
{
    std::fill_n(channel.samples.get(), ringLength, 0.0f);
    channel.position = 0;
    channel.clear = true;
}

void CMultiChannelLatencyDelay::ClearRingOnce(CChannel& channel) const noexcept
{
    // The flag spares a channel that stays at delay 0 from zeroing its whole ring on every block.
    if (!channel.clear)
        ClearRing(channel);
}

float CMultiChannelLatencyDelay::Exchange(CChannel& channel, int32_t back,
                                          float value) const noexcept
{
    // With a power-of-two length the mask wraps negative indices too: in a ring of 8, position 1
    // less 3 is -2, and -2 & 7 is 6.
    const int32_t mask = ringLength - 1;
    // Read before write, so that a delay of the ring's full length is exact.
    const float delayed = channel.samples[(channel.position - back) & mask];
    channel.position = (channel.position + 1) & mask;
    channel.samples[channel.position] = value;
    return delayed;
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
    // The position names the last sample written, which is already one sample old when the next
    // arrives, so a delay of 1 looks 0 back. A delay of the full ring looks length - 1 back, at
    // the slot about to be overwritten.
    const int32_t back = channel.delay - 1;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        // The input is read before the output is stored: in-place delays stay correct.
        const float value = input[sample * inputIncrement];
        output[sample * outputIncrement] = Exchange(channel, back, value);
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
    // Zeros are pushed, but older signal may remain in the ring, so it does not count as cleared.
    channel.clear = false;
    const int32_t back = channel.delay - 1;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
        output[sample * outputIncrement] = Exchange(channel, back, 0.0f);
    // The counter is shared by all channels and therefore not advanced here, or each channel would
    // add the same block again. With a delay of 100, a count of 64 still returns true and 128
    // returns false.
    return silenceCounter < channel.delay;
}

void CMultiChannelLatencyDelay::WriteChannel(int32_t index, const float* input,
                                             int32_t inputIncrement, int32_t samplesCount) noexcept
{
    CChannel& channel = channels[static_cast<size_t>(index)];
    const int32_t mask = ringLength - 1;
    for (int32_t sample = 0; sample < samplesCount; ++sample)
    {
        // Advance, then store, as in Exchange, so a later DelayChannel finds these samples at the
        // right distance.
        channel.position = (channel.position + 1) & mask;
        channel.samples[channel.position] = input[sample * inputIncrement];
    }
    channel.clear = false;
}

void CMultiChannelLatencyDelay::AddSilence(int32_t samplesCount) noexcept
{
    // The sum stops at INT_MAX. The test subtracts instead of adding, so it cannot overflow itself
    // while the counter is not negative.
    silenceCounter =
        samplesCount > INT_MAX - silenceCounter ? INT_MAX : silenceCounter + samplesCount;
}

} // namespace Mirren::Audio::DSP::Algorithm
