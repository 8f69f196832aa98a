/*
 * Rebuilds frames from pieces of any size, keeping its place between calls. Feed fills the header
 * first, checks it once it is whole, then grows the payload to the announced length. One call
 * stops at a frame's end, so the caller feeds the remaining bytes again.
 */
#include "Mirren/Audio/IO/TCPIO/NetworkFrameAssembler.h"

#include <algorithm>
#include <cstring>

namespace Mirren::Audio::IO::TCPIO
{

CNetworkFrameAssembler::Result CNetworkFrameAssembler::Feed(const uint8_t* data, size_t size,
                                                            size_t& taken)
{
    taken = 0;
    if (isComplete)
    {
        isComplete = false;
        headerBytes = 0;
        payload.clear();
    }
    if (headerBytes < sizeof(header))
    {
        const size_t part = std::min(size, sizeof(header) - headerBytes);
        std::memcpy(header + headerBytes, data, part);
        headerBytes += part;
        taken += part;
        if (headerBytes < sizeof(header))
            return Result::NeedMore;
        if (std::memcmp(header, kNetworkFrameMagic, sizeof(kNetworkFrameMagic)) != 0)
            return Result::Refused;
        length = 0;
        for (size_t index = 0; index < 8; ++index)
            length |= uint64_t{header[kNetworkFrameLengthOffset + index]} << (8 * index);
        if (length > maxPayloadBytes)
            return Result::Refused;
    }
    // With a length of 100 and 96 bytes held, a piece of 10 gives 4 here and leaves 6 to the
    // caller. A length of 0 completes the frame at once.
    const size_t part = static_cast<size_t>(
        std::min<uint64_t>(size - taken, length - static_cast<uint64_t>(payload.size())));
    payload.insert(payload.end(), data + taken, data + taken + part);
    taken += part;
    if (payload.size() < length)
        return Result::NeedMore;
    isComplete = true;
    return Result::Frame;
}

std::vector<uint8_t> CNetworkFrameAssembler::TakePartial()
{
    std::vector<uint8_t> partial;
    // A finished frame is not partial: it is dropped and the result is empty.
    if (!isComplete)
    {
        partial.assign(header, header + headerBytes);
        partial.insert(partial.end(), payload.begin(), payload.end());
    }
    isComplete = false;
    headerBytes = 0;
    payload.clear();
    return partial;
}

} // namespace Mirren::Audio::IO::TCPIO
