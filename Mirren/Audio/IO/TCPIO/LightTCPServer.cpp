// The listen loop: a thread accepts connections and keeps a few waiting; the calling thread
// serves them one at a time until each handler lets go, closes them and takes the next.
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"

#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"

#include <algorithm>
#include <thread>

namespace Mirren::Audio::IO::TCPIO
{

using Platform::Sockets::SocketStatus;

class CLightTCPServer::CServedStream : public INetworkByteStream
{
public:
    CServedStream(CLightTCPServer& server, int client, Clock::time_point& lastBytes)
        : server(server)
        , client(client)
        , socket(client, server.readTimeout, server.writeTimeout, &server.wake)
        , lastBytes(lastBytes)
    {
    }

    [[nodiscard]] ByteStreamStatus Read(void* buffer, size_t size, size_t& transferred) override
    {
        transferred = 0;
        const SocketStatus waited = server.WaitServed(client, lastBytes);
        if (waited == SocketStatus::TimedOut)
            return ByteStreamStatus::TimedOut;
        if (waited != SocketStatus::Done)
            return ByteStreamStatus::Failed;
        const ByteStreamStatus status = socket.Read(buffer, size, transferred);
        if (status == ByteStreamStatus::Done)
            lastBytes = Clock::now();
        return status;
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
    Clock::time_point& lastBytes;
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
    arrival.Clear();
    Platform::Sockets::CloseSocket(listening);
    listeningPort.store(-1);
    isRunning.store(false);
    return isClean;
}

void CLightTCPServer::AcceptConnections(int listening, std::atomic<bool>& isFailed)
{
    while (keepRunning.load())
    {
        const SocketStatus waited = Platform::Sockets::WaitReadable(listening, pollTimeout, &wake);
        if (waited == SocketStatus::TimedOut)
            continue;
        if (waited == SocketStatus::Woken)
            return;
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
        std::unique_lock lock(pendingLock);
        if (pending.size() >= static_cast<size_t>(kMaxPendingConnections))
        {
            lock.unlock();
            Platform::Sockets::CloseSocket(client);
            refusedConnections.fetch_add(1);
            continue;
        }
        pending.push_back({client, std::chrono::steady_clock::now()});
        arrival.Raise();
    }
}

bool CLightTCPServer::TakePending(int& client)
{
    while (true)
    {
        CPendingConnection next{};
        {
            std::lock_guard lock(pendingLock);
            if (pending.empty())
            {
                arrival.Clear();
                return false;
            }
            next = pending.front();
            pending.pop_front();
        }
        const bool isStale = std::chrono::steady_clock::now() - next.acceptedAt > pendingIdleLimit;
        if (!isStale || Platform::Sockets::WaitReadable(next.socket, Platform::Sockets::Timeout(0),
                                                        nullptr) == SocketStatus::Done)
        {
            client = next.socket;
            return true;
        }
        Platform::Sockets::CloseSocket(next.socket);
        refusedConnections.fetch_add(1);
    }
}

void CLightTCPServer::ServeConnection(int client)
{
    Clock::time_point lastBytes = Clock::now();
    while (keepRunning.load())
    {
        // A quiet connection still goes to the handler after the read timeout: its own read then
        // times out and it lets the connection go.
        const SocketStatus waited = WaitServed(client, lastBytes);
        if (waited != SocketStatus::Done && waited != SocketStatus::TimedOut)
            return;
        CServedStream stream(*this, client, lastBytes);
        if (!connectionHandler || !connectionHandler(stream))
            return;
    }
}

SocketStatus CLightTCPServer::WaitServed(int client, Clock::time_point lastBytes)
{
    if (yieldSilence <= Platform::Sockets::Timeout(0))
        return Platform::Sockets::WaitReadable(client, readTimeout, &wake);
    // In steps, so that a connection arriving during the wait is seen within one.
    const Clock::time_point deadline = Clock::now() + readTimeout;
    while (true)
    {
        const auto left =
            std::chrono::duration_cast<Platform::Sockets::Timeout>(deadline - Clock::now());
        const SocketStatus waited = Platform::Sockets::WaitReadable(
            client, std::clamp(left, Platform::Sockets::Timeout(0), kYieldCheckInterval), &wake);
        if (waited != SocketStatus::TimedOut)
            return waited;
        if (Clock::now() - lastBytes >= yieldSilence && HasSpokenPending())
            return SocketStatus::Failed;
        if (Clock::now() >= deadline)
            return SocketStatus::TimedOut;
    }
}

bool CLightTCPServer::HasSpokenPending()
{
    std::lock_guard lock(pendingLock);
    return std::any_of(pending.begin(), pending.end(),
                       [](const CPendingConnection& waiting)
                       {
                           // A peer that only closed or reset its connection (a handshake the
                           // sender gave up for another) has said nothing.
                           return Platform::Sockets::HasBytesToRead(waiting.socket);
                       });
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
