// The receive buffer between two threads: a producer pushing while the audio thread pulls, and
// neither side allocating once the buffer is configured.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/MIDI/MIDIEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

namespace
{
// Allocations of the threads that ask to be counted.
thread_local bool isThreadCounted = false;
std::atomic<int> countedAllocations{0};

void* Allocate(std::size_t size)
{
    if (isThreadCounted)
        countedAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* memory) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

class COneEvent : public virtual Containers::IConstVector<MIDI::IConstMIDIEvent>
{
public:
    int GetCount() const override { return 1; }
    const MIDI::IConstMIDIEvent& GetAt(int) const override { return event; }
    MIDI::CMIDIEvent event;
};

struct CStereoBlock
{
    explicit CStereoBlock(int samples)
        : left(samples, 0.25f),
          right(samples, -0.25f), streams{DSP::CAudioStream(left.data(), samples),
                                          DSP::CAudioStream(right.data(), samples)},
          view(2, streams, false)
    {
    }
    std::vector<float> left;
    std::vector<float> right;
    DSP::CAudioStream streams[2];
    DSP::CAudioStreams view;
};

TEST(AudioMIDIStreamBufferThreadTest, PushAndPullAllocateNothingWhileAnotherThreadPushes)
{
    constexpr int kBlock = 256;
    constexpr int kBlocks = 2000;
    CAudioMIDIStreamBuffer buffer(9100);
    buffer.Configure(2, 8192);
    buffer.Reset(48000.0);
    buffer.SetMIDIActivityDecay(4800.0);
    buffer.SetRequestedFill(1024);
    std::atomic<bool> isProducing{true};
    std::atomic<int> producerAllocations{-1};

    std::thread producer(
        [&]
        {
            CStereoBlock block(kBlock);
            COneEvent events;
            events.event.SetMessage(3, 0x90, 60, 100);
            isThreadCounted = true;
            for (int index = 0; index < kBlocks; ++index)
                buffer.Push(&block.view, kBlock, &events);
            isThreadCounted = false;
            producerAllocations = countedAllocations.load();
            isProducing = false;
        });

    CStereoBlock out(kBlock);
    MIDI::CBufferMIDITarget played(8192);
    played.SetGrowthAllowed(false);
    int pulls = 0;
    double lowestLatency = 1e9;
    isThreadCounted = true;
    while (isProducing.load() || pulls < kBlocks)
    {
        buffer.Pull(out.view, kBlock, &played);
        played.Clear();
        // The latency terms change under the pulls: read them as the receive filter does.
        lowestLatency = std::min(lowestLatency, buffer.ComputeLatency(5.0));
        ++pulls;
    }
    isThreadCounted = false;
    producer.join();
    EXPECT_EQ(producerAllocations.load(), 0);
    EXPECT_EQ(countedAllocations.load(), 0);
    EXPECT_GE(lowestLatency, 0.0);
    // Whatever state the race left, the buffer still fills and plays.
    buffer.Flush();
    CStereoBlock in(kBlock);
    for (int index = 0; index < 4; ++index)
        buffer.Push(&in.view, kBlock, nullptr);
    EXPECT_TRUE(buffer.Pull(out.view, kBlock, nullptr));
    EXPECT_EQ(out.left[0], 0.25f);
    EXPECT_EQ(out.right[kBlock - 1], -0.25f);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
