// Two product mixers on one machine: A's strip 1 travels through A's bus 1 to B's bus 1 and out
// of B's master, over loopback in real time, uncompressed; B's bus 1 shows what arrives in the
// read-outs skins show. The test's loop runs both hosts' blocks on the wall clock, at a real-time
// priority where the machine grants one, as a host's audio thread runs: where a busy machine held
// it up all the same, for longer than B's measurement of its delay rides out, what B then reports
// is not judged (the test says so).
#include "PluginsFilters/NetMixerPlugin.h"

#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"
#include "Mirren/Audio/MIDI/MIDITarget.h"
#include "NetMixerTestSupport.h"
#include "tests/Mirren/Audio/MIDI/FakeTransport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"
#include "tests/Support/EffectTestDriver.h"
#include "tests/Support/RealTimeLoopPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <thread>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Mirren::Audio::IO::TCPIO::Testing::FreePort;
using Mirren::Testing::CEffectTestDriver;
using Testing::BusReadout;

constexpr int kNetMixerExchangeBlock = 256;
constexpr double kRate = CEffectTestDriver::kSampleRate;
constexpr double kPacedSeconds = 2.5;
constexpr int kRcvBuffer = 8192;
constexpr int kCorrelationWindow = 1024;
constexpr int kMaxLag = 20000;
constexpr int kComparedBlocks = 40;
// Bus 1's rows the tests set beyond a route's.
constexpr int kSendPacket = CNetMixer::kFirstBusParam + 3;
constexpr int kSendClock = CNetMixer::kFirstBusParam + 11;
constexpr double kUnalteredClock = 1.0;
constexpr int kDropoutsReset = CNetMixer::kFirstBusParam + 9;
// More than the receive buffer's largest fill, in blocks: a bus left without a sender runs dry
// within them.
constexpr int kMaxDryBlocks = 400;
// Blocks a route is given to play four blocks in a row after it started again, at the lag its
// latency names: more than the second a new lag takes to reach the latency. They count only while
// the loop keeps to its clock; a loop that a busy machine keeps holding up gets until the
// deadline for them.
constexpr int kMaxSettleBlocks = 400;
constexpr double kSettleDeadlineSeconds = 20.0;

// What A's host plays into its first two channels, by absolute sample index.
float NetMixerExchangeSignal(int channel, int64_t index)
{
    const double t = static_cast<double>(index);
    return static_cast<float>(0.3 * std::sin(0.0131 * t + channel) + 0.2 * std::sin(0.0537 * t));
}

class CExchange
{
public:
    explicit CExchange(int port, double clock = 0.0)
    {
        sender.SetParam(kSendClock, clock);
        sender.Initialize(4, 4, kNetMixerExchangeBlock);
        receiver.Initialize(4, 4, kNetMixerExchangeBlock);
        sender.SetInputSignal(
            [this](int channel, int sample)
            { return channel < 2 ? NetMixerExchangeSignal(channel, position + sample) : 0.0f; });
        // Drift compensation resamples by design: exactness holds only without it.
        Testing::SetUpLocalRoute(sender, receiver, port, kRcvBuffer, false);
    }

    void Block()
    {
        // A host may process either instance first.
        if (isReceiverFirst)
            receiver.Process(kNetMixerExchangeBlock);
        sender.Process(kNetMixerExchangeBlock);
        if (!isReceiverFirst)
            receiver.Process(kNetMixerExchangeBlock);
        position += kNetMixerExchangeBlock;
        for (int channel = 0; channel < 2; ++channel)
            for (int sample = 0; sample < kNetMixerExchangeBlock; ++sample)
                outputs[channel].push_back(receiver.Output(channel, sample));
    }

    // The lag at which the newest output best matches what A played.
    [[nodiscard]] int FindLag() const
    {
        const int64_t end = static_cast<int64_t>(outputs[0].size());
        int bestLag = 0;
        double best = -1.0;
        for (int lag = 0; lag <= kMaxLag; ++lag)
        {
            double sum = 0.0;
            double energy = 0.0;
            for (int64_t index = end - kCorrelationWindow; index < end; ++index)
            {
                const double reference = NetMixerExchangeSignal(0, index - lag);
                sum += outputs[0][static_cast<size_t>(index)] * reference;
                energy += reference * reference;
            }
            const double score = energy > 0.0 ? sum / std::sqrt(energy) : 0.0;
            if (score > best)
            {
                best = score;
                bestLag = lag;
            }
        }
        return bestLag;
    }

    [[nodiscard]] bool BlockMatches(int64_t block, int lag) const
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int64_t index = block * kNetMixerExchangeBlock;
                 index < (block + 1) * kNetMixerExchangeBlock; ++index)
            {
                if (outputs[channel][static_cast<size_t>(index)] !=
                    NetMixerExchangeSignal(channel, index - lag))
                    return false;
            }
        return true;
    }

    // The newest blocks that arrived bit for bit at lag: a route that loses no audio keeps one.
    [[nodiscard]] int CountExactBlocks(int lag) const
    {
        int exact = 0;
        const int64_t last = static_cast<int64_t>(outputs[0].size()) / kNetMixerExchangeBlock - 1;
        for (int64_t block = last; block > last - kComparedBlocks; --block)
            exact += BlockMatches(block, lag) ? 1 : 0;
        return exact;
    }

    Testing::CTemporaryDocuments documents;
    CNetMixerPlugin a;
    CNetMixerPlugin b;
    CEffectTestDriver sender{a};
    CEffectTestDriver receiver{b};
    std::vector<float> outputs[2];
    int64_t position = 0;
    bool isReceiverFirst = false;
    // How far the last paced block ran behind its time, and the most any did since this was last
    // cleared, in seconds.
    double lastBehindSeconds = 0.0;
    double mostBehindSeconds = 0.0;
};

// How far a paced block may run behind its time for what B reports of its delay to mean anything:
// B measures the delay on the clock, from when A's blocks and its own ran, and blocks run late and
// then back to back move the measurement by their lateness, which the delay B reports passes over
// only within three quarters of a block (held up for longer than its buffer, B runs dry too).
constexpr double kRideOutSeconds = 0.75 * kNetMixerExchangeBlock / kRate;

// Bus 1's latency on B as the host and the skins read it, in samples.
double ReadoutSamples(CNetMixerPlugin& mixer)
{
    mixer.UpdateOutputObjects();
    mixer.DispatchOutputUpdate();
    return mixer.GetOutputParamsValues().GetAt(0) * kRate / 1000.0;
}

// Counts what reaches the host's MIDI output.
class CCountingTarget final : public Mirren::Audio::MIDI::IMIDITarget
{
public:
    bool ReceiveEvent(const Mirren::Audio::MIDI::IConstMIDIEvent&) noexcept override
    {
        ++count;
        return true;
    }
    bool ReceiveEvents(const Mirren::Containers::IConstVector<Mirren::Audio::MIDI::IConstMIDIEvent>&
                           events) noexcept override
    {
        count += events.GetCount();
        return true;
    }
    int count = 0;
};

// Blocks paced by the wall clock from the call on, as a host's audio thread runs them, until
// isDone answers true after one (true then), or for that many seconds (false then).
bool RunPacedUntil(CExchange& exchange, double seconds, const std::function<bool()>& isDone)
{
    using Clock = std::chrono::steady_clock;
    const Corvex::Testing::CRealTimeLoopPriority priority;
    const auto period = std::chrono::duration<double>(kNetMixerExchangeBlock / kRate);
    const Clock::time_point start = Clock::now();
    const int blocks = static_cast<int>(seconds * kRate / kNetMixerExchangeBlock);
    for (int block = 0; block < blocks; ++block)
    {
        const Clock::time_point due =
            start + std::chrono::duration_cast<Clock::duration>(period * block);
        std::this_thread::sleep_until(due);
        exchange.Block();
        exchange.lastBehindSeconds = std::chrono::duration<double>(Clock::now() - due).count();
        exchange.mostBehindSeconds =
            std::max(exchange.mostBehindSeconds, exchange.lastBehindSeconds);
        if (isDone())
            return true;
    }
    return false;
}

// afterBlock, when given, runs after every block.
void RunPaced(CExchange& exchange, double seconds, const std::function<void()>& afterBlock = {})
{
    static_cast<void>(RunPacedUntil(exchange, seconds,
                                    [&afterBlock]
                                    {
                                        if (afterBlock)
                                            afterBlock();
                                        return false;
                                    }));
}

TEST(NetMixerExchangeTest, StripOneOfOneMixerArrivesExactlyAtTheOthersMaster)
{
    CExchange exchange(FreePort());
    RunPaced(exchange, kPacedSeconds);
    const int lag = exchange.FindLag();
    EXPECT_GT(lag, 0);
    EXPECT_EQ(exchange.CountExactBlocks(lag), kComparedBlocks) << "lag " << lag;

    // B shows how far behind bus 1 plays, in milliseconds: its receive filter's latency.
    exchange.b.UpdateOutputObjects();
    exchange.b.DispatchOutputUpdate();
    const double latencyMs = exchange.b.GetOutputParamsValues().GetAt(0);
    const double latency = exchange.b.GetReceiveFilter(0)->GetServerLatency().GetLatency();
    EXPECT_GT(latency, 0.0);
    EXPECT_DOUBLE_EQ(latencyMs, std::min(latency / kRate, 1.0) * 1000.0);
}

// Whatever the receive buffer, the sender's packets and the order in which the host runs the two
// mixers, B's bus 1 plays A's strip exactly as late as its latency says: the receive filter's
// latency and the read-out name the lag heard, to the sample. A route that ran dry and started
// again may play up to a block away from it: the latency moves only when the lag heard moves by
// more than a block and stays moved.
TEST(NetMixerExchangeTest, TheBusLatencyIsTheLagHeardForEveryBufferAndPacket)
{
    struct CCase
    {
        int buffer;
        int packet;
        bool isReceiverFirst;
    };
    std::vector<CCase> cases;
    for (const int buffer : {0, 1024, 4096, 8192})
    {
        for (const int packet : {0, 128, 1024})
            cases.push_back({buffer, packet, false});
        cases.push_back({buffer, 0, true});
    }
    for (const CCase& c : cases)
    {
        SCOPED_TRACE("buffer " + std::to_string(c.buffer) + ", packet " +
                     std::to_string(c.packet) + (c.isReceiverFirst ? ", receiver first" : ""));
        CExchange exchange(FreePort());
        exchange.isReceiverFirst = c.isReceiverFirst;
        exchange.sender.SetParam(kSendPacket, c.packet);
        exchange.receiver.SetParam(Testing::kBusOneRcvBuffer, c.buffer);
        RunPaced(exchange, 0.5 + (c.buffer + c.packet) / kRate);
        // A buffer of one block runs dry now and then, and the route starts again: the check
        // takes the first four blocks in a row that played at the latency reported, or within a
        // block of it once the bus counted a dropout.
        const auto isPlayingAtItsLatency = [&exchange]
        {
            const double latency =
                exchange.b.GetReceiveFilter(0)->GetServerLatency().GetLatency();
            const double readout = ReadoutSamples(exchange.b);
            if (std::fabs(readout - latency) >= 1e-6)
                return false;
            const int reach =
                BusReadout(exchange.b, 1, Testing::kDropOutsReadout) > 0 ? kNetMixerExchangeBlock
                                                                         : 0;
            const int64_t last =
                static_cast<int64_t>(exchange.outputs[0].size()) / kNetMixerExchangeBlock - 1;
            const int reported = static_cast<int>(std::lround(latency));
            for (int lag = std::max(reported - reach, 0); lag <= reported + reach; ++lag)
            {
                bool isPlaying = true;
                for (int64_t block = last - 3; block <= last && isPlaying; ++block)
                    isPlaying = exchange.BlockMatches(block, lag);
                if (isPlaying)
                    return true;
            }
            return false;
        };
        // Until it is, or the loop has kept to its clock for kMaxSettleBlocks blocks in a row.
        exchange.mostBehindSeconds = 0.0;
        int keptBlocks = 0;
        const auto isDone = [&]
        {
            const bool isKept = exchange.lastBehindSeconds <= kRideOutSeconds;
            keptBlocks = isKept ? keptBlocks + 1 : 0;
            return isPlayingAtItsLatency() || keptBlocks >= kMaxSettleBlocks;
        };
        const bool isSteady =
            isPlayingAtItsLatency() ||
            (RunPacedUntil(exchange, kSettleDeadlineSeconds, isDone) && isPlayingAtItsLatency());
        const double latency = exchange.b.GetReceiveFilter(0)->GetServerLatency().GetLatency();
        if (!isSteady && keptBlocks < kMaxSettleBlocks)
        {
            std::printf("buffer %d, packet %d: the loop ran up to %.0f ms behind its clock, "
                        "longer than B's measurement rides out, and never kept to it for %d "
                        "blocks in a row: that the route settles is not judged (latency %.0f, "
                        "lag %d)\n",
                        c.buffer, c.packet, exchange.mostBehindSeconds * 1000.0, kMaxSettleBlocks,
                        latency, exchange.FindLag());
            continue;
        }
        ASSERT_TRUE(isSteady) << "latency " << latency << ", read-out "
                              << ReadoutSamples(exchange.b) << ", lag " << exchange.FindLag();
        if (BusReadout(exchange.b, 1, Testing::kDropOutsReadout) == 0)
            EXPECT_EQ(exchange.FindLag(), latency);
        else
            EXPECT_LE(std::fabs(exchange.FindLag() - latency), kNetMixerExchangeBlock);
    }
}

// A change of the receive buffer while the route plays starts it again at a new lag; from the
// first block it plays again, the read-out and the plug-in's latency (with "Latency Comp" on)
// name that lag (within a block once the route ran dry and started again by itself).
TEST(NetMixerExchangeTest, ABufferChangeMidRouteMovesTheReadoutWithTheLag)
{
    CExchange exchange(FreePort());
    exchange.receiver.SetParam(CNetMixer::kLatencyCompParam, 1.0);
    exchange.receiver.SetParam(Testing::kBusOneRcvBuffer, 4096);
    RunPaced(exchange, 0.5);
    // The lag heard before the first change; -1 where the loop fell behind its clock for longer
    // than B's measurement rides out, and what it reports may be off for that reason alone.
    int lastLag = -1;
    if (exchange.mostBehindSeconds <= kRideOutSeconds)
    {
        lastLag = exchange.FindLag();
        ASSERT_NEAR(ReadoutSamples(exchange.b), lastLag, 1e-6);
    }
    const int32_t baseLatency =
        exchange.b.GetLatency() - static_cast<int32_t>(std::lround(ReadoutSamples(exchange.b)));
    // Not none: a buffer of one block runs dry now and then, and a block cut short plays at no
    // lag at all.
    for (const int buffer : {8192, 1024, 4096})
    {
        SCOPED_TRACE("buffer " + std::to_string(buffer));
        exchange.receiver.SetParam(Testing::kBusOneRcvBuffer, buffer);
        exchange.mostBehindSeconds = 0.0;
        int playedBlocks = 0;
        int lag = -1;
        // Whether the blocks are still judged: not from the first one after the loop fell behind
        // its clock for longer than B's measurement rides out.
        bool isJudged = true;
        RunPaced(exchange, 0.4 + buffer / kRate,
                 [&]
                 {
                     if (isJudged && exchange.mostBehindSeconds > kRideOutSeconds)
                     {
                         isJudged = false;
                         std::printf("buffer %d: the loop ran %.0f ms behind its clock, "
                                     "longer than B's measurement rides out: the blocks from "
                                     "%zu on are not judged\n",
                                     buffer, exchange.mostBehindSeconds * 1000.0,
                                     exchange.outputs[0].size() / kNetMixerExchangeBlock - 1);
                     }
                     const int64_t block =
                         static_cast<int64_t>(exchange.outputs[0].size()) /
                             kNetMixerExchangeBlock -
                         1;
                     const double readout = ReadoutSamples(exchange.b);
                     const bool isSilent = std::all_of(
                         exchange.outputs[0].end() - kNetMixerExchangeBlock,
                         exchange.outputs[0].end(), [](float sample) { return sample == 0.0f; });
                     if (isSilent || !isJudged)
                         return;
                     // Every block that plays, the first one after the restart included, plays
                     // at the lag the read-out shows.
                     ++playedBlocks;
                     lag = static_cast<int>(std::lround(readout));
                     EXPECT_NEAR(readout, lag, 1e-6);
                     const int reach = BusReadout(exchange.b, 1, Testing::kDropOutsReadout) > 0
                                           ? kNetMixerExchangeBlock
                                           : 0;
                     bool isAtTheLag = false;
                     for (int heard = std::max(lag - reach, 0);
                          heard <= lag + reach && !isAtTheLag; ++heard)
                         isAtTheLag = exchange.BlockMatches(block, heard);
                     EXPECT_TRUE(isAtTheLag) << "block " << block << ", read-out " << readout;
                     EXPECT_EQ(exchange.b.GetLatency(), baseLatency + lag);
                 });
        if (playedBlocks == 0 && !isJudged)
        {
            lastLag = -1;
            continue;
        }
        EXPECT_GT(playedBlocks, 0);
        EXPECT_NE(lag, lastLag);
        lastLag = lag;
    }
}

// The sender's beat clock reaches the receiving host only from the bus its master clock names.
TEST(NetMixerExchangeTest, OnlyTheMasterClockBusFeedsTheHostsMIDI)
{
    const struct
    {
        double masterClock;
        bool arrives;
    } kCases[] = {{-2.0, false}, {-1.0, false}, {1.0, false}, {0.0, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.masterClock);
        CExchange exchange(FreePort(), kUnalteredClock);
        MIDITestSupport::CFakeTransport transport;
        transport.isPlaying = true;
        exchange.sender.GetContext().transport = &transport;
        CCountingTarget hostMIDI;
        exchange.receiver.GetContext().midiOutput = &hostMIDI;
        exchange.receiver.SetParam(CNetMixer::kMasterClockParam, c.masterClock);
        RunPaced(exchange, 1.0);
        EXPECT_EQ(hostMIDI.count > 0, c.arrives) << hostMIDI.count;
    }
}

// While the stream fills B's buffer and plays, bus 1's level moves, and the half round trip the
// sender measured shows as its network latency (-1, a dash, before).
TEST(NetMixerExchangeTest, TheReceivingBusShowsItsBufferLevelAndNetworkLatency)
{
    CExchange exchange(FreePort());
    EXPECT_EQ(BusReadout(exchange.b, 1, Testing::kNetworkLatencyReadout), -1.0);
    std::set<double> levels;
    RunPaced(exchange, 1.5,
             [&] { levels.insert(BusReadout(exchange.b, 1, Testing::kBufferLevelReadout)); });
    EXPECT_GE(levels.size(), 2u);
    EXPECT_GT(*levels.rbegin(), 0.0);
    EXPECT_GT(BusReadout(exchange.b, 1, Testing::kNetworkLatencyReadout), -0.1);
}

// A stalled sender leaves B's bus 1 to run dry: "Drop Outs" counts it, and "Dropouts Reset"
// clears the count itself, not only what is shown.
TEST(NetMixerExchangeTest, DropoutsResetClearsTheBusDropOutsReadout)
{
    CExchange exchange(FreePort());
    RunPaced(exchange, 1.5);
    for (int block = 0; block < kMaxDryBlocks; ++block)
    {
        if (BusReadout(exchange.b, 1, Testing::kDropOutsReadout) >= 1.0)
            break;
        exchange.receiver.Process(kNetMixerExchangeBlock);
    }
    ASSERT_GE(BusReadout(exchange.b, 1, Testing::kDropOutsReadout), 1.0);

    exchange.receiver.SetParam(kDropoutsReset, 1.0);
    for (int block = 0; block < 4; ++block)
    {
        exchange.receiver.Process(kNetMixerExchangeBlock);
        EXPECT_EQ(BusReadout(exchange.b, 1, Testing::kDropOutsReadout), 0.0) << block;
    }
}

} // namespace
} // namespace PluginsFilters
