// The send filter in process: audio handed straight to the receive filter's buffer, a second
// sender on the port, receivers that leave and come back, and the latency it reports.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "Mirren/Audio/IO/TCPIO/LocalAppStreamRegistry.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkFilterPairTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using DSP::Filters::CNetworkClientFilter;

// The second sender is initialized and processed with the pair's own block size, so both senders
// on a port run in blocks of equal length.
constexpr int kNetworkClientFilterBlock = CLocalPair::kBlock;

TEST(NetworkClientFilterTest, InProcessAudioPassesSampleForSampleWithTheBuffersLatency)
{
    // Each test takes a port of its own, because the registry of local streams is one instance
    // looked up by port: a buffer still held by one test must not be found by the next.
    CLocalPair pair(47201);
    // Blocks may fail to pass while the two sides find each other. After the first one that
    // passes, the loop below tolerates no further miss.
    ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&] { return pair.IsLastBlockPassed(); }));
    for (int block = 0; block < 50; ++block)
    {
        pair.Block();
        ASSERT_TRUE(pair.IsLastBlockPassed()) << block;
    }
    EXPECT_EQ(pair.sender.SendingTo(), "bob");
    EXPECT_EQ(pair.receiver.ReceivingFrom(), "alice");
    EXPECT_EQ(pair.receiver.Output(kDropOutsOutput), 0.0);
    EXPECT_DOUBLE_EQ(pair.sender.filter.GetLatencySamples(),
                     pair.receiver.filter.GetServerLatency().GetLatency());
    // Compensation is switched on only now, and a block is run before the latency is read. The
    // reported value is a whole number of samples rounded to nearest, so 479.6 would be reported
    // as 480.
    pair.sender.driver.SetParam(kSendLatencyCompParam, 1.0);
    pair.Block();
    EXPECT_EQ(pair.sender.filter.GetLatency(),
              static_cast<int32_t>(std::lround(pair.sender.filter.GetLatencySamples())));
}

TEST(NetworkClientFilterTest, ASecondSenderOnThePortWaitsWithoutDisturbingTheFirst)
{
    CLocalPair pair(47202);
    ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&] { return pair.IsLastBlockPassed(); }));
    // No nickname is set on this bench, which is why the receiver shows "Anonymous" once it has
    // taken over.
    CSendBench second;
    second.Initialize(kNetworkClientFilterBlock);
    second.driver.SetParam(kSendPortParam, 47202);
    second.driver.SetParam(kSendParam, 1.0);
    // The second sender runs ahead of the pair in each turn, so it tries for the port before every
    // block of the first. The pauses spread the 50 attempts over at least 10 ms.
    for (int block = 0; block < 50; ++block)
    {
        second.Process(kNetworkClientFilterBlock);
        pair.Block();
        ASSERT_TRUE(pair.IsLastBlockPassed()) << block;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(second.SendingTo(), CNetworkClientFilter::kNotConnected);
    EXPECT_EQ(pair.receiver.ReceivingFrom(), "alice");

    // The first leaves: the second, still trying with every block, takes the port over.
    pair.sender.driver.SetParam(kSendParam, 0.0);
    // The first sender must keep processing after its switch is turned off, since it gives up the
    // port while running. The receiver is not run in this phase.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            pair.sender.Process(kNetworkClientFilterBlock);
            second.Process(kNetworkClientFilterBlock);
        },
        [&] { return second.SendingTo() == "bob"; }));
    // Now the receiver has to run as well, because the name it shows changes only as it processes.
    EXPECT_TRUE(RunUntil(
        [&]
        {
            second.Process(kNetworkClientFilterBlock);
            pair.receiver.driver.Process(kNetworkClientFilterBlock);
        },
        [&] { return pair.receiver.ReceivingFrom() == "Anonymous"; }));
}

TEST(NetworkClientFilterTest, AReceiverThatLeavesAndComesBackIsFedAgainAndTheLastOneFreesThePort)
{
    CLocalPair pair(47203);
    ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&] { return pair.IsLastBlockPassed(); }));

    pair.receiver.driver.SetParam(kReceiveParam, 0.0);
    ASSERT_TRUE(
        RunUntil([&] { pair.Block(); },
                 [&] { return pair.sender.SendingTo() == CNetworkClientFilter::kNotConnected; }));
    // The sender keeps the port's buffer meanwhile.
    EXPECT_TRUE(CLocalAppStreamRegistry::GetInstance().HasPort(47203));

    pair.receiver.driver.SetParam(kReceiveParam, 1.0);
    // The name alone is not enough: audio must also arrive intact again.
    ASSERT_TRUE(RunUntil([&] { pair.Block(); }, [&]
                         { return pair.sender.SendingTo() == "bob" && pair.IsLastBlockPassed(); }));

    pair.sender.driver.SetParam(kSendParam, 0.0);
    pair.receiver.driver.SetParam(kReceiveParam, 0.0);
    // Both sides are off but still processed, so that each can let go of the buffer; the port
    // disappears once neither holds it.
    EXPECT_TRUE(RunUntil([&] { pair.Block(); },
                         [&] { return !CLocalAppStreamRegistry::GetInstance().HasPort(47203); }));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
