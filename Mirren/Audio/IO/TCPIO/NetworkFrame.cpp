// Frame transfer over a byte stream that may move fewer bytes than asked at every call.
#include "Mirren/Audio/IO/TCPIO/NetworkFrame.h"

#include "Mirren/Audio/IO/TCPIO/NetworkByteStream.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

using Clock = std::chrono::steady_clock;

// The time a frame has, counted from its first byte; without a limit it never runs out.
class CFrameTime
{
public:
    explicit CFrameTime(std::optional<Clock::duration> limit) : limit(limit) {}
    void Start()
    {
        if (limit && !deadline)
            deadline = Clock::now() + *limit;
    }
    [[nodiscard]] bool IsOver() const { return deadline && Clock::now() >= *deadline; }
    [[nodiscard]] bool WasOver() const { return isOver; }
    void MarkOver() { isOver = true; }

private:
    std::optional<Clock::duration> limit;
    std::optional<Clock::time_point> deadline;
    bool isOver = false;
};

// Moves exactly size bytes. Interruptions are tried again at once; timeouts up to retries more
// times in a row (progress starts the count again); anything else ends the transfer.
template<class Transfer>
[[nodiscard]] bool TransferExactly(Transfer&& transfer, size_t size, int retries,
                                   CFrameTime* frameTime = nullptr)
{
    size_t done = 0;
    int timeoutsLeft = retries;
    while (done < size)
    {
        if (frameTime != nullptr && frameTime->IsOver())
        {
            frameTime->MarkOver();
            return false;
        }
        size_t moved = 0;
        const ByteStreamStatus status = transfer(done, size - done, moved);
        if (status == ByteStreamStatus::Interrupted)
            continue;
        if (status == ByteStreamStatus::TimedOut && timeoutsLeft > 0)
        {
            --timeoutsLeft;
            continue;
        }
        // A stream that reports success without moving bytes, or more than asked, would loop
        // forever or overrun the buffer: it is treated as broken.
        if (status != ByteStreamStatus::Done || moved == 0 || moved > size - done)
            return false;
        done += moved;
        timeoutsLeft = retries;
        if (frameTime != nullptr)
            frameTime->Start();
    }
    return true;
}

[[nodiscard]] bool ReadExactly(INetworkByteStream& stream, uint8_t* buffer, size_t size,
                               int retries, CFrameTime& frameTime)
{
    return TransferExactly([&](size_t offset, size_t count, size_t& moved)
                           { return stream.Read(buffer + offset, count, moved); },
                           size, retries, &frameTime);
}

[[nodiscard]] int ReadFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload, int retries,
                            CFrameTime& frameTime);

// Moves the header and then the payload, both in the transfers that start in the header, so that
// a frame leaves in one piece: its header never travels in a packet of its own.
[[nodiscard]] bool WriteFrameExactly(INetworkByteStream& stream, const uint8_t* header,
                                     const uint8_t* payload, size_t size)
{
    return TransferExactly(
        [&](size_t offset, size_t count, size_t& moved)
        {
            if (offset < kNetworkFrameHeaderBytes)
                return stream.WriteGathered(header + offset, kNetworkFrameHeaderBytes - offset,
                                            payload, size, moved);
            return stream.Write(payload + (offset - kNetworkFrameHeaderBytes), count, moved);
        },
        kNetworkFrameHeaderBytes + size, 0);
}

} // namespace

int WriteNetworkFrame(INetworkByteStream& stream, const void* payload, size_t size)
{
    if (size == 0 || payload == nullptr)
        return 0;
    if (size > kMaxNetworkFramePayloadBytes)
        return kNetworkFrameFailed;
    uint8_t header[kNetworkFrameHeaderBytes];
    std::memcpy(header, kNetworkFrameMagic, sizeof(kNetworkFrameMagic));
    const uint64_t length = size;
    for (size_t index = 0; index < 8; ++index)
        header[kNetworkFrameLengthOffset + index] = static_cast<uint8_t>(length >> (8 * index));
    if (!WriteFrameExactly(stream, header, static_cast<const uint8_t*>(payload), size))
        return kNetworkFrameFailed;
    return static_cast<int>(size);
}

int ReadNetworkFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload, int retries)
{
    CFrameTime frameTime(std::nullopt);
    return ReadFrame(stream, payload, retries, frameTime);
}

int ReadNetworkFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload, int retries,
                     Clock::duration timeLimit)
{
    CFrameTime frameTime(timeLimit);
    const int result = ReadFrame(stream, payload, retries, frameTime);
    return result == kNetworkFrameFailed && frameTime.WasOver() ? kNetworkFrameLate : result;
}

namespace
{

int ReadFrame(INetworkByteStream& stream, std::vector<uint8_t>& payload, int retries,
              CFrameTime& frameTime)
{
    payload.clear();
    retries = std::max(retries, 0);
    uint8_t header[kNetworkFrameHeaderBytes];
    if (!ReadExactly(stream, header, sizeof(header), retries, frameTime))
        return kNetworkFrameFailed;
    if (std::memcmp(header, kNetworkFrameMagic, sizeof(kNetworkFrameMagic)) != 0)
        return kNetworkFrameBadMagic;
    // All 64 bits count: a length whose high half is set is refused, not read modulo 2^32.
    uint64_t length = 0;
    for (size_t index = 0; index < 8; ++index)
        length |= uint64_t{header[kNetworkFrameLengthOffset + index]} << (8 * index);
    if (length == 0)
        return 0;
    if (length > kMaxNetworkFramePayloadBytes)
        return kNetworkFrameTooLong;
    // The payload grows with what really arrives, through a scratch piece: a peer that
    // announces much and sends little makes the reader hold only what it sent.
    uint8_t chunk[kNetworkFrameChunkBytes];
    for (uint64_t offset = 0; offset < length; offset += kNetworkFrameChunkBytes)
    {
        const size_t chunkBytes =
            static_cast<size_t>(std::min<uint64_t>(length - offset, kNetworkFrameChunkBytes));
        if (!ReadExactly(stream, chunk, chunkBytes, retries, frameTime))
        {
            payload.clear();
            return kNetworkFrameFailed;
        }
        payload.insert(payload.end(), chunk, chunk + chunkBytes);
    }
    return static_cast<int>(length);
}

} // namespace

} // namespace Mirren::Audio::IO::TCPIO
