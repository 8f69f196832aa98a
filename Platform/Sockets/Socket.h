// TCP sockets with the behaviour the network road relies on: every wait is a poll bounded by a
// timeout that a wake-up event ends early, every transfer moves bytes once, and sends never raise
// SIGPIPE.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace Platform::Sockets
{

class CWakeEvent;

inline constexpr int kInvalidSocket = -1;
// Connections waiting to be accepted beyond the one being served.
inline constexpr int kListenBacklog = 5;

using Timeout = std::chrono::microseconds;
// Called on each new socket before bind or connect; the default sets SO_REUSEADDR.
using SocketOptionsFunction = std::function<void(int socket)>;

void SetDefaultSocketOptions(int socket) noexcept;

// The outcome of one wait or transfer. Woken means the wake-up event was raised: the caller is
// being stopped and ends the exchange.
enum class SocketStatus
{
    Done,
    Interrupted,
    TimedOut,
    Woken,
    Closed,
    Failed,
};

// Why a listening or connecting socket could not be made, for the cases a user can mend.
enum class SocketFailure
{
    None,
    // The host name did not resolve to any address.
    HostNotFound,
    // Another socket already listens on the port.
    AddressInUse,
    // Anything else: refused, unreachable, timed out, woken, out of descriptors.
    Other,
};

// A listening socket on host:port (port 0 lets the system choose), resolved with no preferred
// family; IPv6 listeners also take IPv4. The first address that binds is used; when an address's
// port is taken the listener fails instead of trying the next one, so that a second listener on a
// port never ends up serving only one of the host's families. kInvalidSocket on failure, with
// its reason in failure when given (None on success).
[[nodiscard]] int CreateListeningSocket(const char* host, int port, int flags,
                                        const SocketOptionsFunction& options,
                                        int backlog = kListenBacklog,
                                        SocketFailure* failure = nullptr);

// Whether host:port can be listened on right now, with the default options: no other socket
// listens there, and no connection made without address reuse holds the port. A moment's
// answer: nothing keeps the port free afterwards.
[[nodiscard]] bool CanListenOn(const char* host, int port);

// The port a bound socket has; -1 on error.
[[nodiscard]] int GetLocalPort(int socket) noexcept;

// A connected socket to host:port, trying every resolved address in turn, each for at most the
// timeout. kInvalidSocket when none answered, or at once when wake is raised, the lookup of the
// name included (it is left to finish on its own thread); the reason goes to failure
// when given (None on success). With renewEvery above zero, a connect unanswered that long is
// joined by one on a new socket, so that a link that comes back is found within that time rather
// than at TCP's own resend of the handshake, seconds later; the earlier ones stay on their way
// until just before TCP would send their handshake a third time (a connection so begun would
// start with a window of one segment), so that a round trip longer than that never completes on a
// renewed connect.
[[nodiscard]] int ConnectSocket(const char* host, int port, Timeout timeout,
                                const SocketOptionsFunction& options, const CWakeEvent* wake,
                                SocketFailure* failure = nullptr,
                                Timeout renewEvery = Timeout::zero());

// Waits until socket is readable (or writable), at most timeout; an error or hang-up on the
// socket counts as ready, so that the next transfer reports it.
[[nodiscard]] SocketStatus WaitReadable(int socket, Timeout timeout, const CWakeEvent* wake);
[[nodiscard]] SocketStatus WaitWritable(int socket, Timeout timeout, const CWakeEvent* wake);

// Waits until at least one of count sockets is readable (an error, a hang-up or a descriptor
// closed meanwhile counts: the next transfer on it reports it), at most timeout: Done with
// ready[i] telling which; TimedOut, Woken or Failed (the wait itself failed) with every ready[i]
// false.
[[nodiscard]] SocketStatus WaitAnyReadable(const int* sockets, bool* ready, size_t count,
                                           Timeout timeout, const CWakeEvent* wake);
// Whether a connected socket is past use, without waiting: an error is pending on it, or the peer
// ended or reset the connection. A socket whose send buffer is merely full is not broken.
[[nodiscard]] bool IsBroken(int socket) noexcept;
// The bytes written to a connected TCP socket that its peer has not acknowledged yet: those
// still waiting in the send buffer and those on their way. -1 on error.
[[nodiscard]] long GetUnacknowledgedBytes(int socket) noexcept;

// Waits for readability at most timeout, then reads once: Done with 1 to size bytes, Closed when
// the peer ended the stream.
[[nodiscard]] SocketStatus ReadSocket(int socket, void* buffer, size_t size, Timeout timeout,
                                      const CWakeEvent* wake, size_t& transferred);
// Waits for writability at most timeout, then sends once (again only when interrupted).
[[nodiscard]] SocketStatus WriteSocket(int socket, const void* data, size_t size, Timeout timeout,
                                       const CWakeEvent* wake, size_t& transferred);
// The same for the bytes of first followed by those of second, sent by one call, so that they
// leave in as few packets as their length needs. firstSize must be at least 1.
[[nodiscard]] SocketStatus WriteSocketGathered(int socket, const void* first, size_t firstSize,
                                               const void* second, size_t secondSize,
                                               Timeout timeout, const CWakeEvent* wake,
                                               size_t& transferred);

// The numeric address of a connected socket's peer (an IPv4 one mapped into IPv6 as IPv4), without
// its port; empty on error.
[[nodiscard]] std::string GetPeerHost(int socket);
// Whether the peer of a connected socket is this machine: a loopback address, or an address of
// one of this machine's network interfaces (of the socket's network namespace). False on error.
[[nodiscard]] bool IsPeerOnThisMachine(int socket) noexcept;

// Accepts one pending connection of a listening socket: Done with the new socket; Interrupted when
// none is pending any more or the process is out of descriptors (after a 1 ms pause), so the
// caller polls again; Failed for any other error.
[[nodiscard]] SocketStatus AcceptSocket(int listeningSocket, int& accepted);

// Shuts both directions down and closes; socket becomes kInvalidSocket.
void CloseSocket(int& socket) noexcept;

} // namespace Platform::Sockets
