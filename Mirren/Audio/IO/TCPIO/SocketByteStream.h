// A connected socket seen as the byte stream that network frames travel over.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"
#include "Platform/Sockets/Socket.h"

namespace Mirren::Audio::IO::TCPIO
{

// Borrows the socket and the wake-up for its lifetime. Each read or write waits at most its
// timeout and then transfers once; a raised wake-up fails the transfer, so a stopped owner never
// waits out a timeout.
class CSocketByteStream : public INetworkByteStream
{
public:
    CSocketByteStream(int socket, Platform::Sockets::Timeout readTimeout,
                      Platform::Sockets::Timeout writeTimeout,
                      const Platform::Sockets::CWakeEvent* wake)
        : socket(socket)
        , readTimeout(readTimeout)
        , writeTimeout(writeTimeout)
        , wake(wake)
    {
    }

    [[nodiscard]] ByteStreamStatus Read(void* buffer, size_t size, size_t& transferred) override;
    [[nodiscard]] ByteStreamStatus Write(const void* data, size_t size,
                                         size_t& transferred) override;
    [[nodiscard]] ByteStreamStatus WriteGathered(const void* first, size_t firstSize,
                                                 const void* second, size_t secondSize,
                                                 size_t& transferred) override;
    [[nodiscard]] double GetLeastRoundTripMs() const override;

private:
    const int socket;
    const Platform::Sockets::Timeout readTimeout;
    const Platform::Sockets::Timeout writeTimeout;
    const Platform::Sockets::CWakeEvent* const wake;
};

} // namespace Mirren::Audio::IO::TCPIO
