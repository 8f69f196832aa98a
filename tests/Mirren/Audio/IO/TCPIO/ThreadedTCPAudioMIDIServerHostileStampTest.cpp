// A peer on this machine that names its clock truly, and then stamps its blocks and fills its
// delay entries with whatever it likes: the receive server's latency, and the latency it tells
// the peer, stay within what the buffer holds plus the resampler's delay and one block, and the
// audio plays on.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "tests/Mirren/Audio/IO/TCPIO/StampedPeer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using Testing::CStampedPeer;

constexpr double kHostileStampRate = 48000.0;
// Stamp lengths in the table below reuse this value, so the longest block a stamp claims equals
// what the buffer is set up to hold.
constexpr int kHostileStampCapacity = 8192;
constexpr int kHostileStampBlock = 256;
// The first four packets are sent without a pull, which leaves 60 pulls to judge in each case.
constexpr int kHostileStampPackets = 64;
// Stamp times are in performance counts, so offsets such as 1.9 s are built from this; the 19 / 10
// is done in integers, multiplying first to keep the fraction.
constexpr int64_t kSecond = System::kPerformanceCountsPerSecond;

// What the peer puts in its packet number index, on its clock now.
struct CHostilePacket
{
    std::optional<CSenderStamp> stamp;
    std::optional<double> delayMs;
    // Both delays are in milliseconds. The 10000.0 used below equals 480000 samples at 48 kHz, far
    // beyond the 8192 the buffer is configured for.
    std::optional<double> clientDelayMs;
};
using HostilePacketMaker = std::function<CHostilePacket(int index, int64_t now)>;

struct CHostileCase
{
    const char* name;
    // Sets the clip's rate and the packet's size, so a slower sender still delivers one receiver
    // block per packet.
    double senderRate;
    // Called afresh for each packet, so a stamp relative to now keeps its offset from the peer's
    // clock as the case runs.
    HostilePacketMaker make;
};

// Builds a packet whose only hostile part is the stamp: both delay entries stay empty. Two of the
// cases pass a position; the others leave it at -1.
[[nodiscard]] CHostilePacket Stamped(int64_t time, int32_t length, int32_t tail,
                                     int64_t position = -1)
{
    return {CSenderStamp{time, length, tail, position}, std::nullopt, std::nullopt};
}

TEST(ThreadedTCPAudioMIDIServerHostileStampTest, LatencyStaysBoundedAndTheAudioPlays)
{
    // Doubling this from 24 kHz to 48 kHz gives 4294967294, which no longer fits in 32 bits.
    constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();
    constexpr int64_t kEarliest = std::numeric_limits<int64_t>::min();
    constexpr int64_t kLatest = std::numeric_limits<int64_t>::max();
    // The fixed seed repeats the same stamps on each run. It is declared before the table because
    // one case's lambda holds a reference to it.
    std::mt19937_64 random(7);
    const CHostileCase kCases[] = {
        {"a stamp 1.9 s old", 48000.0,
         [](int, int64_t now) { return Stamped(now - kSecond * 19 / 10, 256, 256); }},
        {"a stamp a second ahead", 48000.0,
         [](int, int64_t now) { return Stamped(now + kSecond, 256, 256); }},
        {"the earliest time", 48000.0,
         [](int, int64_t) { return Stamped(kEarliest, 256, 256); }},
        {"the latest time", 48000.0, [](int, int64_t) { return Stamped(kLatest, 256, 256); }},
        {"the longest block the receiver holds", 48000.0,
         [](int, int64_t now) { return Stamped(now, kHostileStampCapacity, 0); }},
        {"a 24 kHz sender's longest block", 24000.0,
         [](int, int64_t now)
         { return Stamped(now, kHostileStampCapacity, kHostileStampCapacity); }},
        {"a 24 kHz sender's tail that wraps when scaled", 24000.0,
         [](int, int64_t now) { return Stamped(now, kLargest, kLargest); }},
        {"a position far from the clock", 48000.0,
         [](int, int64_t now) { return Stamped(now, 256, 256, kLatest); }},
        {"a stamp that changes every packet", 48000.0,
         [&random](int, int64_t now)
         {
             // Length runs from 1 to 8192 and tail from 0 to length, so the tail never exceeds its
             // block. Separate statements keep the order of the random draws fixed.
             const auto length = static_cast<int32_t>(random() % kHostileStampCapacity + 1);
             const auto tail = static_cast<int32_t>(random() % (length + 1));
             // Ranges from 3 s before the peer's clock to just under 3 s after it.
             const int64_t time = now + static_cast<int64_t>(random() % (6 * kSecond)) - 3 * kSecond;
             // The shift clears the top bit, so the position is never negative.
             return Stamped(time, length, tail, static_cast<int64_t>(random() >> 1));
         }},
        {"round trip and queue of 10 s", 48000.0,
         [](int, int64_t) { return CHostilePacket{std::nullopt, 10000.0, 10000.0}; }},
        {"negative round trip and queue", 48000.0,
         [](int, int64_t) { return CHostilePacket{std::nullopt, -10000.0, -10000.0}; }},
        {"a true stamp and a queue of 10 s", 48000.0,
         [](int, int64_t now)
         { return CHostilePacket{CSenderStamp{now, 256, 256, -1}, 10000.0, 10000.0}; }},
    };
    for (const CHostileCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own receiver and peer, so no latency or buffered audio carries over
        // from the case before.
        Testing::CStampedReceiver receiver(kHostileStampRate, kHostileStampCapacity,
                                           4 * kHostileStampBlock, kHostileStampBlock);
        ASSERT_TRUE(receiver.isStarted);
        const CAudioMIDIStreamBuffer& buffer = receiver.buffer;
        CStampedPeer peer(receiver.server.GetListeningPort());
        ASSERT_TRUE(peer.Connect(Testing::OwnClockIdentity()));
        // Packets that make one receiver block each.
        const int packetSamples =
            static_cast<int>(kHostileStampBlock * c.senderRate / kHostileStampRate);
        // At 24 kHz a packet is 256 * 24000 / 48000 = 128 samples, which lasts as long as 256 at
        // 48 kHz.
        const auto clip = Testing::MakeClip(2, packetSamples, c.senderRate);

        // Counts pulls that gave sound; at least 58 of the 60 must.
        int played = 0;
        double largest = 0.0;
        // Declared outside the packet loop because the check of the told latencies uses its last
        // value.
        double bound = 0.0;
        for (int index = 0; index < kHostileStampPackets; ++index)
        {
            const CHostilePacket packet = c.make(index, peer.Now());
            ASSERT_TRUE(peer.SendBlock(*clip, packet.stamp, packet.delayMs, packet.clientDelayMs));
            ASSERT_TRUE(peer.Sync());
            // Four packets fill the buffer before the first pull.
            if (index < 4)
                continue;
            // The sample is read only after a successful pull, and a silent block does not count
            // as played.
            if (receiver.Pull() && receiver.SampleAt(100) != 0.0f)
                ++played;
            // In samples: 8192 + 256 = 8448, or 176 ms at 48 kHz, plus the resampler's delay,
            // which is read again after each pull.
            bound = buffer.GetCapacity() + buffer.GetResamplerDelay() + kHostileStampBlock;
            const double latency = receiver.Latency();
            EXPECT_GE(latency, 0.0);
            EXPECT_LE(latency, bound) << "packet " << index;
            largest = std::max(largest, latency);
        }
        // The audio plays throughout: the few pulls a 24 kHz sender's uneven resampled counts
        // may leave short aside.
        EXPECT_GE(played, kHostileStampPackets - 4 - 2);
        // Told latencies are in milliseconds, so the bound is converted from samples at the
        // receiver's rate, not the sender's.
        for (const double toldMs : peer.toldLatenciesMs)
            EXPECT_LE(toldMs, bound * 1000.0 / kHostileStampRate);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
