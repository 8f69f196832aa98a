// The recorder's lock-free block ring.
#include "Mirren/Audio/IO/FileRecorderQueue.h"

#include <algorithm>
#include <cstddef>

namespace Mirren::Audio::DSP::Filters
{

// Carries interleaved audio blocks and take headers from one producer thread to one consumer
// thread through two fixed-size rings, without a lock. The producer fills a slot, then raises a
// pushed counter with release order; the consumer reads it with acquire, uses the slot in place
// and raises the popped counter to give it back. Counters grow without wrapping to the ring's
// size, and the modulo picks the slot. A header from GetFreeHeader becomes visible only through
// the PushBlock flagged kStartTake. Setup replaces the storage and resets the counters, so neither
// side may run meanwhile.
void CRecorderQueue::Setup(int32_t newChannels, int32_t newBlockFrames, int32_t blockCount,
                           int32_t headerCount)
{
    channels = std::max(newChannels, 1);
    blockFrames = std::max(newBlockFrames, 1);
    const size_t slots = static_cast<size_t>(std::max(blockCount, 1));
    const size_t blockSamples = static_cast<size_t>(channels) * static_cast<size_t>(blockFrames);
    samples = std::make_unique_for_overwrite<float[]>(slots * blockSamples);
    blocks.assign(slots, CRecorderBlock());
    // Each slot owns a fixed slice of the one buffer: with 2 channels and 512 frames, slot 3
    // starts at float 3072.
    for (size_t slot = 0; slot < slots; ++slot)
        blocks[slot].samples = samples.get() + slot * blockSamples;
    headers.assign(static_cast<size_t>(std::max(headerCount, 1)), CRecorderTakeHeader());
    blocksPushed.store(0, std::memory_order_relaxed);
    blocksPopped.store(0, std::memory_order_relaxed);
    headersPushed.store(0, std::memory_order_relaxed);
    headersPopped.store(0, std::memory_order_relaxed);
}

bool CRecorderQueue::HasRoom(bool withHeader) const noexcept
{
    const uint64_t pushed = blocksPushed.load(std::memory_order_relaxed);
    // The difference is the fill level. Acquire pairs with the release in PopBlock, so a slot is
    // reused only after the consumer has let go of it.
    if (pushed - blocksPopped.load(std::memory_order_acquire) >= blocks.size())
        return false;
    if (!withHeader)
        return true;
    return headersPushed.load(std::memory_order_relaxed) -
               headersPopped.load(std::memory_order_acquire) <
           headers.size();
}

// Reserves nothing: until a start block is pushed, a further call returns the same header. Null
// also when only the block ring is full.
CRecorderTakeHeader* CRecorderQueue::GetFreeHeader() noexcept
{
    if (!HasRoom(true))
        return nullptr;
    const uint64_t pushed = headersPushed.load(std::memory_order_relaxed);
    return &headers[pushed % headers.size()];
}

bool CRecorderQueue::PushBlock(const IConstAudioStreams* inputs, int32_t offset, int32_t frames,
                               uint32_t flags) noexcept
{
    const bool isStart = (flags & CRecorderBlock::kStartTake) != 0;
    // A refused block leaves both rings untouched, so the same call can be repeated.
    if (frames < 0 || frames > blockFrames || !HasRoom(isStart))
        return false;
    const uint64_t pushed = blocksPushed.load(std::memory_order_relaxed);
    CRecorderBlock& block = blocks[pushed % blocks.size()];
    const int inputsCount = inputs != nullptr ? inputs->GetCount() : 0;
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        float* target = block.samples + channel;
        const IAudioStream* stream = channel < inputsCount ? &inputs->GetAt(channel) : nullptr;
        const float* source =
            stream != nullptr && !stream->IsSilent() ? stream->GetData() : nullptr;
        const int increment = stream != nullptr ? stream->GetIncrement() : 0;
        for (int32_t frame = 0; frame < frames; ++frame)
        {
            // With 2 channels, frame 5 of channel 1 lands at float 11 of the slot. Zeros are
            // written explicitly because a reused slot still holds old samples.
            target[static_cast<ptrdiff_t>(frame) * channels] =
                source != nullptr ? source[static_cast<ptrdiff_t>(offset + frame) * increment]
                                  : 0.0f;
        }
    }
    block.framesCount = frames;
    block.flags = flags;
    // The header is published before its block, so a consumer that sees the start block also finds
    // the header.
    if (isStart)
        headersPushed.store(headersPushed.load(std::memory_order_relaxed) + 1,
                            std::memory_order_release);
    blocksPushed.store(pushed + 1, std::memory_order_release);
    return true;
}

const CRecorderBlock* CRecorderQueue::FrontBlock() const noexcept
{
    const uint64_t popped = blocksPopped.load(std::memory_order_relaxed);
    if (popped == blocksPushed.load(std::memory_order_acquire))
        return nullptr;
    return &blocks[popped % blocks.size()];
}

// Needs a preceding non-null FrontBlock, whose pointer must not be used afterwards. Popping an
// empty ring would make the fill level wrap and the ring look full.
void CRecorderQueue::PopBlock() noexcept
{
    blocksPopped.store(blocksPopped.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

const CRecorderTakeHeader* CRecorderQueue::FrontHeader() const noexcept
{
    const uint64_t popped = headersPopped.load(std::memory_order_relaxed);
    if (popped == headersPushed.load(std::memory_order_acquire))
        return nullptr;
    return &headers[popped % headers.size()];
}

void CRecorderQueue::PopHeader() noexcept
{
    headersPopped.store(headersPopped.load(std::memory_order_relaxed) + 1,
                        std::memory_order_release);
}

bool CRecorderQueue::IsEmpty() const noexcept
{
    return blocksPopped.load(std::memory_order_acquire) ==
           blocksPushed.load(std::memory_order_acquire);
}

} // namespace Mirren::Audio::DSP::Filters
