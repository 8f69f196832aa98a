// The listen loop: a thread accepts connections and keeps a few waiting; the calling thread
// serves them one at a time until each handler lets go, closes them and takes the next.
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"

#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"

#include <algorithm>
#include <new>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{

using Platform::Sockets::SocketStatus;

class CLightTCPServer::CServedStream : public INetworkByteStream
{
public:
    CServedStream(CLightTCPServer& server, int client, std::vector<uint8_t>& unread)
        : server(server)
        , client(client)
        , socket(client, server.readTimeout, server.writeTimeout, &server.wake)
        , unread(unread)
    {
    }

    [[nodiscard]] ByteStreamStatus Read(void* buffer, size_t size, size_t& transferred) override
    {
        transferred = 0;
        if (!unread.empty())
        {
            transferred = std::min(size, unread.size());
            std::copy_n(unread.begin(), transferred, static_cast<uint8_t*>(buffer));
            unread.erase(unread.begin(), unread.begin() + static_cast<std::ptrdiff_t>(transferred));
            return ByteStreamStatus::Done;
        }
        const SocketStatus waited = server.WaitServed(client);
        if (waited == SocketStatus::TimedOut)
            return ByteStreamStatus::TimedOut;
        if (waited != SocketStatus::Done)
            return ByteStreamStatus::Failed;
        return socket.Read(buffer, size, transferred);
    }
    [[nodiscard]] ByteStreamStatus Write(const void* data, size_t size, size_t& transferred) override
    {
        return socket.Write(data, size, transferred);
    }
    [[nodiscard]] ByteStreamStatus WriteGathered(const void* first, size_t firstSize,
                                                 const void* second, size_t secondSize,
                                                 size_t& transferred) override
    {
        return socket.WriteGathered(first, firstSize, second, secondSize, transferred);
    }
    [[nodiscard]] double GetLeastRoundTripMs() const override { return socket.GetLeastRoundTripMs(); }

private:
    CLightTCPServer& server;
    const int client;
    CSocketByteStream socket;
    std::vector<uint8_t>& unread;
};

bool CLightTCPServer::Listen(const char* host, int port, int flags)
{
    Platform::Sockets::SocketFailure failure = Platform::Sockets::SocketFailure::None;
    int listening = Platform::Sockets::CreateListeningSocket(host, port, flags, socketOptions,
                                                             kListenBacklog, &failure);
    isPortInUse.store(failure == Platform::Sockets::SocketFailure::AddressInUse);
    if (listening == Platform::Sockets::kInvalidSocket)
        return false;
    listeningPort.store(Platform::Sockets::GetLocalPort(listening));
    isRunning.store(true);
    std::atomic<bool> isAcceptFailed{false};
    std::thread acceptor([this, listening, &isAcceptFailed]
                         { AcceptConnections(listening, isAcceptFailed); });
    while (keepRunning.load() && !isAcceptFailed.load())
    {
        const SocketStatus waited =
            Platform::Sockets::WaitReadable(arrival.GetDescriptor(), pollTimeout, &wake);
        if (waited == SocketStatus::Woken || waited == SocketStatus::Failed)
            break;
        int client = Platform::Sockets::kInvalidSocket;
        while (keepRunning.load() && TakePending(client))
        {
            ServeConnection(client);
            Platform::Sockets::CloseSocket(client);
        }
    }
    // The accepting thread watches the same wake-up; a failed accept has ended it already.
    const bool isClean = !isAcceptFailed.load();
    wake.Raise();
    acceptor.join();
    for (CPendingConnection& waiting : pending)
        Platform::Sockets::CloseSocket(waiting.socket);
    pending.clear();
    busHost.clear();
    arrival.Clear();
    Platform::Sockets::CloseSocket(listening);
    listeningPort.store(-1);
    isRunning.store(false);
    return isClean;
}

void CLightTCPServer::AcceptConnections(int listening, std::atomic<bool>& isFailed)
{
    std::vector<int> sockets;
    std::vector<uint64_t> serials;
    std::vector<uint64_t> readable;
    std::unique_ptr<bool[]> ready;
    while (keepRunning.load())
    {
        sockets.assign(1, listening);
        serials.assign(1, 0);
        const bool isRoomOpen = waitingRoom != nullptr && waitingRoom->IsOpen();
        // While the served connection streams, nobody may take its place: the waiting ones
        // wait unanswered, as their senders expect of a busy port.
        const bool isReading = isRoomOpen && !isServedStreaming.load();
        // With a room, often enough to close the waiting ones when their time is up, and to
        // begin reading each once it has waited long enough.
        Platform::Sockets::Timeout timeout =
            waitingRoom != nullptr ? std::min(pollTimeout, kYieldCheckInterval) : pollTimeout;
        if (isReading)
        {
            const Clock::time_point now = Clock::now();
            std::lock_guard lock(pendingLock);
            for (const CPendingConnection& waiting : pending)
            {
                const auto unreadFor = waiting.acceptedAt + kUnreadWait - now;
                if (unreadFor > Clock::duration::zero())
                {
                    timeout = std::min(timeout, std::chrono::ceil<Platform::Sockets::Timeout>(unreadFor));
                    continue;
                }
                sockets.push_back(waiting.socket);
                serials.push_back(waiting.serial);
            }
        }
        // A waiting connection taken for service meanwhile may be closed before the wait ends:
        // it counts as readable there, and is no longer found among the waiting ones.
        ready = std::make_unique<bool[]>(sockets.size());
        const SocketStatus waited =
            Platform::Sockets::WaitAnyReadable(sockets.data(), ready.get(), sockets.size(), timeout, &wake);
        if (waited == SocketStatus::Woken)
            return;
        if (isRoomOpen && waited != SocketStatus::Failed)
        {
            readable.clear();
            for (size_t index = 1; index < sockets.size(); ++index)
                if (ready[index])
                    readable.push_back(serials[index]);
            ServeWaiting(readable);
        }
        if (waited == SocketStatus::TimedOut || (waited == SocketStatus::Done && !ready[0]))
            continue;
        int client = Platform::Sockets::kInvalidSocket;
        const SocketStatus accepted = waited == SocketStatus::Done
                                          ? Platform::Sockets::AcceptSocket(listening, client)
                                          : SocketStatus::Failed;
        if (accepted == SocketStatus::Interrupted)
            continue;
        if (accepted != SocketStatus::Done)
        {
            isFailed.store(keepRunning.load());
            arrival.Raise();
            return;
        }
        AdmitConnection(client);
    }
}

void CLightTCPServer::CloseRefused(int& socket) noexcept
{
    Platform::Sockets::CloseSocket(socket);
    refusedConnections.fetch_add(1);
}

void CLightTCPServer::AdmitConnection(int client)
{
    CPendingConnection admitted;
    admitted.socket = client;
    admitted.acceptedAt = Clock::now();
    if (waitingRoom != nullptr)
    {
        try
        {
            admitted.host = Platform::Sockets::GetPeerHost(client);
            admitted.peer = waitingRoom->Admit();
        }
        catch (const std::bad_alloc&)
        {
            // A host under a memory limit: this connection is refused, the others wait on.
            CloseRefused(client);
            return;
        }
    }
    std::unique_lock lock(pendingLock);
    if (pending.size() >= static_cast<size_t>(kMaxPendingConnections))
    {
        // Only a room tells a waiting peer that streams from one that does not, and only while
        // the place is to be had.
        auto victim = pending.end();
        if (waitingRoom != nullptr && !isServedStreaming.load())
        {
            const bool isBusHost = !busHost.empty() && admitted.host == busHost;
            victim = std::find_if(pending.begin(), pending.end(),
                                  [&](const CPendingConnection& waiting)
                                  {
                                      if (waiting.peer != nullptr &&
                                          waiting.peer->IsStreaming(admitted.acceptedAt))
                                          return false;
                                      return (isBusHost && waiting.host != busHost) ||
                                             admitted.acceptedAt - waiting.acceptedAt >= kProtectedWait;
                                  });
        }
        if (victim == pending.end())
        {
            lock.unlock();
            CloseRefused(client);
            return;
        }
        CloseRefused(victim->socket);
        pending.erase(victim);
    }
    admitted.serial = nextSerial++;
    pending.push_back(std::move(admitted));
    arrival.Raise();
}

void CLightTCPServer::ServeWaiting(const std::vector<uint64_t>& readable)
{
    std::lock_guard lock(pendingLock);
    const Clock::time_point now = Clock::now();
    for (auto waiting = pending.begin(); waiting != pending.end();)
    {
        // One taken for service since the poll is no longer here.
        const bool isReadable =
            std::find(readable.begin(), readable.end(), waiting->serial) != readable.end();
        if (isReadable && !waiting->readSince)
            waiting->readSince = now;
        bool isKept = !isReadable || waiting->peer == nullptr || ReadWaiting(*waiting);
        if (isKept)
        {
            // Left unread while another streamed, it has had no chance to stream yet.
            const bool isStreaming = waiting->peer != nullptr && waiting->peer->IsStreaming(now);
            const bool isIdle = waiting->readSince && now - *waiting->readSince > pendingIdleLimit;
            isKept = now - waiting->acceptedAt <= pendingLongestWait && (isStreaming || !isIdle);
        }
        if (isKept)
        {
            ++waiting;
            continue;
        }
        CloseRefused(waiting->socket);
        waiting = pending.erase(waiting);
    }
    if (pending.empty())
        arrival.Clear();
}

bool CLightTCPServer::ReadWaiting(CPendingConnection& waiting)
{
    try
    {
        return waiting.peer->ReadAvailable(waiting.socket);
    }
    catch (const std::bad_alloc&)
    {
        // A block the checks allow may still find no memory: this connection is closed.
        return false;
    }
}

size_t CLightTCPServer::ChooseNextPending(Clock::time_point now) const
{
    if (waitingRoom == nullptr)
        return 0;
    // A peer that streams first, then the bus's own host, then the oldest.
    for (size_t index = 0; index < pending.size(); ++index)
        if (pending[index].peer != nullptr && pending[index].peer->IsStreaming(now))
            return index;
    for (size_t index = 0; index < pending.size(); ++index)
        if (!busHost.empty() && pending[index].host == busHost)
            return index;
    return 0;
}

bool CLightTCPServer::TakePending(int& client)
{
    while (true)
    {
        CPendingConnection next;
        {
            std::lock_guard lock(pendingLock);
            if (pending.empty())
            {
                arrival.Clear();
                return false;
            }
            const auto chosen = pending.begin() +
                                static_cast<std::ptrdiff_t>(ChooseNextPending(Clock::now()));
            next = std::move(*chosen);
            pending.erase(chosen);
        }
        // An open room has read the connection and closes it when its time is up; without one,
        // a peer that has said nothing all that time is not served.
        const bool isStale = Clock::now() - next.acceptedAt > pendingIdleLimit;
        const bool isRead = waitingRoom != nullptr && waitingRoom->IsOpen();
        if (isRead || !isStale ||
            Platform::Sockets::WaitReadable(next.socket, Platform::Sockets::Timeout(0), nullptr) ==
                SocketStatus::Done)
        {
            client = next.socket;
            servedPeer = std::move(next.peer);
            servedHost = std::move(next.host);
            return true;
        }
        CloseRefused(next.socket);
    }
}

void CLightTCPServer::NoteBusTaken()
{
    std::lock_guard lock(pendingLock);
    busHost = servedHost;
}

void CLightTCPServer::ServeConnection(int client)
{
    std::vector<uint8_t> unread;
    if (servedPeer != nullptr)
        unread = servedPeer->TakeUnread();
    lastYieldCheck = Clock::now();
    while (keepRunning.load())
    {
        // A quiet connection still goes to the handler after the read timeout: its own read then
        // times out and it lets the connection go.
        const SocketStatus waited = unread.empty() ? WaitServed(client) : SocketStatus::Done;
        if (waited != SocketStatus::Done && waited != SocketStatus::TimedOut)
            break;
        CServedStream stream(*this, client, unread);
        if (!connectionHandler || !connectionHandler(stream))
            break;
    }
    servedPeer.reset();
    servedHost.clear();
    isServedStreaming.store(false);
}

SocketStatus CLightTCPServer::WaitServed(int client)
{
    if (waitingRoom == nullptr)
        return Platform::Sockets::WaitReadable(client, readTimeout, &wake);
    // In steps, so that a connection that begins to stream during the wait is seen within one;
    // a connection that keeps sending is looked at as often.
    const Clock::time_point deadline = Clock::now() + readTimeout;
    while (true)
    {
        if (IsYielding())
            return SocketStatus::Failed;
        const auto left =
            std::chrono::duration_cast<Platform::Sockets::Timeout>(deadline - Clock::now());
        const SocketStatus waited = Platform::Sockets::WaitReadable(
            client, std::clamp(left, Platform::Sockets::Timeout(0), kYieldCheckInterval), &wake);
        if (waited != SocketStatus::TimedOut)
            return waited;
        if (Clock::now() >= deadline)
            return SocketStatus::TimedOut;
    }
}

bool CLightTCPServer::IsYielding()
{
    const Clock::time_point now = Clock::now();
    if (now - lastYieldCheck < kYieldCheckInterval)
        return false;
    lastYieldCheck = now;
    const bool isStreaming = waitingRoom->IsServedStreaming(now);
    isServedStreaming.store(isStreaming);
    if (isStreaming)
        return false;
    std::lock_guard lock(pendingLock);
    return std::any_of(pending.begin(), pending.end(),
                       [now](const CPendingConnection& waiting)
                       { return waiting.peer != nullptr && waiting.peer->IsStreaming(now); });
}

void CLightTCPServer::Stop() noexcept
{
    keepRunning.store(false);
    wake.Raise();
}

void CLightTCPServer::Restart() noexcept
{
    wake.Clear();
    keepRunning.store(true);
}

} // namespace Mirren::Audio::IO::TCPIO
