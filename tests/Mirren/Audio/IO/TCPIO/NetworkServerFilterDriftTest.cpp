// The receive filter's drift estimate in audio time: blocks are driven faster than real time
// against a buffer the test fills at a known rate, and the correction the server gets.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;

constexpr int kNetworkServerFilterDriftBlock = 512;
constexpr int kTarget = 4096;
constexpr double kDriftPpm = 200.0;
constexpr double kBlocksPerSecond = CReceiveBench::kRate / kNetworkServerFilterDriftBlock;

class NetworkServerFilterDriftTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bench.Initialize(kNetworkServerFilterDriftBlock);
        bench.driver.SetParam(kReceiveParam, 1.0);
        bench.driver.SetParam(kScopeParam, 1.0);
        bench.driver.SetParam(kBufferParam, kTarget);
        bench.driver.SetParam(kDriftCompParam, 1.0);
        ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterDriftBlock,
                                       [&]
                                       {
                                           CFakeAudioServer* fake = bench.GetLastFake();
                                           return fake != nullptr && fake->isEnabled.load();
                                       }));
        server = bench.GetLastFake();
        // The buffer reset that follows the start.
        bench.driver.Process(kNetworkServerFilterDriftBlock);
        FillRamp(streams, 2, kNetworkServerFilterDriftBlock + 1, 0.0f);
        Push(kTarget);
    }

    void Push(int count) { server->buffer.Push(&streams, count, nullptr); }

    // Blocks played while the sender runs fast by driftPpm, through a resampler that applies
    // the factor the server is given: a sample more or fewer whenever the excess adds up to one.
    void PlayDrifting(int blocks, double driftPpm = kDriftPpm)
    {
        for (int block = 0; block < blocks; ++block)
        {
            excess += kNetworkServerFilterDriftBlock *
                      ((1.0 + driftPpm * 1e-6) * server->driftFactor.load() - 1.0);
            const auto extra = static_cast<int>(std::floor(excess));
            excess -= extra;
            Push(kNetworkServerFilterDriftBlock + extra);
            bench.driver.Process(kNetworkServerFilterDriftBlock);
        }
    }

    CReceiveBench bench{true};
    CFakeAudioServer* server = nullptr;
    DSP::CDynamicAudioStreams streams;
    double excess = 0.0;
};

TEST_F(NetworkServerFilterDriftTest, EstimatesAfterTwentySecondsAndFeedsTheServer)
{
    PlayDrifting(static_cast<int>(19.5 * kBlocksPerSecond));
    EXPECT_EQ(bench.Output(kDriftOutput), 0.0);
    EXPECT_EQ(server->driftFactor.load(), 1.0);

    PlayDrifting(static_cast<int>(90.0 * kBlocksPerSecond));
    EXPECT_NEAR(bench.Output(kDriftOutput), kDriftPpm, 30.0);
    EXPECT_EQ(bench.Output(kDropOutsOutput), 0.0);
    // The sender runs fast: the server is told to consume faster than 1.
    EXPECT_LT(server->driftFactor.load(), 1.0 - kDriftPpm * 0.5e-6);
}

TEST_F(NetworkServerFilterDriftTest, JumpsAreIgnoredAndAStopOfPlayResetsTheEstimate)
{
    PlayDrifting(static_cast<int>(25.0 * kBlocksPerSecond));
    const double drift = bench.Output(kDriftOutput);
    ASSERT_GT(drift, 0.0);
    const double factor = server->driftFactor.load();

    // 2000 samples at once: far above 1000 ppm, so neither the estimate nor the factor moves.
    Push(2000 + kNetworkServerFilterDriftBlock);
    bench.driver.Process(kNetworkServerFilterDriftBlock);
    EXPECT_EQ(bench.Output(kDriftOutput), drift);
    EXPECT_EQ(server->driftFactor.load(), factor);

    // The sender stops: once the buffer runs dry the estimate starts again from nothing.
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterDriftBlock,
                                   [&] { return bench.Output(kDropOutsOutput) > 0.0; }));
    EXPECT_EQ(bench.Output(kDriftOutput), 0.0);
    EXPECT_EQ(server->driftFactor.load(), 1.0);

    // Playing again: no correction during the next twenty seconds.
    Push(kTarget);
    PlayDrifting(static_cast<int>(19.0 * kBlocksPerSecond));
    EXPECT_EQ(bench.Output(kDriftOutput), 0.0);
    EXPECT_EQ(server->driftFactor.load(), 1.0);
}

// A sender on another machine whose store stays above the target (a path that grew shorter, a
// link's catch-up) has it brought down without a gap, a few milliseconds at a time: the fill
// falls by what was left out, which is no drift of the clocks. With clocks that run together the
// estimate stays 0 through excesses of several sizes, and the server is told nothing. Before,
// each pull's level was taken with what that pull's own splice left out, which its fill still
// held: each second of the lowering stood higher than the fill after it, by up to a splice, and
// the line through them fell.
TEST_F(NetworkServerFilterDriftTest, AnExcessBroughtDownWithoutAGapIsNoDrift)
{
    server->buffer.SetLinkWait(static_cast<int>(CReceiveBench::kRate));
    PlayDrifting(static_cast<int>(25.0 * kBlocksPerSecond), 0.0);
    ASSERT_EQ(bench.Output(kDriftOutput), 0.0);
    int64_t lowered = 0;
    for (const int burst : {3000, 2200, 4500})
    {
        SCOPED_TRACE(burst);
        Push(burst);
        PlayDrifting(static_cast<int>(40.0 * kBlocksPerSecond), 0.0);
        EXPECT_GT(server->buffer.GetLoweredSamples() - lowered, burst - 600);
        lowered = server->buffer.GetLoweredSamples();
        EXPECT_EQ(bench.Output(kDropOutsOutput), 0.0);
        EXPECT_NEAR(bench.Output(kDriftOutput), 0.0, 5.0);
        EXPECT_NEAR(server->driftFactor.load(), 1.0, 5e-6);
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
