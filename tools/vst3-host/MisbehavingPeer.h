// The receiving end of one send route that misbehaves on command, for the offline host's
// demonstration and the worst-block benchmark: it answers the handshake and takes the stream,
// stops reading so that the sender's socket fills, goes away (connection and listener closed) and
// comes back on the same port.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"
#include "Platform/Sockets/WakeEvent.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace Corvex::VST3Host
{

enum class EPeerMode
{
    // Answers Connect and Ping like a receiver of the current version and reads every Stream.
    Serving,
    // Keeps the connection and the listener but reads nothing: what the sender writes piles up
    // in the two sockets' buffers until its writes time out.
    Stalled,
    // Connection and listener closed: the sender's connection attempts are refused.
    Gone,
};

// Runs its own thread from construction to destruction on loopback port; SetMode and the
// getters may be called from any thread. Every wait is bounded by kPoll, so the destructor
// returns within it.
class CMisbehavingPeer
{
public:
    static constexpr const char* kName = "misbehaving peer";
    static constexpr std::chrono::milliseconds kPoll{5};
    static constexpr std::chrono::milliseconds kTransferTimeout{200};
    // What the peer says it plays: stereo.
    static constexpr int32_t kChannels = 2;

    explicit CMisbehavingPeer(int port) : port(port), thread([this] { Run(); }) {}
    CMisbehavingPeer(const CMisbehavingPeer&) = delete;
    CMisbehavingPeer& operator=(const CMisbehavingPeer&) = delete;
    ~CMisbehavingPeer()
    {
        isRunning.store(false);
        wake.Raise();
        thread.join();
    }

    void SetMode(EPeerMode newMode) noexcept { mode.store(newMode); }
    // Connections accepted so far.
    [[nodiscard]] int GetConnections() const noexcept { return connections.load(); }
    // The most bytes that lay unread in the peer's socket while it stalled: the sender's queue
    // beyond them is in its own send buffer.
    [[nodiscard]] int GetMaxUnreadBytes() const noexcept { return maxUnreadBytes.load(); }

private:
    void Run()
    {
        while (isRunning.load())
            Step();
        Platform::Sockets::CloseSocket(connection);
        Platform::Sockets::CloseSocket(listening);
    }

    void Step()
    {
        const EPeerMode current = mode.load();
        if (current == EPeerMode::Gone)
        {
            Platform::Sockets::CloseSocket(connection);
            Platform::Sockets::CloseSocket(listening);
            std::this_thread::sleep_for(kPoll);
            return;
        }
        if (listening == Platform::Sockets::kInvalidSocket)
            listening = Platform::Sockets::CreateListeningSocket(
                "localhost", port, 0, Platform::Sockets::SetDefaultSocketOptions);
        if (listening == Platform::Sockets::kInvalidSocket)
            std::this_thread::sleep_for(kPoll);
        else if (connection == Platform::Sockets::kInvalidSocket)
            Accept();
        else if (current == EPeerMode::Stalled)
            NoteUnread();
        else
            Serve();
    }

    void Accept()
    {
        if (Platform::Sockets::WaitReadable(listening, kPoll, &wake) !=
            Platform::Sockets::SocketStatus::Done)
            return;
        if (Platform::Sockets::AcceptSocket(listening, connection) ==
            Platform::Sockets::SocketStatus::Done)
            connections.fetch_add(1);
    }

    void NoteUnread()
    {
        int unread = 0;
        if (ioctl(connection, FIONREAD, &unread) == 0)
            maxUnreadBytes.store(std::max(maxUnreadBytes.load(), unread));
        std::this_thread::sleep_for(kPoll);
    }

    // One frame, answered as a receiver answers it; the connection ends on anything broken.
    void Serve()
    {
        using Platform::Sockets::SocketStatus;
        const SocketStatus waited = Platform::Sockets::WaitReadable(connection, kPoll, &wake);
        if (waited == SocketStatus::TimedOut)
            return;
        Mirren::Audio::IO::TCPIO::CSocketByteStream stream(connection, kTransferTimeout,
                                                           kTransferTimeout, &wake);
        if (waited != SocketStatus::Done || !Answer(stream))
            Platform::Sockets::CloseSocket(connection);
    }

    bool Answer(Mirren::Audio::IO::TCPIO::CSocketByteStream& stream)
    {
        namespace TCPIO = Mirren::Audio::IO::TCPIO;
        if (TCPIO::ReadNetworkFrame(stream, payload, 0) <= 0)
            return false;
        Mirren::Serialization::CMemDataObject record;
        uint64_t size = payload.size();
        if (!record.ReadBinaryImage(payload.data(), size))
            return false;
        switch (TCPIO::ReadMessageType(record))
        {
        case TCPIO::NetworkMessageType::Connect:
            return TCPIO::BuildConnectReply(reply, kName, kChannels) && WriteReply(stream);
        case TCPIO::NetworkMessageType::Ping:
            return TCPIO::WriteNetworkFrame(stream, TCPIO::kPingReply, sizeof TCPIO::kPingReply) >
                   0;
        default:
            return true;
        }
    }

    bool WriteReply(Mirren::Audio::IO::TCPIO::CSocketByteStream& stream)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(reply.GetBinaryImageSize()));
        uint64_t written = 0;
        return reply.WriteBinaryImage(bytes.data(), bytes.size(), written) &&
               Mirren::Audio::IO::TCPIO::WriteNetworkFrame(stream, bytes.data(),
                                                           static_cast<size_t>(written)) > 0;
    }

    const int port;
    std::atomic<EPeerMode> mode{EPeerMode::Serving};
    std::atomic<bool> isRunning{true};
    std::atomic<int> connections{0};
    std::atomic<int> maxUnreadBytes{0};
    Platform::Sockets::CWakeEvent wake;
    // The peer thread's own.
    int listening = Platform::Sockets::kInvalidSocket;
    int connection = Platform::Sockets::kInvalidSocket;
    std::vector<uint8_t> payload;
    Mirren::Serialization::CMemDataObject reply;
    // Last: it starts running at once.
    std::thread thread;
};

} // namespace Corvex::VST3Host
