// Constant tables of the MPEG-1 and MPEG-2 audio decoder (ISO/IEC 11172-3, 13818-3): bit rates,
// scale-factor bands, Layer II allocations, the synthesis window and the Layer III Huffman codes.
#pragma once

#include <cstdint>

namespace Mirren::Audio::Mp3Tables
{

// Bit rate in kbit/s; index 0 is free format, 15 is never valid. lsf: MPEG-2 or MPEG-2.5.
[[nodiscard]] unsigned GetBitRateKbps(bool isLsf, unsigned layer, unsigned index) noexcept;

// 0 to 8: MPEG-1 44.1, 48, 32 kHz; MPEG-2 22.05, 24, 16 kHz; MPEG-2.5 11.025, 12, 8 kHz.
[[nodiscard]] unsigned GetSampleRate(unsigned rateTableIndex) noexcept;

// Layer III scale-factor band boundaries: 23 long-block (0 to 576) and 14 short-block (0 to 192)
// values for a rate table index.
[[nodiscard]] const uint16_t* GetLongBands(unsigned rateTableIndex) noexcept;
[[nodiscard]] const uint16_t* GetShortBands(unsigned rateTableIndex) noexcept;

// Layer II quantisation classes: levels, bits per code (per sample, or per group of three).
struct CQuantClass
{
    uint16_t levels = 0;
    uint8_t bits = 0;
    bool isGrouped = false;
};

// One Layer II allocation table: bits of each subband's allocation and, per allocation value
// (1 to 2^bits - 1), the quantisation class.
struct CLayer2Allocation
{
    unsigned subbandLimit = 0;
    const uint8_t* allocationBits = nullptr;
    // Row of 16 class numbers per subband; entry 0 is unused (no allocation).
    const uint8_t (*classes)[16] = nullptr;
};

[[nodiscard]] const CQuantClass& GetQuantClass(unsigned classNumber) noexcept;
// The table chosen by the standard from version, rate and bit rate per channel (0 when free).
[[nodiscard]] const CLayer2Allocation& GetLayer2Allocation(bool isLsf, unsigned sampleRate,
                                                           unsigned bitRatePerChannelKbps) noexcept;

// The 512 coefficients of the synthesis window.
[[nodiscard]] const float* GetSynthesisWindow() noexcept;

// Layer III Huffman decoding tables, built once from the code tables on first use.
struct CHuffmanDecodeTable
{
    // Leaf: symbol << 8 | length. Subtable: kSubtableFlag | offset << 8 | index bits.
    const uint32_t* entries = nullptr;
    unsigned rootBits = 0;
    unsigned linBits = 0;
};

inline constexpr uint32_t kSubtableFlag = 0x80000000u;

// Pair tables 0 to 31; null for table 0 (all zero) and the unused 4 and 14.
[[nodiscard]] const CHuffmanDecodeTable* GetPairTable(unsigned index) noexcept;
// Quadruple tables: 0 is table A, 1 is table B.
[[nodiscard]] const CHuffmanDecodeTable& GetQuadTable(unsigned index) noexcept;

// The code tables themselves: hcod and hlen of every x, y (or v, w, x, y) entry, for tests.
struct CHuffmanCodeTable
{
    const uint16_t* codes = nullptr;
    const uint8_t* lengths = nullptr;
    unsigned entryCount = 0;
    unsigned ySize = 0;
};
[[nodiscard]] CHuffmanCodeTable GetPairCodes(unsigned index) noexcept;
[[nodiscard]] CHuffmanCodeTable GetQuadCodes(unsigned index) noexcept;

} // namespace Mirren::Audio::Mp3Tables
