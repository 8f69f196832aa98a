// Frame finding (fast path after a known frame, full search with a ten-frame confirmation
// otherwise, free-format size discovery) and the dispatch to the layers.
#include "Mirren/Audio/IO/Mp3FrameDecoder.h"

#include "Mirren/Audio/IO/Mp3Header.h"

#include <cstring>

namespace Mirren::Audio
{

namespace
{

constexpr unsigned kConfirmingFrames = 10;
constexpr size_t kMaxFreeFormatBytes = 2303;

} // namespace

void CMp3FrameDecoder::Reset() noexcept
{
    for (auto& channel : overlap)
        for (float& value : channel)
            value = 0.0f;
    synthesis.Reset();
    reservoirBytes = 0;
    freeFormatBytes = 0;
    std::memset(lastHeader, 0, sizeof(lastHeader));
}

unsigned CMp3FrameDecoder::DecodeFrame(const uint8_t* bytes, size_t byteCount, float* pcm,
                                       CMp3FrameInfo& info) noexcept
{
    info = CMp3FrameInfo{};
    if (bytes == nullptr || byteCount == 0)
        return 0;
    size_t offset = 0;
    unsigned frameBytes = 0;
    bool isFound = false;
    if (lastHeader[0] != 0 && byteCount > kMp3HeaderBytes && Mp3HeadersMatch(lastHeader, bytes))
    {
        // A frame that starts where the one before it ended, with a header that matches it,
        // needs no further confirmation: it is taken when it lies wholly in the bytes, whatever
        // follows it, so that the last frame of a stream with a tag or other bytes after it is
        // delivered. What follows is searched at the next call.
        frameBytes = GetMp3FrameBytes(ParseMp3Header(bytes), static_cast<unsigned>(freeFormatBytes));
        isFound = frameBytes > kMp3HeaderBytes && frameBytes <= byteCount;
    }
    if (!isFound && !FindFrame(bytes, byteCount, offset, frameBytes))
    {
        info.bytesConsumed = static_cast<int32_t>(byteCount);
        return 0;
    }
    const uint8_t* frame = bytes + offset;
    std::memcpy(lastHeader, frame, kMp3HeaderBytes);
    const CMp3Header header = ParseMp3Header(frame);
    info.bytesConsumed = static_cast<int32_t>(offset + frameBytes);
    info.frameBytes = static_cast<int32_t>(frameBytes);
    info.channels = header.channels;
    info.sampleRate = header.sampleRate;
    info.layer = header.layer;
    info.bitRateKbps = header.bitRateKbps;
    if (header.layer == 3)
    {
        const int samples = DecodeLayer3(header, frame, frameBytes, pcm);
        if (samples < 0)
        {
            // The next call searches again, from a cleared state.
            lastHeader[0] = 0;
            return 0;
        }
        return static_cast<unsigned>(samples);
    }
    if (!DecodeLayer12(header, frame, frameBytes, pcm))
    {
        lastHeader[0] = 0;
        return 0;
    }
    return header.samplesPerFrame;
}

bool CMp3FrameDecoder::FindFrame(const uint8_t* bytes, size_t byteCount, size_t& offset,
                                 unsigned& frameBytes) noexcept
{
    Reset();
    for (size_t i = 0; i + kMp3HeaderBytes < byteCount; ++i)
    {
        if (!IsValidMp3Header(bytes + i))
            continue;
        const CMp3Header header = ParseMp3Header(bytes + i);
        if (header.IsFreeFormat() && freeFormatBytes == 0)
            FindFreeFormatBytes(bytes, byteCount, i);
        const unsigned size = GetMp3FrameBytes(header, static_cast<unsigned>(freeFormatBytes));
        const bool fitsExactly = i == 0 && size == byteCount;
        if (size > kMp3HeaderBytes && (fitsExactly || IsConfirmed(bytes, byteCount, i, size)))
        {
            offset = i;
            frameBytes = size;
            return true;
        }
        freeFormatBytes = 0;
    }
    return false;
}

bool CMp3FrameDecoder::IsConfirmed(const uint8_t* bytes, size_t byteCount, size_t offset,
                                   unsigned frameBytes) const noexcept
{
    if (offset + frameBytes > byteCount)
        return false;
    const uint8_t* first = bytes + offset;
    size_t position = offset + frameBytes;
    for (unsigned n = 0; n < kConfirmingFrames; ++n)
    {
        if (position + kMp3HeaderBytes > byteCount)
            return n > 0;
        if (!Mp3HeadersMatch(first, bytes + position))
            return false;
        const unsigned next = GetMp3FrameBytes(ParseMp3Header(bytes + position),
                                               static_cast<unsigned>(freeFormatBytes));
        if (next <= kMp3HeaderBytes)
            return false;
        position += next;
    }
    return true;
}

void CMp3FrameDecoder::FindFreeFormatBytes(const uint8_t* bytes, size_t byteCount,
                                           size_t offset) noexcept
{
    const uint8_t* first = bytes + offset;
    const unsigned firstPadding = ParseMp3Header(first).GetPaddingBytes();
    for (size_t k = kMp3HeaderBytes; k <= kMaxFreeFormatBytes; ++k)
    {
        if (offset + 2 * k + kMp3HeaderBytes > byteCount)
            return;
        const uint8_t* second = bytes + offset + k;
        if (!Mp3HeadersMatch(first, second))
            continue;
        // The second frame has the first one's size but its own padding.
        const size_t unpadded = k - firstPadding;
        const size_t nextBytes = unpadded + ParseMp3Header(second).GetPaddingBytes();
        const size_t third = offset + k + nextBytes;
        if (unpadded > kMp3HeaderBytes && third + kMp3HeaderBytes <= byteCount &&
            Mp3HeadersMatch(first, bytes + third))
        {
            freeFormatBytes = static_cast<int32_t>(unpadded);
            return;
        }
    }
}

void CMp3FrameDecoder::KeepReservoir(const uint8_t* mainData, size_t mainDataBytes,
                                     size_t firstUnreadByte) noexcept
{
    size_t keep = firstUnreadByte < mainDataBytes ? mainDataBytes - firstUnreadByte : 0;
    if (keep > kMaxReservoirBytes)
        keep = kMaxReservoirBytes;
    std::memmove(reservoir, mainData + mainDataBytes - keep, keep);
    reservoirBytes = static_cast<int32_t>(keep);
}

} // namespace Mirren::Audio
