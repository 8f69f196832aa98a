// The send filter over links that stall, break or run slower than the stream: a working
// connection is kept, a broken one is replaced with a handshake, and a slow link leaves whole
// blocks out instead of holding the stream back without end.
#include "Mirren/Audio/IO/TCPIO/NetworkClientFilter.h"

#include "Mirren/System/PerformanceCounter.h"

#include "tests/Mirren/Audio/IO/TCPIO/NetworkClientFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/ScriptedReceiver.h"
#include "tests/Support/RealTimeLoopPriority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using Clock = std::chrono::steady_clock;

constexpr int kLinkBlock = 256;
// The ramp the sender plays on its first channel: sample i carries i / kLinkRampSteps, exact in a
// float, so that each block received tells where in the stream it came from.
constexpr double kLinkRampSteps = 1 << 20;
// A receive buffer that holds little, as a link does: a receiver that stops reading fills the
// sender's socket soon.
constexpr int kSmallReceiveBuffer = 4096;

[[nodiscard]] size_t CountOf(const std::vector<CReceivedMessage>& messages, NetworkMessageType type)
{
    return static_cast<size_t>(std::count_if(messages.begin(), messages.end(),
                                             [type](const auto& message)
                                             { return message.type == type; }));
}

// A sender in scope "Local Machine" streaming the ramp to receiver, each block stamped with the
// moment it is processed.
class CLinkBench
{
public:
    explicit CLinkBench(CScriptedReceiver& receiver)
    {
        bench.driver.SetInputSignal(
            [this](int channel, int sample) {
                return channel == 0 ? static_cast<float>((bench.position + sample) / kLinkRampSteps)
                                    : 0.0f;
            });
        bench.Initialize(kLinkBlock);
        bench.driver.SetParam(kSendScopeParam, 1.0);
        bench.driver.SetParam(kSendPortParam, receiver.GetPort());
        bench.driver.SetParam(kSendParam, 1.0);
    }

    void Send()
    {
        bench.driver.GetContext().callCount = System::GetSystemPerformanceCounter().GetCount();
        bench.Process(kLinkBlock);
    }
    // Blocks paced as a host plays them, for the time given.
    void SendInRealTime(double seconds)
    {
        const auto start = Clock::now();
        const auto blocks = static_cast<int>(seconds * CSendBench::kRate / kLinkBlock);
        for (int block = 0; block < blocks; ++block)
        {
            std::this_thread::sleep_until(
                start + std::chrono::duration_cast<Clock::duration>(
                            std::chrono::duration<double>(block * kLinkBlock / CSendBench::kRate)));
            Send();
        }
    }

    CSendBench bench;
};

// Blocks until the receiver has taken a few Streams: the route is up.
[[nodiscard]] bool StartStreaming(CLinkBench& link, CScriptedReceiver& receiver)
{
    return RunUntil([&] { link.Send(); }, [&]
                    { return CountOf(receiver.GetMessages(), NetworkMessageType::Stream) >= 3; });
}

// Where in the stream a Stream's block began, from its ramp.
[[nodiscard]] int64_t PositionOf(const CReceivedMessage& message)
{
    return message.firstChannel.empty()
               ? -1
               : std::llround(static_cast<double>(message.firstChannel[0]) * kLinkRampSteps);
}

TEST(NetworkClientFilterLinkTest, ABrokenConnectionIsReplacedWithConnectAndPingFirst)
{
    CScriptedReceiver receiver(2, 2, ReceiverFault::CloseMidStreamOnce);
    CLinkBench link(receiver);
    // A block at a time, the sender idle between them: it then looks for a reply, and finds the
    // receiver's close there as often as on a write.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            link.Send();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        [&]
        {
            const auto messages = receiver.GetMessages();
            return std::count_if(messages.begin(), messages.end(),
                                 [](const auto& message) {
                                     return message.connection == 2 &&
                                            message.type == NetworkMessageType::Stream;
                                 }) >= 3;
        }));
    // Each connection opens with the handshake, so that the receiver measures the new one: the
    // first Stream on it carries the round trip again.
    const auto messages = receiver.GetMessages();
    for (const int connection : {1, 2})
    {
        SCOPED_TRACE(connection);
        std::vector<CReceivedMessage> own;
        for (const auto& message : messages)
            if (message.connection == connection)
                own.push_back(message);
        ASSERT_GE(own.size(), 4u);
        EXPECT_EQ(own[0].type, NetworkMessageType::Connect);
        EXPECT_EQ(own[1].type, NetworkMessageType::Ping);
        // A Flush may come before the first Stream, after the filter's reset.
        const CReceivedMessage& first = own[2].type == NetworkMessageType::Flush ? own[3] : own[2];
        EXPECT_EQ(first.type, NetworkMessageType::Stream);
        EXPECT_EQ(first.entries.count("dly"), 1u);
        EXPECT_EQ(CountOf(own, NetworkMessageType::Connect), 1u);
    }
}

TEST(NetworkClientFilterLinkTest, AReceiverThatStallsKeepsItsOneConnection)
{
    CScriptedReceiver receiver(2, 2, ReceiverFault::None, kSmallReceiveBuffer);
    CLinkBench link(receiver);
    ASSERT_TRUE(StartStreaming(link, receiver));
    // The receiver stops reading while blocks come faster than any link takes them: the sender's
    // socket fills up and stays full for a while, well within its write timeout.
    receiver.SetReadPaused(true);
    const auto stalledUntil = Clock::now() + std::chrono::milliseconds(400);
    while (Clock::now() < stalledUntil)
        link.Send();
    receiver.SetReadPaused(false);
    const size_t before = CountOf(receiver.GetMessages(), NetworkMessageType::Stream);
    link.SendInRealTime(0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto messages = receiver.GetMessages();
    EXPECT_GT(CountOf(messages, NetworkMessageType::Stream), before + 20);
    EXPECT_EQ(CountOf(messages, NetworkMessageType::Connect), 1u);
    EXPECT_EQ(receiver.GetConnections(), 1);
    EXPECT_EQ(link.bench.SendingTo(), CScriptedReceiver::kName);
}

TEST(NetworkClientFilterLinkTest, ALinkSlowerThanTheStreamLeavesBlocksOutAndPlaysOnOnceFast)
{
    // The paced loop, and the receiver's threads made after it, at a host audio thread's priority:
    // beside busy threads at the ordinary one, a block the loop sent late aged past the bound below
    // by a couple of milliseconds that the sender had no part in.
    const Corvex::Testing::CRealTimeLoopPriority priority;
    CScriptedReceiver receiver(2, 2, ReceiverFault::None, kSmallReceiveBuffer);
    CLinkBench link(receiver);
    ASSERT_TRUE(StartStreaming(link, receiver));
    // Plain floats on two channels are about 390 kB a second: the link takes a quarter of it for
    // five seconds, then all of it again.
    receiver.SetReadRate(100'000.0);
    link.SendInRealTime(3.0);
    const size_t settled = receiver.GetMessages().size();
    link.SendInRealTime(2.0);
    const size_t slowEnd = receiver.GetMessages().size();
    receiver.SetReadRate(0.0);
    link.SendInRealTime(1.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto messages = receiver.GetMessages();

    EXPECT_EQ(receiver.GetConnections(), 1);
    EXPECT_EQ(CountOf(messages, NetworkMessageType::Connect), 1u);
    // Whole blocks were left out: the positions that arrived jump, and every packet holds whole
    // host blocks (one waiting sender may join two).
    int64_t gaps = 0;
    int64_t next = -1;
    double oldestMs = 0.0;
    double oldestSettledMs = 0.0;
    std::vector<const CReceivedMessage*> last;
    for (size_t index = 0; index < messages.size(); ++index)
    {
        const CReceivedMessage& message = messages[index];
        if (message.type != NetworkMessageType::Stream)
            continue;
        EXPECT_TRUE(message.samples > 0 && message.samples % kLinkBlock == 0) << message.samples;
        const int64_t position = PositionOf(message);
        EXPECT_EQ(position % kLinkBlock, 0);
        if (next >= 0 && position != next)
            ++gaps;
        next = position + message.samples;
        oldestMs = std::max(oldestMs, message.ageMs);
        if (index >= settled && index < slowEnd)
            oldestSettledMs = std::max(oldestSettledMs, message.ageMs);
        if (index >= slowEnd)
            last.push_back(&message);
    }
    EXPECT_GT(gaps, 0);
    EXPECT_GT(link.bench.filter.GetBlocksLeftOut(), 0);
    // Once the sender has seen the link fall behind, no block waits longer than the send queue's
    // length (683 ms) and a little: a link that cannot keep up does not pile the stream up
    // behind it. Before, the link holds what it was given until then, at its own rate.
    EXPECT_LT(oldestSettledMs, 900.0);
    EXPECT_LT(oldestMs, 2500.0);
    // Once the link is fast again the route plays on: the last half second arrives whole and
    // at once.
    const size_t lastHalfSecond = static_cast<size_t>(0.5 * CSendBench::kRate / kLinkBlock);
    ASSERT_GT(last.size(), lastHalfSecond);
    for (size_t index = last.size() - lastHalfSecond; index < last.size(); ++index)
    {
        EXPECT_EQ(PositionOf(*last[index]), PositionOf(*last[index - 1]) + last[index - 1]->samples)
            << index;
        EXPECT_LT(last[index]->ageMs, 100.0) << index;
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
