/*
 * Keeps a fixed number of connections busy on a port from a single thread. RunPortStrangers builds
 * the Connect bytes once, then goes over its socket slots until the time is up: IsClosed drains
 * and tests a slot, and OpenStranger refills an empty or closed one with the same bytes. The
 * number of openings over the whole run decides the exit code.
 */
#include "tools/vst3-host/PortStrangers.h"

#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/NetworkMessages.h"
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Platform/Sockets/Socket.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

namespace Corvex::VST3Host
{

namespace
{

using StrangerClock = std::chrono::steady_clock;
namespace TCPIO = Mirren::Audio::IO::TCPIO;
namespace Sockets = Platform::Sockets;

// A connection that has said its Connect; kInvalidSocket when it could not connect.
[[nodiscard]] int OpenStranger(const char* host, int port, const std::vector<uint8_t>& connect)
{
    int socket = Sockets::ConnectSocket(host, port, std::chrono::seconds(1),
                                        Sockets::SetDefaultSocketOptions, nullptr);
    if (socket == Sockets::kInvalidSocket)
        return socket;
    TCPIO::CSocketByteStream stream(socket, std::chrono::seconds(1), std::chrono::seconds(1), nullptr);
    if (TCPIO::WriteNetworkFrame(stream, connect.data(), connect.size()) <= 0)
        Sockets::CloseSocket(socket);
    return socket;
}

// Whether the receiver has closed the connection; what it sent is read and dropped.
[[nodiscard]] bool IsClosed(int socket)
{
    uint8_t bytes[4096];
    // Does not wait, so one quiet connection cannot hold up the others.
    const ssize_t got = recv(socket, bytes, sizeof(bytes), MSG_DONTWAIT);
    // Zero is an orderly close; the excluded errors mean no data yet or an interrupted call.
    // Unread data hides a close for a while: with 5000 bytes pending, two passes may read 4096 and
    // 904 before a third sees it.
    return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

} // namespace

int RunPortStrangers(const char* host, int port, int count, double seconds, std::ostream& out,
                     std::ostream& errors)
{
    Mirren::Serialization::CMemDataObject record;
    if (!TCPIO::BuildConnectMessage(record, "stranger"))
        return 1;
    std::vector<uint8_t> connect(static_cast<size_t>(record.GetBinaryImageSize()));
    uint64_t written = 0;
    if (!record.WriteBinaryImage(connect.data(), connect.size(), written))
        return 1;
    // The buffer was sized before writing; trimming it to the bytes written keeps surplus ones out
    // of the frame.
    connect.resize(static_cast<size_t>(written));
    // All slots start invalid, so the first pass opens every connection.
    std::vector<int> sockets(static_cast<size_t>(count), Sockets::kInvalidSocket);
    int opened = 0;
    // The steady clock keeps the length independent of wall clock changes, and fractions count:
    // 0.5 runs for 500 ms. The time is checked just between passes, so a slow pass can overrun it.
    const auto until =
        StrangerClock::now() + std::chrono::duration_cast<StrangerClock::duration>(
                                   std::chrono::duration<double>(seconds));
    while (StrangerClock::now() < until)
    {
        for (int& socket : sockets)
        {
            if (socket != Sockets::kInvalidSocket && !IsClosed(socket))
                continue;
            Sockets::CloseSocket(socket);
            socket = OpenStranger(host, port, connect);
            // Counts reopenings too: 2 slots each refilled 3 times give 8. A slot that failed is
            // tried again on the next pass.
            if (socket != Sockets::kInvalidSocket)
                ++opened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (int& socket : sockets)
        Sockets::CloseSocket(socket);
    out << "strangers opened " << opened << " connections" << std::endl;
    // A count of 0 also ends here, as nothing was opened.
    if (opened == 0)
    {
        errors << "no stranger could connect to " << host << ":" << port << std::endl;
        return 1;
    }
    return 0;
}

} // namespace Corvex::VST3Host
