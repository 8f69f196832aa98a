// MPEG audio frame headers: validity, matching and frame size.
#include "Mirren/Audio/IO/Mp3Header.h"

#include "Mirren/Audio/IO/Mp3Tables.h"

#include <cstring>

namespace Mirren::Audio
{

// Turns the four header bytes into checked fields, a frame size and, for Layer III, the frame
// count a tag declares. Validity comes first: ParseMp3Header does no checking of its own, so its
// callers pass bytes that IsValidMp3Header or Mp3HeadersMatch has accepted. The parsed header then
// feeds GetMp3FrameBytes, which divides by its sample rate, and ReadMp3DeclaredFrameCount, which
// derives the tag's place from it. Nothing is kept between calls.
bool IsValidMp3Header(const uint8_t* bytes) noexcept
{
    if (bytes[0] != 0xFF)
        return false;
    // Top four bits: sync and MPEG-1 or MPEG-2; 0xE2/0xE3 is MPEG-2.5 Layer III.
    const bool isMpeg12 = (bytes[1] & 0xF0) == 0xF0;
    const bool isMpeg25Layer3 = (bytes[1] & 0xFE) == 0xE2;
    if (!isMpeg12 && !isMpeg25Layer3)
        return false;
    if ((bytes[1] & 0x06) == 0)
        return false;
    if ((bytes[2] >> 4) == 15)
        return false;
    return ((bytes[2] >> 2) & 3) != 3;
}

bool Mp3HeadersMatch(const uint8_t* first, const uint8_t* second) noexcept
{
    if (!IsValidMp3Header(second))
        return false;
    // The mask leaves out the protection bit, so a frame with a CRC can follow one without.
    if (((first[1] ^ second[1]) & 0xFE) != 0)
        return false;
    if (((first[2] ^ second[2]) & 0x0C) != 0)
        return false;
    return ((first[2] & 0xF0) == 0) == ((second[2] & 0xF0) == 0);
}

CMp3Header ParseMp3Header(const uint8_t* bytes) noexcept
{
    CMp3Header header;
    // The layer code runs backwards: 3 is Layer I, 2 is Layer II, 1 is Layer III. A second byte of
    // 0xFB holds code 1, hence 4 - 1 = 3.
    header.layer = 4 - ((bytes[1] >> 1) & 3);
    const bool isMpeg1 = (bytes[1] & 0x08) != 0;
    const bool isMpeg25 = (bytes[1] & 0x10) == 0;
    header.isLsf = !isMpeg1;
    header.hasCrc = (bytes[1] & 1) == 0;
    header.bitRateIndex = bytes[2] >> 4;
    header.bitRateKbps = Mp3Tables::GetBitRateKbps(header.isLsf, header.layer, header.bitRateIndex);
    // Three rates per version: 0 to 2 for MPEG-1, 3 to 5 for MPEG-2, 6 to 8 for MPEG-2.5.
    header.rateTableIndex = ((bytes[2] >> 2) & 3) + (isMpeg1 ? 0u : isMpeg25 ? 6u : 3u);
    header.sampleRate = Mp3Tables::GetSampleRate(header.rateTableIndex);
    header.hasPadding = (bytes[2] & 2) != 0;
    header.mode = bytes[3] >> 6;
    header.modeExtension = (bytes[3] >> 4) & 3;
    header.channels = header.mode == 3 ? 1 : 2;
    header.samplesPerFrame = header.layer == 1 ? 384 : (header.layer == 3 && header.isLsf) ? 576
                                                                                           : 1152;
    return header;
}

unsigned GetMp3FrameBytes(const CMp3Header& header, unsigned freeFormatBytes) noexcept
{
    if (header.IsFreeFormat())
        return freeFormatBytes == 0 ? 0 : freeFormatBytes + header.GetPaddingBytes();
    // Samples / 8 × 1000 gives the factor 125. Layer III at 128 kbps and 44100 Hz: 1152 × 128 ×
    // 125 / 44100 = 417, or 418 with padding.
    unsigned bytes = header.samplesPerFrame * header.bitRateKbps * 125 / header.sampleRate;
    if (header.layer == 1)
        bytes &= ~3u;
    return bytes + header.GetPaddingBytes();
}

namespace
{

// Tag layouts written by encoders into the first frame of a stream: "Xing"/"Info" after the side
// information, with a flags word whose bit 0 announces the frame count that follows it; "VBRI"
// 32 bytes after the header, with the count 14 bytes into the tag. Big-endian throughout.
constexpr uint32_t kXingHasFrames = 1;
constexpr size_t kXingFramesOffset = 8;
constexpr size_t kVbriOffset = 36;
constexpr size_t kVbriFramesOffset = 14;

[[nodiscard]] uint32_t GetBigEndian32(const uint8_t* bytes) noexcept
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

} // namespace

uint32_t ReadMp3DeclaredFrameCount(const uint8_t* frame, size_t frameBytes) noexcept
{
    if (frame == nullptr || frameBytes < kMp3HeaderBytes || !IsValidMp3Header(frame))
        return 0;
    const CMp3Header header = ParseMp3Header(frame);
    if (header.layer != 3)
        return 0;
    const bool isMono = header.mode == 3;
    const size_t sideInfoBytes = header.isLsf ? (isMono ? 9 : 17) : (isMono ? 17 : 32);
    // MPEG-1 stereo without a CRC puts the tag at 4 + 32 = 36; a CRC moves it on by 2.
    const size_t xing = kMp3HeaderBytes + (header.hasCrc ? 2 : 0) + sideInfoBytes;
    if (xing + kXingFramesOffset + 4 <= frameBytes &&
        (std::memcmp(frame + xing, "Xing", 4) == 0 || std::memcmp(frame + xing, "Info", 4) == 0))
    {
        // A tag without a count ends the search here; VBRI is not tried.
        if ((GetBigEndian32(frame + xing + 4) & kXingHasFrames) == 0)
            return 0;
        return GetBigEndian32(frame + xing + kXingFramesOffset);
    }
    if (kVbriOffset + kVbriFramesOffset + 4 <= frameBytes &&
        std::memcmp(frame + kVbriOffset, "VBRI", 4) == 0)
        return GetBigEndian32(frame + kVbriOffset + kVbriFramesOffset);
    return 0;
}

} // namespace Mirren::Audio
