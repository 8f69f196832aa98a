// The frames that carry every message between a sender and a receiver over TCP: a 12-byte
// header (magic "Mncp", then the payload length as a little-endian 64-bit integer) and the
// payload.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

class INetworkByteStream;

inline constexpr size_t kNetworkFrameHeaderBytes = 12;
inline constexpr uint8_t kNetworkFrameMagic[4] = {'M', 'n', 'c', 'p'};
// Where the header's length begins.
inline constexpr size_t kNetworkFrameLengthOffset = 4;
// Payloads are read in pieces of at most this size.
inline constexpr size_t kNetworkFrameChunkBytes = 4096;
// The longest payload either side accepts: far above the largest message a sender builds (a
// block of 4096 samples on 64 channels as plain floats is about 1 MiB), low enough that a
// peer's length can never make the reader allocate much.
inline constexpr uint64_t kMaxNetworkFramePayloadBytes = uint64_t{16} << 20;

// Results of ReadNetworkFrame below 0. After any of them the stream is out of step with the
// frames (part of a frame may remain unread): the caller closes the connection.
// A timeout (after the retries), an error, the peer's close or a payload cut short.
inline constexpr int kNetworkFrameFailed = -1;
// The header did not start with the magic: the stream is not a frame stream, or lost its place.
inline constexpr int kNetworkFrameBadMagic = -2;
// The header announced a payload above kMaxNetworkFramePayloadBytes; nothing was allocated.
inline constexpr int kNetworkFrameTooLong = -3;
// The frame was not whole within the time allowed from its first byte.
inline constexpr int kNetworkFrameLate = -4;

// Writes one frame: the header and the payload gathered into one write (INetworkByteStream::
// WriteGathered), looped until complete over short writes and interruptions, so that a frame
// takes the fewest packets its length allows. Returns the payload
// length; 0 for an empty payload (nothing is written: no message is empty); -1 for a payload
// above kMaxNetworkFramePayloadBytes (nothing written) or when a write timed out, failed or met
// the peer's close (the frame may be partly sent: the caller closes the connection).
[[nodiscard]] int WriteNetworkFrame(INetworkByteStream& stream, const void* payload, size_t size);

// Reads one frame into payload, which is emptied first. Returns the payload length (the payload
// then holds exactly the frame's bytes); 0 for a frame with an empty payload; one of the
// negative results above, with payload left empty (nothing half-read is returned). Reads loop
// over short transfers and interruptions; a read that times out is tried again up to retries
// more times before the frame fails. The length is checked against the cap before anything is
// read, and the payload grows only with the bytes that arrive: a hostile length allocates
// nothing.
[[nodiscard]] int ReadNetworkFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload,
                                   int retries);
// As above, and the frame must be whole within timeLimit of its first byte: a peer that trickles
// its bytes cannot hold the reader by resetting the retries. The time is looked at before every
// read, each of which waits at most the stream's timeout; a frame past it is kNetworkFrameLate.
[[nodiscard]] int ReadNetworkFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload,
                                   int retries, std::chrono::steady_clock::duration timeLimit);

} // namespace Mirren::Audio::IO::TCPIO
