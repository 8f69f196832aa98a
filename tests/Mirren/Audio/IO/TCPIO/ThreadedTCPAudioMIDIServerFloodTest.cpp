// A peer that floods the receive port with short blocks full of MIDI events while an audio thread
// plays the buffer at 48 kHz in blocks of 256: each block's events stay within the producer's
// allowance for that block, whatever the peer sends.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Audio/MIDI/BufferMIDITarget.h"
#include "Mirren/Audio/MIDI/MIDIEvent.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using ThreadedTCPAudioMIDIServerFloodClock = std::chrono::steady_clock;

constexpr double kRate = 48000.0;
constexpr int kPullSamples = 256;
// The shortest block and the most events a message may carry.
constexpr int kFloodBlockSamples = 16;
constexpr int kFloodEvents = 4096;
// About 0.8 s of audio.
constexpr int kPulls = 150;

// A valid Stream of the shortest block with the most events the message checks accept.
[[nodiscard]] std::vector<uint8_t> FloodMessage()
{
    const std::unique_ptr<CAudioData> clip = Testing::MakeClip(2, kFloodBlockSamples, kRate);
    MIDI::CBufferMIDITarget events(kFloodEvents);
    for (int index = 0; index < kFloodEvents; ++index)
    {
        MIDI::CMIDIEvent event;
        event.SetMessage(3, 0xB0, index % 128, index % 127);
        event.SetTime(static_cast<double>(index % kFloodBlockSamples));
        EXPECT_TRUE(events.ReceiveEvent(event));
    }
    CStreamMessageFields fields;
    fields.audio = clip.get();
    fields.midi = &events;
    Serialization::CMemDataObject record;
    EXPECT_TRUE(BuildStreamMessage(record, fields));
    return Testing::RecordImage(record);
}

TEST(ThreadedTCPAudioMIDIServerFloodTest, EventsPerPlayedBlockStayWithinTheAllowance)
{
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kRate);
    CAudioMIDIStreamBuffer& buffer = *server.GetStreamBuffer();
    buffer.Configure(2, 40960);
    buffer.Reset(kRate);
    ASSERT_TRUE(server.Start());
    server.Enable();

    const std::vector<uint8_t> flood = FloodMessage();
    Serialization::CMemDataObject connect;
    ASSERT_TRUE(BuildConnectMessage(connect, "flood"));
    // Version 0: the server sends no Stream replies, so the peer only writes.
    connect.RemoveEntry("v");
    const std::vector<uint8_t> hello = Testing::RecordImage(connect);
    std::atomic<bool> isDone{false};
    std::atomic<int> sent{0};
    std::thread peer(
        [&]
        {
            CTCPClientConnection client("127.0.0.1", server.GetListeningPort());
            client.SetConnectTimeout(2s);
            client.SetReadTimeout(2s);
            client.SetWriteTimeout(2s);
            std::vector<uint8_t> answer;
            if (!client.SendFrame(hello.data(), hello.size()) || !client.ReceiveFrame(answer, 1))
                return;
            while (!isDone.load() && client.SendFrame(flood.data(), flood.size()))
                sent.fetch_add(1);
        });

    std::vector<float> samples(2 * kPullSamples);
    std::vector<DSP::CAudioStream> streams = {
        DSP::CAudioStream(samples.data(), kPullSamples),
        DSP::CAudioStream(samples.data() + kPullSamples, kPullSamples)};
    DSP::CAudioStreams outputs(2, streams.data(), false);
    MIDI::CBufferMIDITarget played(8 * kFloodEvents);
    played.SetGrowthAllowed(false);
    int mostEvents = 0;
    int64_t totalEvents = 0;
    ThreadedTCPAudioMIDIServerFloodClock::duration worstPull{};
    // The simulated audio thread: one block every 256 samples of the clock.
    const ThreadedTCPAudioMIDIServerFloodClock::duration period =
        std::chrono::duration_cast<ThreadedTCPAudioMIDIServerFloodClock::duration>(
            std::chrono::duration<double>(kPullSamples / kRate));
    const auto begin = ThreadedTCPAudioMIDIServerFloodClock::now();
    auto next = begin;
    for (int pull = 0; pull < kPulls; ++pull)
    {
        next += period;
        std::this_thread::sleep_until(next);
        played.Clear();
        const auto start = ThreadedTCPAudioMIDIServerFloodClock::now();
        static_cast<void>(buffer.Pull(outputs, kPullSamples, &played));
        worstPull = std::max(worstPull, ThreadedTCPAudioMIDIServerFloodClock::now() - start);
        mostEvents = std::max(mostEvents, played.GetCount());
        totalEvents += played.GetCount();
    }
    const std::chrono::duration<double> elapsed =
        ThreadedTCPAudioMIDIServerFloodClock::now() - begin;
    isDone.store(true);
    server.Stop();
    peer.join();

    std::printf("flood: %d messages of %d events; worst Pull %.1f us; most events in a block %d\n",
                sent.load(), kFloodEvents,
                std::chrono::duration<double, std::micro>(worstPull).count(), mostEvents);
    ASSERT_GT(sent.load(), kPulls);
    // A peer that delivers less audio than plays (a sanitizer build's server decodes its events
    // several times slower) never fills the buffer to its start, as no sender slower than real
    // time does: there is no flood to judge then.
    const double deliveredRate = sent.load() * static_cast<double>(kFloodBlockSamples) /
                                 elapsed.count();
    if (totalEvents == 0 && deliveredRate < kRate)
        GTEST_SKIP() << "the peer delivered " << deliveredRate
                     << " samples a second, fewer than play: nothing started";
    EXPECT_GT(totalEvents, 0);
    EXPECT_GT(buffer.GetDroppedMIDIEvents(), 0);
    // The blocks that begin within a played block carry at most the reserve and one event per
    // sample: the work of a Pull does not grow with the flood.
    EXPECT_LE(mostEvents, CAudioMIDIStreamBuffer::kMIDIEventBurst +
                              CAudioMIDIStreamBuffer::kMIDIEventsPerSample *
                                  (kPullSamples + kFloodBlockSamples));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
