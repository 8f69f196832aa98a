// Frames gathered from the bytes a socket has, without waiting for the rest: for a connection
// read only when it has something, beside others on one thread.
#pragma once

#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Mirren::Audio::IO::TCPIO
{

// The same checks as ReadNetworkFrame: the magic, and the length against a cap before anything
// is kept; the payload grows only with the bytes that came.
class CNetworkFrameAssembler
{
public:
    enum class Result
    {
        // The bytes given end inside a frame.
        NeedMore,
        // A whole frame is in GetPayload; the bytes after it were not taken.
        Frame,
        // Not a frame stream, or a frame longer than the cap: the connection is out of use.
        Refused,
    };

    explicit CNetworkFrameAssembler(uint64_t maxPayloadBytes) : maxPayloadBytes(maxPayloadBytes) {}

    // Takes bytes from data up to the end of the frame they continue; taken tells how many.
    [[nodiscard]] Result Feed(const uint8_t* data, size_t size, size_t& taken);
    // The payload of the frame Feed last completed, until the next Feed.
    [[nodiscard]] const std::vector<uint8_t>& GetPayload() const noexcept { return payload; }
    // The bytes of a frame begun and not complete (its header included), in the order they
    // came; the assembler starts again from nothing.
    [[nodiscard]] std::vector<uint8_t> TakePartial();

private:
    const uint64_t maxPayloadBytes;
    uint8_t header[kNetworkFrameHeaderBytes] = {};
    size_t headerBytes = 0;
    uint64_t length = 0;
    std::vector<uint8_t> payload;
    bool isComplete = false;
};

} // namespace Mirren::Audio::IO::TCPIO
