// The listener and the client connection over loopback: frames both ways, one connection served at
// a time, quiet clients dropped, stops that end every wait at once, and a taken port refused.
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"

#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Upper bound for waits that an event should end. It is far below the 30 s poll timeout, so a stop
// that wakes nobody fails the test instead of passing late.
constexpr auto kPromptly = 2s;

[[nodiscard]] std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

[[nodiscard]] std::string Text(const std::vector<uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A listener on its own thread at an ephemeral loopback port; the handler runs there.
class CServerThread
{
public:
    // Returns once the server runs, Listen has ended by itself, or kPromptly is over. It reports
    // no failure, so a test checks IsRunning before it relies on the port.
    explicit CServerThread(ConnectionHandler handler, const char* host = "127.0.0.1",
                           Platform::Sockets::Timeout readTimeout = 1s)
    {
        // Only a stop ends the wait for a connection before this.
        server.SetPollTimeout(30s);
        server.SetReadTimeout(readTimeout);
        server.SetWriteTimeout(1s);
        // The handler and timeouts are set before the thread starts, so Listen finds them in
        // place.
        server.SetConnectionHandler(std::move(handler));
        std::promise<bool> listened;
        result = listened.get_future();
        // The lambda owns the promise and is mutable because set_value changes it. Only the host
        // pointer is captured, so the string must outlive the thread's use of it; the tests pass
        // literals.
        thread = std::thread([this, host, promise = std::move(listened)]() mutable
                             { promise.set_value(server.Listen(host, 0)); });
        // Waiting 1 ms on the result is also the pause between looks at IsRunning. A Listen that
        // fails makes the result ready and ends the loop at once.
        const auto deadline = Clock::now() + kPromptly;
        while (!server.IsRunning() && Clock::now() < deadline &&
               result.wait_for(1ms) != std::future_status::ready)
        {
        }
    }
    CServerThread(const CServerThread&) = delete;
    CServerThread& operator=(const CServerThread&) = delete;
    ~CServerThread() { StopAndJoin(); }

    // How long the stop took to end Listen; the listen result is checked.
    Clock::duration StopAndJoin()
    {
        // A test may stop the server itself before the destructor does so again. The second call
        // must leave here, since the future's result can be taken only once.
        if (!thread.joinable())
            return {};
        const auto start = Clock::now();
        server.Stop();
        thread.join();
        const auto took = Clock::now() - start;
        EXPECT_TRUE(result.get());
        EXPECT_FALSE(server.IsRunning());
        return took;
    }

    CLightTCPServer server;

private:
    std::future<bool> result;
    std::thread thread;
};

// Answers each frame with the same bytes prefixed by a tag, keeping the connection.
ConnectionHandler EchoHandler(std::string tag)
{
    return [tag](INetworkByteStream& stream)
    {
        std::vector<uint8_t> payload;
        // A failed or timed-out read returns false, which ends the connection; this is how a
        // silent client loses its place.
        if (ReadNetworkFrame(stream, payload, 1) <= 0)
            return false;
        const std::vector<uint8_t> reply = Bytes(tag + Text(payload));
        return WriteNetworkFrame(stream, reply.data(), reply.size()) > 0;
    };
}

// Needs a running server, as the port is read here and is -1 after a stop. Nothing connects yet:
// the first SendFrame or EnsureConnected does that.
[[nodiscard]] std::unique_ptr<CTCPClientConnection> MakeClient(const CServerThread& server,
                                                              const char* host = "127.0.0.1")
{
    auto client = std::make_unique<CTCPClientConnection>(host, server.server.GetPort());
    client->SetConnectTimeout(1s);
    client->SetReadTimeout(1s);
    client->SetWriteTimeout(1s);
    return client;
}

TEST(LightTCPServerTest, ExchangesFramesOverEachLoopbackFamily)
{
    for (const char* host : {"127.0.0.1", "::1", "localhost"})
    {
        SCOPED_TRACE(host);
        CServerThread server(EchoHandler("re:"), host);
        if (!server.server.IsRunning())
        {
            EXPECT_STRNE(host, "127.0.0.1");
            continue;
        }
        auto client = MakeClient(server, host);
        std::vector<uint8_t> reply;
        // The second message shows that the handler is called again on the connection it kept.
        for (const std::string message : {"one", "two"})
        {
            const std::vector<uint8_t> payload = Bytes(message);
            ASSERT_TRUE(client->SendFrame(payload.data(), payload.size()));
            ASSERT_TRUE(client->ReceiveFrame(reply, 1));
            EXPECT_EQ(Text(reply), "re:" + message);
        }
        EXPECT_FALSE(client->HasData());
    }
}

TEST(LightTCPServerTest, SecondClientWaitsUntilFirstConnectionEnds)
{
    CServerThread server(EchoHandler(""));
    ASSERT_TRUE(server.server.IsRunning());
    auto first = MakeClient(server);
    auto second = MakeClient(server);
    std::vector<uint8_t> reply;
    const std::vector<uint8_t> payload = Bytes("x");
    ASSERT_TRUE(first->SendFrame(payload.data(), payload.size()));
    ASSERT_TRUE(first->ReceiveFrame(reply, 1));

    // Accepted by the system into the backlog, but not served while the first is.
    second->SetReadTimeout(150ms);
    // The 150 ms wait must stay below the server's 1 s read timeout, or the first client could be
    // dropped as idle and this one served too early.
    ASSERT_TRUE(second->SendFrame(payload.data(), payload.size()));
    EXPECT_FALSE(second->ReceiveFrame(reply, 0));

    first->Close();
    second->SetReadTimeout(2s);
    // The frame is sent again instead of relying on the earlier one. Both hold "x" and the echo
    // adds no tag, so the check holds whichever of them is answered.
    ASSERT_TRUE(second->SendFrame(payload.data(), payload.size()));
    ASSERT_TRUE(second->ReceiveFrame(reply, 1));
    EXPECT_EQ(Text(reply), "x");
}

TEST(LightTCPServerTest, IdleClientIsDroppedWithinTheReadTimeout)
{
    CServerThread server(EchoHandler(""), "127.0.0.1", 100ms);
    ASSERT_TRUE(server.server.IsRunning());
    auto client = MakeClient(server);
    client->SetReadTimeout(3s);
    ASSERT_TRUE(client->EnsureConnected());
    std::vector<uint8_t> reply;
    const auto start = Clock::now();
    // The server's close ends this read long before the client's own timeout.
    EXPECT_FALSE(client->ReceiveFrame(reply, 0));
    // The bound lies between the server's 100 ms read timeout, with room for the handler's retry,
    // and the client's 3 s. A read that ran into the client's own timeout would fail here.
    EXPECT_LT(Clock::now() - start, 1s);
    EXPECT_FALSE(client->IsOpen());
}

TEST(LightTCPServerTest, StopEndsListenWaitingForConnection)
{
    CServerThread server(EchoHandler(""));
    ASSERT_TRUE(server.server.IsRunning());
    // No client ever connects, so Listen is still in its 30 s wait when the stop comes.
    EXPECT_LT(server.StopAndJoin(), kPromptly);
    EXPECT_EQ(server.server.GetPort(), -1);
}

TEST(LightTCPServerTest, StopEndsHandlerBlockedInRead)
{
    // The handler uses these three by reference on the server's thread. They are declared before
    // the server so that its destructor joins that thread while they still exist.
    std::mutex mutex;
    std::condition_variable changed;
    bool isInHandler = false;
    CServerThread server(
        [&](INetworkByteStream& stream)
        {
            std::vector<uint8_t> payload;
            // The first frame is read at once; the second never arrives.
            if (ReadNetworkFrame(stream, payload, 100) <= 0)
                return false;
            {
                std::lock_guard lock(mutex);
                isInHandler = true;
            }
            changed.notify_all();
            return ReadNetworkFrame(stream, payload, 100) > 0;
        },
        "127.0.0.1", 10s);
    ASSERT_TRUE(server.server.IsRunning());
    auto client = MakeClient(server);
    // The handler's second read waits for a frame that never comes; its retries would keep it
    // there far longer than the test.
    ASSERT_TRUE(client->EnsureConnected());
    const std::vector<uint8_t> payload = Bytes("hello");
    // This frame completes the first read, so once the flag is set the handler has only the
    // unanswered second read ahead of it.
    ASSERT_TRUE(client->SendFrame(payload.data(), payload.size()));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, kPromptly, [&] { return isInHandler; }));
    lock.unlock();
    EXPECT_LT(server.StopAndJoin(), kPromptly);
}

TEST(LightTCPServerTest, SecondListenerOnTakenPortFailsAtOnce)
{
    CServerThread first(EchoHandler(""));
    ASSERT_TRUE(first.server.IsRunning());
    CLightTCPServer second;
    // Listen blocks while it serves, so calling it on the test's own thread returns only because
    // it is refused.
    EXPECT_FALSE(second.Listen("127.0.0.1", first.server.GetPort()));
    EXPECT_FALSE(second.IsRunning());
    EXPECT_FALSE(second.Listen("no.such.host.invalid", 0));
}

TEST(LightTCPServerTest, ClientFailsPromptlyWithReceiverGone)
{
    // The port is taken while the server runs; the inner block then destroys the server, leaving a
    // port where nobody listens.
    int port = -1;
    {
        CServerThread server(EchoHandler(""));
        ASSERT_TRUE(server.server.IsRunning());
        port = server.server.GetPort();
    }
    CTCPClientConnection client("127.0.0.1", port);
    client.SetConnectTimeout(1s);
    const auto start = Clock::now();
    EXPECT_FALSE(client.EnsureConnected());
    const std::vector<uint8_t> payload = Bytes("x");
    EXPECT_FALSE(client.SendFrame(payload.data(), payload.size()));
    // Covers both failed attempts together: 1 s for connecting plus 2 s of slack, 3 s in all.
    EXPECT_LT(Clock::now() - start, 1s + kPromptly);
    EXPECT_FALSE(client.HasData());
}

TEST(LightTCPServerTest, InterruptEndsClientReadAtOnceUntilCleared)
{
    // A receiver that reads and never answers.
    CServerThread server(
        [](INetworkByteStream& stream)
        {
            std::vector<uint8_t> payload;
            return ReadNetworkFrame(stream, payload, 1) > 0;
        });
    ASSERT_TRUE(server.server.IsRunning());
    auto client = MakeClient(server);
    client->SetReadTimeout(30s);
    const std::vector<uint8_t> payload = Bytes("x");
    ASSERT_TRUE(client->SendFrame(payload.data(), payload.size()));
    // Declared after the client, so the future's destructor waits for the read to finish before
    // the client is destroyed.
    auto reading = std::async(std::launch::async,
                              [&]
                              {
                                  std::vector<uint8_t> reply;
                                  return client->ReceiveFrame(reply, 0);
                              });
    const auto start = Clock::now();
    // This may run before the other thread has entered its read. The interrupt holds until it is
    // cleared, as the refused EnsureConnected below shows, so the read fails in either order.
    client->Interrupt();
    ASSERT_EQ(reading.wait_for(kPromptly), std::future_status::ready);
    EXPECT_FALSE(reading.get());
    EXPECT_LT(Clock::now() - start, kPromptly);
    EXPECT_FALSE(client->EnsureConnected());
    client->ClearInterrupt();
    EXPECT_TRUE(client->EnsureConnected());
}

TEST(LightTCPServerTest, ClientReconnectsAfterTheReceiverClosedItsConnection)
{
    // Takes one frame per connection, answers it and lets the connection go.
    CServerThread server(
        [](INetworkByteStream& stream)
        {
            std::vector<uint8_t> payload;
            if (ReadNetworkFrame(stream, payload, 1) > 0)
                (void)WriteNetworkFrame(stream, payload.data(), payload.size());
            // Returning false gives up the connection after one frame, whether or not the reply
            // could be written.
            return false;
        });
    ASSERT_TRUE(server.server.IsRunning());
    auto client = MakeClient(server);
    std::vector<uint8_t> reply;
    // The first round opens the connection and the other two must open a new one, each through
    // SendFrame alone.
    for (const std::string message : {"a", "b", "c"})
    {
        SCOPED_TRACE(message);
        const std::vector<uint8_t> payload = Bytes(message);
        ASSERT_TRUE(client->SendFrame(payload.data(), payload.size()));
        ASSERT_TRUE(client->ReceiveFrame(reply, 1));
        EXPECT_EQ(Text(reply), message);
        // The receiver's close: the next read fails and drops the socket.
        EXPECT_FALSE(client->ReceiveFrame(reply, 0));
        // The close has to be noticed before the next round sends: a write to a socket whose peer
        // has closed can still succeed locally and the frame be lost.
        EXPECT_FALSE(client->IsOpen());
    }
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
