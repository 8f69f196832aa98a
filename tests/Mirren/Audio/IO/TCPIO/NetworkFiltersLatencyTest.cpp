// The network filters' latency as an aggregate keeps it: live (asked at every read) only
// while "Latency Comp" is on and the filter sends or receives, steady at 0 otherwise, and every
// switch between the two seen at the aggregate's next read.
#include "Mirren/Audio/DSP/KeptLatency.h"
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::CKeptLatency;

constexpr int kNetworkFiltersLatencyBlock = 256;

// What an aggregate holding filter alone reports.
class CKeptOne
{
public:
    explicit CKeptOne(const DSP::IFilter& filter)
    {
        kept.StartPlan();
        kept.AddToPlan(&filter);
        kept.FinishPlan(1);
    }
    [[nodiscard]] int32_t Read() { return kept.Read(); }

private:
    CKeptLatency kept{CKeptLatency::ECombination::kSum};
};

[[nodiscard]] int32_t Rounded(double samples)
{
    return static_cast<int32_t>(std::lround(samples));
}

// What a reader keeping a filter's reported latency (and synced flag) sees: after every block,
// a value that differs, to the bit, from the one kept must come with a move of the watch, or
// the reader would keep the stale one.
class CWatchedValues
{
public:
    void Check(double latency, bool isSynced)
    {
        const uint64_t moves = watch.load();
        const bool isChanged = std::bit_cast<uint64_t>(latency) != std::bit_cast<uint64_t>(kept) ||
                               isSynced != keptSynced;
        if (isChanged)
        {
            EXPECT_NE(moves, keptMoves) << "latency " << kept << " -> " << latency << ", synced "
                                        << keptSynced << " -> " << isSynced;
            ++changes;
        }
        kept = latency;
        keptSynced = isSynced;
        keptMoves = moves;
    }

    std::atomic<uint64_t> watch{0};
    int changes = 0;

private:
    double kept = 0.0;
    bool keptSynced = false;
    uint64_t keptMoves = 0;
};

TEST(NetworkFiltersLatencyTest, ReceiverIsLiveWhileItCompensatesAndReceives)
{
    CReceiveBench bench(true);
    bench.Initialize(kNetworkFiltersLatencyBlock);
    CKeptOne kept(bench.filter);
    bench.driver.SetParam(kReceiveParam, 1.0);
    bench.driver.SetParam(kScopeParam, 1.0);
    bench.driver.SetParam(kBufferParam, 1024.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkFiltersLatencyBlock,
                                   [&]
                                   {
                                       CFakeAudioServer* fake = bench.GetLastFake();
                                       return fake != nullptr && fake->isEnabled.load();
                                   }));
    // The block that takes the buffer's reset, which drops whatever was pushed before it.
    bench.driver.Process(kNetworkFiltersLatencyBlock);
    CFakeAudioServer& server = *bench.GetLastFake();
    const auto& view = bench.filter.GetServerLatency();
    DSP::CDynamicAudioStreams streams;
    FillRamp(streams, 2, 1024, 0.0f);
    server.buffer.Push(&streams, 1024, nullptr);
    server.networkDelayMs.store(5.0);
    const auto block = [&]
    {
        server.buffer.Push(&streams, kNetworkFiltersLatencyBlock, nullptr);
        bench.driver.Process(kNetworkFiltersLatencyBlock);
    };
    block();
    ASSERT_GT(view.GetLatency(), 0.0);
    EXPECT_FALSE(bench.filter.HasLiveLatency()) << "without \"Latency Comp\"";
    EXPECT_EQ(kept.Read(), 0);

    bench.driver.SetParam(kLatencyCompParam, 1.0);
    block();
    EXPECT_TRUE(bench.filter.HasLiveLatency());
    EXPECT_EQ(kept.Read(), Rounded(view.GetLatency()));
    // The server's delay moves the latency without any input: seen after the next block.
    const int32_t before = kept.Read();
    server.clientDelayMs.store(40.0);
    block();
    EXPECT_GT(kept.Read(), before);
    EXPECT_EQ(kept.Read(), Rounded(view.GetLatency()));

    // Off again: 0 from the block that takes the change, whatever the stream does after it.
    bench.driver.SetParam(kLatencyCompParam, 0.0);
    block();
    EXPECT_FALSE(bench.filter.HasLiveLatency());
    EXPECT_EQ(kept.Read(), 0);
    server.clientDelayMs.store(80.0);
    block();
    EXPECT_EQ(kept.Read(), 0);

    // Compensating but no longer receiving: live while the server still plays, steady at 0 from
    // the first block that finds it gone.
    bench.driver.SetParam(kLatencyCompParam, 1.0);
    block();
    ASSERT_TRUE(bench.filter.HasLiveLatency());
    EXPECT_EQ(kept.Read(), Rounded(view.GetLatency()));
    bench.driver.SetParam(kReceiveParam, 0.0);
    block();
    EXPECT_EQ(kept.Read(), Rounded(view.GetLatency()));
    ASSERT_TRUE(bench.ProcessUntil(kNetworkFiltersLatencyBlock,
                                   [&] { return !bench.filter.HasLiveLatency(); }));
    EXPECT_EQ(view.GetLatency(), 0.0);
    EXPECT_EQ(kept.Read(), 0);
}

// The receiver's watch moves with every block that changes the latency or the synced flag its
// view reports: a stream starting, its delays moving, synced timing on and off, the stream
// ending.
TEST(NetworkFiltersLatencyTest, ReceiverWatchMovesWithEveryChangeOfItsView)
{
    CReceiveBench bench(true);
    CWatchedValues watched;
    bench.filter.SetLatencyWatch(&watched.watch);
    bench.Initialize(kNetworkFiltersLatencyBlock);
    const auto& view = bench.filter.GetServerLatency();
    const auto check = [&] { watched.Check(view.GetLatency(), view.IsSynced()); };
    bench.driver.SetParam(kReceiveParam, 1.0);
    bench.driver.SetParam(kScopeParam, 1.0);
    bench.driver.SetParam(kBufferParam, 1024.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkFiltersLatencyBlock,
                                   [&]
                                   {
                                       check();
                                       CFakeAudioServer* fake = bench.GetLastFake();
                                       return fake != nullptr && fake->isEnabled.load();
                                   }));
    bench.driver.Process(kNetworkFiltersLatencyBlock);
    check();
    CFakeAudioServer& server = *bench.GetLastFake();
    DSP::CDynamicAudioStreams streams;
    FillRamp(streams, 2, 1024, 0.0f);
    server.buffer.Push(&streams, 1024, nullptr);
    const auto block = [&]
    {
        server.buffer.Push(&streams, kNetworkFiltersLatencyBlock, nullptr);
        bench.driver.Process(kNetworkFiltersLatencyBlock);
        check();
    };
    for (int round = 0; round < 3; ++round)
    {
        block();
        server.networkDelayMs.store(5.0 + round);
        block();
        server.clientDelayMs.store(40.0 * round);
        block();
        server.isSynced.store(round % 2 == 0);
        block();
        block();
    }
    bench.driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(bench.ProcessUntil(kNetworkFiltersLatencyBlock,
                                   [&]
                                   {
                                       check();
                                       return view.GetLatency() == 0.0;
                                   }));
    // The stream did move the view, so the checks above had something to see.
    EXPECT_GE(watched.changes, 4);
}

// The sender's watch moves with every block that changes its latency: the stream starting, a
// longer receive buffer, "Send" off and on again.
TEST(NetworkFiltersLatencyTest, SenderWatchMovesWithEveryChangeOfItsLatency)
{
    CLocalPair pair(47243);
    CWatchedValues watched;
    pair.sender.filter.SetLatencyWatch(&watched.watch);
    pair.receiver.driver.SetParam(kBufferParam, 1024.0);
    const auto block = [&]
    {
        pair.Block();
        watched.Check(pair.sender.filter.GetLatencySamples(), false);
    };
    ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > 0.0; }));
    pair.receiver.driver.SetParam(kBufferParam, 4096.0);
    const double before = pair.sender.filter.GetLatencySamples();
    ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > before; }));
    pair.sender.driver.SetParam(kSendParam, 0.0);
    block();
    EXPECT_EQ(pair.sender.filter.GetLatencySamples(), 0.0);
    pair.sender.driver.SetParam(kSendParam, 1.0);
    ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > 0.0; }));
    EXPECT_GE(watched.changes, 4);
}

TEST(NetworkFiltersLatencyTest, SenderIsLiveWhileItCompensatesAndSends)
{
    CLocalPair pair(47241);
    // A receive buffer of its own length gives the stream a latency.
    pair.receiver.driver.SetParam(kBufferParam, 1024.0);
    CKeptOne kept(pair.sender.filter);
    const auto block = [&] { pair.Block(); };
    ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > 0.0; }));
    EXPECT_FALSE(pair.sender.filter.HasLiveLatency()) << "without \"Latency Comp\"";
    EXPECT_EQ(kept.Read(), 0);

    pair.sender.driver.SetParam(kSendLatencyCompParam, 1.0);
    block();
    EXPECT_TRUE(pair.sender.filter.HasLiveLatency());
    const int32_t before = kept.Read();
    EXPECT_EQ(before, Rounded(pair.sender.filter.GetLatencySamples()));
    // A longer receive buffer moves the sender's latency, which no input of the sender changed.
    pair.receiver.driver.SetParam(kBufferParam, 4096.0);
    ASSERT_TRUE(RunUntil(block, [&] { return kept.Read() > before; }));
    EXPECT_EQ(kept.Read(), Rounded(pair.sender.filter.GetLatencySamples()));

    // "Send" off: steady at 0 from the block that takes the change.
    pair.sender.driver.SetParam(kSendParam, 0.0);
    block();
    EXPECT_FALSE(pair.sender.filter.HasLiveLatency());
    EXPECT_EQ(kept.Read(), 0);
    // On again: live from the block that takes the change.
    pair.sender.driver.SetParam(kSendParam, 1.0);
    block();
    EXPECT_TRUE(pair.sender.filter.HasLiveLatency());
    ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > 0.0; }));
    EXPECT_EQ(kept.Read(), Rounded(pair.sender.filter.GetLatencySamples()));
}

// A sender whose receiver goes (its "Receive" turned off) has no latency from then on, in this
// process as over TCP on this computer, while it waits for a receiver again.
TEST(NetworkFiltersLatencyTest, SenderLatencyIsZeroOnceItsReceiverIsGone)
{
    const struct
    {
        int scope;
        int port;
        const char* shown;
    } kCases[] = {
        {0, 47245, DSP::Filters::CNetworkClientFilter::kNotConnected},
        {1, 47247, DSP::Filters::CNetworkClientFilter::kConnecting},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.scope);
        CLocalPair pair(c.port, c.scope);
        pair.receiver.driver.SetParam(kBufferParam, 1024.0);
        pair.sender.driver.SetParam(kSendLatencyCompParam, 1.0);
        const auto block = [&] { pair.Block(); };
        ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.filter.GetLatencySamples() > 0.0; }));
        pair.receiver.driver.SetParam(kReceiveParam, 0.0);
        ASSERT_TRUE(RunUntil(block, [&] { return pair.sender.SendingTo() == c.shown; }))
            << pair.sender.SendingTo();
        for (int count = 0; count < 10; ++count)
        {
            block();
            ASSERT_EQ(pair.sender.filter.GetLatencySamples(), 0.0) << "block " << count;
            ASSERT_EQ(pair.sender.filter.GetLatency(), 0);
        }
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
