// The MP3 decoder's building blocks: the Huffman code tables typed from the standard (complete
// prefix codes, and every code word decodes to its own entry), header validity, matching and
// frame sizes.
#include "Mirren/Audio/IO/Mp3BitReader.h"
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

using Mp3Tables::CHuffmanCodeTable;
using Mp3Tables::CHuffmanDecodeTable;

// Kraft's sum is exactly 1 for a complete code: a mistyped length moves it.
[[nodiscard]] double KraftSum(const CHuffmanCodeTable& table)
{
    double kraft = 0.0;
    for (unsigned i = 0; i < table.entryCount; ++i)
        kraft += std::ldexp(1.0, -static_cast<int>(table.lengths[i]));
    return kraft;
}

// The pairs of entries where one code word is a prefix of the other ("i prefixes j, "): a
// mistyped code makes one.
[[nodiscard]] std::string PrefixClashes(const CHuffmanCodeTable& table)
{
    std::string clashes;
    for (unsigned i = 0; i < table.entryCount; ++i)
    {
        for (unsigned j = 0; j < table.entryCount; ++j)
        {
            if (i == j || table.lengths[i] > table.lengths[j])
                continue;
            const unsigned shift = table.lengths[j] - table.lengths[i];
            if ((table.codes[j] >> shift) == table.codes[i])
                clashes += std::to_string(i) + " prefixes " + std::to_string(j) + ", ";
        }
    }
    return clashes;
}

// The entries whose code word, followed by other bits, does not decode to the entry or does not
// consume exactly its length ("entry i, ").
[[nodiscard]] std::string MisdecodedEntries(const CHuffmanCodeTable& codes,
                                            const CHuffmanDecodeTable& lookup)
{
    std::string misdecoded;
    for (unsigned i = 0; i < codes.entryCount; ++i)
    {
        const unsigned length = codes.lengths[i];
        // The code word at the top of 4 bytes, then a pattern of ones and zeros.
        const uint32_t word = (uint32_t{codes.codes[i]} << (32 - length)) |
                              (0x5A5A5A5Au >> length);
        const uint8_t bytes[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                  static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
        CMp3BitReader bits(bytes, 4);
        uint32_t entry = lookup.entries[bits.Peek(lookup.rootBits)];
        if ((entry & Mp3Tables::kSubtableFlag) != 0)
        {
            bits.Skip(lookup.rootBits);
            entry = lookup.entries[((entry >> 8) & 0x7FFFFF) + bits.Peek(entry & 0xFF)];
        }
        bits.Skip(entry & 0xFF);
        const unsigned symbol = entry >> 8;
        const unsigned expected =
            codes.ySize == 1 ? i : ((i / codes.ySize) << 4) | (i % codes.ySize);
        if (symbol != expected || bits.GetPosition() != length)
            misdecoded += "entry " + std::to_string(i) + ", ";
    }
    return misdecoded;
}

TEST(Mp3Tables, PairTablesAreCompleteAndDecodeEveryCode)
{
    unsigned tablesSeen = 0;
    for (unsigned index = 0; index < 32; ++index)
    {
        SCOPED_TRACE(index);
        const CHuffmanDecodeTable* lookup = Mp3Tables::GetPairTable(index);
        const CHuffmanCodeTable codes = Mp3Tables::GetPairCodes(index);
        // Table 0 codes nothing; 4 and 14 do not exist.
        if (index == 0 || index == 4 || index == 14)
        {
            EXPECT_EQ(lookup, nullptr);
            continue;
        }
        ASSERT_NE(lookup, nullptr);
        ASSERT_EQ(codes.entryCount, codes.ySize * codes.ySize);
        EXPECT_DOUBLE_EQ(KraftSum(codes), 1.0);
        EXPECT_EQ(PrefixClashes(codes), "");
        EXPECT_EQ(MisdecodedEntries(codes, *lookup), "");
        ++tablesSeen;
    }
    EXPECT_EQ(tablesSeen, 29u);
    // The escape tables share two codes with growing linbits.
    EXPECT_EQ(Mp3Tables::GetPairTable(16)->linBits, 1u);
    EXPECT_EQ(Mp3Tables::GetPairTable(23)->linBits, 13u);
    EXPECT_EQ(Mp3Tables::GetPairTable(24)->linBits, 4u);
    EXPECT_EQ(Mp3Tables::GetPairTable(31)->linBits, 13u);
}

TEST(Mp3Tables, QuadrupleTablesAreCompleteAndDecodeEveryCode)
{
    for (unsigned index = 0; index < 2; ++index)
    {
        SCOPED_TRACE(index);
        const CHuffmanCodeTable codes = Mp3Tables::GetQuadCodes(index);
        ASSERT_EQ(codes.entryCount, 16u);
        EXPECT_DOUBLE_EQ(KraftSum(codes), 1.0);
        EXPECT_EQ(PrefixClashes(codes), "");
        EXPECT_EQ(MisdecodedEntries(codes, Mp3Tables::GetQuadTable(index)), "");
    }
}

// The synthesis window is odd about its centre except at multiples of 64.
TEST(Mp3Tables, SynthesisWindowHasTheStandardsSymmetryAndPeak)
{
    const float* window = Mp3Tables::GetSynthesisWindow();
    EXPECT_FLOAT_EQ(window[256], 75038.0f / 65536.0f);
    EXPECT_FLOAT_EQ(window[0], 0.0f);
    for (unsigned i = 1; i < 256; ++i)
        EXPECT_EQ(window[512 - i], i % 64 == 0 ? window[i] : -window[i]) << i;
}

struct CHeaderCase
{
    const char* name;
    uint8_t bytes[4];
    bool isValid;
    unsigned frameBytes; // with no free-format size known
    unsigned samplesPerFrame;
    unsigned sampleRate;
};

void PrintTo(const CHeaderCase& header, std::ostream* out)
{
    *out << header.name;
}

class CMp3HeaderCase : public ::testing::TestWithParam<CHeaderCase>
{
};

const CHeaderCase kHeaders[] = {
    {"mpeg1_layer3_128k_44k", {0xFF, 0xFB, 0x90, 0x00}, true, 417, 1152, 44100},
    {"mpeg1_layer3_padded", {0xFF, 0xFB, 0x92, 0x00}, true, 418, 1152, 44100},
    {"mpeg1_layer3_crc_48k", {0xFF, 0xFA, 0x94, 0x00}, true, 384, 1152, 48000},
    {"mpeg1_layer2_192k_32k", {0xFF, 0xFD, 0xA8, 0x00}, true, 864, 1152, 32000},
    // 12 × 32000 / 44100 slots of 4 bytes, padding one more slot.
    {"mpeg1_layer1_32k_44k", {0xFF, 0xFF, 0x10, 0x00}, true, 32, 384, 44100},
    {"mpeg1_layer1_padded", {0xFF, 0xFF, 0x12, 0x00}, true, 36, 384, 44100},
    {"mpeg2_layer3_64k_22k", {0xFF, 0xF3, 0x80, 0x00}, true, 208, 576, 22050},
    {"mpeg2_layer2_64k_24k", {0xFF, 0xF5, 0x84, 0x00}, true, 384, 1152, 24000},
    {"mpeg25_layer3_8k", {0xFF, 0xE3, 0x18, 0x00}, true, 72, 576, 8000},
    {"mpeg25_layer3_crc_11k", {0xFF, 0xE2, 0x20, 0x00}, true, 104, 576, 11025},
    {"free_format", {0xFF, 0xFB, 0x00, 0x00}, true, 0, 1152, 44100},
    {"mpeg25_layer2", {0xFF, 0xE5, 0x10, 0x00}, false, 0, 0, 0},
    {"mpeg25_layer1", {0xFF, 0xE7, 0x10, 0x00}, false, 0, 0, 0},
    {"reserved_version", {0xFF, 0xEB, 0x10, 0x00}, false, 0, 0, 0},
    {"reserved_layer", {0xFF, 0xF9, 0x10, 0x00}, false, 0, 0, 0},
    {"bit_rate_15", {0xFF, 0xFB, 0xF0, 0x00}, false, 0, 0, 0},
    {"sample_rate_3", {0xFF, 0xFB, 0x9C, 0x00}, false, 0, 0, 0},
    {"no_sync", {0xFE, 0xFB, 0x90, 0x00}, false, 0, 0, 0},
};

TEST_P(CMp3HeaderCase, ValidityAndFrameSize)
{
    const CHeaderCase& header = GetParam();
    ASSERT_EQ(IsValidMp3Header(header.bytes), header.isValid);
    if (!header.isValid)
        return;
    const CMp3Header parsed = ParseMp3Header(header.bytes);
    EXPECT_EQ(GetMp3FrameBytes(parsed, 0), header.frameBytes);
    EXPECT_EQ(parsed.samplesPerFrame, header.samplesPerFrame);
    EXPECT_EQ(parsed.sampleRate, header.sampleRate);
}

INSTANTIATE_TEST_SUITE_P(Headers, CMp3HeaderCase, ::testing::ValuesIn(kHeaders),
                         [](const ::testing::TestParamInfo<CHeaderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Mp3Header, FreeFormatSizeAddsThePadding)
{
    const uint8_t padded[4] = {0xFF, 0xFB, 0x02, 0x00};
    EXPECT_EQ(GetMp3FrameBytes(ParseMp3Header(padded), 600), 601u);
    const uint8_t layer1[4] = {0xFF, 0xFF, 0x02, 0x00};
    EXPECT_EQ(GetMp3FrameBytes(ParseMp3Header(layer1), 600), 604u);
}

// Bit rate, padding, channel mode and protection may change between frames; version, layer,
// sample rate and free format may not.
TEST(Mp3Header, MatchingKeepsVersionLayerRateAndFreeFormat)
{
    const uint8_t first[4] = {0xFF, 0xFB, 0x90, 0x44};
    const struct
    {
        uint8_t bytes[4];
        bool isMatch;
    } cases[] = {
        {{0xFF, 0xFB, 0x90, 0x44}, true},
        {{0xFF, 0xFA, 0xE2, 0xC0}, true},  // protection, bit rate, padding, mono
        {{0xFF, 0xF3, 0x90, 0x44}, false}, // MPEG-2
        {{0xFF, 0xFD, 0x90, 0x44}, false}, // Layer II
        {{0xFF, 0xFB, 0x94, 0x44}, false}, // 48 kHz
        {{0xFF, 0xFB, 0x00, 0x44}, false}, // free format
        {{0xFF, 0xFB, 0xF0, 0x44}, false}, // invalid second header
    };
    for (const auto& second : cases)
        EXPECT_EQ(Mp3HeadersMatch(first, second.bytes), second.isMatch)
            << std::hex << int{second.bytes[1]} << " " << int{second.bytes[2]};
}

TEST(Mp3BitReader, ReadsPastTheEndAsZerosAndReportsTheOverrun)
{
    const uint8_t bytes[3] = {0xAB, 0xCD, 0xEF};
    CMp3BitReader bits(bytes, 3);
    EXPECT_EQ(bits.Get(4), 0xAu);
    EXPECT_EQ(bits.Get(12), 0xBCDu);
    EXPECT_EQ(bits.Peek(16), 0xEF00u);
    EXPECT_FALSE(bits.IsOverrun());
    bits.Skip(8);
    EXPECT_EQ(bits.Get(24), 0u);
    EXPECT_TRUE(bits.IsOverrun());
}

} // namespace

} // namespace Mirren::Audio::Test
