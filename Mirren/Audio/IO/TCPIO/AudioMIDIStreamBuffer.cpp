// Filling, playing and re-buffering of the receive side's stream buffer.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "Mirren/Core/ScopedLock.h"

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// A start is delayed by whole blocks of the measured wait, rounding up only past 40 % of one.
constexpr double kLatencyBlockRounding = 0.4;
constexpr double kMillisecondsPerSecond = 1000.0;

} // namespace

CAudioMIDIStreamBuffer::CAudioMIDIStreamBuffer(int port)
    : port(port), clientName(kNotConnected), serverName(kNotConnected)
{
    // Events past the room Configure made are dropped: the audio thread never grows the store.
    midiStore.SetGrowthAllowed(false);
}

CAudioMIDIStreamBuffer::~CAudioMIDIStreamBuffer() = default;

void CAudioMIDIStreamBuffer::Configure(int channels, int capacity)
{
    const int ringLength = Core::TCircularBuffer<float>::RoundLength(std::max(capacity, 0));
    auto newRings = std::make_unique<Core::TCircularBuffer<float>[]>(
        static_cast<size_t>(std::max(channels, 0)));
    for (int channel = 0; channel < channels; ++channel)
    {
        newRings[channel].SetCount(ringLength);
        newRings[channel].Clear();
    }
    Core::CScopedLock lock(&audioLock);
    midiStore.Reserve(std::max(capacity, 0));
    rings = std::move(newRings);
    ringCount = std::max(channels, 0);
    ringCapacity = ringCount > 0 ? ringLength : 0;
    readIndex = 0;
    fill = std::min(fill, ringCapacity);
}

void CAudioMIDIStreamBuffer::Reset(double rate) noexcept
{
    Core::CScopedLock lock(&audioLock);
    readIndex = 0;
    fill = 0;
    isPlaying = false;
    isRemeasureBlocked = false;
    level.store(0.0);
    effectiveTarget = 0;
    dropouts.store(0);
    midiActivity.store(0.0);
    lastPushCount = 0;
    resamplerDelaySamples = 0.0;
    prefillSamples = 0;
    measuredWaitMs = 0.0;
    startBlockLength = 0;
    sampleRate = rate;
    // Events of the previous connection would otherwise play at the start of the next one.
    midiStore.Clear();
    fillWatch.Reset();
}

void CAudioMIDIStreamBuffer::Flush()
{
    Core::CScopedLock lock(&audioLock);
    fill = 0;
    isPlaying = false;
    isRemeasureBlocked = true;
    midiStore.Clear();
}

void CAudioMIDIStreamBuffer::WriteRing(Core::TCircularBuffer<float>& ring,
                                       const DSP::IAudioStream* input, int count) noexcept
{
    const float* data = input != nullptr ? input->GetData() : nullptr;
    const int available = data != nullptr ? std::min(count, input->GetSamplesCount()) : 0;
    const ptrdiff_t increment = input != nullptr ? input->GetIncrement() : 0;
    // Only the newest capacity samples survive a longer block: the older ones are skipped.
    const int first = std::max(count - ringCapacity, 0);
    for (int index = first; index < count; ++index)
        ring.Push(index < available ? data[index * increment] : 0.0f);
}

void CAudioMIDIStreamBuffer::PushEvents(
    const Containers::IConstVector<MIDI::IConstMIDIEvent>& events) noexcept
{
    for (int index = 0; index < events.GetCount(); ++index)
    {
        MIDI::CMIDIEvent event(events.GetAt(index));
        event.SetTime(event.GetTime() + fill);
        midiStore.ReceiveEvent(event);
    }
}

void CAudioMIDIStreamBuffer::Push(
    const DSP::IConstAudioStreams* inputs, int count,
    const Containers::IConstVector<MIDI::IConstMIDIEvent>* midi) noexcept
{
    if (count <= 0)
        return;
    Core::CScopedLock lock(&audioLock);
    if (!isPlaying && fill == 0)
        fillWatch.Start();
    if (midi != nullptr && isMIDIEnabled.load())
        PushEvents(*midi);
    const int inputCount = inputs != nullptr && isAudioEnabled.load() ? inputs->GetCount() : 0;
    for (int channel = 0; channel < ringCount; ++channel)
    {
        const DSP::IAudioStream* input = nullptr;
        if (channel < inputCount)
            input = &inputs->GetAt(channel);
        else if (inputCount == 1)
            input = &inputs->GetAt(0);
        WriteRing(rings[channel], input, count);
    }
    fill =
        static_cast<int>(std::min<long long>(static_cast<long long>(fill) + count, ringCapacity));
    lastPushCount = count;
}

void CAudioMIDIStreamBuffer::StartPlaying(int target, int count) noexcept
{
    fillWatch.Stop();
    const int excess = fill - target;
    isPlaying = true;
    // Only the newest target samples stay: the latency returns to the target after a burst.
    midiStore.Advance(excess);
    fill = target;
    readIndex = (rings[0].GetPosition() - target + 1) & rings[0].GetMask();
    effectiveTarget = target;
    prefillSamples = std::max(target - count, 0);
    startBlockLength = count;
    if (isRemeasureBlocked)
        return;
    if (sampleRate == 0.0)
    {
        measuredWaitMs = 0.0;
        return;
    }
    const double elapsedMs = static_cast<double>(fillWatch.GetElapsedCounts()) *
                             kMillisecondsPerSecond / static_cast<double>(fillWatch.GetFrequency());
    measuredWaitMs =
        std::min(elapsedMs - (prefillSamples + excess) / sampleRate * kMillisecondsPerSecond,
                 count / sampleRate * kMillisecondsPerSecond);
}

void CAudioMIDIStreamBuffer::WriteOutputs(DSP::IAudioStreams& outputs, int count) noexcept
{
    const int played = std::min(count, fill);
    const int outputCount = outputs.GetCount();
    const int copied =
        isPlaying && isAudioEnabled.load() && played > 0 ? std::min(outputCount, ringCount) : 0;
    for (int index = 0; index < outputCount; ++index)
    {
        DSP::IAudioStream& output = outputs.GetAt(index);
        // A single copied channel feeds every output: a mono sender fills a stereo receiver.
        const int source = index < copied ? index : (copied == 1 ? 0 : -1);
        if (source < 0)
        {
            DSP::ClearAudioStream(output, count);
            continue;
        }
        float* data = output.GetData();
        if (data == nullptr)
            continue;
        const int writable = std::min(count, output.GetSamplesCount());
        const ptrdiff_t increment = output.GetIncrement();
        const float* ring = rings[source].GetData();
        const int mask = rings[source].GetMask();
        for (int sample = 0; sample < writable; ++sample)
            data[sample * increment] = sample < played ? ring[(readIndex + sample) & mask] : 0.0f;
    }
}

void CAudioMIDIStreamBuffer::PlayEvents(MIDI::IMIDITarget& midiOutput, int count) noexcept
{
    const bool isEnabled = isMIDIEnabled.load();
    midiStore.Seek(count);
    const bool hasEvents = midiStore.GetEvents().GetCount() > 0;
    if (isEnabled && hasEvents)
        midiActivity.store(1.0);
    else
        midiActivity.store(midiDecaySamples > 0.0
                               ? std::max(midiActivity.load() - count / midiDecaySamples, 0.0)
                               : 0.0);
    if (isEnabled && hasEvents)
        midiOutput.ReceiveEvents(midiStore.GetEvents());
    midiStore.Seek(-1.0);
}

void CAudioMIDIStreamBuffer::Advance(int count, bool isUnderflow, bool isOverflow) noexcept
{
    midiStore.Advance(count);
    if (isUnderflow)
    {
        fill = 0;
    }
    else
    {
        readIndex = (readIndex + count) & rings[0].GetMask();
        fill -= count;
    }
    if (isUnderflow || isOverflow)
    {
        isPlaying = false;
        dropouts.fetch_add(1);
        isRemeasureBlocked = true;
    }
}

bool CAudioMIDIStreamBuffer::Pull(DSP::IAudioStreams& outputs, int count,
                                  MIDI::IMIDITarget* midiOutput) noexcept
{
    if (count <= 0)
        return false;
    Core::CScopedLock lock(&audioLock);
    const int target = std::max({requestedFill.load(), count, lastPushCount});
    if (!isPlaying && fill >= target && ringCount > 0)
        StartPlaying(target, count);
    const int requested = requestedFill.load();
    const double divisor = requested != 0 ? requested : effectiveTarget;
    level.store(divisor > 0.0 ? std::max(fill, 0) / divisor : 0.0);
    const bool isOverflow = fill > effectiveTarget * kOverflowFactor;
    const bool isUnderflow = fill < count;
    WriteOutputs(outputs, count);
    const bool wasPlaying = isPlaying;
    if (isPlaying && midiOutput != nullptr)
        PlayEvents(*midiOutput, count);
    if (isPlaying && ringCount > 0)
        Advance(count, isUnderflow, isOverflow);
    return wasPlaying && !isUnderflow;
}

double CAudioMIDIStreamBuffer::ComputeLatency(double extraMs) const
{
    // The terms are written by Pull on the audio thread: read them as one consistent set.
    Core::CScopedLock lock(&audioLock);
    double extra = 0.0;
    if (startBlockLength != 0)
    {
        const double waitSamples =
            std::max((extraMs + measuredWaitMs) * sampleRate / kMillisecondsPerSecond, 0.0);
        const double blocks = std::ceil(waitSamples / startBlockLength - kLatencyBlockRounding);
        extra = blocks * startBlockLength;
    }
    return std::max(prefillSamples + resamplerDelaySamples + extra, 0.0);
}

int CAudioMIDIStreamBuffer::GetTargetFill() const
{
    const int requested = requestedFill.load();
    if (requested != 0)
        return requested;
    Core::CScopedLock lock(&audioLock);
    return effectiveTarget;
}

void CAudioMIDIStreamBuffer::SetRequestedFill(int samples) noexcept
{
    requestedFill.store(std::max(samples, 0));
}

void CAudioMIDIStreamBuffer::SetResamplerDelay(double samples)
{
    Core::CScopedLock lock(&audioLock);
    resamplerDelaySamples = samples;
}

void CAudioMIDIStreamBuffer::SetMIDIActivityDecay(double samples)
{
    Core::CScopedLock lock(&audioLock);
    midiDecaySamples = samples;
}

int CAudioMIDIStreamBuffer::GetChannelCount() const
{
    Core::CScopedLock lock(&audioLock);
    return ringCount;
}

int CAudioMIDIStreamBuffer::GetCapacity() const
{
    Core::CScopedLock lock(&audioLock);
    return ringCapacity;
}

int CAudioMIDIStreamBuffer::GetFill() const
{
    Core::CScopedLock lock(&audioLock);
    return fill;
}

bool CAudioMIDIStreamBuffer::IsPlaying() const
{
    Core::CScopedLock lock(&audioLock);
    return isPlaying;
}

void CAudioMIDIStreamBuffer::SetClientName(const char* name)
{
    Core::CScopedLock lock(&nameLock);
    if (clientName.Differs(name))
        clientName.Assign(name);
}

void CAudioMIDIStreamBuffer::SetServerName(const char* name)
{
    Core::CScopedLock lock(&nameLock);
    if (serverName.Differs(name))
        serverName.Assign(name);
}

Core::CCharString CAudioMIDIStreamBuffer::GetClientName() const
{
    Core::CScopedLock lock(&nameLock);
    return clientName;
}

Core::CCharString CAudioMIDIStreamBuffer::GetServerName() const
{
    Core::CScopedLock lock(&nameLock);
    return serverName;
}

} // namespace Mirren::Audio::IO::TCPIO
