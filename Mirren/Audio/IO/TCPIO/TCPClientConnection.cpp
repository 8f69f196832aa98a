// The sender's connection: frames over one socket, kept while it works and replaced once broken.
#include "Mirren/Audio/IO/TCPIO/TCPClientConnection.h"

#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"

namespace Mirren::Audio::IO::TCPIO
{

using Platform::Sockets::SocketStatus;

CTCPClientConnection::CTCPClientConnection(std::string host, int port)
    : host(std::move(host))
    , port(port)
{
}

CTCPClientConnection::~CTCPClientConnection()
{
    Close();
}

bool CTCPClientConnection::EnsureConnected()
{
    if (IsOpen() && Platform::Sockets::IsBroken(socket))
        Close();
    if (!IsOpen())
    {
        Platform::Sockets::SocketFailure failure = Platform::Sockets::SocketFailure::None;
        socket = Platform::Sockets::ConnectSocket(host.c_str(), port, connectTimeout, socketOptions,
                                                  &wake, &failure, connectRenewal);
        isHostNotFound = failure == Platform::Sockets::SocketFailure::HostNotFound;
    }
    return IsOpen();
}

bool CTCPClientConnection::SendFrame(const void* payload, size_t size)
{
    // An open socket is written as it is, never replaced under the frame: a broken one fails the
    // write, and the caller's protocol starts again on a new one.
    if (!IsOpen() && !EnsureConnected())
        return false;
    CSocketByteStream stream(socket, readTimeout, writeTimeout, &wake);
    if (WriteNetworkFrame(stream, payload, size) > 0)
        return true;
    Close();
    return false;
}

bool CTCPClientConnection::ReceiveFrame(std::vector<uint8_t>& payload, int retries)
{
    payload.clear();
    isUnanswered = true;
    // A socket the peer has closed may still hold its last reply: it is read, not replaced.
    if (!IsOpen() && !EnsureConnected())
        return false;
    CSocketByteStream stream(socket, readTimeout, writeTimeout, &wake);
    const int result = ReadNetworkFrame(stream, payload, retries);
    isUnanswered = result == kNetworkFrameFailed;
    if (result > 0)
        return true;
    Close();
    return false;
}

bool CTCPClientConnection::HasData()
{
    return IsOpen() && Platform::Sockets::WaitReadable(socket, Platform::Sockets::Timeout::zero(),
                                                       nullptr) == SocketStatus::Done;
}

void CTCPClientConnection::Close() noexcept
{
    Platform::Sockets::CloseSocket(socket);
}

} // namespace Mirren::Audio::IO::TCPIO
