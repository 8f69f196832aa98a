// POSIX sockets kept non-blocking: every wait is an explicit poll, so no call can block past its
// timeout or miss the wake-up.
#include "Platform/Sockets/Socket.h"

#include "Platform/Sockets/WakeEvent.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace Platform::Sockets
{

namespace
{

using Clock = std::chrono::steady_clock;

struct CAddressList
{
    addrinfo* head = nullptr;
    ~CAddressList()
    {
        if (head != nullptr)
            freeaddrinfo(head);
    }
};

// The answers of the resolver that mean the name has no address, now or for good: no such name,
// no address of the kind asked for, or no name server that could say.
[[nodiscard]] bool IsNameNotFound(int error) noexcept
{
    switch (error)
    {
    case EAI_NONAME:
    case EAI_AGAIN:
    case EAI_FAIL:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
#endif
        return true;
    default:
        return false;
    }
}

void SetFailure(SocketFailure* failure, SocketFailure reason) noexcept
{
    if (failure != nullptr)
        *failure = reason;
}

// getaddrinfo's answer for stream sockets; a null node asks for this computer's passive address.
[[nodiscard]] int LookUpStream(const char* node, const char* service, int flags, addrinfo** result)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    if (node == nullptr)
        hints.ai_flags |= AI_PASSIVE;
    return getaddrinfo(node, service, &hints, result);
}

[[nodiscard]] bool Resolve(const char* host, int port, int flags, CAddressList& list,
                           SocketFailure* failure = nullptr)
{
    SetFailure(failure, SocketFailure::Other);
    if (port < 0 || port > 65535)
        return false;
    const std::string service = std::to_string(port);
    const char* node = (host != nullptr && *host != 0) ? host : nullptr;
    const int error = LookUpStream(node, service.c_str(), flags, &list.head);
    if (error != 0 && IsNameNotFound(error))
        SetFailure(failure, SocketFailure::HostNotFound);
    return error == 0;
}

// A lookup on a thread of its own, so that the caller may stop waiting for it: a name server
// that takes seconds to answer must not hold a connect that is no longer wanted. The thread
// raises done once error and result are set.
struct CLookup
{
    std::string node;
    std::string service;
    int error = 0;
    addrinfo* result = nullptr;
    CWakeEvent done;
    std::thread thread;

    ~CLookup()
    {
        if (thread.joinable())
            thread.join();
        if (result != nullptr)
            freeaddrinfo(result);
    }
};

// Lookups given up on while their thread still runs. Each is joined and freed by a later lookup
// once it has finished, and the rest when the module goes (its code must outlive its threads).
struct CAbandonedLookups
{
    std::mutex lock;
    std::vector<std::unique_ptr<CLookup>> lookups;
};

CAbandonedLookups abandonedLookups;

void ReapAbandonedLookups()
{
    const std::lock_guard<std::mutex> lock(abandonedLookups.lock);
    std::erase_if(abandonedLookups.lookups,
                  [](const std::unique_ptr<CLookup>& lookup) { return lookup->done.IsRaised(); });
}

void RunLookup(CLookup& lookup) noexcept
{
    lookup.error = LookUpStream(lookup.node.c_str(), lookup.service.c_str(), 0, &lookup.result);
    lookup.done.Raise();
}

// Resolve for a connection: as Resolve, but given up at once (failing with Other) when wake is
// raised before the answer comes.
[[nodiscard]] bool ResolveUnlessWoken(const char* host, int port, CAddressList& list,
                                      const CWakeEvent* wake, SocketFailure* failure)
{
    if (wake == nullptr || wake->GetDescriptor() < 0)
        return Resolve(host, port, 0, list, failure);
    SetFailure(failure, SocketFailure::Other);
    if (port < 0 || port > 65535 || wake->IsRaised())
        return false;
    ReapAbandonedLookups();
    auto lookup = std::make_unique<CLookup>();
    if (lookup->done.GetDescriptor() < 0)
        return Resolve(host, port, 0, list, failure);
    lookup->node = host;
    lookup->service = std::to_string(port);
    try
    {
        lookup->thread = std::thread(RunLookup, std::ref(*lookup));
    }
    catch (const std::system_error&)
    {
        return Resolve(host, port, 0, list, failure);
    }
    for (;;)
    {
        pollfd entries[2] = {{lookup->done.GetDescriptor(), POLLIN, 0},
                             {wake->GetDescriptor(), POLLIN, 0}};
        if (poll(entries, 2, -1) < 0 && errno != EINTR)
            break;
        if ((entries[0].revents & POLLIN) != 0)
        {
            lookup->thread.join();
            if (lookup->error == 0)
            {
                list.head = lookup->result;
                lookup->result = nullptr;
                return true;
            }
            if (IsNameNotFound(lookup->error))
                SetFailure(failure, SocketFailure::HostNotFound);
            return false;
        }
        if ((entries[1].revents & POLLIN) != 0)
            break;
    }
    const std::lock_guard<std::mutex> lock(abandonedLookups.lock);
    abandonedLookups.lookups.push_back(std::move(lookup));
    return false;
}

[[nodiscard]] int OpenSocket(const addrinfo& address, const SocketOptionsFunction& options)
{
    const int socket = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                                address.ai_protocol);
    if (socket < 0)
        return kInvalidSocket;
    const int one = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    if (options)
        options(socket);
    else
        SetDefaultSocketOptions(socket);
    return socket;
}

// Milliseconds for poll, rounded up so that a short timeout never becomes a busy zero.
[[nodiscard]] int ToPollMs(Clock::duration remaining)
{
    if (remaining <= Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
    return ms > 1000000 ? 1000000 : static_cast<int>(ms);
}

[[nodiscard]] SocketStatus Wait(int socket, short events, Timeout timeout, const CWakeEvent* wake)
{
    if (socket < 0)
        return SocketStatus::Failed;
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        pollfd entries[2] = {{socket, events, 0}, {-1, POLLIN, 0}};
        nfds_t count = 1;
        if (wake != nullptr && wake->GetDescriptor() >= 0)
        {
            entries[1].fd = wake->GetDescriptor();
            count = 2;
        }
        const int result = poll(entries, count, ToPollMs(deadline - Clock::now()));
        if (result < 0)
        {
            if (errno == EINTR)
                continue;
            return SocketStatus::Failed;
        }
        if (count == 2 && (entries[1].revents & POLLIN) != 0)
            return SocketStatus::Woken;
        if (entries[0].revents != 0)
            return (entries[0].revents & POLLNVAL) != 0 ? SocketStatus::Failed : SocketStatus::Done;
        if (Clock::now() >= deadline)
            return SocketStatus::TimedOut;
    }
}

// A connect begun on a new socket: the socket, connected or on its way; kInvalidSocket when the
// connect failed at once.
[[nodiscard]] int BeginConnect(const addrinfo& address, const SocketOptionsFunction& options)
{
    int socket = OpenSocket(address, options);
    if (socket < 0)
        return kInvalidSocket;
    if (connect(socket, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS &&
        errno != EINTR)
    {
        CloseSocket(socket);
        return kInvalidSocket;
    }
    return socket;
}

// The connects to one address on their way, oldest first, each with the moment it is given up; a
// new one beyond kConnectsKept closes the oldest.
class CPendingConnects
{
public:
    static constexpr int kConnectsKept = 8;

    CPendingConnects() = default;
    CPendingConnects(const CPendingConnects&) = delete;
    CPendingConnects& operator=(const CPendingConnects&) = delete;
    ~CPendingConnects()
    {
        for (int index = 0; index < count; ++index)
            CloseSocket(sockets[index]);
    }

    void Add(int socket, Clock::time_point endsAt) noexcept
    {
        if (count == kConnectsKept)
            Close(0);
        sockets[count] = socket;
        ends[count++] = endsAt;
    }
    // The socket at index, which the caller now owns.
    [[nodiscard]] int Take(int index) noexcept
    {
        const int socket = sockets[index];
        std::move(sockets + index + 1, sockets + count, sockets + index);
        std::move(ends + index + 1, ends + count, ends + index);
        --count;
        return socket;
    }
    // Closes those whose time is up at now; the earliest end of the others (max when none).
    Clock::time_point CloseEnded(Clock::time_point now) noexcept
    {
        Clock::time_point earliest = Clock::time_point::max();
        for (int index = 0; index < count;)
        {
            if (ends[index] <= now)
            {
                Close(index);
                continue;
            }
            earliest = std::min(earliest, ends[index]);
            ++index;
        }
        return earliest;
    }
    [[nodiscard]] int GetCount() const noexcept { return count; }
    [[nodiscard]] int GetAt(int index) const noexcept { return sockets[index]; }

private:
    void Close(int index) noexcept
    {
        int socket = Take(index);
        CloseSocket(socket);
    }

    int sockets[kConnectsKept] = {};
    Clock::time_point ends[kConnectsKept] = {};
    int count = 0;
};

// How long a renewed connect's socket is kept: until just before TCP would send its handshake a
// third time, after twice its first resend timeout (which TCP backs off from, or repeats a few
// times on a kernel that resends its handshakes at a steady pace). TCP starts a connection whose
// handshake it sent three times or more with a window of a single segment: back from an outage on
// a long link, a stream's first second then crosses a few segments a round trip, where the usual
// ten carry it from the start. A renewal sends a new handshake meanwhile anyway.
[[nodiscard]] Clock::duration GetRenewedConnectLife(int socket) noexcept
{
    // TCP's own first resend timeout of a handshake, should the record not tell it.
    constexpr auto kUsualResendTimeout = std::chrono::seconds(1);
    // Before the second resend, by this much of the timeout: the timer fires a little late, never
    // early, and the poll that closes the socket may wake a little late too.
    constexpr double kMarginShare = 0.05;
    tcp_info info{};
    socklen_t length = sizeof(info);
    const Clock::duration resendTimeout =
        getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 && info.tcpi_rto > 0
            ? std::chrono::duration_cast<Clock::duration>(std::chrono::microseconds(info.tcpi_rto))
            : std::chrono::duration_cast<Clock::duration>(kUsualResendTimeout);
    return std::chrono::duration_cast<Clock::duration>(resendTimeout * (2.0 - kMarginShare));
}

// Connects to one address within timeout. With renewEvery above zero, a connect that has had no
// answer for that long is joined by another on a new socket, whose handshake leaves at once:
// TCP itself sends a lost handshake again only after 1, 3 and 7 s, so that a link that returns
// from an outage would be found up to seconds late. The earlier connects stay on their way (up to
// kConnectsKept of them, each until just before TCP would send its handshake a third time), so
// that a round trip longer than renewEvery still completes; the first to connect is kept and the
// others are closed. A connect refused or failed ends the attempt, as the peer has answered.
[[nodiscard]] int ConnectOne(const addrinfo& address, Timeout timeout, Timeout renewEvery,
                             const SocketOptionsFunction& options, const CWakeEvent* wake)
{
    const auto deadline = Clock::now() + timeout;
    const bool isRenewed = renewEvery > Timeout::zero();
    CPendingConnects pending;
    auto renewAt = deadline;
    for (;;)
    {
        const auto now = Clock::now();
        if (pending.GetCount() > 0 && now >= deadline)
            return kInvalidSocket;
        auto endAt = pending.CloseEnded(now);
        if (pending.GetCount() == 0 || (isRenewed && now >= renewAt))
        {
            const int socket = BeginConnect(address, options);
            if (socket < 0)
                return kInvalidSocket;
            const auto endsAt =
                isRenewed ? now + GetRenewedConnectLife(socket) : Clock::time_point::max();
            pending.Add(socket, endsAt);
            endAt = std::min(endAt, endsAt);
            renewAt = isRenewed ? now + renewEvery : deadline;
        }
        pollfd entries[CPendingConnects::kConnectsKept + 1] = {};
        const int count = pending.GetCount();
        for (int index = 0; index < count; ++index)
            entries[index] = {pending.GetAt(index), POLLOUT, 0};
        nfds_t polled = static_cast<nfds_t>(count);
        if (wake != nullptr && wake->GetDescriptor() >= 0)
            entries[polled++] = {wake->GetDescriptor(), POLLIN, 0};
        const int result =
            poll(entries, polled, ToPollMs(std::min({deadline, renewAt, endAt}) - now));
        if (result < 0 && errno != EINTR)
            return kInvalidSocket;
        if (result <= 0)
            continue;
        if (static_cast<int>(polled) > count && (entries[count].revents & POLLIN) != 0)
            return kInvalidSocket;
        for (int index = 0; index < count; ++index)
        {
            if (entries[index].revents == 0)
                continue;
            int error = 0;
            socklen_t length = sizeof(error);
            if (getsockopt(entries[index].fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                error != 0 || (entries[index].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
                return kInvalidSocket;
            return pending.Take(index);
        }
    }
}

// An IPv4 address mapped into IPv6 (::ffff:a.b.c.d) as the IPv4 one; others unchanged.
void UnmapAddress(sockaddr_storage& address) noexcept
{
    if (address.ss_family != AF_INET6)
        return;
    const auto& six = reinterpret_cast<const sockaddr_in6&>(address);
    if (!IN6_IS_ADDR_V4MAPPED(&six.sin6_addr))
        return;
    sockaddr_in four{};
    four.sin_family = AF_INET;
    four.sin_port = six.sin6_port;
    std::memcpy(&four.sin_addr, six.sin6_addr.s6_addr + 12, sizeof(four.sin_addr));
    address = sockaddr_storage{};
    std::memcpy(&address, &four, sizeof(four));
}

[[nodiscard]] bool IsLoopback(const sockaddr_storage& address) noexcept
{
    if (address.ss_family == AF_INET)
    {
        const auto& four = reinterpret_cast<const sockaddr_in&>(address);
        return (ntohl(four.sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6)
        return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr);
    return false;
}

[[nodiscard]] bool IsSameHostAddress(const sockaddr_storage& address,
                                     const sockaddr* other) noexcept
{
    if (other == nullptr || other->sa_family != address.ss_family)
        return false;
    if (address.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in&>(address).sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(other)->sin_addr.s_addr;
    if (address.ss_family == AF_INET6)
        return IN6_ARE_ADDR_EQUAL(&reinterpret_cast<const sockaddr_in6&>(address).sin6_addr,
                                  &reinterpret_cast<const sockaddr_in6*>(other)->sin6_addr);
    return false;
}

} // namespace

void SetDefaultSocketOptions(int socket) noexcept
{
    const int one = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
}

int CreateListeningSocket(const char* host, int port, int flags,
                          const SocketOptionsFunction& options, int backlog, SocketFailure* failure)
{
    CAddressList list;
    if (!Resolve(host, port, flags, list, failure))
        return kInvalidSocket;
    SetFailure(failure, SocketFailure::Other);
    for (const addrinfo* address = list.head; address != nullptr; address = address->ai_next)
    {
        int socket = OpenSocket(*address, options);
        if (socket < 0)
            continue;
        if (address->ai_family == AF_INET6)
        {
            const int zero = 0;
            setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof(zero));
        }
        if (bind(socket, address->ai_addr, address->ai_addrlen) == 0 && listen(socket, backlog) == 0)
        {
            SetFailure(failure, SocketFailure::None);
            return socket;
        }
        const int error = errno;
        CloseSocket(socket);
        if (error == EADDRINUSE)
        {
            SetFailure(failure, SocketFailure::AddressInUse);
            return kInvalidSocket;
        }
    }
    return kInvalidSocket;
}

bool CanListenOn(const char* host, int port)
{
    int socket = CreateListeningSocket(host, port, 0, SetDefaultSocketOptions);
    const bool isFree = socket != kInvalidSocket;
    CloseSocket(socket);
    return isFree;
}

int GetLocalPort(int socket) noexcept
{
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

int ConnectSocket(const char* host, int port, Timeout timeout,
                  const SocketOptionsFunction& options, const CWakeEvent* wake,
                  SocketFailure* failure, Timeout renewEvery)
{
    CAddressList list;
    SetFailure(failure, SocketFailure::Other);
    if (host == nullptr || *host == 0 || !ResolveUnlessWoken(host, port, list, wake, failure))
        return kInvalidSocket;
    SetFailure(failure, SocketFailure::Other);
    for (const addrinfo* address = list.head; address != nullptr; address = address->ai_next)
    {
        if (wake != nullptr && wake->IsRaised())
            return kInvalidSocket;
        const int socket = ConnectOne(*address, timeout, renewEvery, options, wake);
        if (socket >= 0)
        {
            SetFailure(failure, SocketFailure::None);
            return socket;
        }
    }
    return kInvalidSocket;
}

SocketStatus WaitReadable(int socket, Timeout timeout, const CWakeEvent* wake)
{
    return Wait(socket, POLLIN, timeout, wake);
}

SocketStatus WaitWritable(int socket, Timeout timeout, const CWakeEvent* wake)
{
    return Wait(socket, POLLOUT, timeout, wake);
}

SocketStatus WaitAnyReadable(const int* sockets, bool* ready, size_t count, Timeout timeout,
                             const CWakeEvent* wake)
{
    std::fill(ready, ready + count, false);
    std::vector<pollfd> entries;
    entries.reserve(count + 1);
    for (size_t index = 0; index < count; ++index)
        entries.push_back({sockets[index], POLLIN, 0});
    const bool hasWake = wake != nullptr && wake->GetDescriptor() >= 0;
    if (hasWake)
        entries.push_back({wake->GetDescriptor(), POLLIN, 0});
    const auto deadline = Clock::now() + timeout;
    for (;;)
    {
        const int result = poll(entries.data(), entries.size(), ToPollMs(deadline - Clock::now()));
        if (result < 0)
        {
            if (errno == EINTR)
                continue;
            return SocketStatus::Failed;
        }
        if (hasWake && (entries.back().revents & POLLIN) != 0)
            return SocketStatus::Woken;
        bool isAny = false;
        for (size_t index = 0; index < count; ++index)
        {
            ready[index] = entries[index].revents != 0;
            isAny = isAny || ready[index];
        }
        if (isAny)
            return SocketStatus::Done;
        if (Clock::now() >= deadline)
            return SocketStatus::TimedOut;
    }
}

bool IsBroken(int socket) noexcept
{
    if (socket < 0)
        return true;
    pollfd entry{socket, POLLRDHUP, 0};
    int result = 0;
    do
        result = poll(&entry, 1, 0);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return true;
    return (entry.revents & (POLLERR | POLLHUP | POLLRDHUP | POLLNVAL)) != 0;
}

long GetUnacknowledgedBytes(int socket) noexcept
{
    int bytes = 0;
    if (socket < 0 || ioctl(socket, SIOCOUTQ, &bytes) != 0)
        return -1;
    return bytes;
}

SocketStatus ReadSocket(int socket, void* buffer, size_t size, Timeout timeout,
                        const CWakeEvent* wake, size_t& transferred)
{
    transferred = 0;
    if (size == 0)
        return SocketStatus::Failed;
    const SocketStatus waited = WaitReadable(socket, timeout, wake);
    if (waited != SocketStatus::Done)
        return waited;
    const ssize_t got = recv(socket, buffer, size, 0);
    if (got > 0)
    {
        transferred = static_cast<size_t>(got);
        return SocketStatus::Done;
    }
    if (got == 0)
        return SocketStatus::Closed;
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
        return SocketStatus::Interrupted;
    return errno == ECONNRESET ? SocketStatus::Closed : SocketStatus::Failed;
}

namespace
{

// Sends the bytes of the pieces once (again only when interrupted by a signal).
[[nodiscard]] SocketStatus SendPieces(int socket, iovec* pieces, size_t count, Timeout timeout,
                                      const CWakeEvent* wake, size_t& transferred)
{
    transferred = 0;
    if (count == 0 || pieces[0].iov_len == 0)
        return SocketStatus::Failed;
    const SocketStatus waited = WaitWritable(socket, timeout, wake);
    if (waited != SocketStatus::Done)
        return waited;
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = count;
    for (;;)
    {
        const ssize_t sent = sendmsg(socket, &message, MSG_NOSIGNAL);
        if (sent > 0)
        {
            transferred = static_cast<size_t>(sent);
            return SocketStatus::Done;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return SocketStatus::Interrupted;
        return (sent < 0 && (errno == EPIPE || errno == ECONNRESET)) ? SocketStatus::Closed
                                                                     : SocketStatus::Failed;
    }
}

} // namespace

SocketStatus WriteSocket(int socket, const void* data, size_t size, Timeout timeout,
                         const CWakeEvent* wake, size_t& transferred)
{
    iovec piece{const_cast<void*>(data), size};
    return SendPieces(socket, &piece, 1, timeout, wake, transferred);
}

SocketStatus WriteSocketGathered(int socket, const void* first, size_t firstSize,
                                 const void* second, size_t secondSize, Timeout timeout,
                                 const CWakeEvent* wake, size_t& transferred)
{
    iovec pieces[2] = {{const_cast<void*>(first), firstSize}, {const_cast<void*>(second), secondSize}};
    return SendPieces(socket, pieces, secondSize > 0 ? 2 : 1, timeout, wake, transferred);
}

std::string GetPeerHost(int socket)
{
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    UnmapAddress(peer);
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = nullptr;
    if (peer.ss_family == AF_INET)
        address = &reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
    else if (peer.ss_family == AF_INET6)
        address = &reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
    if (address == nullptr || inet_ntop(peer.ss_family, address, text, sizeof(text)) == nullptr)
        return {};
    return text;
}

bool IsPeerOnThisMachine(int socket) noexcept
{
    sockaddr_storage peer{};
    socklen_t length = sizeof(peer);
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return false;
    UnmapAddress(peer);
    if (IsLoopback(peer))
        return true;
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool isOwn = false;
    for (const ifaddrs* entry = interfaces; entry != nullptr && !isOwn; entry = entry->ifa_next)
        isOwn = IsSameHostAddress(peer, entry->ifa_addr);
    freeifaddrs(interfaces);
    return isOwn;
}

SocketStatus AcceptSocket(int listeningSocket, int& accepted)
{
    accepted = kInvalidSocket;
    for (;;)
    {
        const int socket = accept4(listeningSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket >= 0)
        {
            const int one = 1;
            setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
            accepted = socket;
            return SocketStatus::Done;
        }
        if (errno == EINTR)
            continue;
        if (errno == EMFILE || errno == ENFILE)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return SocketStatus::Interrupted;
        }
        // The pending connection went away between the poll and the accept.
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
            return SocketStatus::Interrupted;
        return SocketStatus::Failed;
    }
}

void CloseSocket(int& socket) noexcept
{
    if (socket < 0)
        return;
    shutdown(socket, SHUT_RDWR);
    close(socket);
    socket = kInvalidSocket;
}

} // namespace Platform::Sockets
