// The socket layer's outcomes in the terms of the frame reader and writer.
#include "Mirren/Audio/IO/TCPIO/SocketByteStream.h"

#include "Platform/Sockets/TransportInfo.h"

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// Translates the outcome of every read and write here, so that frame code depends on no socket
// type; a status that no case names comes out as Failed.
[[nodiscard]] ByteStreamStatus ToByteStreamStatus(Platform::Sockets::SocketStatus status)
{
    using Platform::Sockets::SocketStatus;
    switch (status)
    {
    case SocketStatus::Done:
        return ByteStreamStatus::Done;
    case SocketStatus::Interrupted:
        return ByteStreamStatus::Interrupted;
    case SocketStatus::TimedOut:
        return ByteStreamStatus::TimedOut;
    case SocketStatus::Closed:
        return ByteStreamStatus::Closed;
    // A wake-up is never retried: the owner is stopping.
    case SocketStatus::Woken:
    // Shares its result with Woken, so a caller cannot tell a stop from a broken socket by the
    // status alone.
    case SocketStatus::Failed:
        break;
    }
    return ByteStreamStatus::Failed;
}

} // namespace

ByteStreamStatus CSocketByteStream::Read(void* buffer, size_t size, size_t& transferred)
{
    // Nothing here loops to fill the buffer: the caller learns from transferred how much of size
    // has moved, and calls again for the rest.
    return ToByteStreamStatus(
        Platform::Sockets::ReadSocket(socket, buffer, size, readTimeout, wake, transferred));
}

ByteStreamStatus CSocketByteStream::Write(const void* data, size_t size, size_t& transferred)
{
    return ToByteStreamStatus(
        Platform::Sockets::WriteSocket(socket, data, size, writeTimeout, wake, transferred));
}

ByteStreamStatus CSocketByteStream::WriteGathered(const void* first, size_t firstSize,
                                                  const void* second, size_t secondSize,
                                                  size_t& transferred)
{
    // Both pieces go down in one call, under one writeTimeout and with one count for the two,
    // where two calls of Write could each wait the full timeout.
    return ToByteStreamStatus(Platform::Sockets::WriteSocketGathered(
        socket, first, firstSize, second, secondSize, writeTimeout, wake, transferred));
}

double CSocketByteStream::GetLeastRoundTripMs() const
{
    // The figure is passed on as the socket layer gives it, with neither a timeout nor the wake-up
    // involved.
    return Platform::Sockets::GetLeastRoundTripMs(socket);
}

} // namespace Mirren::Audio::IO::TCPIO
