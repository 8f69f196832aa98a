// The receive buffer between real threads: each side finishes its call while the other is held
// in the middle of its own, nothing pushed is lost meanwhile, requests from a third thread wait
// for neither side, and a new storage may be configured while both sides run.
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"

#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "tests/Mirren/Audio/IO/TCPIO/AudioThreadGate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <utility>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;

constexpr int kBlock = 256;

// One channel; sample i of the stream is worth i, block after block.
class CNumberedStream
{
public:
    void Push(CAudioMIDIStreamBuffer& buffer,
              const Containers::IConstVector<MIDI::IConstMIDIEvent>* events = nullptr)
    {
        for (int index = 0; index < kBlock; ++index)
            samples[index] = static_cast<float>(next + index);
        next += kBlock;
        buffer.Push(&view, kBlock, events);
    }

private:
    int next = 0;
    std::vector<float> samples = std::vector<float>(kBlock);
    DSP::CAudioStream stream{samples.data(), kBlock};
    DSP::CAudioStreams view{1, &stream, false};
};

// One channel of output, checked against the numbering.
class COutput
{
public:
    // The first index of the block played last; -1 when it was not one numbered run.
    [[nodiscard]] int FirstOfRun() const
    {
        for (int index = 1; index < kBlock; ++index)
            if (samples[index] != samples[0] + static_cast<float>(index))
                return -1;
        return static_cast<int>(samples[0]);
    }

    std::vector<float> samples = std::vector<float>(kBlock);
    DSP::CAudioStream stream{samples.data(), kBlock};
    DSP::CAudioStreams view{1, &stream, false};
};

struct CMonoBuffer
{
    CMonoBuffer()
    {
        buffer.Configure(1, 4096);
        buffer.Reset(48000.0);
    }
    CAudioMIDIStreamBuffer buffer{9200};
};

TEST(AudioMIDIStreamBufferThreadTest, PushesFinishWhilePullIsHeldAndNothingIsLost)
{
    constexpr int kTargetBlocks = 4;
    constexpr int kHeldPushes = 3;
    CMonoBuffer fixture;
    CAudioMIDIStreamBuffer& buffer = fixture.buffer;
    buffer.SetRequestedFill(kTargetBlocks * kBlock);
    CNumberedStream input;
    MIDI::CMIDIEvent note;
    note.SetMessage(3, 0x90, 60, 100);
    MIDI::CBufferMIDITarget firstEvents(1);
    static_cast<void>(firstEvents.ReceiveEvent(note));
    input.Push(buffer, &firstEvents.GetEvents());
    for (int block = 1; block < kTargetBlocks; ++block)
        input.Push(buffer);
    // The pull that plays the note is held while it delivers it, in the middle of its block.
    CGate gate;
    CHeldTarget heldTarget(gate);
    COutput first;
    auto pull = std::async(std::launch::async,
                           [&] { return buffer.Pull(first.view, kBlock, &heldTarget); });
    ASSERT_TRUE(gate.WaitForArrival());

    // The producer (an in-process sender's audio thread) and any reader go on meanwhile.
    auto push = std::async(std::launch::async,
                           [&]
                           {
                               for (int block = 0; block < kHeldPushes; ++block)
                                   input.Push(buffer);
                               return buffer.ComputeLatency(0.0) + buffer.GetTargetFill() +
                                      buffer.GetFill() + (buffer.IsPlaying() ? 1 : 0);
                           });
    EXPECT_TRUE(FinishesWhileHeld(push));
    gate.Open();
    ASSERT_TRUE(pull.get());
    static_cast<void>(push.get());
    EXPECT_EQ(first.FirstOfRun(), 0);

    // Every block pushed meanwhile follows in order: none was dropped or waited for.
    COutput next;
    for (int block = 1; block < kTargetBlocks + kHeldPushes; ++block)
    {
        ASSERT_TRUE(buffer.Pull(next.view, kBlock, nullptr)) << block;
        EXPECT_EQ(next.FirstOfRun(), block * kBlock);
    }
    EXPECT_EQ(buffer.GetDropouts(), 0);
}

TEST(AudioMIDIStreamBufferThreadTest, PullsFinishWhilePushIsHeldAndTheHeldBlockFollows)
{
    CMonoBuffer fixture;
    CAudioMIDIStreamBuffer& buffer = fixture.buffer;
    buffer.SetRequestedFill(2 * kBlock);
    CNumberedStream input;
    input.Push(buffer);
    input.Push(buffer);
    // The third block is held while the producer reads its events, after its samples.
    CGate gate;
    CHeldEvents heldEvents(gate);
    auto push = std::async(std::launch::async, [&] { input.Push(buffer, &heldEvents); });
    ASSERT_TRUE(gate.WaitForArrival());

    COutput output;
    auto pull =
        std::async(std::launch::async, [&] { return buffer.Pull(output.view, kBlock, nullptr); });
    EXPECT_TRUE(FinishesWhileHeld(pull));
    gate.Open();
    push.get();
    EXPECT_TRUE(pull.get());
    EXPECT_EQ(output.FirstOfRun(), 0);

    MIDI::CBufferMIDITarget played(4);
    for (int block = 1; block <= 2; ++block)
    {
        ASSERT_TRUE(buffer.Pull(output.view, kBlock, &played)) << block;
        EXPECT_EQ(output.FirstOfRun(), block * kBlock);
    }
    // The held block's event came with it.
    EXPECT_EQ(played.GetCount(), 1);
    EXPECT_EQ(buffer.GetDropouts(), 0);
}

TEST(AudioMIDIStreamBufferThreadTest, ResetAndFlushFromAnotherThreadDoNotWaitForAHeldPull)
{
    const struct
    {
        const char* name;
        bool isReset;
    } kCases[] = {{"reset", true}, {"flush", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMonoBuffer fixture;
        CAudioMIDIStreamBuffer& buffer = fixture.buffer;
        CNumberedStream input;
        COutput output;
        input.Push(buffer);
        input.Push(buffer);
        ASSERT_TRUE(buffer.Pull(output.view, kBlock, nullptr));
        // An underflow leaves a dropout for the reset to clear and the flush to keep.
        ASSERT_FALSE(buffer.Pull(output.view, kBlock, nullptr));
        input.Push(buffer, nullptr);
        MIDI::CMIDIEvent note;
        note.SetMessage(3, 0x90, 60, 100);
        MIDI::CBufferMIDITarget events(1);
        static_cast<void>(events.ReceiveEvent(note));
        input.Push(buffer, &events.GetEvents());
        CGate gate;
        CHeldTarget heldTarget(gate);
        auto pull = std::async(std::launch::async,
                               [&] { return buffer.Pull(output.view, kBlock, &heldTarget); });
        ASSERT_TRUE(gate.WaitForArrival());

        // What a reader sees follows the request at once: the fill, and whether it plays.
        auto request = std::async(std::launch::async,
                                  [&]
                                  {
                                      if (c.isReset)
                                          buffer.Reset(48000.0);
                                      else
                                          buffer.Flush();
                                      return std::make_pair(buffer.GetFill(), buffer.IsPlaying());
                                  });
        EXPECT_TRUE(FinishesWhileHeld(request));
        gate.Open();
        const auto seen = request.get();
        EXPECT_EQ(seen.first, 0);
        EXPECT_FALSE(seen.second);
        static_cast<void>(pull.get());

        // The next pull applies it: nothing from before plays; what follows plays from its
        // start once the target is reached again.
        EXPECT_FALSE(buffer.Pull(output.view, kBlock, nullptr));
        EXPECT_EQ(buffer.GetDropouts(), c.isReset ? 0 : 1);
        input.Push(buffer);
        ASSERT_TRUE(buffer.Pull(output.view, kBlock, nullptr));
        EXPECT_EQ(output.FirstOfRun(), 4 * kBlock);
    }
}

TEST(AudioMIDIStreamBufferThreadTest, ConfigureWhileBothSidesRunLeavesAWorkingBuffer)
{
    constexpr int kBlocks = 400;
    CAudioMIDIStreamBuffer buffer(9201);
    buffer.Configure(2, 2048);
    buffer.Reset(48000.0);
    std::atomic<bool> isProducing{true};
    std::thread producer(
        [&]
        {
            CNumberedStream input;
            MIDI::CMIDIEvent note;
            note.SetMessage(3, 0x90, 60, 100);
            MIDI::CBufferMIDITarget events(1);
            static_cast<void>(events.ReceiveEvent(note));
            for (int block = 0; block < kBlocks; ++block)
                input.Push(buffer, &events.GetEvents());
            isProducing.store(false);
        });
    std::thread consumer(
        [&]
        {
            COutput output;
            MIDI::CBufferMIDITarget played(4096);
            played.SetGrowthAllowed(false);
            while (isProducing.load())
            {
                static_cast<void>(buffer.Pull(output.view, kBlock, &played));
                played.Clear();
            }
        });
    // The receive filter configures once per server; here the storage changes under both sides.
    for (int round = 0; isProducing.load(); ++round)
    {
        buffer.Configure(1 + round % 2, round % 3 == 0 ? 512 : 4096);
        buffer.Reset(48000.0);
    }
    producer.join();
    consumer.join();

    buffer.Configure(1, 4096);
    CNumberedStream input;
    input.Push(buffer);
    COutput output;
    ASSERT_TRUE(buffer.Pull(output.view, kBlock, nullptr));
    EXPECT_EQ(output.FirstOfRun(), 0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
