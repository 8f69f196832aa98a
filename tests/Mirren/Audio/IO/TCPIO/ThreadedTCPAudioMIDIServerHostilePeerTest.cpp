// Peers that would hold the receive port without streaming: one that trickles a frame a byte at a
// time, one that only pings, and a thousand that connect and say nothing. A well-behaved sender
// that keeps trying, as the send filter does with every block, is served within a stated bound.
#include "Mirren/Audio/IO/TCPIO/ThreadedTCPAudioMIDIServer.h"

#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/TCPIO/AudioMIDIStreamBuffer.h"
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"
#include "tests/Mirren/Audio/IO/TCPIO/TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using ThreadedTCPAudioMIDIServerHostilePeerClock = std::chrono::steady_clock;

constexpr double kThreadedTCPAudioMIDIServerHostilePeerRate = 48000.0;
constexpr int kIdlePeers = 1000;
// The longest a hostile peer holds the port: the idle limit, a frame's time from its first byte
// and the read waits behind each; the sender tries again every kRetryPause.
constexpr auto kRetryPause = 20ms;
constexpr ThreadedTCPAudioMIDIServerHostilePeerClock::duration kServedWithin =
    ThreadedTCPAudioMIDIServer::kIdleLimit + ThreadedTCPAudioMIDIServer::kFrameTimeLimit +
    2 * ThreadedTCPAudioMIDIServer::kConnectionTimeout;

[[nodiscard]] std::vector<uint8_t> ConnectImage(const char* name)
{
    Serialization::CMemDataObject record;
    EXPECT_TRUE(BuildConnectMessage(record, name));
    return Testing::RecordImage(record);
}

[[nodiscard]] std::vector<uint8_t> FrameBytes(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes = {'M', 'n', 'c', 'p'};
    for (int index = 0; index < 8; ++index)
        bytes.push_back(static_cast<uint8_t>(uint64_t{payload.size()} >> (8 * index)));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// Lets a peer's pacing wait end at once when the test is over.
class CStopSignal
{
public:
    // Waits for period; false once stopped.
    bool WaitFor(ThreadedTCPAudioMIDIServerHostilePeerClock::duration period)
    {
        std::unique_lock lock(mutex);
        return !changed.wait_for(lock, period, [this] { return isStopped; });
    }
    void Stop()
    {
        {
            std::lock_guard lock(mutex);
            isStopped = true;
        }
        changed.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool isStopped = false;
};

// A sender as the send filter behaves: connect, say Connect, read the answer and stream; a
// refused or dropped attempt is tried again. Returns how long it took until isServed (its audio
// has the bus), or nothing.
[[nodiscard]] std::optional<ThreadedTCPAudioMIDIServerHostilePeerClock::duration>
ServeWellBehavedSender(int port, const std::function<bool()>& isServed)
{
    const std::vector<uint8_t> hello = ConnectImage("well-behaved");
    const auto clip = Testing::MakeClip(2, 256, kThreadedTCPAudioMIDIServerHostilePeerRate);
    Serialization::CMemDataObject record;
    CStreamMessageFields fields;
    fields.audio = clip.get();
    EXPECT_TRUE(BuildStreamMessage(record, fields));
    const std::vector<uint8_t> block = Testing::RecordImage(record);
    const auto start = ThreadedTCPAudioMIDIServerHostilePeerClock::now();
    while (ThreadedTCPAudioMIDIServerHostilePeerClock::now() - start < 3 * kServedWithin)
    {
        CTCPClientConnection client("127.0.0.1", port);
        client.SetConnectTimeout(2s);
        client.SetReadTimeout(std::chrono::duration_cast<std::chrono::microseconds>(kServedWithin));
        client.SetWriteTimeout(2s);
        std::vector<uint8_t> answer;
        if (client.SendFrame(hello.data(), hello.size()) && client.ReceiveFrame(answer, 0))
        {
            while (ThreadedTCPAudioMIDIServerHostilePeerClock::now() - start < 3 * kServedWithin &&
                   client.SendFrame(block.data(), block.size()))
            {
                if (isServed())
                    return ThreadedTCPAudioMIDIServerHostilePeerClock::now() - start;
                std::this_thread::sleep_for(5ms);
            }
        }
        std::this_thread::sleep_for(kRetryPause);
    }
    return std::nullopt;
}

void RaiseDescriptorLimit(rlim_t wanted)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur >= wanted)
        return;
    limit.rlim_cur = std::min(wanted, limit.rlim_max);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    ASSERT_GE(limit.rlim_cur, wanted) << "the descriptor limit is too low for the idle peers";
}

class ThreadedTCPAudioMIDIServerHostilePeerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server = std::make_unique<ThreadedTCPAudioMIDIServer>(
            "127.0.0.1", 0, kThreadedTCPAudioMIDIServerHostilePeerRate);
        server->GetStreamBuffer()->Configure(2, 8192);
        ASSERT_TRUE(server->Start());
        server->Enable();
        port = server->GetListeningPort();
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        stop.Stop();
        for (std::thread& peer : peers)
            peer.join();
    }

    // Runs the hostile peer on its own thread once it holds the port (ready is signalled).
    void StartPeer(std::function<void(std::function<void()> ready)> body)
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool isReady = false;
        peers.emplace_back(
            [&, body]
            {
                body(
                    [&]
                    {
                        std::lock_guard lock(mutex);
                        isReady = true;
                        changed.notify_all();
                    });
            });
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return isReady; }));
    }

    void ExpectSenderServed(const char* peer)
    {
        const std::optional<ThreadedTCPAudioMIDIServerHostilePeerClock::duration> served =
            ServeWellBehavedSender(port,
                                   [this]
                                   {
                                       return server->GetStreamBuffer()->GetClientName() ==
                                              "well-behaved";
                                   });
        ASSERT_TRUE(served.has_value()) << peer;
        std::printf("%s: a well-behaved sender was served after %.2f s (bound %.2f s)\n", peer,
                    std::chrono::duration<double>(*served).count(),
                    std::chrono::duration<double>(kServedWithin).count());
        EXPECT_LE(*served, kServedWithin) << peer;
        EXPECT_STREQ(server->GetStreamBuffer()->GetClientName().c_str(), "well-behaved");
    }

    std::unique_ptr<ThreadedTCPAudioMIDIServer> server;
    int port = -1;
    CStopSignal stop;
    std::vector<std::thread> peers;
};

TEST_F(ThreadedTCPAudioMIDIServerHostilePeerTest, SlowBytePeerLetsTheNextSenderIn)
{
    const std::vector<uint8_t> frame = FrameBytes(ConnectImage("slow"));
    // The peer keeps its own copy: it runs on until the fixture stops it, after this body.
    StartPeer(
        [&, frame](std::function<void()> ready)
        {
            int socket = Platform::Sockets::ConnectSocket(
                "127.0.0.1", port, 2s, Platform::Sockets::SetDefaultSocketOptions, nullptr);
            const auto sendByte = [&](size_t index)
            {
                size_t sent = 0;
                return Platform::Sockets::WriteSocket(socket, frame.data() + index, 1, 2s, nullptr,
                                                      sent) == Platform::Sockets::SocketStatus::Done;
            };
            if (socket != Platform::Sockets::kInvalidSocket && sendByte(0))
            {
                ready();
                // Each byte comes just after the read wait would have given up on the last: only
                // a time for the whole frame ends it.
                for (size_t index = 1; index < frame.size() && stop.WaitFor(1500ms); ++index)
                {
                    if (!sendByte(index))
                        break;
                }
            }
            Platform::Sockets::CloseSocket(socket);
        });
    ExpectSenderServed("slow-byte peer");
}

TEST_F(ThreadedTCPAudioMIDIServerHostilePeerTest, PingOnlyPeerLetsTheNextSenderIn)
{
    Serialization::CMemDataObject record;
    ASSERT_TRUE(BuildPingMessage(record));
    const std::vector<uint8_t> ping = Testing::RecordImage(record);
    StartPeer(
        [&, ping](std::function<void()> ready)
        {
            CTCPClientConnection client("127.0.0.1", port);
            client.SetReadTimeout(2s);
            client.SetWriteTimeout(2s);
            std::vector<uint8_t> answer;
            bool isFirst = true;
            do
            {
                if (!client.SendFrame(ping.data(), ping.size()) || !client.ReceiveFrame(answer, 0))
                    return;
                if (isFirst)
                    ready();
                isFirst = false;
            } while (stop.WaitFor(1500ms));
        });
    ExpectSenderServed("ping-only peer");
}

TEST_F(ThreadedTCPAudioMIDIServerHostilePeerTest, ThousandIdleConnectionsLetTheNextSenderIn)
{
    RaiseDescriptorLimit(2 * kIdlePeers + 256);
    std::vector<int> idle;
    idle.reserve(kIdlePeers);
    for (int index = 0; index < kIdlePeers; ++index)
    {
        const int socket = Platform::Sockets::ConnectSocket(
            "127.0.0.1", port, 2s, Platform::Sockets::SetDefaultSocketOptions, nullptr);
        if (socket != Platform::Sockets::kInvalidSocket)
            idle.push_back(socket);
    }
    ASSERT_GT(static_cast<int>(idle.size()), kIdlePeers / 2);
    ExpectSenderServed("1000 idle connections");
    // All but the one served and the few allowed to wait were closed at once.
    EXPECT_GE(server->GetRefusedConnections(),
              static_cast<int>(idle.size()) - 1 - CLightTCPServer::kMaxPendingConnections);
    for (int& socket : idle)
        Platform::Sockets::CloseSocket(socket);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
