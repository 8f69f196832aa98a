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
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Testing::CStampedPeer;

constexpr double kReceiverRate = 48000.0;
// As the receive filter configures its buffer, and a "Rcv Buffer" that holds two of the longest
// blocks, so that no route drops out.
constexpr int kReceiverCapacity = 40960;
constexpr int kRequestedFill = 2048;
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
    double latency = -1.0;
    double heardLag = -1.0;
    bool isMeasured = false;
    int playedPulls = 0;
    int dropouts = 0;
};

// Runs the route for kRunTime: the sender's host processes a block every senderBlock samples of
// its rate and sends it at once; the receiver's host pulls a block every receiverBlock samples.
// The lag heard at a pull is how long ago, on this machine's clock, the sender processed the
// sample the pull plays first (sample i of a host block processed at T counts as processed at
// T + i / rate on both sides).
CRunResult RunRoute(const CRoute& route)
{
    CRunResult result;
    ThreadedTCPAudioMIDIServer server("127.0.0.1", 0, kReceiverRate);
    CAudioMIDIStreamBuffer& buffer = *server.GetStreamBuffer();
    buffer.Configure(2, kReceiverCapacity);
    buffer.SetRequestedFill(kRequestedFill);
    buffer.Reset(kReceiverRate);
    server.SetDriftCompensation(route.isDriftCompensated);
    EXPECT_TRUE(server.Start());
    server.Enable();
    CStampedPeer peer(server.GetListeningPort(), route.clockOffsetNs);
    EXPECT_TRUE(peer.Connect(route.identity));
    EXPECT_TRUE(peer.Sync());

    std::vector<int64_t> processedAt;
    std::vector<float> data(2 * static_cast<size_t>(route.receiverBlock));
    std::vector<DSP::CAudioStream> streams = {
        DSP::CAudioStream(data.data(), route.receiverBlock),
        DSP::CAudioStream(data.data() + route.receiverBlock, route.receiverBlock)};
    DSP::CAudioStreams outputs(2, streams.data(), false);
    struct CHeard
    {
        int64_t at;
        double lag;
    };
    std::vector<CHeard> heard;

    const auto start = std::chrono::steady_clock::now() + 20ms;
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
            processedAt.push_back(Now());
            const CSenderStamp stamp{peer.Now(), route.senderBlock, route.senderBlock, -1};
            auto block = RampBlock(sent * route.senderBlock, route.senderBlock, route.senderRate);
            // The first Stream carries the round trip and the audio queued before it, as the
            // send filter's does.
            std::optional<double> roundTripMs;
            std::optional<double> queuedMs;
            if (sent == 0)
            {
                roundTripMs = 0.1;
                queuedMs = 0.0;
            }
            EXPECT_TRUE(peer.SendBlock(*block, stamp, roundTripMs, queuedMs));
            ++sent;
            continue;
        }
        const int64_t pullAt = Now();
        const bool isPlayed = buffer.Pull(outputs, route.receiverBlock, nullptr);
        ++pulled;
        const double index = data[0] * kRampSteps;
        if (!isPlayed || index <= 0.0)
            continue;
        ++result.playedPulls;
        const auto block = static_cast<size_t>(index / route.senderBlock);
        if (block >= processedAt.size())
            continue;
        const double processed = static_cast<double>(processedAt[block]) +
                                 (index - static_cast<double>(block) * route.senderBlock) /
                                     route.senderRate * System::kPerformanceCountsPerSecond;
        heard.push_back({pullAt, (static_cast<double>(pullAt) - processed) /
                                     System::kPerformanceCountsPerSecond * kReceiverRate});
    }
    // As the receive filter asks for it.
    result.latency = buffer.ComputeLatency(server.GetClientDelay() +
                                           std::max(server.GetNetworkDelay(), 0.0));
    result.isMeasured = buffer.GetMeasuredDelay() >= 0.0;
    result.dropouts = buffer.GetDropouts();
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

// Whatever the block lengths and rates of the two hosts, with or without drift compensation, the
// latency reads within one receiver block of the lag heard in the same run; stamps count only
// from a sender shown at the connection to read this machine's clock, and a sender that is not
// (another clock, a clock read half a second apart, no clock named) is judged by what the
// receiver knows alone.
TEST(ThreadedTCPAudioMIDIServerLatencyTest, LatencyReadsTheLagHeard)
{
    const CClockIdentity own = Testing::OwnClockIdentity();
    const CClockIdentity otherComputer{"another computer's boot", own.process};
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
    };
    for (const CRoute& route : kRoutes)
    {
        SCOPED_TRACE(route.name);
        const CRunResult result = RunRoute(route);
        ASSERT_GT(result.playedPulls, 0);
        ASSERT_GE(result.heardLag, 0.0);
        EXPECT_EQ(result.isMeasured, route.isClockShared);
        EXPECT_NEAR(result.latency, result.heardLag, route.receiverBlock)
            << "heard " << result.heardLag << ", dropouts " << result.dropouts;
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
