// The Ogg page layer under the FLAC decoder: finds the FLAC logical stream of an Ogg physical
// stream and serves the bodies of its pages as one byte stream, checking each page's CRC-32.
#pragma once

#include "Mirren/Audio/IO/WavFormat.h"

#include <cstdint>

namespace Mirren::Audio
{

// Packet boundaries are not tracked: the FLAC metadata blocks and frames are parsed from the
// concatenated page bodies, and a missing or dropped page shows only as a gap in that stream.
// Owned by one decoder, one thread at a time.
class COggPageReader
{
public:
    static constexpr uint32_t kStreamInfoBytes = 34;

    // Called after the capture pattern "OggS" of the first page has been read through the outer
    // callbacks. Passes over the beginning pages of other codecs up to the FLAC one and delivers
    // the header of its first metadata block (a 34-byte STREAMINFO, or the open fails) and the
    // STREAMINFO itself. False when the stream is not Ogg FLAC or ends first.
    [[nodiscard]] bool Open(WavReadCallback readCallback, WavSeekCallback seekCallback,
                            void* callbackUserData, uint8_t (&blockHeader)[4],
                            uint8_t (&streamInfo)[kStreamInfoBytes]) noexcept;

    // Bytes of the FLAC stream's page bodies; fewer than asked when the physical stream ends.
    // Pages that fail their CRC are dropped.
    uint64_t Read(void* destination, uint64_t byteCount) noexcept;

    // Moves forward over byteCount bytes of page bodies. False when the stream ends first, or
    // when a page met on the way fails its CRC (the reader then stands on the next good page).
    [[nodiscard]] bool Skip(uint64_t byteCount) noexcept;

private:
    static constexpr uint32_t kHeaderBytes = 27;
    static constexpr uint32_t kMaxBodyBytes = 255 * 255;

    enum class EPage
    {
        kGood,
        kBadCrc,
        kEnd,
    };

    struct CPageHeader
    {
        uint8_t bytes[kHeaderBytes] = {};
        uint8_t segmentTable[255] = {};
        uint32_t serialNumber = 0;
        uint32_t checksum = 0;
        uint32_t bodyBytes = 0;
        uint8_t headerType = 0;
    };

    [[nodiscard]] bool ReadOuter(void* destination, uint32_t byteCount) noexcept;
    // Searches for the capture pattern from the current position, then reads the header.
    [[nodiscard]] bool ReadPageHeader() noexcept;
    // The header after its capture pattern, with the segment table and the running CRC-32.
    [[nodiscard]] bool ReadHeaderAfterCapture() noexcept;
    [[nodiscard]] bool SkipOuter(uint32_t byteCount) noexcept;
    [[nodiscard]] EPage ReadNextPage() noexcept;
    // Moves to the next good page; in the failing mode a bad page met on the way is reported
    // after the reader has reached the next good one.
    [[nodiscard]] bool NextPage(bool isFailingOnBadPage) noexcept;
    [[nodiscard]] bool FindFlacPage(uint8_t (&blockHeader)[4],
                                    uint8_t (&streamInfo)[kStreamInfoBytes]) noexcept;

    WavReadCallback read = nullptr;
    WavSeekCallback seek = nullptr;
    void* userData = nullptr;
    uint32_t flacSerialNumber = 0;
    CPageHeader header;
    uint32_t runningCrc = 0;
    uint32_t bodyRemaining = 0;
    uint32_t bodyBytes = 0;
    uint8_t body[kMaxBodyBytes] = {};
};

} // namespace Mirren::Audio
