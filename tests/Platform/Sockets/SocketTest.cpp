// The socket layer on loopback: waits that a wake-up ends at once, timeouts that hold, sends to a
// vanished peer that fail without a signal, and listeners that refuse a taken port.
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/WakeEvent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Sockets
{
namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A wait that a stop must cut short; far longer than any test may take.
constexpr Timeout kLongWait = 30s;
// A wake-up or a refused connect counts as at once within this.
constexpr auto kPromptly = 2s;

struct CScopedSocket
{
    int socket = kInvalidSocket;
    explicit CScopedSocket(int value = kInvalidSocket)
        : socket(value)
    {
    }
    CScopedSocket(const CScopedSocket&) = delete;
    CScopedSocket& operator=(const CScopedSocket&) = delete;
    ~CScopedSocket() { CloseSocket(socket); }
};

// A listener on an ephemeral port whose backlog of 0 one queued connection holds, so that it
// drops every further handshake, until a thread of its own takes that connection after
// freeAfter. Ready: both sockets were made.
struct CListenerFreedLater
{
    CScopedSocket listener;
    CScopedSocket queued;
    int port = 0;
    std::atomic<Clock::time_point> freedAt{Clock::time_point::max()};
    std::thread taker;

    explicit CListenerFreedLater(Timeout freeAfter)
        : listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr, 0))
    {
        if (listener.socket < 0)
            return;
        port = GetLocalPort(listener.socket);
        queued.socket = ConnectSocket("127.0.0.1", port, 1s, nullptr, nullptr);
        if (queued.socket < 0)
            return;
        taker = std::thread(
            [this, freeAfter]
            {
                std::this_thread::sleep_for(freeAfter);
                int accepted = kInvalidSocket;
                freedAt.store(Clock::now());
                EXPECT_EQ(AcceptSocket(listener.socket, accepted), SocketStatus::Done);
                CloseSocket(accepted);
            });
    }
    CListenerFreedLater(const CListenerFreedLater&) = delete;
    CListenerFreedLater& operator=(const CListenerFreedLater&) = delete;
    ~CListenerFreedLater() { Join(); }

    [[nodiscard]] bool IsReady() const { return queued.socket >= 0; }
    void Join()
    {
        if (taker.joinable())
            taker.join();
    }
};

[[nodiscard]] bool HasIPv6Loopback()
{
    CScopedSocket probe(CreateListeningSocket("::1", 0, 0, nullptr));
    return probe.socket >= 0;
}

// A listener on an ephemeral port with one accepted connection to it.
struct CConnectedPair
{
    CScopedSocket listener;
    CScopedSocket client;
    CScopedSocket server;

    explicit CConnectedPair(const char* host = "127.0.0.1")
    {
        listener.socket = CreateListeningSocket(host, 0, 0, nullptr);
        if (listener.socket < 0)
            return;
        client.socket = ConnectSocket(host, GetLocalPort(listener.socket), 2s, nullptr, nullptr);
        if (client.socket < 0 || WaitReadable(listener.socket, 2s, nullptr) != SocketStatus::Done)
            return;
        int accepted = kInvalidSocket;
        if (AcceptSocket(listener.socket, accepted) == SocketStatus::Done)
            server.socket = accepted;
    }
    [[nodiscard]] bool IsConnected() const { return server.socket >= 0 && client.socket >= 0; }
};

// Runs wait on another thread, raises the wake-up once the thread is blocked in it, and returns
// its status and how long the raise took to end it.
template<class Wait>
std::pair<SocketStatus, Clock::duration> RaiseDuring(CWakeEvent& wake, Wait&& wait)
{
    std::promise<void> started;
    auto result = std::async(std::launch::async,
                             [&]
                             {
                                 started.set_value();
                                 return wait();
                             });
    started.get_future().wait();
    // The thread may not have reached its poll yet; the event stays raised, so either order
    // ends the wait at once.
    const auto raisedAt = Clock::now();
    wake.Raise();
    if (result.wait_for(kPromptly * 5) != std::future_status::ready)
        ADD_FAILURE() << "the wait did not end after the wake-up";
    const SocketStatus status = result.get();
    return {status, Clock::now() - raisedAt};
}

// The first IPv4 address of this machine's interfaces that is not a loopback one; empty where
// it has none (a network namespace with only its loopback interface).
[[nodiscard]] std::string OwnInterfaceAddress()
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return "";
    std::string found;
    for (const ifaddrs* entry = interfaces; entry != nullptr && found.empty();
         entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto& address = *reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text)) != nullptr)
            found = text;
    }
    freeifaddrs(interfaces);
    return found;
}

// Both ends of a connection over a loopback address, or to an address of one of this machine's
// interfaces, are on this machine; a socket that is not connected is not. (A peer on another
// machine is the network namespace tests' to show: NetworkNamespacesClockFields.)
TEST(SocketTest, APeerOnThisMachineIsKnownAsSuch)
{
    std::vector<std::string> hosts = {"127.0.0.1"};
    if (HasIPv6Loopback())
        hosts.push_back("::1");
    const std::string own = OwnInterfaceAddress();
    if (!own.empty())
        hosts.push_back(own);
    for (const std::string& host : hosts)
    {
        SCOPED_TRACE(host);
        const CConnectedPair pair(host.c_str());
        ASSERT_TRUE(pair.IsConnected());
        EXPECT_TRUE(IsPeerOnThisMachine(pair.client.socket));
        EXPECT_TRUE(IsPeerOnThisMachine(pair.server.socket));
    }
    const CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr));
    EXPECT_FALSE(IsPeerOnThisMachine(listener.socket));
    EXPECT_FALSE(IsPeerOnThisMachine(kInvalidSocket));
}

TEST(SocketTest, WakeUpEndsBlockedAcceptWaitAndRead)
{
    CConnectedPair pair;
    ASSERT_TRUE(pair.IsConnected());
    {
        CWakeEvent wake;
        const auto [status, took] = RaiseDuring(
            wake, [&] { return WaitReadable(pair.listener.socket, kLongWait, &wake); });
        EXPECT_EQ(status, SocketStatus::Woken);
        EXPECT_LT(took, kPromptly);
    }
    {
        CWakeEvent wake;
        const auto [status, took] = RaiseDuring(wake,
                                                [&]
                                                {
                                                    char byte = 0;
                                                    size_t got = 0;
                                                    return ReadSocket(pair.server.socket, &byte, 1,
                                                                      kLongWait, &wake, got);
                                                });
        EXPECT_EQ(status, SocketStatus::Woken);
        EXPECT_LT(took, kPromptly);
    }
}

TEST(SocketTest, ClearedWakeUpNoLongerEndsWaits)
{
    CWakeEvent wake;
    ASSERT_GE(wake.GetDescriptor(), 0);
    wake.Raise();
    wake.Raise();
    EXPECT_TRUE(wake.IsRaised());
    wake.Clear();
    EXPECT_FALSE(wake.IsRaised());
    CConnectedPair pair;
    ASSERT_TRUE(pair.IsConnected());
    EXPECT_EQ(WaitReadable(pair.server.socket, 20ms, &wake), SocketStatus::TimedOut);
}

TEST(SocketTest, ReadTimesOutThenTransfersOnceWhatArrived)
{
    CConnectedPair pair;
    ASSERT_TRUE(pair.IsConnected());
    char buffer[16] = {};
    size_t got = 0;
    const auto start = Clock::now();
    EXPECT_EQ(ReadSocket(pair.server.socket, buffer, sizeof(buffer), 50ms, nullptr, got),
              SocketStatus::TimedOut);
    EXPECT_GE(Clock::now() - start, 50ms);
    EXPECT_EQ(got, 0u);

    size_t sent = 0;
    ASSERT_EQ(WriteSocket(pair.client.socket, "abc", 3, 1s, nullptr, sent), SocketStatus::Done);
    EXPECT_EQ(sent, 3u);
    ASSERT_EQ(ReadSocket(pair.server.socket, buffer, sizeof(buffer), 1s, nullptr, got),
              SocketStatus::Done);
    EXPECT_EQ(std::string(buffer, got), "abc");

    CloseSocket(pair.client.socket);
    EXPECT_EQ(ReadSocket(pair.server.socket, buffer, sizeof(buffer), 1s, nullptr, got),
              SocketStatus::Closed);
}

// A wait on several sockets tells which has something, and counts one closed under it (by
// another thread, say) as ready rather than failing the wait for the others.
TEST(SocketTest, AWaitOnSeveralTellsWhichIsReadable)
{
    CConnectedPair quiet;
    CConnectedPair spoken;
    ASSERT_TRUE(quiet.IsConnected() && spoken.IsConnected());
    bool ready[2] = {true, true};
    const int sockets[2] = {quiet.server.socket, spoken.server.socket};
    EXPECT_EQ(WaitAnyReadable(sockets, ready, 2, 50ms, nullptr), SocketStatus::TimedOut);
    EXPECT_FALSE(ready[0] || ready[1]);
    size_t sent = 0;
    ASSERT_EQ(WriteSocket(spoken.client.socket, "x", 1, 1s, nullptr, sent), SocketStatus::Done);
    EXPECT_EQ(WaitAnyReadable(sockets, ready, 2, 1s, nullptr), SocketStatus::Done);
    EXPECT_FALSE(ready[0]);
    EXPECT_TRUE(ready[1]);

    CloseSocket(quiet.server.socket);
    EXPECT_EQ(WaitAnyReadable(sockets, ready, 2, 1s, nullptr), SocketStatus::Done);
    EXPECT_TRUE(ready[0]);
}

// The test process keeps SIGPIPE's default action: a send that raised it would end the run.
TEST(SocketTest, WriteToClosedPeerFailsWithoutSignal)
{
    CConnectedPair pair;
    ASSERT_TRUE(pair.IsConnected());
    CloseSocket(pair.server.socket);
    const std::vector<char> block(4096, 'x');
    SocketStatus status = SocketStatus::Done;
    // The first sends may still be buffered; the reset that answers them fails a later one.
    for (int attempt = 0; attempt < 100 && status == SocketStatus::Done; ++attempt)
    {
        size_t sent = 0;
        status = WriteSocket(pair.client.socket, block.data(), block.size(), 1s, nullptr, sent);
        if (status == SocketStatus::Done)
            std::this_thread::yield();
    }
    EXPECT_TRUE(status == SocketStatus::Closed || status == SocketStatus::Failed);
}

TEST(SocketTest, ConnectToClosedPortFailsAtOnce)
{
    int port = -1;
    {
        CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr));
        ASSERT_GE(listener.socket, 0);
        port = GetLocalPort(listener.socket);
    }
    const auto start = Clock::now();
    CScopedSocket client(ConnectSocket("127.0.0.1", port, kLongWait, nullptr, nullptr));
    EXPECT_LT(client.socket, 0);
    EXPECT_LT(Clock::now() - start, kPromptly);
}

TEST(SocketTest, ConnectToFullBacklogWaitsOutItsTimeout)
{
    // A backlog of 0 holds one connection; the kernel drops further handshakes while it is full.
    CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr, 0));
    ASSERT_GE(listener.socket, 0);
    const int port = GetLocalPort(listener.socket);
    constexpr Timeout kConnectTimeout = 300ms;
    std::vector<int> clients;
    bool sawTimeout = false;
    for (int attempt = 0; attempt < 8 && !sawTimeout; ++attempt)
    {
        const auto start = Clock::now();
        const int client = ConnectSocket("127.0.0.1", port, kConnectTimeout, nullptr, nullptr);
        if (client >= 0)
        {
            clients.push_back(client);
            continue;
        }
        sawTimeout = true;
        EXPECT_GE(Clock::now() - start, kConnectTimeout);
        EXPECT_LT(Clock::now() - start, kPromptly);
    }
    for (int& client : clients)
        CloseSocket(client);
    EXPECT_TRUE(sawTimeout);
}

// A listener whose queue is full drops every handshake, as a link that is down loses them; once
// it takes its queue the connect must come through soon. TCP sends a lost handshake again only
// after a second: a connect that renews it every 100 ms comes through within a couple of renewals,
// one that does not only at TCP's resend.
TEST(SocketTest, ARenewingConnectFindsTheListenerSoonAfterItHasRoom)
{
    struct CCase
    {
        Timeout renewEvery;
        bool isSoon;
    };
    for (const CCase& c : {CCase{100ms, true}, CCase{Timeout::zero(), false}})
    {
        SCOPED_TRACE(c.renewEvery.count());
        CListenerFreedLater full(300ms);
        ASSERT_TRUE(full.IsReady());
        CScopedSocket client(
            ConnectSocket("127.0.0.1", full.port, 5s, nullptr, nullptr, nullptr, c.renewEvery));
        const auto connectedAt = Clock::now();
        full.Join();
        ASSERT_GE(client.socket, 0);
        const auto after = connectedAt - full.freedAt.load();
        if (c.isSoon)
            EXPECT_LT(after, 250ms);
        else
            EXPECT_GT(after, 250ms);
    }
}

// A listener that drops handshakes for longer than TCP's second resend of one (after 2 s, or 3 s
// on a kernel that backs its resends off): TCP would start the connection that so came through
// with a window of a single segment. The renewing connect gives a socket up before its handshake
// is sent a third time and comes through on a handshake sent at most twice, with the usual window.
TEST(SocketTest, ARenewingConnectComesThroughWithTheUsualWindowAfterHandshakesLostForSeconds)
{
    CListenerFreedLater full(2400ms);
    ASSERT_TRUE(full.IsReady());
    // Renewed far later than the listener has room: only the sockets' own lives renew them.
    CScopedSocket client(
        ConnectSocket("127.0.0.1", full.port, 8s, nullptr, nullptr, nullptr, 10s));
    const auto connectedAt = Clock::now();
    full.Join();
    ASSERT_GE(client.socket, 0);
    // Found at the latest at the resend of a handshake sent once before the room came.
    EXPECT_LT(connectedAt - full.freedAt.load(), 1500ms);
    tcp_info info{};
    socklen_t length = sizeof(info);
    ASSERT_EQ(getsockopt(client.socket, IPPROTO_TCP, TCP_INFO, &info, &length), 0);
    EXPECT_LE(info.tcpi_total_retrans, 1U);
    EXPECT_GT(info.tcpi_snd_cwnd, 1U);
}

TEST(SocketTest, WakeUpEndsPendingConnect)
{
    CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr, 0));
    ASSERT_GE(listener.socket, 0);
    const int port = GetLocalPort(listener.socket);
    std::vector<int> clients;
    // Fill the queue, bounded; a connect that would now wait is the one the wake-up must end.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const int client = ConnectSocket("127.0.0.1", port, 100ms, nullptr, nullptr);
        if (client < 0)
            break;
        clients.push_back(client);
    }
    CWakeEvent wake;
    const auto [status, took] = RaiseDuring(
        wake,
        [&]
        {
            int client = ConnectSocket("127.0.0.1", port, kLongWait, nullptr, &wake);
            const bool connected = client >= 0;
            CloseSocket(client);
            return connected ? SocketStatus::Done : SocketStatus::Woken;
        });
    EXPECT_EQ(status, SocketStatus::Woken);
    EXPECT_LT(took, kPromptly);
    for (int& client : clients)
        CloseSocket(client);
}

TEST(SocketTest, SecondListenerOnSameHostAndPortFails)
{
    std::vector<const char*> hosts = {"127.0.0.1", "localhost"};
    if (HasIPv6Loopback())
        hosts.push_back("::1");
    for (const char* host : hosts)
    {
        SCOPED_TRACE(host);
        CScopedSocket first(CreateListeningSocket(host, 0, 0, nullptr));
        ASSERT_GE(first.socket, 0);
        CScopedSocket second(CreateListeningSocket(host, GetLocalPort(first.socket), 0, nullptr));
        EXPECT_LT(second.socket, 0);
    }
}

// A listener's port and the own end of a connection made without address reuse, as other
// programs' clients make them, both keep a port from being listened on; once they are closed the
// listener's port is free again, the closed connection's lingering state notwithstanding.
TEST(SocketTest, APortCanBeListenedOnOnlyWhileNoSocketHoldsIt)
{
    int listenedPort = -1;
    {
        CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr));
        ASSERT_GE(listener.socket, 0);
        listenedPort = GetLocalPort(listener.socket);
        const auto withoutReuse = [](int) {};
        CScopedSocket client(ConnectSocket("127.0.0.1", listenedPort, 2s, withoutReuse, nullptr));
        ASSERT_GE(client.socket, 0);
        EXPECT_FALSE(CanListenOn("localhost", listenedPort));
        EXPECT_FALSE(CanListenOn("localhost", GetLocalPort(client.socket)));
    }
    EXPECT_TRUE(CanListenOn("localhost", listenedPort));
}

// A name with an empty label cannot be put into a query, so the resolver refuses it without asking
// any name server: the test stays on this machine.
constexpr const char* kUnresolvableHost = "no..such..host";

// The reasons a user can mend are told apart from the rest: a name that does not resolve, and a
// port another socket listens on; a refused connection is neither, and success clears the reason.
TEST(SocketTest, FailuresSayWhetherTheHostWasNotFoundOrThePortWasTaken)
{
    CScopedSocket listener(CreateListeningSocket("127.0.0.1", 0, 0, nullptr));
    ASSERT_GE(listener.socket, 0);
    const int takenPort = GetLocalPort(listener.socket);
    int freePort = -1;
    {
        CScopedSocket closed(CreateListeningSocket("127.0.0.1", 0, 0, nullptr));
        ASSERT_GE(closed.socket, 0);
        freePort = GetLocalPort(closed.socket);
    }
    // A connect that a wake-up may end looks the name up on a thread of its own: it tells the
    // same reasons.
    CWakeEvent wake;

    struct CCase
    {
        const char* name;
        bool isListen;
        const char* host;
        int port;
        SocketFailure expected;
        const CWakeEvent* wake = nullptr;
    };
    const CCase cases[] = {
        {"connect to an unknown name", false, kUnresolvableHost, takenPort,
         SocketFailure::HostNotFound},
        {"connect where nobody listens", false, "127.0.0.1", freePort, SocketFailure::Other},
        {"connect to a listener", false, "127.0.0.1", takenPort, SocketFailure::None},
        {"connect to an unknown name, wakeable", false, kUnresolvableHost, takenPort,
         SocketFailure::HostNotFound, &wake},
        {"connect to a listener by name, wakeable", false, "localhost", takenPort,
         SocketFailure::None, &wake},
        {"listen on an unknown name", true, kUnresolvableHost, 0, SocketFailure::HostNotFound},
        {"listen on a taken port", true, "127.0.0.1", takenPort, SocketFailure::AddressInUse},
        {"listen on a free port", true, "127.0.0.1", 0, SocketFailure::None},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        SocketFailure failure = SocketFailure::None;
        // A reason left over from before must not survive the call.
        if (test.expected == SocketFailure::None)
            failure = SocketFailure::Other;
        CScopedSocket socket(
            test.isListen
                ? CreateListeningSocket(test.host, test.port, 0, nullptr, kListenBacklog, &failure)
                : ConnectSocket(test.host, test.port, 2s, nullptr, test.wake, &failure));
        EXPECT_EQ(socket.socket >= 0, test.expected == SocketFailure::None);
        EXPECT_EQ(failure, test.expected);
    }
}

TEST(SocketTest, ConnectsOverEachLoopbackFamily)
{
    std::vector<const char*> hosts = {"127.0.0.1"};
    if (HasIPv6Loopback())
        hosts.push_back("::1");
    for (const char* host : hosts)
    {
        SCOPED_TRACE(host);
        CConnectedPair pair(host);
        EXPECT_TRUE(pair.IsConnected());
    }
}

TEST(SocketTest, RefusesPortsOutOfRange)
{
    for (const int port : {-1, 65536})
    {
        CScopedSocket listener(CreateListeningSocket("127.0.0.1", port, 0, nullptr));
        EXPECT_LT(listener.socket, 0);
        CScopedSocket client(ConnectSocket("127.0.0.1", port, 100ms, nullptr, nullptr));
        EXPECT_LT(client.socket, 0);
    }
}

} // namespace
} // namespace Platform::Sockets
