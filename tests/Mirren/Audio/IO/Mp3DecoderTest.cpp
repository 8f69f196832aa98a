// The MP3 decoder against mpg123: files encoded by lame (Layer III) and twolame (Layer II) at
// test time over bit-rate modes, channel modes, MPEG-1, MPEG-2 and MPEG-2.5 rates, CRC and free
// format, compared sample by sample within the standard's full-accuracy bounds.
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "Mirren/Audio/IO/Mp3Header.h"

#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

struct CMp3DecoderEncoding
{
    const char* name;
    unsigned sourceRate;
    unsigned sourceChannels;
    // The encoder's command line before the input and output names.
    const char* encoder;
    unsigned expectedRate;
    unsigned expectedChannels;
};

void PrintTo(const CMp3DecoderEncoding& encoding, std::ostream* stream)
{
    *stream << encoding.name;
}

class CMp3Accuracy : public ::testing::TestWithParam<CMp3DecoderEncoding>
{
};

// lame -t writes no Xing/Info frame, so that mpg123 and the decoder start at the same frame.
const CMp3DecoderEncoding kEncodings[] = {
    {"cbr128_stereo_44k", 44100, 2, "lame --quiet -t -b 128 -m s", 44100, 2},
    {"cbr320_joint_44k", 44100, 2, "lame --quiet -t -b 320 -m j", 44100, 2},
    {"vbr_joint_44k", 44100, 2, "lame --quiet -t -V 2", 44100, 2},
    {"vbr0_joint_48k", 48000, 2, "lame --quiet -t -V 0", 48000, 2},
    {"cbr64_mono_32k", 32000, 1, "lame --quiet -t -b 64 -m m", 32000, 1},
    {"cbr128_dual_44k", 44100, 2, "lame --quiet -t -b 128 -m d", 44100, 2},
    {"crc_joint_48k", 48000, 2, "lame --quiet -t -p -b 160", 48000, 2},
    {"free_format_44k", 44100, 2, "lame --quiet -t --freeformat -b 200", 44100, 2},
    {"mpeg2_22k", 22050, 2, "lame --quiet -t -b 64", 22050, 2},
    {"mpeg2_24k_vbr", 24000, 2, "lame --quiet -t -V 4", 24000, 2},
    {"mpeg2_16k_joint_low", 16000, 2, "lame --quiet -t -b 32 -m j", 16000, 2},
    {"mpeg2_16k_mono", 16000, 1, "lame --quiet -t -b 24 -m m", 16000, 1},
    {"mpeg25_11k", 11025, 2, "lame --quiet -t -b 32", 11025, 2},
    {"mpeg25_12k_mono", 12000, 1, "lame --quiet -t -b 16 -m m", 12000, 1},
    {"mpeg25_8k", 8000, 2, "lame --quiet -t -b 16", 8000, 2},
    {"layer2_192_stereo_44k", 44100, 2, "twolame --quiet -b 192 -m s", 44100, 2},
    {"layer2_128_joint_44k", 44100, 2, "twolame --quiet -b 128 -m j", 44100, 2},
    {"layer2_64_mono_44k", 44100, 1, "twolame --quiet -b 64 -m m", 44100, 1},
    {"layer2_256_48k_crc", 48000, 2, "twolame --quiet -b 256 -p", 48000, 2},
    {"layer2_64_32k", 32000, 2, "twolame --quiet -b 64 -m s", 32000, 2},
    {"layer2_48_48k_low", 48000, 1, "twolame --quiet -b 48 -m m", 48000, 1},
    {"layer2_mpeg2_24k", 24000, 2, "twolame --quiet -b 96", 24000, 2},
    {"layer2_vbr_44k", 44100, 2, "twolame --quiet -v -V 5", 44100, 2},
};

TEST_P(CMp3Accuracy, MatchesMpg123WithinFullAccuracy)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CMp3DecoderEncoding& encoding = GetParam();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string mp3 = folder.File("encoded.mp3");
    ASSERT_TRUE(MakeMp3Signal(folder, encoding.sourceRate, encoding.sourceChannels, wav));
    ASSERT_TRUE(RunMp3Tool(std::string(encoding.encoder) + " '" + wav + "' '" + mp3 + "'"));
    const std::vector<float> expected = DecodeWithMpg123(mp3);
    ASSERT_FALSE(expected.empty());

    const CMp3Decoded decoded = DecodeMp3Bytes(ReadFileBytes(mp3));

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_EQ(decoded.channels, encoding.expectedChannels);
    EXPECT_EQ(decoded.sampleRate, encoding.expectedRate);
    ASSERT_EQ(decoded.samples.size(), expected.size());
    const CErrorFigures error = CompareSamples(decoded.samples, expected);
    RecordProperty("rms_error", std::to_string(error.rms));
    std::printf("[ %s ] RMS error %.3g, max %.3g of full scale\n", encoding.name, error.rms,
                error.maxAbs);
    EXPECT_LT(error.rms, kFullAccuracyRms);
    EXPECT_LT(error.maxAbs, kFullAccuracyMax);
}

INSTANTIATE_TEST_SUITE_P(Encodings, CMp3Accuracy, ::testing::ValuesIn(kEncodings),
                         [](const ::testing::TestParamInfo<CMp3DecoderEncoding>& info)
                         { return std::string(info.param.name); });

// twolame's free-format Layer II stream differs from its fixed-rate twin only in the headers'
// bit-rate index, so both must decode alike; the fixed-rate twin is mpg123's reference.
TEST(Mp3Decoder, FreeFormatLayer2DecodesLikeItsFixedRateTwin)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string fixed = folder.File("fixed.mp2");
    const std::string free = folder.File("free.mp2");
    ASSERT_TRUE(MakeMp3Signal(folder, 44100, 2, wav));
    ASSERT_TRUE(RunMp3Tool("twolame --quiet -b 192 '" + wav + "' '" + fixed + "'"));
    ASSERT_TRUE(RunMp3Tool("twolame --quiet --freeformat -b 192 '" + wav + "' '" + free + "'"));
    const std::vector<uint8_t> freeBytes = ReadFileBytes(free);
    ASSERT_GT(freeBytes.size(), 4u);
    ASSERT_EQ(freeBytes[2] >> 4, 0) << "twolame did not write a free-format stream";
    const std::vector<float> expected = DecodeWithMpg123(fixed);

    const CMp3Decoded decoded = DecodeMp3Bytes(freeBytes);

    ASSERT_TRUE(decoded.isInitialised);
    ASSERT_EQ(decoded.samples.size(), expected.size());
    const CErrorFigures error = CompareSamples(decoded.samples, expected);
    EXPECT_LT(error.rms, kFullAccuracyRms);
    EXPECT_LT(error.maxAbs, kFullAccuracyMax);
}

// lame writes no intensity stereo. Turning it on in the mode extension of a joint-stereo MPEG-1
// stream keeps the stream valid (the right channel's zero part then carries intensity
// positions), and both decoders must read it alike, with and without mid/side.
TEST(Mp3Decoder, IntensityStereoMatchesMpg123)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string joint = folder.File("joint.mp3");
    ASSERT_TRUE(MakeMp3Signal(folder, 44100, 2, wav));
    ASSERT_TRUE(RunMp3Tool("lame --quiet -t -b 96 -m j '" + wav + "' '" + joint + "'"));
    const std::vector<uint8_t> original = ReadFileBytes(joint);
    for (const uint8_t extension : {uint8_t{1}, uint8_t{3}})
    {
        SCOPED_TRACE(int{extension});
        std::vector<uint8_t> bytes = original;
        unsigned patched = 0;
        size_t position = 0;
        while (position + 4 <= bytes.size() && IsValidMp3Header(bytes.data() + position))
        {
            uint8_t& modeByte = bytes[position + 3];
            if ((modeByte >> 6) == 1)
            {
                modeByte = static_cast<uint8_t>((modeByte & 0xCF) | (extension << 4));
                ++patched;
            }
            position += GetMp3FrameBytes(ParseMp3Header(bytes.data() + position), 0);
        }
        ASSERT_GT(patched, 20u);
        const std::string path = folder.File("intensity.mp3");
        WriteFileBytes(path, bytes);
        const std::vector<float> expected = DecodeWithMpg123(path);

        const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

        ASSERT_EQ(decoded.samples.size(), expected.size());
        const CErrorFigures error = CompareSamples(decoded.samples, expected);
        EXPECT_LT(error.rms, kFullAccuracyRms);
        EXPECT_LT(error.maxAbs, kFullAccuracyMax);
    }
}

// Chunked reads of odd sizes, skipped chunks and the memory source deliver the same frames as
// one read of everything.
TEST(Mp3Decoder, ChunkedSkippedAndMemoryReadsAgreeWithReadAll)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string mp3 = folder.File("encoded.mp3");
    ASSERT_TRUE(MakeMp3Signal(folder, 44100, 2, wav));
    ASSERT_TRUE(RunMp3Tool("lame --quiet -V 5 '" + wav + "' '" + mp3 + "'"));
    const std::vector<uint8_t> bytes = ReadFileBytes(mp3);
    const CMp3Decoded whole = DecodeMp3Bytes(bytes);
    ASSERT_TRUE(whole.isInitialised);

    auto decoder = std::make_unique<CMp3Decoder>();
    ASSERT_TRUE(decoder->InitMemory(bytes.data(), bytes.size()));
    EXPECT_EQ(decoder->GetChannels(), 2u);
    EXPECT_EQ(decoder->ReadFramesFloat(0, nullptr), 0u);
    std::vector<float> chunked;
    std::vector<float> chunk(1000 * 2);
    uint64_t skipped = 0;
    for (unsigned round = 0;; ++round)
    {
        const uint64_t wanted = 1 + (round * 389) % 1000;
        // Every third chunk is counted off without output; its place stays empty.
        const bool isSkipped = round % 3 == 2;
        const uint64_t got = decoder->ReadFramesFloat(wanted, isSkipped ? nullptr : chunk.data());
        if (isSkipped)
        {
            chunked.insert(chunked.end(), got * 2, 0.0f);
            std::copy(whole.samples.begin() + static_cast<std::ptrdiff_t>(chunked.size() - got * 2),
                      whole.samples.begin() + static_cast<std::ptrdiff_t>(chunked.size()),
                      chunked.end() - static_cast<std::ptrdiff_t>(got * 2));
            skipped += got;
        }
        else
        {
            chunked.insert(chunked.end(), chunk.begin(),
                           chunk.begin() + static_cast<std::ptrdiff_t>(got * 2));
        }
        if (got < wanted)
            break;
    }
    EXPECT_GT(skipped, 0u);
    EXPECT_EQ(decoder->GetNextFrameIndex(), whole.frames);
    EXPECT_EQ(chunked, whole.samples);
    EXPECT_EQ(decoder->ReadFramesFloat(100, chunk.data()), 0u);
}

// The whole-file read sizes its buffer from the frame count of the stream's Info tag: with the
// count lame wrote, one far too small and one far too large, it delivers every frame the
// decoder gives in small reads, sample for sample.
TEST(Mp3Decoder, WholeFileReadIsAlikeWhateverTheDeclaredCount)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string mp3 = folder.File("tagged.mp3");
    ASSERT_TRUE(MakeMp3Signal(folder, 44100, 2, wav));
    ASSERT_TRUE(RunMp3Tool("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'"));
    const std::vector<uint8_t> bytes = ReadFileBytes(mp3);
    const std::string text(bytes.begin(), bytes.end());
    size_t tag = text.find("Info");
    if (tag == std::string::npos)
        tag = text.find("Xing");
    ASSERT_NE(tag, std::string::npos) << "lame wrote no Info tag";
    ASSERT_NE(bytes[tag + 7] & 1, 0) << "the tag holds no frame count";

    std::vector<float> expected;
    {
        CMp3Decoder decoder;
        ASSERT_TRUE(decoder.InitMemory(bytes.data(), bytes.size()));
        std::vector<float> chunk(2 * 1000);
        while (const uint64_t got = decoder.ReadFramesFloat(1000, chunk.data()))
            expected.insert(expected.end(), chunk.begin(), chunk.begin() + 2 * got);
    }
    ASSERT_GT(expected.size(), 2u * 44100u);
    for (const uint32_t count : {0u, 1u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(count);
        std::vector<uint8_t> changed = bytes;
        if (count != 0)
        {
            for (int k = 0; k < 4; ++k)
                changed[tag + 8 + k] = static_cast<uint8_t>(count >> (24 - 8 * k));
        }
        const CMp3Decoded decoded = DecodeMp3Bytes(changed);
        ASSERT_TRUE(decoded.isInitialised);
        EXPECT_EQ(decoded.channels, 2u);
        EXPECT_EQ(decoded.samples, expected);
    }
}

} // namespace

} // namespace Mirren::Audio::Test
