// Layer I, which the installed encoders do not write: streams built here field by field from
// the standard's bit layout (header, allocations, scale factors, samples), decoded by the
// decoder and by mpg123 and compared.
#include "Mirren/Audio/IO/Mp3Decoder.h"

#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

class CBitWriter
{
public:
    void Put(uint32_t value, unsigned bitCount)
    {
        for (unsigned i = bitCount; i-- > 0;)
        {
            if (bitsUsed % 8 == 0)
                bytes.push_back(0);
            if (((value >> i) & 1) != 0)
                bytes.back() |= static_cast<uint8_t>(0x80 >> (bitsUsed % 8));
            ++bitsUsed;
        }
    }

    // Zero bits up to the frame size.
    void PadTo(size_t byteCount)
    {
        bytes.resize(byteCount, 0);
        bitsUsed = byteCount * 8;
    }

    std::vector<uint8_t> bytes;
    size_t bitsUsed = 0;
};

struct CLayer1Stream
{
    const char* name;
    unsigned mode;          // 0 stereo, 1 joint stereo, 3 mono
    unsigned modeExtension; // joint stereo bound: (extension + 1) × 4
};

void PrintTo(const CLayer1Stream& stream, std::ostream* out)
{
    *out << stream.name;
}

// MPEG-1 Layer I at 48 kHz and 384 kbit/s: 384-byte frames, never padded. The low subbands
// carry random samples of 2 to 9 bits with random scale factors; the code of all ones, which
// the standard forbids, is never written.
std::vector<uint8_t> MakeLayer1Stream(const CLayer1Stream& stream, unsigned frameCount)
{
    constexpr size_t kFrameBytes = 384;
    constexpr unsigned kUsedSubbands = 10;
    std::mt19937 random(1234);
    const unsigned channels = stream.mode == 3 ? 1 : 2;
    const unsigned bound = stream.mode == 1 ? (stream.modeExtension + 1) * 4 : 32;
    std::vector<uint8_t> file;
    for (unsigned frame = 0; frame < frameCount; ++frame)
    {
        CBitWriter bits;
        bits.Put(0xFFF, 12);
        bits.Put(1, 1);  // MPEG-1
        bits.Put(3, 2);  // Layer I
        bits.Put(1, 1);  // no CRC
        bits.Put(12, 4); // 384 kbit/s
        bits.Put(1, 2);  // 48 kHz
        bits.Put(0, 1);  // no padding
        bits.Put(0, 1);
        bits.Put(stream.mode, 2);
        bits.Put(stream.modeExtension, 2);
        bits.Put(0, 4); // copyright, original, emphasis
        unsigned allocation[2][32] = {};
        for (unsigned sb = 0; sb < 32; ++sb)
        {
            for (unsigned ch = 0; ch < (sb < bound ? channels : 1); ++ch)
            {
                allocation[ch][sb] = sb < kUsedSubbands ? 1 + random() % 8 : 0;
                bits.Put(allocation[ch][sb], 4);
            }
            if (sb >= bound)
                allocation[1][sb] = allocation[0][sb];
        }
        for (unsigned sb = 0; sb < 32; ++sb)
            for (unsigned ch = 0; ch < channels; ++ch)
                if (allocation[ch][sb] != 0)
                    bits.Put(6 + random() % 20, 6);
        for (unsigned slot = 0; slot < 12; ++slot)
        {
            for (unsigned sb = 0; sb < 32; ++sb)
            {
                for (unsigned ch = 0; ch < (sb < bound ? channels : 1); ++ch)
                {
                    const unsigned width = allocation[ch][sb] == 0 ? 0 : allocation[ch][sb] + 1;
                    if (width != 0)
                        bits.Put(random() % ((1u << width) - 1), width);
                }
            }
        }
        EXPECT_LE(bits.bitsUsed, kFrameBytes * 8);
        bits.PadTo(kFrameBytes);
        file.insert(file.end(), bits.bytes.begin(), bits.bytes.end());
    }
    return file;
}

class CMp3Layer1 : public ::testing::TestWithParam<CLayer1Stream>
{
};

const CLayer1Stream kStreams[] = {
    {"stereo", 0, 0},
    {"joint_bound_4", 1, 0},
    {"joint_bound_12", 1, 2},
    {"mono", 3, 0},
};

TEST_P(CMp3Layer1, MatchesMpg123WithinFullAccuracy)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    constexpr unsigned kFrames = 40;
    const CScratchFolder folder;
    const std::string path = folder.File("layer1.mp1");
    const std::vector<uint8_t> bytes = MakeLayer1Stream(GetParam(), kFrames);
    WriteFileBytes(path, bytes);
    const std::vector<float> expected = DecodeWithMpg123(path);

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_EQ(decoded.sampleRate, 48000u);
    EXPECT_EQ(decoded.channels, GetParam().mode == 3 ? 1u : 2u);
    EXPECT_EQ(decoded.frames, kFrames * 384u);
    ASSERT_EQ(decoded.samples.size(), expected.size());
    const CErrorFigures error = CompareSamples(decoded.samples, expected);
    EXPECT_LT(error.rms, kFullAccuracyRms);
    EXPECT_LT(error.maxAbs, kFullAccuracyMax);
}

INSTANTIATE_TEST_SUITE_P(Streams, CMp3Layer1, ::testing::ValuesIn(kStreams),
                         [](const ::testing::TestParamInfo<CLayer1Stream>& info) {
                             return std::string(info.param.name);
                         });

// An allocation of 15 is forbidden: that frame yields nothing, the ones around it decode.
TEST(Mp3Layer1, ForbiddenAllocationDropsOnlyThatFrame)
{
    std::vector<uint8_t> bytes = MakeLayer1Stream({"mono", 3, 0}, 20);
    // The first allocation field of frame 5 follows its 4-byte header.
    bytes[5 * 384 + 4] |= 0xF0;

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_EQ(decoded.frames, 19u * 384u);
}

} // namespace

} // namespace Mirren::Audio::Test
