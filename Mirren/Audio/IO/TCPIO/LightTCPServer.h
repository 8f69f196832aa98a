// The receiving end of a TCP stream: listens on one address and serves one connection at a time
// on the calling thread, until another thread stops it; a few more wait their turn, the rest are
// refused at once.
#pragma once

#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/WakeEvent.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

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
// peers that connect and say nothing can queue a real sender behind them. Where a yield silence is
// set, a served connection that has brought no byte for that long gives way to a waiting one whose
// peer has spoken: a sender that gave up a dead link is served on its new connection at once,
// without waiting for the old one's close to cross the link.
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
    // How often a served connection's wait for data looks at the waiting ones, once it has been
    // silent for the yield silence.
    static constexpr Platform::Sockets::Timeout kYieldCheckInterval = std::chrono::milliseconds(100);

    CLightTCPServer() = default;
    CLightTCPServer(const CLightTCPServer&) = delete;
    CLightTCPServer& operator=(const CLightTCPServer&) = delete;

    void SetPollTimeout(Platform::Sockets::Timeout timeout) { pollTimeout = timeout; }
    void SetReadTimeout(Platform::Sockets::Timeout timeout) { readTimeout = timeout; }
    void SetWriteTimeout(Platform::Sockets::Timeout timeout) { writeTimeout = timeout; }
    // A waiting connection older than this with nothing to read when its turn comes is closed
    // unserved: its peer has said nothing in all that time.
    void SetPendingIdleLimit(Platform::Sockets::Timeout timeout) { pendingIdleLimit = timeout; }
    // A served connection silent this long is closed for a waiting one that has something to
    // read; 0 (the default) keeps it until its handler lets it go.
    void SetYieldSilence(Platform::Sockets::Timeout timeout) { yieldSilence = timeout; }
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
    // The wake-up a handler watches when it waits for something other than its stream.
    [[nodiscard]] const Platform::Sockets::CWakeEvent& GetWakeEvent() const noexcept
    {
        return wake;
    }

private:
    using Clock = std::chrono::steady_clock;
    // The handler's view of the served connection: its reads wait as the listener does for it
    // and note when bytes last came.
    class CServedStream;

    // A connection accepted while another was served.
    struct CPendingConnection
    {
        int socket;
        std::chrono::steady_clock::time_point acceptedAt;
    };

    // The accepting thread: queues or refuses every connection until stopped; sets isFailed when
    // accepting failed for good.
    void AcceptConnections(int listening, std::atomic<bool>& isFailed);
    // The next waiting connection worth serving; false when none waits.
    [[nodiscard]] bool TakePending(int& client);
    void ServeConnection(int client);
    // Waits at most the read timeout for the served connection to be readable; Failed when it
    // yields to a waiting connection (silent since lastBytes for the yield silence).
    [[nodiscard]] Platform::Sockets::SocketStatus WaitServed(int client, Clock::time_point lastBytes);
    // Whether a waiting connection's peer has sent something.
    [[nodiscard]] bool HasSpokenPending();

    Platform::Sockets::Timeout pollTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout readTimeout = kDefaultTimeout;
    Platform::Sockets::Timeout writeTimeout = kDefaultTimeout;
    Platform::Sockets::SocketOptionsFunction socketOptions = Platform::Sockets::SetDefaultSocketOptions;
    ConnectionHandler connectionHandler;
    Platform::Sockets::Timeout pendingIdleLimit = kDefaultTimeout;
    Platform::Sockets::Timeout yieldSilence{0};
    Platform::Sockets::CWakeEvent wake;
    // Raised while connections wait.
    Platform::Sockets::CWakeEvent arrival;
    std::mutex pendingLock;
    std::deque<CPendingConnection> pending;
    std::atomic<int> refusedConnections{0};
    std::atomic<bool> keepRunning{true};
    std::atomic<bool> isRunning{false};
    std::atomic<bool> isPortInUse{false};
    std::atomic<int> listeningPort{-1};
};

} // namespace Mirren::Audio::IO::TCPIO
