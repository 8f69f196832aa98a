// The sender's connection: frames over a socket that is checked, and replaced, before each use.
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
    if (IsOpen() && Platform::Sockets::WaitWritable(socket, Platform::Sockets::Timeout::zero(),
                                                    nullptr) != SocketStatus::Done)
        Close();
    if (!IsOpen())
    {
        Platform::Sockets::SocketFailure failure = Platform::Sockets::SocketFailure::None;
        socket = Platform::Sockets::ConnectSocket(host.c_str(), port, connectTimeout, socketOptions,
                                                  &wake, &failure);
        isHostNotFound = failure == Platform::Sockets::SocketFailure::HostNotFound;
    }
    return IsOpen();
}

bool CTCPClientConnection::SendFrame(const void* payload, size_t size)
{
    if (!EnsureConnected())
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
    if (!EnsureConnected())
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
