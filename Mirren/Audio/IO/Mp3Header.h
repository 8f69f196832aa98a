// The 4-byte MPEG audio frame header: validity, matching between consecutive frames and frame
// size, as the frame search and the frame decoder both need them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Mirren::Audio
{

// Bytes of the frame header itself, before any CRC or side information.
constexpr size_t kMp3HeaderBytes = 4;

struct CMp3Header
{
    unsigned layer = 0; // 1, 2 or 3
    bool isLsf = false; // MPEG-2 or MPEG-2.5: half the granules, other tables
    bool hasCrc = false;
    unsigned bitRateIndex = 0; // 0 is free format
    unsigned bitRateKbps = 0;
    unsigned rateTableIndex = 0; // 0 to 8, see Mp3Tables::GetSampleRate
    unsigned sampleRate = 0;
    bool hasPadding = false;
    unsigned mode = 0; // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    unsigned modeExtension = 0;
    unsigned channels = 0;
    unsigned samplesPerFrame = 0;

    [[nodiscard]] bool IsFreeFormat() const noexcept { return bitRateIndex == 0; }
    [[nodiscard]] unsigned GetPaddingBytes() const noexcept
    {
        return hasPadding ? (layer == 1 ? 4u : 1u) : 0u;
    }
};

// Sync word, a version the layer allows (MPEG-2.5 only for Layer III), a layer, a bit-rate index
// other than 15 and a sample-rate index other than 3.
[[nodiscard]] bool IsValidMp3Header(const uint8_t* bytes) noexcept;

// Consecutive frames keep version, layer, sample rate and free format (or not); bit rate,
// padding, channel mode and protection may change. The second must itself be valid.
[[nodiscard]] bool Mp3HeadersMatch(const uint8_t* first, const uint8_t* second) noexcept;

// The fields of a valid header.
[[nodiscard]] CMp3Header ParseMp3Header(const uint8_t* bytes) noexcept;

// The frame count that a Xing, Info or VBRI tag in a Layer III frame of frameBytes bytes (header
// included) declares for its stream; 0 when the frame holds no tag or the tag no count.
[[nodiscard]] uint32_t ReadMp3DeclaredFrameCount(const uint8_t* frame, size_t frameBytes) noexcept;

// Frame size in bytes, padding included; a free-format frame takes freeFormatBytes (0 while not
// known, which gives 0).
[[nodiscard]] unsigned GetMp3FrameBytes(const CMp3Header& header,
                                        unsigned freeFormatBytes) noexcept;

} // namespace Mirren::Audio
