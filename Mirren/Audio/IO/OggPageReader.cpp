// Ogg pages for the FLAC decoder: capture search, CRC-32, logical stream selection.
#include "Mirren/Audio/IO/OggPageReader.h"

#include <array>
#include <cstring>

namespace Mirren::Audio
{

namespace
{

// Ogg page checksum: polynomial 0x04C11DB7, most significant bit first, initial value 0, no
// final inversion.
constexpr std::array<uint32_t, 256> MakeCrc32Table()
{
    std::array<uint32_t, 256> table = {};
    for (uint32_t index = 0; index < 256; ++index)
    {
        uint32_t crc = index << 24;
        // Eight shifts push the index byte out of the top of the register. Index 1 starts as
        // 0x01000000, reaches 0x80000000 after seven shifts, and the eighth leaves 0x04C11DB7.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table[index] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();

// Passing an earlier result as crc continues the sum, so a page can be checked in pieces as long
// as they come in stream order.
[[nodiscard]] uint32_t UpdateCrc32(uint32_t crc, const uint8_t* bytes, uint32_t count) noexcept
{
    for (uint32_t index = 0; index < count; ++index)
        crc = (crc << 8) ^ kCrc32Table[((crc >> 24) ^ bytes[index]) & 0xFF];
    return crc;
}

// Assembled byte by byte, so neither the alignment of the source nor the byte order of the host
// matters.
[[nodiscard]] uint32_t LoadLittleEndian32(const uint8_t* bytes) noexcept
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// Page header fields (byte offsets).
constexpr uint32_t kHeaderTypeAt = 5;
constexpr uint32_t kSerialNumberAt = 14;
constexpr uint32_t kChecksumAt = 22;
constexpr uint32_t kSegmentCountAt = 26;
constexpr uint8_t kBeginningOfStream = 0x02;

// The first packet of the Ogg FLAC mapping: 0x7F "FLAC", major and minor version, the count of
// header packets, "fLaC", then the STREAMINFO block with its 4-byte header.
constexpr uint32_t kFlacFirstPacketBytes = 51;
constexpr uint8_t kFlacPacketType = 0x7F;
constexpr uint8_t kFlacMappingMajor = 1;
constexpr uint32_t kMappingMajorAt = 5;
constexpr uint32_t kMarkerAt = 9;
constexpr uint32_t kBlockHeaderAt = 13;
// The block header's 4 bytes follow offset 13, and 17 + 34 gives the 51 bytes of the whole packet.
constexpr uint32_t kStreamInfoAt = 17;

} // namespace

// A short read counts as failure, and the bytes it did consume are not given back.
bool COggPageReader::ReadOuter(void* destination, uint32_t byteCount) noexcept
{
    return read(userData, destination, byteCount) == byteCount;
}

bool COggPageReader::SkipOuter(uint32_t byteCount) noexcept
{
    // Callers pass a page's bodyBytes, at most 65025, so the cast to a signed offset cannot
    // overflow.
    return byteCount == 0 || seek(userData, static_cast<int32_t>(byteCount), kWavSeekFromCurrent);
}

bool COggPageReader::ReadPageHeader() noexcept
{
    uint8_t* capture = header.bytes;
    if (!ReadOuter(capture, 4))
        return false;
    // Garbage between pages is passed over a byte at a time.
    while (std::memcmp(capture, "OggS", 4) != 0)
    {
        // Keeping the last three bytes finds a pattern that starts inside a failed match: "OOgg"
        // followed by "S" becomes "OggS". The ranges overlap, hence memmove.
        std::memmove(capture, capture + 1, 3);
        if (!ReadOuter(capture + 3, 1))
            return false;
    }
    return ReadHeaderAfterCapture();
}

bool COggPageReader::ReadHeaderAfterCapture() noexcept
{
    // On the Open path the four capture bytes were consumed before this class was called. They are
    // restored because the checksum covers them.
    std::memcpy(header.bytes, "OggS", 4);
    if (!ReadOuter(header.bytes + 4, kHeaderBytes - 4))
        return false;
    // The count is a single byte, so it cannot exceed the 255 entries of segmentTable.
    const uint32_t segmentCount = header.bytes[kSegmentCountAt];
    if (!ReadOuter(header.segmentTable, segmentCount))
        return false;
    header.headerType = header.bytes[kHeaderTypeAt];
    header.serialNumber = LoadLittleEndian32(header.bytes + kSerialNumberAt);
    header.checksum = LoadLittleEndian32(header.bytes + kChecksumAt);
    // The body length is the sum of the segment sizes, at most 255 × 255, which is exactly the
    // capacity of body.
    header.bodyBytes = 0;
    for (uint32_t index = 0; index < segmentCount; ++index)
        header.bodyBytes += header.segmentTable[index];
    // The checksum is defined over the page with its own field set to zero. Working on a copy
    // leaves header.bytes as read.
    uint8_t zeroedHeader[kHeaderBytes];
    std::memcpy(zeroedHeader, header.bytes, kHeaderBytes);
    std::memset(zeroedHeader + kChecksumAt, 0, 4);
    // Header and segment table are summed now; ReadNextPage adds the body and compares the result.
    runningCrc = UpdateCrc32(0, zeroedHeader, kHeaderBytes);
    runningCrc = UpdateCrc32(runningCrc, header.segmentTable, segmentCount);
    return true;
}

COggPageReader::EPage COggPageReader::ReadNextPage() noexcept
{
    for (;;)
    {
        if (!ReadPageHeader())
            return EPage::kEnd;
        // Pages of other logical streams are skipped by seeking, without a checksum test.
        if (header.serialNumber != flacSerialNumber)
        {
            if (!SkipOuter(header.bodyBytes))
                return EPage::kEnd;
            continue;
        }
        // Cleared before body is overwritten, so a failed read or checksum leaves no bytes to
        // serve.
        bodyBytes = 0;
        bodyRemaining = 0;
        if (!ReadOuter(body, header.bodyBytes))
            return EPage::kEnd;
        if (UpdateCrc32(runningCrc, body, header.bodyBytes) != header.checksum)
            return EPage::kBadCrc;
        bodyBytes = header.bodyBytes;
        bodyRemaining = bodyBytes;
        return EPage::kGood;
    }
}

bool COggPageReader::NextPage(bool isFailingOnBadPage) noexcept
{
    bool isBadPageMet = false;
    for (;;)
    {
        switch (ReadNextPage())
        {
        case EPage::kGood:
            // In the failing mode the good page is already loaded when false is returned, so a
            // following Read starts with its first byte.
            return !(isFailingOnBadPage && isBadPageMet);
        case EPage::kBadCrc:
            isBadPageMet = true;
            break;
        case EPage::kEnd:
            return false;
        }
    }
}

// Leaves the reader just after the FLAC stream's first page, with flacSerialNumber set for
// ReadNextPage to filter on.
bool COggPageReader::FindFlacPage(uint8_t (&blockHeader)[4],
                                  uint8_t (&streamInfo)[kStreamInfoBytes]) noexcept
{
    // The beginning pages are read whole and not CRC-checked; the FLAC one must be among them.
    if (!ReadHeaderAfterCapture())
        return false;
    for (;;)
    {
        // The search ends at the first page without the beginning-of-stream flag.
        if ((header.headerType & kBeginningOfStream) == 0)
            return false;
        if (!ReadOuter(body, header.bodyBytes))
            return false;
        // The length is compared first, so the later comparisons look only at bytes of this page
        // and not at leftovers in body.
        const bool isFlac = header.bodyBytes == kFlacFirstPacketBytes &&
                            body[0] == kFlacPacketType && std::memcmp(body + 1, "FLAC", 4) == 0;
        if (isFlac)
            break;
        if (!ReadPageHeader())
            return false;
    }
    if (body[kMappingMajorAt] != kFlacMappingMajor || std::memcmp(body + kMarkerAt, "fLaC", 4) != 0)
        return false;
    std::memcpy(blockHeader, body + kBlockHeaderAt, 4);
    // The top bit is the last-metadata-block flag; it is masked off here but still reaches the
    // caller in blockHeader.
    const uint32_t blockType = blockHeader[0] & 0x7F;
    // The length is 24 bits, most significant byte first: 00 00 22 hex is the required 34.
    const uint32_t blockBytes = (static_cast<uint32_t>(blockHeader[1]) << 16) |
                                (static_cast<uint32_t>(blockHeader[2]) << 8) | blockHeader[3];
    if (blockType != 0 || blockBytes != kStreamInfoBytes)
        return false;
    std::memcpy(streamInfo, body + kStreamInfoAt, kStreamInfoBytes);
    flacSerialNumber = header.serialNumber;
    // The contents of this page went out through the two arrays, so the first Read or Skip must
    // fetch a new page.
    bodyBytes = 0;
    bodyRemaining = 0;
    return true;
}

bool COggPageReader::Open(WavReadCallback readCallback, WavSeekCallback seekCallback,
                          void* callbackUserData, uint8_t (&blockHeader)[4],
                          uint8_t (&streamInfo)[kStreamInfoBytes]) noexcept
{
    read = readCallback;
    seek = seekCallback;
    userData = callbackUserData;
    if (read == nullptr || seek == nullptr)
        return false;
    return FindFlacPage(blockHeader, streamInfo);
}

uint64_t COggPageReader::Read(void* destination, uint64_t byteCount) noexcept
{
    auto* target = static_cast<uint8_t*>(destination);
    uint64_t delivered = 0;
    while (delivered < byteCount)
    {
        // Dropped pages are not reported here; the bytes simply continue with the next good page.
        // A good page with an empty body takes nothing and the loop fetches another.
        if (bodyRemaining == 0 && !NextPage(false))
            break;
        const uint64_t wanted = byteCount - delivered;
        const uint32_t taken =
            wanted < bodyRemaining ? static_cast<uint32_t>(wanted) : bodyRemaining;
        // The read position is derived from the two counters: with 100 body bytes and 30
        // remaining, copying starts at offset 70.
        std::memcpy(target + delivered, body + (bodyBytes - bodyRemaining), taken);
        bodyRemaining -= taken;
        delivered += taken;
    }
    return delivered;
}

// Uses up page bodies as Read does, but without copying. The pages passed over are still read and
// checked, and a bad one ends the skip with false. A count of 0 succeeds without touching the
// stream.
bool COggPageReader::Skip(uint64_t byteCount) noexcept
{
    uint64_t skipped = 0;
    while (skipped < byteCount)
    {
        if (bodyRemaining == 0 && !NextPage(true))
            return false;
        const uint64_t wanted = byteCount - skipped;
        const uint32_t taken =
            wanted < bodyRemaining ? static_cast<uint32_t>(wanted) : bodyRemaining;
        bodyRemaining -= taken;
        skipped += taken;
    }
    return true;
}

} // namespace Mirren::Audio
