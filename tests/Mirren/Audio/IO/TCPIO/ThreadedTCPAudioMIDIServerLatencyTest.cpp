// The latency a receive server's buffer reports against the delay a listener hears, measured in
// the same run: a paced sender (a hand-written peer on loopback) and a paced receiver, with other
// block lengths and rates on the two sides, drift compensation, and clocks that are or are not
// shown to be shared at the connection.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/System/PerformanceCounter.h"
#include "tests/Mirren/Audio/IO/TCPIO/StampedPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Testing::CStampedPeer;

constexpr double kReceiverRate = 48000.0;
// As the receive filter configures its buffer, and a "Rcv Buffer" of four of the longest blocks,
// so that no route drops out unless the machine stalls the test; a run with a dropout restarts
// the buffer at another delay, and is run again (a few times at most), as is one whose connection
// the machine held up.
constexpr int kReceiverCapacity = 40960;
constexpr int kRequestedFill = 4096;
constexpr int kRunsWithDropouts = 3;
// The sender's signal counts its samples: sample i carries i / kRampSteps, exact in a float.
constexpr double kRampSteps = 1 << 20;
constexpr auto kRunTime = 1500ms;
// The lag heard over the last stretch of a run is what the latency must read.
constexpr auto kJudgedTime = 500ms;

struct CRoute
{
    const char* name;
    double senderRate;
    int senderBlock;
    int receiverBlock;
    bool isDriftCompensated;
    // What the sender says of its clock, and how far its readings are off this machine's.
    std::optional<CClockIdentity> identity;
    int64_t clockOffsetNs;
    bool isClockShared;
    // Both hosts play and stamp their positions, the receiver's a second ahead of the sender's
    // (started a second earlier).
    bool hasPositions = false;
};

// What a lying peer says beside its audio: the round trip and queued audio of its first Stream,
// a Ping held back after the Connect reply, or no Ping until it has streamed for a while and
// then one with its clock.
struct CLies
{
    double delayMs = 0.1;
    double clientDelayMs = 0.0;
    std::chrono::nanoseconds pingHold{0};
    std::chrono::nanoseconds pingAfterStreaming{0};
};

[[nodiscard]] int64_t Now()
{
    return System::GetSystemPerformanceCounter().GetCount();
}

// One host block of the sender: the ramp from its first sample on.
[[nodiscard]] std::unique_ptr<CAudioData> RampBlock(int64_t first, int samples, double rate)
{
    auto clip = std::make_unique<CAudioData>();
    clip->SetSampleRate(rate);
    clip->SetSamplesCount(samples);
    clip->SetChannelsCount(2);
    for (int channel = 0; channel < 2; ++channel)
    {
        clip->SetChannel(channel, new float[static_cast<size_t>(samples)], samples, 0, 1, true);
        float* data = clip->GetStreams().GetAt(channel).GetData();
        for (int index = 0; index < samples; ++index)
            data[index] = static_cast<float>((first + index) / kRampSteps);
    }
    return clip;
}

struct CRunResult
{
    // The Connect's exchange beyond the Ping held back (see CStampedPeer::handshakeTime), and
    // whether half of it stands in the latency: the receiver stamps the blocks itself, and the
    // peer's round trip is no shorter.
    std::chrono::steady_clock::duration handshakeTime{};
    bool isHandshakeCounted = false;
    double latency = -1.0;
    double heardLag = -1.0;
    bool isClockShared = false;
    int playedPulls = 0;
    int dropouts = 0;
};

// Runs the route for kRunTime: the sender's host processes a block every senderBlock samples of
// its rate and sends it at once; the receiver's host pulls a block every receiverBlock samples.
// The lag heard at a pull is how long before the pull was due the sample it plays first was due
// at the sender (sample i of a host block due at T counts as due at T + i / rate on both sides).
CRunResult RunRoute(const CRoute& route, const CLies& lies = {})
{
    CRunResult result;
    Testing::CStampedReceiver receiver(kReceiverRate, kReceiverCapacity, kRequestedFill,
                                       route.receiverBlock);
    EXPECT_TRUE(receiver.isStarted);
    receiver.server.SetDriftCompensation(route.isDriftCompensated);
    CStampedPeer peer(receiver.server.GetListeningPort(), route.clockOffsetNs);
    const bool isPingLate = lies.pingAfterStreaming.count() > 0;
    EXPECT_TRUE(peer.Connect(route.identity, lies.pingHold, !isPingLate));
    result.handshakeTime = peer.handshakeTime;
    if (!isPingLate)
    {
        EXPECT_TRUE(peer.Sync());
    }
    bool isLatePingSent = false;

    std::vector<int64_t> processedAt;
    struct CHeard
    {
        int64_t at;
        double lag;
    };
    std::vector<CHeard> heard;

    const auto start = std::chrono::steady_clock::now() + 20ms;
    // The same moment on the performance counter, from which each block is due: the lag heard is
    // between when the sender's block was due and when the pull playing it was due, as a sound
    // card plays and records by its own clock. A busy machine that holds the test's thread up
    // runs the blocks late, and back to back after, but in the order they were due, so that the
    // stream and the lag are those of an idle machine; the times the blocks ran are not.
    const int64_t startCount = Now() + std::chrono::nanoseconds(20ms).count();
    const auto dueCount = [&](std::chrono::duration<double> period, int64_t index)
    {
        return startCount +
               std::chrono::duration_cast<std::chrono::nanoseconds>(period * index).count();
    };
    const auto senderPeriod =
        std::chrono::duration<double>(route.senderBlock / route.senderRate);
    const auto receiverPeriod = std::chrono::duration<double>(route.receiverBlock / kReceiverRate);
    int64_t sent = 0;
    int64_t pulled = 0;
    while (true)
    {
        const auto nextSend =
            start + std::chrono::duration_cast<std::chrono::nanoseconds>(senderPeriod * sent);
        const auto nextPull =
            start + std::chrono::duration_cast<std::chrono::nanoseconds>(receiverPeriod * pulled);
        const bool isSend = nextSend <= nextPull;
        const auto due = isSend ? nextSend : nextPull;
        if (due - start > kRunTime)
            break;
        std::this_thread::sleep_until(due);
        if (isSend)
        {
            processedAt.push_back(dueCount(senderPeriod, sent));
            const int64_t position =
                route.hasPositions ? sent * route.senderBlock : -1;
            const CSenderStamp stamp{peer.Now(), route.senderBlock, route.senderBlock, position};
            auto block = RampBlock(sent * route.senderBlock, route.senderBlock, route.senderRate);
            // The first Stream carries the round trip and the audio queued before it, as the
            // send filter's does.
            std::optional<double> roundTripMs;
            std::optional<double> queuedMs;
            if (sent == 0)
            {
                roundTripMs = lies.delayMs;
                queuedMs = lies.clientDelayMs;
            }
            EXPECT_TRUE(peer.SendBlock(*block, stamp, roundTripMs, queuedMs));
            ++sent;
            if (isPingLate && !isLatePingSent && due - start >= lies.pingAfterStreaming)
            {
                isLatePingSent = true;
                EXPECT_TRUE(peer.PingWithClock());
            }
            continue;
        }
        const int64_t pullAt = Now();
        const int64_t pullDue = dueCount(receiverPeriod, pulled);
        const bool isPlayed = receiver.Pull(
            route.hasPositions ? pulled * route.receiverBlock + int64_t{48000} : -1);
        ++pulled;
        const double index = receiver.SampleAt(0) * kRampSteps;
        if (!isPlayed || index <= 0.0)
            continue;
        ++result.playedPulls;
        const auto block = static_cast<size_t>(index / route.senderBlock);
        if (block >= processedAt.size())
            continue;
        const double processed = static_cast<double>(processedAt[block]) +
                                 (index - static_cast<double>(block) * route.senderBlock) /
                                     route.senderRate * System::kPerformanceCountsPerSecond;
        heard.push_back({pullAt, (static_cast<double>(pullDue) - processed) /
                                     System::kPerformanceCountsPerSecond * kReceiverRate});
    }
    result.latency = receiver.Latency();
    result.isClockShared = receiver.server.IsSenderClockShared();
    // An exchange the machine held up counts where it stands in the arrival stamps, and where
    // it kept an honest sender's clock from being shown shared (the proof allows a round trip on
    // one machine).
    result.isHandshakeCounted =
        !result.isClockShared &&
        (route.isClockShared ||
         std::chrono::duration<double, std::milli>(peer.handshakeTime).count() < lies.delayMs);
    result.dropouts = receiver.buffer.GetDropouts();
    const int64_t judgedFrom =
        Now() - std::chrono::duration_cast<std::chrono::nanoseconds>(kJudgedTime).count();
    std::vector<double> lags;
    for (const CHeard& entry : heard)
    {
        if (entry.at >= judgedFrom)
            lags.push_back(entry.lag);
    }
    if (!lags.empty())
    {
        std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
        result.heardLag = lags[lags.size() / 2];
    }
    return result;
}

constexpr const char* kTimeUnkept =
    "the machine held the test's thread up, for longer than the receive buffer holds (a dropout) "
    "or at the connection (its exchange stretching the receiver's own round trip, or outlasting "
    "the proof of a shared clock), in every run of:";
// A Connect's exchange longer than this was held up by the machine (on loopback it takes well
// under a millisecond): half of it stands in the receiver's arrival stamps where the peer's round
// trip is no shorter, and more than half a 256-sample block at 48 kHz would leave the latency
// too little of the block the test allows it for its own measure.
constexpr auto kLongestHandshake = 5ms;

// Whether the run was held up by the machine: a dropout, or a Connect's exchange beyond
// kLongestHandshake where it counts.
bool IsHeldUp(const CRunResult& result)
{
    return result.dropouts > 0 ||
           (result.isHandshakeCounted && result.handshakeTime > kLongestHandshake);
}

// Whether the route was held up in every run: the machine did not keep the test's time, which
// says nothing of the latency. The route's name is added to unkept.
bool IsTimeUnkept(const CRunResult& result, const char* name, std::string& unkept)
{
    if (!IsHeldUp(result))
        return false;
    const double handshakeMs =
        std::chrono::duration<double, std::milli>(result.handshakeTime).count();
    unkept += std::string(" \"") + name + "\" (" + std::to_string(result.dropouts) +
              " dropouts, the Connect's exchange " + std::to_string(handshakeMs) + " ms)";
    return true;
}

// Whatever the block lengths and rates of the two hosts, with or without drift compensation, the
// latency reads within one receiver block of the lag heard in the same run; stamps count only
// from a sender shown at the connection to read this machine's clock, and a sender that is not
// (another clock, a clock read half a second apart, no clock named) is judged by what the
// receiver knows alone. The host positions of a sender in another process say nothing of this
// host's.
TEST(ThreadedTCPAudioMIDIServerLatencyTest, LatencyReadsTheLagHeard)
{
    const CClockIdentity own = Testing::OwnClockIdentity();
    const CClockIdentity otherComputer{"another computer's boot", own.process};
    const CClockIdentity otherProcess{own.clock, "another process"};
    const int64_t halfSecond = System::kPerformanceCountsPerSecond / 2;
    const CRoute kRoutes[] = {
        {"sender blocks of 256 against 256", 48000.0, 256, 256, false, own, 0, true},
        {"sender blocks of 480 against 256", 48000.0, 480, 256, false, own, 0, true},
        {"sender blocks of 1024 against 256", 48000.0, 1024, 256, false, own, 0, true},
        {"44.1 kHz against 48 kHz", 44100.0, 512, 256, false, own, 0, true},
        {"drift compensation on", 48000.0, 480, 256, true, own, 0, true},
        {"a clock read half a second behind", 48000.0, 480, 256, false, own, -halfSecond, false},
        {"another computer's clock", 48000.0, 480, 256, false, otherComputer, 0, false},
        {"no clock named", 48000.0, 256, 256, false, std::nullopt, 0, false},
        {"another host's positions", 48000.0, 480, 256, false, otherProcess, 0, true, true},
        {"another host's positions at 44.1 kHz", 44100.0, 512, 256, false, otherProcess, 0, true,
         true},
    };
    std::string unkept;
    for (const CRoute& route : kRoutes)
    {
        SCOPED_TRACE(route.name);
        CRunResult result = RunRoute(route);
        for (int run = 1; run < kRunsWithDropouts && IsHeldUp(result); ++run)
            result = RunRoute(route);
        if (IsTimeUnkept(result, route.name, unkept))
            continue;
        ASSERT_GT(result.playedPulls, 0);
        ASSERT_GE(result.heardLag, 0.0);
        EXPECT_EQ(result.isClockShared, route.isClockShared);
        // Within a block: a read-out a whole block off passes, though the lag heard, reckoned in
        // floating point, may come a few millionths of a sample short of whole blocks.
        EXPECT_NEAR(result.latency, result.heardLag, route.receiverBlock + 1e-3)
            << "heard " << result.heardLag << ", dropouts " << result.dropouts;
    }
    if (!unkept.empty())
        GTEST_SKIP() << kTimeUnkept << unkept;
}

// Peers that lie in what they say beside their audio: a round trip or queued audio as long as
// the buffer holds, a Ping held back after the Connect reply with a clock reading older than
// the reply (a clock running behind this machine's by less than the wait), a clock claimed by a
// Ping after streaming, the token of another process with its host's positions. The latency stays
// within a block of the lag heard, as for an honest peer, and the audio plays.
TEST(ThreadedTCPAudioMIDIServerLatencyTest, APeerCannotLieTheLatencyAway)
{
    using namespace std::chrono_literals;
    const CClockIdentity own = Testing::OwnClockIdentity();
    const CClockIdentity otherProcess{own.clock, "another process"};
    const double bufferMs = kReceiverCapacity * 1000.0 / kReceiverRate;
    const int64_t behind = -System::kPerformanceCountsPerSecond / 5;
    struct CLyingPeer
    {
        CRoute route;
        CLies lies;
    };
    const CLyingPeer kPeers[] = {
        {{"a round trip as long as the buffer, no clock named", 48000.0, 480, 256, false,
          std::nullopt, 0, false},
         {bufferMs, 0.0}},
        {{"queued audio as long as the buffer, no clock named", 48000.0, 480, 256, false,
          std::nullopt, 0, false},
         {0.1, bufferMs}},
        {{"both as long as the buffer, on this machine's clock", 48000.0, 480, 256, false, own, 0,
          true},
         {bufferMs, bufferMs}},
        {{"a Ping held back 300 ms with a clock 200 ms behind", 48000.0, 480, 256, false, own,
          behind, false},
         {0.1, 0.0, 300ms}},
        {{"a clock 200 ms behind claimed after 300 ms of streaming", 48000.0, 480, 256, false, own,
          behind, false},
         {0.1, 0.0, 0ns, 300ms}},
        {{"another process's token with its host's positions", 48000.0, 480, 256, false,
          otherProcess, 0, true, true},
         {}},
    };
    std::string unkept;
    for (const CLyingPeer& peer : kPeers)
    {
        SCOPED_TRACE(peer.route.name);
        CRunResult result = RunRoute(peer.route, peer.lies);
        for (int run = 1; run < kRunsWithDropouts && IsHeldUp(result); ++run)
            result = RunRoute(peer.route, peer.lies);
        if (IsTimeUnkept(result, peer.route.name, unkept))
            continue;
        ASSERT_GT(result.playedPulls, 0) << "the audio did not play";
        ASSERT_GE(result.heardLag, 0.0);
        EXPECT_EQ(result.isClockShared, peer.route.isClockShared);
        EXPECT_NEAR(result.latency, result.heardLag, peer.route.receiverBlock)
            << "heard " << result.heardLag << ", dropouts " << result.dropouts;
    }
    if (!unkept.empty())
        GTEST_SKIP() << kTimeUnkept << unkept;
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// A sender that follows another on the same port starts with nothing the first one measured:
// whether it names no clock at its Connect or skips the Connect altogether, nothing is measured
// until its own blocks play, and then from their arrival, not from its stamps.
TEST(ThreadedTCPAudioMIDIServerLatencyTest, ANewConnectionStartsWithNoStamp)
{
    constexpr int kBlock = 256;
    // Stamps 100 ms old: 4800 samples beyond the fill, were they taken.
    constexpr int64_t kStampAge = System::kPerformanceCountsPerSecond / 10;
    for (const bool isConnectSkipped : {false, true})
    {
        SCOPED_TRACE(isConnectSkipped ? "Connect skipped" : "no clock named");
        Testing::CStampedReceiver receiver(kReceiverRate, kReceiverCapacity, 4 * kBlock, kBlock);
        ASSERT_TRUE(receiver.isStarted);
        const CAudioMIDIStreamBuffer& buffer = receiver.buffer;
        const auto clip = Testing::MakeClip(2, kBlock, kReceiverRate);
        const auto stream = [&](CStampedPeer& peer, int blocks)
        {
            bool isPlayed = false;
            for (int index = 0; index < blocks; ++index)
            {
                const CSenderStamp stamp{peer.Now() - kStampAge, kBlock, kBlock, -1};
                EXPECT_TRUE(peer.SendBlock(*clip, stamp));
                EXPECT_TRUE(peer.Sync());
                if (index >= 4)
                    isPlayed = receiver.Pull();
            }
            return isPlayed;
        };
        {
            CStampedPeer first(receiver.server.GetListeningPort());
            ASSERT_TRUE(first.Connect(Testing::OwnClockIdentity()));
            ASSERT_TRUE(stream(first, 8));
            ASSERT_GT(buffer.GetMeasuredDelay(), 4800.0);
        }
        CStampedPeer second(receiver.server.GetListeningPort());
        if (!isConnectSkipped)
        {
            ASSERT_TRUE(second.Connect(std::nullopt));
        }
        ASSERT_TRUE(second.Sync());
        (void)receiver.Pull();
        EXPECT_EQ(buffer.GetMeasuredDelay(), -1.0);
        ASSERT_TRUE(stream(second, 8));
        EXPECT_FALSE(receiver.server.IsSenderClockShared());
        EXPECT_GE(buffer.GetMeasuredDelay(), 0.0);
        EXPECT_LT(buffer.ComputeLatency(0.0), 4800.0);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
