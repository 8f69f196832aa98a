// The listen loop: wait for a connection, serve it until its handler lets go, close it, repeat.
#include "Mirren/Audio/IO/TCPIO/LightTCPServer.h"

#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"

namespace Mirren::Audio::IO::TCPIO
{

using Platform::Sockets::SocketStatus;

bool CLightTCPServer::Listen(const char* host, int port, int flags)
{
    int listening = Platform::Sockets::CreateListeningSocket(host, port, flags, socketOptions);
    if (listening == Platform::Sockets::kInvalidSocket)
        return false;
    listeningPort.store(Platform::Sockets::GetLocalPort(listening));
    isRunning.store(true);
    bool isClean = true;
    while (keepRunning.load())
    {
        const SocketStatus waited = Platform::Sockets::WaitReadable(listening, pollTimeout, &wake);
        if (waited == SocketStatus::TimedOut)
            continue;
        if (waited == SocketStatus::Woken)
            break;
        int client = Platform::Sockets::kInvalidSocket;
        const SocketStatus accepted = waited == SocketStatus::Done
                                          ? Platform::Sockets::AcceptSocket(listening, client)
                                          : SocketStatus::Failed;
        if (accepted == SocketStatus::Interrupted)
            continue;
        if (accepted != SocketStatus::Done)
        {
            isClean = !keepRunning.load();
            break;
        }
        ServeConnection(client);
        Platform::Sockets::CloseSocket(client);
    }
    Platform::Sockets::CloseSocket(listening);
    listeningPort.store(-1);
    isRunning.store(false);
    return isClean;
}

void CLightTCPServer::ServeConnection(int client)
{
    while (keepRunning.load())
    {
        // A quiet connection still goes to the handler after the read timeout: its own read then
        // times out and it lets the connection go.
        const SocketStatus waited = Platform::Sockets::WaitReadable(client, readTimeout, &wake);
        if (waited != SocketStatus::Done && waited != SocketStatus::TimedOut)
            return;
        CSocketByteStream stream(client, readTimeout, writeTimeout, &wake);
        if (!connectionHandler || !connectionHandler(stream))
            return;
    }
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
