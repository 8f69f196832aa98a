// What the audio threads of the network road allocate and free once set up: nothing. The stream
// buffer between a producer and a consumer thread, and the blocks of both filters, in process
// and over TCP on loopback.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
// Replaces the allocation operators: the one source of this executable that includes it.
#include "tests/Support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using Mirren::Testing::CThreadAllocationCounter;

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

TEST(AudioThreadAllocationTest, PushAndPullAllocateNothingWhileAnotherThreadPushes)
{
    constexpr int kBlock = 256;
    constexpr int kBlocks = 2000;
    CAudioMIDIStreamBuffer buffer(9100);
    buffer.Configure(2, 8192);
    buffer.Reset(48000.0);
    buffer.SetMIDIActivityDecay(4800.0);
    buffer.SetRequestedFill(1024);
    std::atomic<bool> isProducing{true};
    CThreadAllocationCounter counter;

    std::thread producer(
        [&]
        {
            CStereoBlock block(kBlock);
            COneEvent events;
            events.event.SetMessage(3, 0x90, 60, 100);
            counter.Start();
            for (int index = 0; index < kBlocks; ++index)
                buffer.Push(&block.view, kBlock, &events);
            counter.Stop();
            isProducing = false;
        });

    CStereoBlock out(kBlock);
    MIDI::CBufferMIDITarget played(8192);
    played.SetGrowthAllowed(false);
    int pulls = 0;
    double lowestLatency = 1e9;
    counter.Start();
    while (isProducing.load() || pulls < kBlocks)
    {
        buffer.Pull(out.view, kBlock, &played);
        played.Clear();
        // The latency terms change under the pulls: read them as the receive filter does.
        lowestLatency = std::min(lowestLatency, buffer.ComputeLatency(5.0));
        ++pulls;
    }
    counter.Stop();
    producer.join();
    EXPECT_EQ(counter.GetAllocationsCount(), 0);
    EXPECT_EQ(counter.GetFreesCount(), 0);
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

TEST(AudioThreadAllocationTest, FilterBlocksAllocateAndFreeNothing)
{
    const struct
    {
        const char* name;
        int scope;
    } kCases[] = {{"in process", 0}, {"over TCP", 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CLocalPair pair(c.scope == 0 ? 47311 : FreePort(), c.scope);
        ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&] { return pair.AreBothSidesShown(); }));
        for (int block = 0; block < 20; ++block)
            pair.Block();
        CThreadAllocationCounter counter;
        counter.Start();
        for (int block = 0; block < 200; ++block)
            pair.Block();
        counter.Stop();
        EXPECT_EQ(counter.GetAllocationsCount(), 0);
        EXPECT_EQ(counter.GetFreesCount(), 0);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
