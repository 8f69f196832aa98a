// A connected socket's congestion control on loopback: a switch takes and reads back, a refusal
// leaves the one it ran; a thread without the network administrator's capability is refused what
// the system does not allow, and may still choose Reno.
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/TransportInfo.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Sockets
{
namespace
{

using namespace std::chrono_literals;

// Checks SetCongestionControl on real TCP connections over loopback. Each test builds a
// CLoopbackConnection, whose sockets close themselves when it goes out of scope, and must ask
// IsConnected first, because the constructor returns quietly at the first step that fails. After a
// switch or a refusal, RunningControl reads the name back from the client's socket, so the call's
// answer is checked against what the socket reports. The last test picks a name by comparing two
// lists under /proc and tries it on a thread that has given up its capability.
struct COwnedSocket
{
    int socket = kInvalidSocket;
    COwnedSocket() = default;
    // A copy would close the same descriptor a second time, perhaps after the system had given its
    // number to another socket.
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
        // Port 0 lets the system choose a free port, so parallel runs do not collide; GetLocalPort
        // reads the choice for the client.
        listener.socket = CreateListeningSocket("127.0.0.1", 0, 0, nullptr);
        if (listener.socket < 0)
            return;
        client.socket =
            ConnectSocket("127.0.0.1", GetLocalPort(listener.socket), 2s, nullptr, nullptr);
        // The kernel completes the connection from the listener's queue, so one thread can connect
        // first and accept afterwards. The wait bounds the accept to two seconds.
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
    // The placeholder differs from "reno", so a socket that cannot be read fails those
    // comparisons.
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
    // The size counts the terminating zero: 16 characters and the zero make 17 bytes, and the same
    // 17 must arrive.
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
    // Starting from a known control lets every case below expect "reno", whatever the system's
    // default is.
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
        // Cleared for each case, so an error left by an earlier call cannot pass for this
        // refusal's reason.
        errno = 0;
        EXPECT_FALSE(SetCongestionControl(check.socket, check.control));
        EXPECT_NE(errno, 0);
        // Always the connected client, even in the case that passes no socket: a refusal must not
        // touch it either.
        EXPECT_EQ(RunningControl(pair.client.socket), "reno");
    }
}

// Splits the file at white space. A file that cannot be opened gives an empty list; for the
// available controls that leads to the skip.
[[nodiscard]] std::vector<std::string> ReadNames(const char* path)
{
    std::ifstream file(path);
    std::vector<std::string> names;
    for (std::string name; file >> name;)
        names.push_back(name);
    return names;
}

// Capabilities are each thread's own: the calling thread gives up the network administrator's.
[[nodiscard]] bool DropNetworkAdministration()
{
    // Process id 0 means the calling thread. Version 3 spreads the capabilities over two 32-bit
    // words, hence the array of two.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    // Clears one bit and keeps the rest as capget read them. CAP_NET_ADMIN is 12, so this is word
    // 0, bit 12.
    data[CAP_NET_ADMIN / 32].effective &= ~(1U << (CAP_NET_ADMIN % 32));
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(TransportInfoTest, AnUnprivilegedSwitchIsRefusedWhatTheSystemDoesNotAllow)
{
    const std::vector<std::string> available =
        ReadNames("/proc/sys/net/ipv4/tcp_available_congestion_control");
    const std::vector<std::string> allowed =
        ReadNames("/proc/sys/net/ipv4/tcp_allowed_congestion_control");
    std::string refused;
    for (const std::string& name : available)
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end())
            refused = name;
    if (refused.empty())
        GTEST_SKIP() << "the system allows every congestion control it has";
    CLoopbackConnection pair;
    ASSERT_TRUE(pair.IsConnected());
    const std::string before = RunningControl(pair.client.socket);
    bool isDropped = false;
    // The results start at values the checks below reject, so a step that did not run cannot pass.
    bool isRefusedTaken = true;
    int refusedError = 0;
    std::string afterRefusal;
    bool isRenoTaken = false;
    // A thread of its own keeps the loss of the capability away from the thread that runs the
    // other tests.
    std::thread unprivileged(
        [&]
        {
            isDropped = DropNetworkAdministration();
            isRefusedTaken = SetCongestionControl(pair.client.socket, refused);
            // Taken inside the thread, since errno is per thread, and before the next calls can
            // overwrite it.
            refusedError = errno;
            afterRefusal = RunningControl(pair.client.socket);
            isRenoTaken = SetCongestionControl(pair.client.socket, "reno");
        });
    unprivileged.join();
    // With the capability still held, a refusal or its absence would prove nothing about an
    // unprivileged caller.
    ASSERT_TRUE(isDropped);
    SCOPED_TRACE(refused);
    EXPECT_FALSE(isRefusedTaken);
    EXPECT_EQ(refusedError, EPERM);
    EXPECT_EQ(afterRefusal, before);
    EXPECT_TRUE(isRenoTaken);
    EXPECT_EQ(RunningControl(pair.client.socket), "reno");
}

} // namespace
} // namespace Platform::Sockets
