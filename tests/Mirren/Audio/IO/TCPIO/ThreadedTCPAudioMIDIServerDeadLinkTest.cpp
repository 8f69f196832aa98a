// Who has the receive port's bus when a second connection waits: the waiting one is answered at
// once and takes the bus only when it streams audio and the served one does not. A served
// sender whose link died, or that stopped its audio and only pings or trickles a silent block now
// and then, gives way within the judge's window to a sender that streams; a peer that only
// connects, pings or trickles never takes the bus, on a free port either; a sender back from a
// dead link is let in past strangers from another host that fill the waiting places.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"
#include "Mirren/Audio/IO/TCPIO/StreamingJudge.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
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
constexpr auto kDeadLinkBlockPeriod = 5ms;
// Room for a busy machine's late wake-ups on top of the rule's own steps.
constexpr auto kDeadLinkSlack = 500ms;
// A served sender that stopped gives way within the judge's window and one look at the
// waiting connections.
constexpr auto kGivesWayWithin =
    CStreamingJudge::kWindow + CLightTCPServer::kYieldCheckInterval + kDeadLinkSlack;

[[nodiscard]] double DeadLinkSeconds(DeadLinkClock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// What a peer does once it has connected (and, but for the dead, had its Connect answered).
enum class PeerKind
{
    // Nothing more: a sender whose link died, or a peer that only says Connect.
    Silent,
    PingsEveryHalfSecond,
    SilentBlockEveryOneAndAHalfSeconds,
    // A sender whose track is silent: silent blocks at the full rate.
    SilentStream,
    Stream,
};

[[nodiscard]] const char* PeerKindName(PeerKind kind)
{
    switch (kind)
    {
    case PeerKind::Silent:
        return "silent";
    case PeerKind::PingsEveryHalfSecond:
        return "pings";
    case PeerKind::SilentBlockEveryOneAndAHalfSeconds:
        return "trickles";
    case PeerKind::SilentStream:
        return "streams silence";
    case PeerKind::Stream:
        return "streams";
    }
    return "";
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
        silentClip = Testing::MakeClip(2, kDeadLinkBlock, kDeadLinkRate);
        for (int channel = 0; channel < silentClip->GetChannelsCount(); ++channel)
            silentClip->GetStreams().GetAt(channel).SetSilent(true);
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

    // A sender of no version (the receiver answers only its Connect and Pings) whose Connect
    // has been answered.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection> Handshaken(const char* name) const
    {
        auto client = Connect(name, 2s);
        std::vector<uint8_t> answer;
        EXPECT_TRUE(client->ReceiveFrame(answer, 0));
        EXPECT_TRUE(Ping(*client));
        return client;
    }

    // A sender that has streamed for a while: the receiver holds it as a streaming connection.
    [[nodiscard]] std::unique_ptr<CTCPClientConnection> StreamingSender(const char* name,
                                                                        DeadLinkClock::duration length)
    {
        auto client = Handshaken(name);
        const auto until = DeadLinkClock::now() + length;
        while (DeadLinkClock::now() < until)
        {
            EXPECT_TRUE(SendBlock(*client));
            std::this_thread::sleep_for(kDeadLinkBlockPeriod);
        }
        return client;
    }

    [[nodiscard]] bool SendBlock(CTCPClientConnection& client, bool isSilent = false) const
    {
        CStreamMessageFields fields;
        fields.audio = isSilent ? silentClip.get() : clip.get();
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

    // Does what kind does on client until stopped, on a thread of its own.
    void Behave(CTCPClientConnection& client, PeerKind kind)
    {
        peers.emplace_back(
            [this, &client, kind]
            {
                auto next = DeadLinkClock::now();
                while (!arePeersStopped.load())
                {
                    switch (kind)
                    {
                    case PeerKind::Silent:
                        break;
                    case PeerKind::PingsEveryHalfSecond:
                        (void)Ping(client);
                        next += 500ms;
                        break;
                    case PeerKind::SilentBlockEveryOneAndAHalfSeconds:
                        (void)SendBlock(client, true);
                        next += 1500ms;
                        break;
                    case PeerKind::SilentStream:
                    case PeerKind::Stream:
                        (void)SendBlock(client, kind == PeerKind::SilentStream);
                        next += kDeadLinkBlockPeriod;
                        break;
                    }
                    if (kind == PeerKind::Silent)
                        next = DeadLinkClock::now() + 10ms;
                    std::this_thread::sleep_until(std::min(next, DeadLinkClock::now() + 1500ms));
                }
            });
    }

    void StopPeers()
    {
        arePeersStopped.store(true);
        for (std::thread& peer : peers)
            peer.join();
        peers.clear();
        arePeersStopped.store(false);
    }

    void TearDown() override { StopPeers(); }

    [[nodiscard]] std::string BusName() const
    {
        return server->GetStreamBuffer()->GetClientName().c_str();
    }

    // Waits until the bus shows name, at most timeout; when it did, the time it took.
    [[nodiscard]] std::optional<DeadLinkClock::duration> WaitForBus(const char* name,
                                                                    DeadLinkClock::duration timeout) const
    {
        const auto from = DeadLinkClock::now();
        while (DeadLinkClock::now() - from < timeout)
        {
            if (BusName() == name && server->GetStreamBuffer()->IsConnected())
                return DeadLinkClock::now() - from;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    std::unique_ptr<ThreadedTCPAudioMIDIServer> server;
    int port = -1;
    std::unique_ptr<CAudioData> clip;
    std::unique_ptr<CAudioData> silentClip;
    std::vector<std::thread> peers;
    std::atomic<bool> arePeersStopped{false};
};

struct CHandOverCase
{
    PeerKind served;
    PeerKind waiting;
    bool isHandedOver;
};

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, TheBusGoesOnlyToAStreamAndOnlyFromASenderThatStopped)
{
    const CHandOverCase cases[] = {
        // Nothing that does not stream takes a bus, even from a dead link.
        {PeerKind::Silent, PeerKind::Silent, false},
        {PeerKind::Silent, PeerKind::PingsEveryHalfSecond, false},
        {PeerKind::Silent, PeerKind::SilentBlockEveryOneAndAHalfSeconds, false},
        // A stream does, silent or not, from a sender that stopped, however it stays alive.
        {PeerKind::Silent, PeerKind::SilentStream, true},
        {PeerKind::Silent, PeerKind::Stream, true},
        {PeerKind::PingsEveryHalfSecond, PeerKind::Stream, true},
        {PeerKind::SilentBlockEveryOneAndAHalfSeconds, PeerKind::Stream, true},
        // A sender that streams keeps its bus, its track silent or not.
        {PeerKind::SilentStream, PeerKind::Stream, false},
        {PeerKind::Stream, PeerKind::Stream, false},
    };
    for (const CHandOverCase& handOver : cases)
    {
        SCOPED_TRACE(std::string("served ") + PeerKindName(handOver.served) + ", waiting " +
                     PeerKindName(handOver.waiting));
        const std::unique_ptr<CTCPClientConnection> served = StreamingSender("served", 1s);
        ASSERT_TRUE(WaitForBus("served", 1s));
        const auto stoppedAt = DeadLinkClock::now();
        Behave(*served, handOver.served);
        // A port whose sender streams is busy: a second sender's Connect goes unanswered. Once
        // the first has stopped streaming, it is answered.
        const bool isServedStreaming =
            handOver.served == PeerKind::SilentStream || handOver.served == PeerKind::Stream;
        const std::unique_ptr<CTCPClientConnection> waiting =
            Connect("waiting", isServedStreaming ? 1s : std::chrono::duration_cast<std::chrono::microseconds>(kGivesWayWithin));
        std::vector<uint8_t> answer;
        const bool isAnswered = waiting->ReceiveFrame(answer, 0);
        EXPECT_EQ(isAnswered, !isServedStreaming);
        if (isAnswered)
        {
            EXPECT_TRUE(Ping(*waiting));
        }
        Behave(*waiting, handOver.waiting);
        const std::optional<DeadLinkClock::duration> taken = WaitForBus("waiting", kGivesWayWithin);
        if (handOver.isHandedOver)
        {
            ASSERT_TRUE(taken);
            std::printf("%s gave way to a sender that %s %.2f s after it stopped\n",
                        PeerKindName(handOver.served), PeerKindName(handOver.waiting),
                        DeadLinkSeconds(DeadLinkClock::now() - stoppedAt));
        }
        else
        {
            EXPECT_FALSE(taken);
            EXPECT_EQ(BusName(), "served");
        }
        StopPeers();
        // The bus's holder plays on.
        CTCPClientConnection& holder = handOver.isHandedOver ? *waiting : *served;
        EXPECT_TRUE(SendBlock(holder));
        EXPECT_TRUE(Ping(holder));
    }
}

// A sender back from a dead link streams on its new connection while it waits, its first blocks
// read as they come; what its link then holds back (TCP's slow start after an outage) waits in
// the socket and is read at once when it is served. Its blocks count late from the quickest that
// came while it waited: those held back 200 ms and more are left out, where counted from the
// first block read once served, held back as long, they came on time and would fill the buffer
// to start at their lag.
TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, AServedSendersBlocksCountLateFromTheQuickestThatCameWhileItWaited)
{
    CAudioMIDIStreamBuffer& buffer = *server->GetStreamBuffer();
    buffer.SetRequestedFill(1024);
    const std::unique_ptr<CTCPClientConnection> dead = StreamingSender("dead", 300ms);
    ASSERT_TRUE(WaitForBus("dead", 2s));
    // Silent past the judge's window: the next sender that streams takes the bus.
    std::this_thread::sleep_for(CStreamingJudge::kWindow + 200ms);
    const std::unique_ptr<CTCPClientConnection> back = Handshaken("back");
    // Another machine's clock.
    constexpr int64_t kClockOffset = int64_t{3600} * System::kPerformanceCountsPerSecond;
    // Four blocks on time, then each held back half a millisecond longer than the one before,
    // from 200 ms on: a queue that drains never lies steady enough to be taken for the link.
    constexpr int kOnTimeBlocks = 4;
    constexpr int64_t kFirstHold = 200'000'000;
    constexpr int64_t kHoldGrowth = 500'000;
    constexpr int kBlocksAfterServed = 40;
    int sent = 0;
    int sentWhenServed = -1;
    const auto until = DeadLinkClock::now() + kGivesWayWithin + 1s;
    while (DeadLinkClock::now() < until && (sentWhenServed < 0 || sent - sentWhenServed < kBlocksAfterServed))
    {
        const int64_t hold = sent < kOnTimeBlocks ? 0 : kFirstHold + (sent - kOnTimeBlocks) * kHoldGrowth;
        CStreamMessageFields fields;
        fields.audio = clip.get();
        fields.stamp = CSenderStamp{System::GetSystemPerformanceCounter().GetCount() + kClockOffset - hold,
                                    kDeadLinkBlock, kDeadLinkBlock, -1};
        Serialization::CMemDataObject record;
        ASSERT_TRUE(BuildStreamMessage(record, fields) && Send(*back, record));
        ++sent;
        if (sentWhenServed < 0 && BusName() == "back" && buffer.IsConnected())
            sentWhenServed = sent;
        std::this_thread::sleep_for(kDeadLinkBlockPeriod);
    }
    ASSERT_GE(sentWhenServed, 0);
    // Everything sent has been handled once the Ping is answered.
    ASSERT_TRUE(Ping(*back));
    EXPECT_GE(buffer.GetLateBlocks(), kBlocksAfterServed);
    EXPECT_FALSE(buffer.IsPlaying());
}

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, ASilentConnectionWithNobodyWaitingIsKept)
{
    // A slow link's stall: nobody else wants the port, so the connection is waited for.
    const std::unique_ptr<CTCPClientConnection> stalled = StreamingSender("stalled", 200ms);
    std::this_thread::sleep_for(CStreamingJudge::kWindow + 1s);
    EXPECT_TRUE(SendBlock(*stalled));
    EXPECT_TRUE(Ping(*stalled));
}

// Neither a peer that connects and says nothing nor one that connects and closes at once (a
// sender's handshake answered after it had kept another) takes the port from a stalled one.
TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, AWaitingPeerThatSaysNothingTakesNothing)
{
    const std::unique_ptr<CTCPClientConnection> stalled = StreamingSender("stalled", 200ms);
    auto mute = MakeClient(2s);
    ASSERT_TRUE(mute->EnsureConnected());
    auto closed = MakeClient(2s);
    ASSERT_TRUE(closed->EnsureConnected());
    closed->Close();
    std::this_thread::sleep_for(CStreamingJudge::kWindow + 1s);
    EXPECT_TRUE(SendBlock(*stalled));
    EXPECT_TRUE(Ping(*stalled));
}

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, APeerWithoutAudioTakesNoFreeBus)
{
    {
        const std::unique_ptr<CTCPClientConnection> gone = StreamingSender("gone", 200ms);
        ASSERT_TRUE(WaitForBus("gone", 1s));
        gone->Close();
    }
    const auto deadline = DeadLinkClock::now() + 2s;
    while (server->GetStreamBuffer()->IsConnected() && DeadLinkClock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(server->GetStreamBuffer()->IsConnected());
    // Served at once on the free port, its handshake answered, its name never shown.
    const std::unique_ptr<CTCPClientConnection> stranger = Handshaken("stranger");
    Serialization::CMemDataObject named;
    CStreamMessageFields fields;
    fields.client = "stranger";
    ASSERT_TRUE(BuildStreamMessage(named, fields));
    ASSERT_TRUE(Send(*stranger, named));
    EXPECT_TRUE(Ping(*stranger));
    EXPECT_EQ(BusName(), "gone");
    EXPECT_FALSE(server->GetStreamBuffer()->IsConnected());
    // Its first block takes the bus.
    EXPECT_TRUE(SendBlock(*stranger));
    EXPECT_TRUE(WaitForBus("stranger", 1s));
}

// A connection from 127.0.0.2 that says Connect and reads what comes, opened again as soon as
// the receiver closes it.
class CStranger
{
public:
    explicit CStranger(int port) : port(port) { Open(); }
    CStranger(const CStranger&) = delete;
    CStranger& operator=(const CStranger&) = delete;
    ~CStranger() { Platform::Sockets::CloseSocket(socket); }

    // Reads what the receiver sent; opens again when it closed the connection.
    void KeepOpen()
    {
        uint8_t bytes[4096];
        const ssize_t got = recv(socket, bytes, sizeof(bytes), MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        {
            Platform::Sockets::CloseSocket(socket);
            ++reopened;
            Open();
        }
    }
    [[nodiscard]] int GetReopened() const noexcept { return reopened; }

private:
    void Open()
    {
        socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        if (bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0 ||
            connect(socket, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) != 0)
            return;
        Serialization::CMemDataObject record;
        EXPECT_TRUE(BuildConnectMessage(record, "stranger"));
        const std::vector<uint8_t> bytes = Testing::RecordImage(record);
        CSocketByteStream stream(socket, 1s, 1s, nullptr);
        (void)WriteNetworkFrame(stream, bytes.data(), bytes.size());
    }

    const int port;
    int socket = Platform::Sockets::kInvalidSocket;
    int reopened = 0;
};

TEST_F(ThreadedTCPAudioMIDIServerDeadLinkTest, ASenderBackFromADeadLinkGoesAheadOfStrangers)
{
    const std::unique_ptr<CTCPClientConnection> dead = StreamingSender("before", 1s);
    ASSERT_TRUE(WaitForBus("before", 1s));
    // More strangers than there are places, kept open for as long as the link is dead.
    std::vector<std::unique_ptr<CStranger>> strangers;
    for (int index = 0; index < CLightTCPServer::kMaxPendingConnections + 2; ++index)
        strangers.push_back(std::make_unique<CStranger>(port));
    std::atomic<bool> areStrangersStopped{false};
    std::thread keeper(
        [&]
        {
            while (!areStrangersStopped.load())
            {
                for (const auto& stranger : strangers)
                    stranger->KeepOpen();
                std::this_thread::sleep_for(5ms);
            }
        });
    std::this_thread::sleep_for(3s);
    const int refusedBefore = server->GetRefusedConnections();
    // The sender connects again as the link returns, and streams once answered.
    const auto returnedAt = DeadLinkClock::now();
    const std::unique_ptr<CTCPClientConnection> next = Handshaken("back");
    Behave(*next, PeerKind::Stream);
    const std::optional<DeadLinkClock::duration> taken = WaitForBus("back", 2s);
    const auto servedAt = DeadLinkClock::now();
    areStrangersStopped.store(true);
    keeper.join();
    // The streaming peer's thread sends on next, which goes with this body.
    StopPeers();
    ASSERT_TRUE(taken);
    int reopened = 0;
    for (const auto& stranger : strangers)
        reopened += stranger->GetReopened();
    std::printf("served %.2f s after coming back; strangers opened again %d times\n",
                DeadLinkSeconds(servedAt - returnedAt), reopened);
    // The handshake, the judge's first look at the stream and one look at the waiting ones.
    EXPECT_LE(DeadLinkSeconds(servedAt - returnedAt), 0.7);
    EXPECT_GT(server->GetRefusedConnections(), refusedBefore);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
