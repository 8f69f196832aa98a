// A sender whose link died: its connection falls silent without a close, and the sender connects
// again. The receiver serves the new connection once the old one has been silent for the time a
// sender gives up after, never holding the port until the old one's close comes; a connection
// that streams, or one that is silent with nobody waiting, keeps the port.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using DeadLinkClock = std::chrono::steady_clock;

constexpr double kDeadLinkRate = 48000.0;
constexpr int kDeadLinkBlock = 256;
// Room for a busy machine's late wake-ups on top of the rule's own steps.
constexpr auto kDeadLinkSlack = 500ms;

[[nodiscard]] double DeadLinkSeconds(DeadLinkClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

class ThreadedTCPAudioMIDIServerDeadLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ThreadedTCPAudioMIDIServer>("127.0.0.1", 0, kDeadLinkRate);
        server->GetStreamBuffer()->Configure(2, 8192);
        ASSERT_TRUE(server->Start());
        server->Enable();
        port = server->GetListeningPort();
        ASSERT_GT(port, 0);
        clip = Testing::MakeClip(2, kDeadLinkBlock, kDeadLinkRate);
    }

    [[nodiscard]] std::unique_ptr<CTCPClientConnection> MakeClient(
        std::chrono::microseconds readTimeout) const
    {
        auto client = std::make_unique<CTCPClientConnection>("127.0.0.1", port);
        client->SetConnectTimeout(2s);
        client->SetReadTimeout(readTimeout);
        client->SetWriteTimeout(2s);
        return client;
    }

    // A sender of no version (the receiver answers only its Connect and Pings) that has
    // connected and streamed a few blocks: the receiver holds it as a streaming connection.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection> StreamingSender(const char* name)
    {
        auto client = Connect(name, 2s);
        std::vector<uint8_t> answer;
        EXPECT_TRUE(client->ReceiveFrame(answer, 0));
        for (int block = 0; block < 8; ++block)
            EXPECT_TRUE(SendBlock(*client));
        return client;
    }

    [[nodiscard]] bool SendBlock(CTCPClientConnection& client) const
    {
        CStreamMessageFields fields;
        fields.audio = clip.get();
        Serialization::CMemDataObject record;
        return BuildStreamMessage(record, fields) && Send(client, record);
    }

    [[nodiscard]] static bool Send(CTCPClientConnection& client,
                                   const Serialization::CMemDataObject& record)
    {
        const std::vector<uint8_t> bytes = Testing::RecordImage(record);
        return client.SendFrame(bytes.data(), bytes.size());
    }

    [[nodiscard]] static bool Ping(CTCPClientConnection& client)
    {
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildPingMessage(record));
        std::vector<uint8_t> answer;
        return Send(client, record) && client.ReceiveFrame(answer, 0) &&
               IsPingReply(answer.data(), answer.size());
    }

    // Connects as a sender of no version does and says Connect, without waiting for the answer.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection>
    Connect(const char* name, std::chrono::microseconds readTimeout) const
    {
        auto client = MakeClient(readTimeout);
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildConnectMessage(record, name));
        record.RemoveEntry("v");
        EXPECT_TRUE(Send(*client, record));
        return client;
    }

    // The sender's next connection, whose answer may wait behind the old one's silence.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection> Reconnect(const char* name) const
    {
        return Connect(name, 12s);
    }

    std::unique_ptr<ThreadedTCPAudioMIDIServer> server;
    int port = -1;
    std::unique_ptr<CAudioData> clip;
};

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, ASilentConnectionGivesWayToTheSendersNextOne)
{
    // The next connection comes at once (the sender gave up on a write that never blocked), or
    // only after the old one has been silent beyond the rule, as when a link comes back.
    for (const auto reconnectAfter : {0ms, 2500ms})
    {
        SCOPED_TRACE(reconnectAfter.count());
        const std::unique_ptr<CTCPClientConnection> dead = StreamingSender("dead");
        const auto silentFrom = DeadLinkClock::now();
        std::this_thread::sleep_for(reconnectAfter);
        const std::unique_ptr<CTCPClientConnection> next = Reconnect("next");
        const auto connectedAt = DeadLinkClock::now();
        std::vector<uint8_t> answer;
        ASSERT_TRUE(next->ReceiveFrame(answer, 0));
        const auto servedAt = DeadLinkClock::now();
        const auto due = std::max(silentFrom + ThreadedTCPAudioMIDIServer::kDeadLinkSilence,
                                  connectedAt) +
                         CLightTCPServer::kYieldCheckInterval + kDeadLinkSlack;
        std::printf("connected %.2f s into the silence, served %.2f s after connecting\n",
                    DeadLinkSeconds(connectedAt - silentFrom), DeadLinkSeconds(servedAt - connectedAt));
        // Seconds into the old connection's silence.
        EXPECT_LE(DeadLinkSeconds(servedAt - silentFrom), DeadLinkSeconds(due - silentFrom));
        EXPECT_STREQ(server->GetStreamBuffer()->GetClientName().c_str(), "next");
        // The new connection plays on.
        EXPECT_TRUE(SendBlock(*next));
        EXPECT_TRUE(Ping(*next));
    }
}

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, AStreamingConnectionKeepsThePort)
{
    const std::unique_ptr<CTCPClientConnection> first = StreamingSender("first");
    const std::unique_ptr<CTCPClientConnection> next = Reconnect("next");
    const auto until = DeadLinkClock::now() + ThreadedTCPAudioMIDIServer::kDeadLinkSilence + 1s;
    while (DeadLinkClock::now() < until)
    {
        ASSERT_TRUE(SendBlock(*first));
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(next->HasData());
    EXPECT_TRUE(Ping(*first));
    EXPECT_STREQ(server->GetStreamBuffer()->GetClientName().c_str(), "first");
}

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, ASilentConnectionWithNobodyWaitingIsKept)
{
    // A slow link's stall: nobody else wants the port, so the connection is waited for.
    const std::unique_ptr<CTCPClientConnection> stalled = StreamingSender("stalled");
    std::this_thread::sleep_for(ThreadedTCPAudioMIDIServer::kDeadLinkSilence + 1s);
    EXPECT_TRUE(SendBlock(*stalled));
    EXPECT_TRUE(Ping(*stalled));
}

// Neither a peer that connects and says nothing nor one that connects and closes at once (a
// sender's handshake answered after it had kept another) takes the port from a stalled one.
TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, AWaitingPeerThatSaysNothingTakesNothing)
{
    const std::unique_ptr<CTCPClientConnection> stalled = StreamingSender("stalled");
    auto mute = MakeClient(2s);
    ASSERT_TRUE(mute->EnsureConnected());
    auto closed = MakeClient(2s);
    ASSERT_TRUE(closed->EnsureConnected());
    closed->Close();
    std::this_thread::sleep_for(ThreadedTCPAudioMIDIServer::kDeadLinkSilence + 1s);
    EXPECT_TRUE(SendBlock(*stalled));
    EXPECT_TRUE(Ping(*stalled));
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
