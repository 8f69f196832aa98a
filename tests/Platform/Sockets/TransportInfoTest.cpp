// A connected socket's congestion control on loopback: a switch takes and reads back, a refusal
// leaves the one it ran.
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/TransportInfo.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

namespace Platform::Sockets
{
namespace
{

using namespace std::chrono_literals;

struct COwnedSocket
{
    int socket = kInvalidSocket;
    COwnedSocket() = default;
    COwnedSocket(const COwnedSocket&) = delete;
    COwnedSocket& operator=(const COwnedSocket&) = delete;
    ~COwnedSocket() { CloseSocket(socket); }
};

struct CLoopbackConnection
{
    COwnedSocket listener;
    COwnedSocket client;
    COwnedSocket server;

    CLoopbackConnection()
    {
        listener.socket = CreateListeningSocket("127.0.0.1", 0, 0, nullptr);
        if (listener.socket < 0)
            return;
        client.socket =
            ConnectSocket("127.0.0.1", GetLocalPort(listener.socket), 2s, nullptr, nullptr);
        if (client.socket < 0 || WaitReadable(listener.socket, 2s, nullptr) != SocketStatus::Done)
            return;
        int accepted = kInvalidSocket;
        if (AcceptSocket(listener.socket, accepted) == SocketStatus::Done)
            server.socket = accepted;
    }
    [[nodiscard]] bool IsConnected() const { return server.socket >= 0 && client.socket >= 0; }
};

[[nodiscard]] std::string RunningControl(int socket)
{
    CTransportPacing pacing;
    return GetTransportPacing(socket, pacing) ? pacing.congestionControl : "(unreadable)";
}

// Reno is built into every kernel and always allowed; a connection switched to it runs it, and
// still carries data.
TEST(TransportInfoTest, ASwitchedCongestionControlTakesAndReadsBack)
{
    CLoopbackConnection pair;
    ASSERT_TRUE(pair.IsConnected());
    ASSERT_TRUE(SetCongestionControl(pair.client.socket, "reno")) << errno;
    EXPECT_EQ(RunningControl(pair.client.socket), "reno");
    const char sent[] = "after the switch";
    size_t written = 0;
    ASSERT_EQ(WriteSocket(pair.client.socket, sent, sizeof(sent), 2s, nullptr, written),
              SocketStatus::Done);
    char received[sizeof(sent)] = {};
    size_t read = 0;
    ASSERT_EQ(ReadSocket(pair.server.socket, received, sizeof(received), 2s, nullptr, read),
              SocketStatus::Done);
    EXPECT_EQ(std::string(received, read), std::string(sent, sizeof(sent)));
}

TEST(TransportInfoTest, ARefusedSwitchLeavesTheControlItRan)
{
    CLoopbackConnection pair;
    ASSERT_TRUE(pair.IsConnected());
    ASSERT_TRUE(SetCongestionControl(pair.client.socket, "reno")) << errno;
    struct CCase
    {
        const char* name;
        int socket;
        std::string control;
    };
    const CCase kCases[] = {
        {"a name the kernel has not", pair.client.socket, "no-such-control"},
        {"a name longer than the kernel's", pair.client.socket, "a-name-far-too-long-for-it"},
        {"an empty name", pair.client.socket, ""},
        {"no socket", kInvalidSocket, "reno"},
    };
    for (const CCase& check : kCases)
    {
        SCOPED_TRACE(check.name);
        errno = 0;
        EXPECT_FALSE(SetCongestionControl(check.socket, check.control));
        EXPECT_NE(errno, 0);
        EXPECT_EQ(RunningControl(pair.client.socket), "reno");
    }
}

} // namespace
} // namespace Platform::Sockets
