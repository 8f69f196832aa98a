// The receiving end of a TCP stream: listens on one address and serves one connection at a time
// on the calling thread, until another thread stops it; a few more wait their turn, the rest are
// refused at once.
#pragma once

#include "Mirren/Audio/IO/TCPIO/WaitingRoom.h"
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/WakeEvent.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

class INetworkByteStream;

// Called with the connection's stream each time the connection has data (or has waited a read
// timeout); returns whether to keep the connection.
using ConnectionHandler = std::function<bool(INetworkByteStream& stream)>;

// Timeouts, options and the handler are set before Listen; Stop, Restart, IsRunning and GetPort
// may be called from any thread. Stop raises the wake-up that every wait of Listen and of the
// handler's stream watches; the sockets are closed by Listen itself on its way out, never under a
// blocked call. While a connection is served, a thread of Listen's own accepts the next ones:
// up to kMaxPendingConnections wait in order, any beyond are closed at once, so that no number of
// peers that connect and say nothing can queue a real sender behind them. Where a waiting room is
// set, the waiting connections are read and answered by it as they speak while the served one
// does not stream (while it streams they wait unread, as at a busy port), and one that streams
// takes the place of a served one that does not: a sender that gave up a dead link is served on
// its new connection as soon as it streams there, and a peer that only connects or pings never
// takes the port from anyone. A waiting connection then waits at most the idle limit, once read,
// without streaming, and the longest wait in all; when all the places are taken and the served
// one does not stream, a newcomer from the host whose connection last took the bus (see
// NoteBusTaken) puts out the oldest waiting one from another host that does not stream, and any
// newcomer one that has not streamed within kProtectedWait; else it is refused.
class CLightTCPServer
{
public:
    static constexpr Platform::Sockets::Timeout kDefaultTimeout = std::chrono::seconds(2);
    // Connections accepted while another is served that wait their turn; a sender reconnects
    // within a few blocks, so a short queue loses none that would have been served.
    static constexpr int kMaxPendingConnections = 4;
    // Connections the system completes before the accepting thread takes them: deep enough that
    // a burst of connects is taken and refused at once rather than left to the peers' retries.
    static constexpr int kListenBacklog = 64;
    // How often a served connection's wait for data looks at the waiting ones, and the
    // accepting thread at how long they have waited.
    static constexpr Platform::Sockets::Timeout kYieldCheckInterval = std::chrono::milliseconds(100);
    // A waiting connection is read by the room only once it has waited this long: one that
    // comes as the served one ends is served, and answered, by the handler itself.
    static constexpr Platform::Sockets::Timeout kUnreadWait = std::chrono::milliseconds(50);
    // A waiting connection is safe from newcomers this long: time for a sender to answer the
    // handshake and begin to stream.
    static constexpr Platform::Sockets::Timeout kProtectedWait = std::chrono::seconds(1);

    CLightTCPServer() = default;
    CLightTCPServer(const CLightTCPServer&) = delete;
    CLightTCPServer& operator=(const CLightTCPServer&) = delete;

    void SetPollTimeout(Platform::Sockets::Timeout timeout) { pollTimeout = timeout; }
    void SetReadTimeout(Platform::Sockets::Timeout timeout) { readTimeout = timeout; }
    void SetWriteTimeout(Platform::Sockets::Timeout timeout) { writeTimeout = timeout; }
    // A waiting connection older than this with nothing to read when its turn comes is closed
    // unserved: its peer has said nothing in all that time.
    void SetPendingIdleLimit(Platform::Sockets::Timeout timeout) { pendingIdleLimit = timeout; }
    // With a waiting room, how long a waiting connection that streams may wait for the port.
    void SetPendingLongestWait(Platform::Sockets::Timeout timeout) { pendingLongestWait = timeout; }
    // Borrowed for as long as Listen runs; none (the default) leaves waiting connections unread.
    void SetWaitingRoom(IWaitingRoom* room) { waitingRoom = room; }
    void SetSocketOptions(Platform::Sockets::SocketOptionsFunction options)
    {
        socketOptions = std::move(options);
    }
    void SetConnectionHandler(ConnectionHandler handler) { connectionHandler = std::move(handler); }

    // Blocks until stopped. False when no listening socket could be created (the port is taken,
    // the host does not resolve) or accepting failed for good; true after a stop.
    [[nodiscard]] bool Listen(const char* host, int port, int flags = 0);
    // Ends Listen and any wait of the handler's stream at once.
    void Stop() noexcept;
    // Lets Listen run again after a Stop.
    void Restart() noexcept;

    [[nodiscard]] bool IsRunning() const noexcept { return isRunning.load(); }
    // Whether the last Listen failed because another socket listens on the port; cleared once a
    // Listen gets its socket.
    [[nodiscard]] bool WasPortInUse() const noexcept { return isPortInUse.load(); }
    // The port being listened on (the chosen one when Listen was given 0); -1 when not listening.
    [[nodiscard]] int GetPort() const noexcept { return listeningPort.load(); }
    // Connections closed unserved since construction: beyond the waiting ones, or idle too long.
    [[nodiscard]] int GetRefusedConnections() const noexcept { return refusedConnections.load(); }
    // Serving thread: what the waiting room made of the served connection while it waited; null
    // when no room is set.
    [[nodiscard]] IWaitingPeer* GetServedPeer() const noexcept { return servedPeer.get(); }
    // Serving thread: the served connection took the bus; its host's new connections go ahead.
    void NoteBusTaken();

private:
    using Clock = std::chrono::steady_clock;
    // The handler's view of the served connection: its reads wait as the listener does for it,
    // after the bytes the waiting room had read.
    class CServedStream;

    // A connection accepted while another was served.
    struct CPendingConnection
    {
        int socket = Platform::Sockets::kInvalidSocket;
        Clock::time_point acceptedAt;
        std::string host;
        uint64_t serial = 0;
        std::unique_ptr<IWaitingPeer> peer;
        // When the room first read it.
        std::optional<Clock::time_point> readSince;
    };

    // The accepting thread: queues or refuses every connection until stopped; sets isFailed when
    // accepting failed for good.
    void AcceptConnections(int listening, std::atomic<bool>& isFailed);
    // A connection accepted: queued, queued in place of another, or refused.
    void AdmitConnection(int client);
    // Under the lock: the room reads the waiting connections that are readable, and those that
    // waited too long are closed.
    void ServeWaiting(const std::vector<uint64_t>& readable);
    // The room's read of one waiting connection; false when it is to be closed.
    [[nodiscard]] bool ReadWaiting(CPendingConnection& waiting);
    // The next waiting connection worth serving; false when none waits.
    [[nodiscard]] bool TakePending(int& client);
    // Under the lock: the waiting connection to serve next.
    [[nodiscard]] size_t ChooseNextPending(Clock::time_point now) const;
    void ServeConnection(int client);
    // Waits at most the read timeout for the served connection to be readable; Failed when it
    // yields to a waiting connection that streams.
    [[nodiscard]] Platform::Sockets::SocketStatus WaitServed(int client);
    // Whether the served connection gives way now.
    [[nodiscard]] bool IsYielding();
    void CloseRefused(int& socket) noexcept;

    Platform::Sockets::Timeout pollTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout readTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout writeTimeout = kDefaultTimeout;
    Platform::Sockets::SocketOptionsFunction socketOptions = Platform::Sockets::SetDefaultSocketOptions;
    ConnectionHandler connectionHandler;
    Platform::Sockets::Timeout pendingIdleLimit = kDefaultTimeout;
    Platform::Sockets::Timeout pendingLongestWait = std::chrono::seconds(8);
    IWaitingRoom* waitingRoom = nullptr;
    Platform::Sockets::CWakeEvent wake;
    // Raised while connections wait.
    Platform::Sockets::CWakeEvent arrival;
    std::mutex pendingLock;
    std::deque<CPendingConnection> pending;
    uint64_t nextSerial = 1;
    // The host whose connection last took the bus (under the lock).
    std::string busHost;
    // Serving thread only.
    std::unique_ptr<IWaitingPeer> servedPeer;
    std::string servedHost;
    Clock::time_point lastYieldCheck;
    // What the serving thread last found: the served connection streams.
    std::atomic<bool> isServedStreaming{false};
    std::atomic<int> refusedConnections{0};
    std::atomic<bool> keepRunning{true};
    std::atomic<bool> isRunning{false};
    std::atomic<bool> isPortInUse{false};
    std::atomic<int> listeningPort{-1};
};

} // namespace Mirren::Audio::IO::TCPIO
