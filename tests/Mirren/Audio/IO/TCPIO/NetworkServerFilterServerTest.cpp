// The receive filter's server life over loopback, driven by a scripted sender: which changes
// replace the server, and a start that failed on a port in use, said so and was retried.
#include "Mirren/Audio/IO/TCPIO/NetworkServerFilter.h"

#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Mirren/Audio/IO/TCPIO/NetworkServerFilterTestSupport.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace Testing;
using namespace std::chrono_literals;

// Serves both as the size of the processed blocks and as the length of the clip the scripted
// sender streams.
constexpr int kNetworkServerFilterServerBlock = 256;

// Serializes into a buffer sized by GetBinaryImageSize, then sends only the bytes reported in
// written. A failed write skips the send, and either failure gives false.
[[nodiscard]] bool SendRecord(CTCPClientConnection& client,
                              const Serialization::CMemDataObject& record)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    // The && matters: written is still 0 until WriteBinaryImage has filled it in, and the frame
    // length is read from it afterwards.
    return record.WriteBinaryImage(bytes.data(), bytes.size(), written) &&
           client.SendFrame(bytes.data(), static_cast<size_t>(written));
}

// A scripted sender: connects as "sender" at version 2 and streams one block.
[[nodiscard]] std::unique_ptr<CTCPClientConnection> ConnectSender(int port)
{
    auto client = std::make_unique<CTCPClientConnection>("localhost", port);
    // Set before the first message goes out, so that a server that does not answer gives a null
    // client rather than a long wait.
    client->SetConnectTimeout(2s);
    client->SetReadTimeout(2s);
    client->SetWriteTimeout(2s);
    Serialization::CMemDataObject record;
    std::vector<uint8_t> answer;
    // The handshake comes first: the connect message is sent and its answer read before the audio
    // is built. Any failed step returns null, which the tests check with ASSERT_NE.
    if (!BuildConnectMessage(record, "sender") || !SendRecord(*client, record) ||
        !client->ReceiveFrame(answer, 1))
        return nullptr;
    auto clip = MakeClip(2, kNetworkServerFilterServerBlock);
    CStreamMessageFields fields;
    // The fields take a raw pointer while clip keeps ownership, so clip has to stay alive until
    // the message is built.
    fields.audio = clip.get();
    if (!BuildStreamMessage(record, fields) || !SendRecord(*client, record))
        return nullptr;
    return client;
}

// Whether the peer closed the connection, waiting at most a few seconds.
[[nodiscard]] bool SeesClose(CTCPClientConnection& client)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!client.HasData())
    {
        // Reached only while there is nothing to read. A closed connection gives true, and one
        // still open after five seconds gives false.
        if (!client.IsOpen() || std::chrono::steady_clock::now() > deadline)
            return !client.IsOpen();
        std::this_thread::sleep_for(2ms);
    }
    std::vector<uint8_t> answer;
    // Whatever the server answered before it went, the stream then ends.
    while (client.ReceiveFrame(answer, 0))
    {
    }
    return true;
}

// Each row starts a server, connects a sender to it, changes one parameter and then checks both
// ends: the filter reports no sender, and the sender sees its connection close.
TEST(NetworkServerFilterServerTest, ChangesOfAddressQualityOrReceiveReplaceTheServer)
{
    const struct
    {
        const char* name;
        int param;
        // A negative value stands for a free port picked when the row runs, since no fixed number
        // could be known to be free.
        double value;
        // Total requests by the end of the row, the first server included: 2 means a replacement
        // was asked for, 1 that the server went without a successor.
        size_t servers;
    } kCases[] = {
        {"port", kPortParam, -1.0, 2},
        {"quality", kResamplingParam, 2.0, 2},
        {"scope", kScopeParam, 0.0, 2},
        {"receive off", kReceiveParam, 0.0, 1},
    };
    for (const auto& testCase : kCases)
    {
        SCOPED_TRACE(testCase.name);
        const int port = FreePort();
        // A new bench for each row, so the request count does not carry over from the row before.
        CReceiveBench bench(false);
        bench.Initialize(kNetworkServerFilterServerBlock);
        bench.driver.SetParam(kScopeParam, 1.0);
        bench.driver.SetParam(kPortParam, port);
        bench.driver.SetParam(kReceiveParam, 1.0);
        ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterServerBlock,
                                       [&]
                                       {
                                           const auto requests = bench.GetRequests();
                                           // The size is tested first, which keeps requests[0]
                                           // from being read while the list is empty.
                                           return requests.size() == 1 &&
                                                  requests[0].server->GetActiveStreamBuffer() !=
                                                      nullptr;
                                       }));
        auto client = ConnectSender(port);
        ASSERT_NE(client, nullptr);
        // The name has to show before the change; otherwise the wait for kNotConnected below could
        // pass without a sender ever having been received.
        ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterServerBlock,
                                       [&] { return bench.ReceivingFrom() == "sender"; }));

        bench.driver.SetParam(testCase.param, testCase.value < 0.0 ? FreePort() : testCase.value);
        ASSERT_TRUE(bench.ProcessUntil(
            kNetworkServerFilterServerBlock,
            [&]
            {
                // With receive off the count is already 1, so there the name is what shows the
                // change; in the other rows the second request must appear too.
                return bench.GetRequestCount() == testCase.servers &&
                       bench.ReceivingFrom() == DSP::Filters::CNetworkServerFilter::kNotConnected;
            }));
        EXPECT_TRUE(SeesClose(*client));
    }
}

// A port another program listens on: the start fails, "Receiving From" says the port is in use
// with the route's fault state, and later runs retry the same server until the port is free.
TEST(NetworkServerFilterServerTest, APortInUseSaysSoAndTheStartIsRetriedByTheNextRun)
{
    using DSP::Filters::CNetworkServerFilter;
    using DSP::Filters::RouteState;
    const int port = FreePort();
    int blocker = Platform::Sockets::CreateListeningSocket(
        "localhost", port, 0, Platform::Sockets::SetDefaultSocketOptions);
    // Without a listening blocker the port would be free and the start would not fail.
    ASSERT_NE(blocker, Platform::Sockets::kInvalidSocket);
    CReceiveBench bench(false);
    bench.Initialize(kNetworkServerFilterServerBlock);
    bench.driver.SetParam(kScopeParam, 1.0);
    bench.driver.SetParam(kPortParam, port);
    bench.driver.SetParam(kReceiveParam, 1.0);
    // Waits for the request alone, because the stream buffer stays null as long as the port is
    // taken.
    ASSERT_TRUE(bench.ProcessUntil(kNetworkServerFilterServerBlock,
                                   [&] { return bench.GetRequestCount() == 1; }));
    // Twenty more blocks with a sleep after each leave at least 20 ms of real time for the start
    // to be tried and its failure to reach the filter.
    for (int block = 0; block < 20; ++block)
    {
        bench.driver.Process(kNetworkServerFilterServerBlock);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(bench.GetRequests()[0].server->GetActiveStreamBuffer(), nullptr);
    EXPECT_EQ(bench.ReceivingFrom(), CNetworkServerFilter::kPortInUse);
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Fault);

    // The port must be released before the next wait, which watches the server of the first
    // request for its stream buffer.
    Platform::Sockets::CloseSocket(blocker);
    EXPECT_TRUE(bench.ProcessUntil(
        kNetworkServerFilterServerBlock,
        [&] { return bench.GetRequests()[0].server->GetActiveStreamBuffer() != nullptr; }));
    EXPECT_EQ(bench.ReceivingFrom(), CNetworkServerFilter::kNotConnected);
    // The fault has cleared, but with no sender yet the state is Trying; it becomes Connected once
    // "sender" is received.
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Trying);
    // The same server, started by a later run.
    EXPECT_EQ(bench.GetRequestCount(), 1u);
    auto client = ConnectSender(port);
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(bench.ProcessUntil(kNetworkServerFilterServerBlock,
                                   [&] { return bench.ReceivingFrom() == "sender"; }));
    EXPECT_EQ(bench.filter.GetRouteState(), RouteState::Connected);

    // The client is still held here, so the disconnect comes from switching receive off. The text
    // is the same as while waiting for a sender, and only the Off state tells the two apart.
    bench.driver.SetParam(kReceiveParam, 0.0);
    EXPECT_TRUE(bench.ProcessUntil(kNetworkServerFilterServerBlock,
                                   [&]
                                   {
                                       return bench.ReceivingFrom() ==
                                                  CNetworkServerFilter::kNotConnected &&
                                              bench.filter.GetRouteState() == RouteState::Off;
                                   }));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
