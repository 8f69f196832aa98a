// The byte stream that network frames travel over: a connection's socket, or a scripted stream
// in tests, seen through one read and one write of a few bytes at a time.
#pragma once

#include <cstddef>

namespace Mirren::Audio::IO::TCPIO
{

// The outcome of one transfer. Only Done moves bytes; Interrupted asks the caller to try again
// at once; TimedOut, Closed and Failed end the exchange.
enum class ByteStreamStatus
{
    Done,
    Interrupted,
    TimedOut,
    Closed,
    Failed,
};

// One connection, used by one thread at a time. Each call waits at most the stream's own
// timeout (set by whoever opened it) and may move fewer bytes than asked: short transfers are
// legal, callers loop. A read never consumes bytes past the size it was given, so that a frame's
// reader leaves the next frame untouched.
class INetworkByteStream
{
public:
    // Done with 1 to size bytes in transferred; any other status with transferred 0.
    [[nodiscard]] virtual ByteStreamStatus Read(void* buffer, size_t size, size_t& transferred) = 0;
    // Done with 1 to size bytes in transferred; any other status with transferred 0.
    [[nodiscard]] virtual ByteStreamStatus Write(const void* data, size_t size,
                                                 size_t& transferred) = 0;
    // The same for the bytes of first followed by those of second, in one transfer where the
    // stream can gather them (a frame's header and its payload leave in the same packets). Done
    // with 1 to firstSize + secondSize bytes; this default moves only bytes of first, a legal
    // short transfer. firstSize is at least 1.
    [[nodiscard]] virtual ByteStreamStatus WriteGathered(const void* first, size_t firstSize,
                                                         const void* second, size_t secondSize,
                                                         size_t& transferred)
    {
        (void)second;
        (void)secondSize;
        return Write(first, firstSize, transferred);
    }
    // The least round trip the transport measured on the connection from its own
    // acknowledgements, in ms; -1 where it measures none (this default).
    [[nodiscard]] virtual double GetLeastRoundTripMs() const { return -1.0; }
    virtual ~INetworkByteStream() {}
};

} // namespace Mirren::Audio::IO::TCPIO
