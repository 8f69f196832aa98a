// The MP3 decoder on streams that are not clean runs of frames: tags at either end, cut files,
// garbage before, inside and instead of the stream, a corrupt frame, a stream that switches
// between mono and stereo, a Xing frame; and .mp3 loading into audio data.
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "Mirren/Audio/IO/Mp3Header.h"

#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

constexpr size_t kFrameSamples = 1152;

// Encodes the test signal once per options; every test takes a copy.
std::vector<uint8_t> Encode(const std::string& options, unsigned channels = 2)
{
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string mp3 = folder.File("encoded.mp3");
    if (!MakeMp3Signal(folder, 44100, channels, wav) ||
        !RunMp3Tool("lame --quiet " + options + " '" + wav + "' '" + mp3 + "'"))
        return {};
    return ReadFileBytes(mp3);
}

std::vector<uint8_t> RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// Byte offsets of the frames of a clean stream.
std::vector<size_t> FrameOffsets(const std::vector<uint8_t>& bytes)
{
    std::vector<size_t> offsets;
    size_t position = 0;
    while (position + 4 <= bytes.size() && IsValidMp3Header(bytes.data() + position))
    {
        offsets.push_back(position);
        const unsigned size = GetMp3FrameBytes(ParseMp3Header(bytes.data() + position), 0);
        if (size == 0)
            break;
        position += size;
    }
    return offsets;
}

// An ID3v2.3 tag of the given body size whose body holds sync-like bytes.
std::vector<uint8_t> Id3v2Tag(size_t bodyBytes)
{
    std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
    for (unsigned shift : {21u, 14u, 7u, 0u})
        tag.push_back(static_cast<uint8_t>((bodyBytes >> shift) & 0x7F));
    std::vector<uint8_t> body = RandomBytes(bodyBytes, 7);
    for (size_t i = 0; i + 4 < body.size(); i += 97)
    {
        body[i] = 0xFF;
        body[i + 1] = 0xFB;
    }
    tag.insert(tag.end(), body.begin(), body.end());
    return tag;
}

std::vector<float> Tail(const std::vector<float>& samples, size_t count)
{
    if (samples.size() < count)
        return samples;
    return std::vector<float>(samples.end() - static_cast<std::ptrdiff_t>(count), samples.end());
}

std::vector<float> Head(const std::vector<float>& samples, size_t count)
{
    return std::vector<float>(samples.begin(),
                              samples.begin() + static_cast<std::ptrdiff_t>(
                                                    std::min(count, samples.size())));
}

class CMp3Robustness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HasMp3Tools())
            GTEST_SKIP() << "lame, twolame, mpg123 or sox is not installed";
        plain = Encode("-t -b 128");
        ASSERT_FALSE(plain.empty());
        reference = DecodeMp3Bytes(plain);
        ASSERT_TRUE(reference.isInitialised);
    }

    std::vector<uint8_t> plain;
    CMp3Decoded reference;
};

TEST_F(CMp3Robustness, LeadingId3v2TagIsPassedOver)
{
    std::vector<uint8_t> bytes = Id3v2Tag(3000);
    bytes.insert(bytes.end(), plain.begin(), plain.end());

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_EQ(decoded.samples, reference.samples);
}

// A tag larger than the read buffer: at most the first frame after it can be lost, and
// decoding settles on exactly the samples of the clean stream.
TEST_F(CMp3Robustness, LargeLeadingTagLosesAtMostTheFirstFrames)
{
    std::vector<uint8_t> bytes = Id3v2Tag(150000);
    bytes.insert(bytes.end(), plain.begin(), plain.end());

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_GE(decoded.frames + 2 * kFrameSamples, reference.frames);
    EXPECT_LE(decoded.frames, reference.frames);
    EXPECT_EQ(Tail(decoded.samples, 20000), Tail(reference.samples, 20000));
}

// Whatever follows the last frame (a tag, junk, the start of a cut frame), that frame is
// delivered: the stream decodes to exactly the samples it decodes to alone, read through the
// callback or from memory.
TEST_F(CMp3Robustness, BytesAfterTheLastFrameKeepIt)
{
    std::vector<uint8_t> id3v1 = {'T', 'A', 'G'};
    id3v1.resize(128, ' ');
    std::vector<uint8_t> ape = {'A', 'P', 'E', 'T', 'A', 'G', 'E', 'X', 0xD0, 0x07};
    ape.resize(32 + 40, 0);
    const std::vector<uint8_t> cutFrame(plain.begin(), plain.begin() + 300);
    const struct
    {
        const char* name;
        std::vector<uint8_t> trailer;
    } cases[] = {
        {"ID3v1 tag", id3v1},
        {"APE tag", ape},
        {"junk", RandomBytes(5000, 13)},
        {"junk larger than the read buffer", RandomBytes(100000, 17)},
        {"three bytes", {0xFF, 0xFB, 0x90}},
        {"one byte", {0x00}},
        {"the start of a frame", cutFrame},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = plain;
        bytes.insert(bytes.end(), c.trailer.begin(), c.trailer.end());

        const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

        ASSERT_TRUE(decoded.isInitialised);
        EXPECT_EQ(decoded.frames, reference.frames);
        EXPECT_EQ(decoded.samples, reference.samples);

        CMp3Decoder fromMemory;
        ASSERT_TRUE(fromMemory.InitMemory(bytes.data(), bytes.size()));
        std::vector<float> samples((reference.frames + 4 * kFrameSamples) * 2);
        const uint64_t frames = fromMemory.ReadFramesFloat(reference.frames + 4 * kFrameSamples,
                                                           samples.data());
        EXPECT_EQ(frames, reference.frames);
        samples.resize(static_cast<size_t>(frames) * 2);
        EXPECT_EQ(samples, reference.samples);
    }
}

TEST_F(CMp3Robustness, TruncatedStreamDeliversAnExactPrefix)
{
    for (const size_t cut : {size_t{1000}, size_t{20001}, plain.size() / 2 + 7, plain.size() - 3})
    {
        SCOPED_TRACE(cut);
        const std::vector<uint8_t> bytes(plain.begin(),
                                         plain.begin() + static_cast<std::ptrdiff_t>(cut));

        const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

        ASSERT_TRUE(decoded.isInitialised);
        EXPECT_LT(decoded.frames, reference.frames);
        EXPECT_GT(decoded.frames, 0u);
        EXPECT_EQ(decoded.samples, Head(reference.samples, decoded.samples.size()));
    }
}

// Cut inside the bit reservoir's chain: the first frames whose main data begins in bytes that
// were never read yield nothing; from then on the samples are those of the whole stream.
TEST_F(CMp3Robustness, StreamStartingInsideTheReservoirChainSkipsUndecodableFrames)
{
    const std::vector<size_t> frames = FrameOffsets(plain);
    ASSERT_GT(frames.size(), 60u);
    const std::vector<uint8_t> bytes(plain.begin() + static_cast<std::ptrdiff_t>(frames[20]),
                                     plain.end());
    const size_t remaining = (frames.size() - 20) * kFrameSamples;

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_LT(decoded.frames, remaining);
    EXPECT_GE(decoded.frames + 3 * kFrameSamples, remaining);
    EXPECT_EQ(Tail(decoded.samples, 20000), Tail(reference.samples, 20000));
}

TEST_F(CMp3Robustness, GarbageInsideTheStreamCostsOnlyTheFramesAroundIt)
{
    const std::vector<size_t> frames = FrameOffsets(plain);
    ASSERT_GT(frames.size(), 60u);
    std::vector<uint8_t> bytes = plain;
    const std::vector<uint8_t> garbage = RandomBytes(5000, 11);
    // Inside a frame, so that the frame is cut as well.
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(frames[40] + 100), garbage.begin(),
                 garbage.end());

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_LT(decoded.frames, reference.frames);
    EXPECT_GE(decoded.frames + 6 * kFrameSamples, reference.frames);
    EXPECT_EQ(Head(decoded.samples, 30 * kFrameSamples * 2),
              Head(reference.samples, 30 * kFrameSamples * 2));
    EXPECT_EQ(Tail(decoded.samples, 20000), Tail(reference.samples, 20000));
}

TEST_F(CMp3Robustness, InvalidSideInformationDropsThatFrameAndDecodingResumes)
{
    const std::vector<size_t> frames = FrameOffsets(plain);
    ASSERT_GT(frames.size(), 60u);
    std::vector<uint8_t> bytes = plain;
    // MPEG-1 stereo without CRC: the first big_values field takes side-information bits 32 to
    // 40; 511 is beyond the 288 a granule can hold.
    bytes[frames[30] + 8] = 0xFF;
    bytes[frames[30] + 9] |= 0x80;

    const CMp3Decoded decoded = DecodeMp3Bytes(bytes);

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_LT(decoded.frames, reference.frames);
    EXPECT_GE(decoded.frames + 5 * kFrameSamples, reference.frames);
    EXPECT_EQ(Head(decoded.samples, 30 * kFrameSamples * 2),
              Head(reference.samples, 30 * kFrameSamples * 2));
    EXPECT_EQ(Tail(decoded.samples, 20000), Tail(reference.samples, 20000));
}

TEST_F(CMp3Robustness, StreamWithoutFramesIsRefused)
{
    EXPECT_FALSE(DecodeMp3Bytes({}).isInitialised);
    EXPECT_FALSE(DecodeMp3Bytes(RandomBytes(200000, 3)).isInitialised);
    EXPECT_FALSE(DecodeMp3Bytes(Id3v2Tag(5000)).isInitialised);
    // One header and a little more is no frame.
    EXPECT_FALSE(
        DecodeMp3Bytes(std::vector<uint8_t>(plain.begin(), plain.begin() + 200)).isInitialised);
    CMp3Decoder decoder;
    EXPECT_FALSE(decoder.Init(nullptr, nullptr));
    EXPECT_FALSE(decoder.InitMemory(nullptr, 10));
    EXPECT_FALSE(decoder.InitFile(nullptr));
    EXPECT_FALSE(decoder.InitFile("/nonexistent/folder/sound.mp3"));
}

// Frame headers may switch between mono and stereo without a new search: the frames keep the
// first frame's channel count, stereo averaged into mono and mono doubled into stereo.
TEST_F(CMp3Robustness, MonoStereoSwitchKeepsTheFirstFramesLayout)
{
    const std::vector<uint8_t> mono = Encode("-t -b 128 -m m", 1);
    ASSERT_FALSE(mono.empty());
    const CMp3Decoded monoAlone = DecodeMp3Bytes(mono);
    ASSERT_EQ(monoAlone.channels, 1u);
    // Well after the switch the overlap and synthesis history hold only the new segment.
    const size_t settled = 3 * kFrameSamples;

    {
        std::vector<uint8_t> bytes = mono;
        bytes.insert(bytes.end(), plain.begin(), plain.end());
        const CMp3Decoded decoded = DecodeMp3Bytes(bytes);
        ASSERT_EQ(decoded.channels, 1u);
        ASSERT_EQ(decoded.frames, monoAlone.frames + reference.frames);
        EXPECT_EQ(Head(decoded.samples, monoAlone.samples.size()), monoAlone.samples);
        for (size_t i = settled; i < reference.frames; ++i)
        {
            const float expected =
                0.5f * (reference.samples[2 * i] + reference.samples[2 * i + 1]);
            ASSERT_NEAR(decoded.samples[monoAlone.frames + i], expected, 1e-6f) << i;
        }
    }
    {
        std::vector<uint8_t> bytes = plain;
        bytes.insert(bytes.end(), mono.begin(), mono.end());
        const CMp3Decoded decoded = DecodeMp3Bytes(bytes);
        ASSERT_EQ(decoded.channels, 2u);
        ASSERT_EQ(decoded.frames, reference.frames + monoAlone.frames);
        EXPECT_EQ(Head(decoded.samples, reference.samples.size()), reference.samples);
        for (size_t i = settled; i < monoAlone.frames; ++i)
        {
            const size_t at = 2 * (reference.frames + i);
            ASSERT_NEAR(decoded.samples[at], monoAlone.samples[i], 1e-6f) << i;
            ASSERT_EQ(decoded.samples[at], decoded.samples[at + 1]) << i;
        }
    }
}

// No VBR header handling: the Xing/Info frame decodes to one frame of silence, and nothing of
// the encoder's delay or padding is removed.
TEST_F(CMp3Robustness, XingFrameDecodesAsSilence)
{
    const std::vector<uint8_t> tagged = Encode("-V 4");
    ASSERT_FALSE(tagged.empty());
    const CScratchFolder folder;
    const std::string path = folder.File("tagged.mp3");
    WriteFileBytes(path, tagged);
    const std::vector<float> expected = DecodeWithMpg123(path);

    const CMp3Decoded decoded = DecodeMp3Bytes(tagged);

    ASSERT_TRUE(decoded.isInitialised);
    // mpg123 leaves the Info frame out.
    ASSERT_EQ(decoded.samples.size(), expected.size() + 2 * kFrameSamples);
    for (size_t i = 0; i < 2 * kFrameSamples; ++i)
        ASSERT_EQ(decoded.samples[i], 0.0f) << i;
    const std::vector<float> rest(decoded.samples.begin() + 2 * kFrameSamples,
                                  decoded.samples.end());
    const CErrorFigures error = CompareSamples(rest, expected);
    EXPECT_LT(error.rms, kFullAccuracyRms);
}

// Samples beyond full scale are delivered as decoded, not clipped.
TEST_F(CMp3Robustness, SamplesBeyondFullScaleAreNotClipped)
{
    const CScratchFolder folder;
    const std::string wav = folder.File("square.wav");
    const std::string mp3 = folder.File("square.mp3");
    ASSERT_TRUE(RunMp3Tool("sox -R -n -r 44100 -c 1 -b 16 '" + wav + "' synth 1 square 300"));
    ASSERT_TRUE(RunMp3Tool("lame --quiet -t -b 128 --scale 1.6 '" + wav + "' '" + mp3 + "'"));

    const CMp3Decoded decoded = DecodeMp3Bytes(ReadFileBytes(mp3));

    ASSERT_TRUE(decoded.isInitialised);
    EXPECT_GT(*std::max_element(decoded.samples.begin(), decoded.samples.end()), 1.0f);
}

TEST_F(CMp3Robustness, LoadingDeinterleavesTheDecodedFrames)
{
    const CScratchFolder folder;
    for (const char* name : {"sound.mp3", "LOUD.MP3"})
    {
        SCOPED_TRACE(name);
        const std::string path = folder.File(name);
        WriteFileBytes(path, plain);
        const std::unique_ptr<CAudioData> audio(LoadAudioData(path.c_str()));
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->GetChannelsCount(), 2);
        EXPECT_EQ(audio->GetSampleRate(), 44100.0);
        ASSERT_EQ(static_cast<uint64_t>(audio->GetSamplesCount()), reference.frames);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& stream = audio->GetStreams().GetAt(channel);
            for (int i = 0; i < stream.GetSamplesCount(); i += 97)
                ASSERT_EQ(stream.GetData()[i], reference.samples[2 * static_cast<size_t>(i) +
                                                                 static_cast<size_t>(channel)])
                    << i;
        }
    }
    const std::string garbage = folder.File("noise.mp3");
    WriteFileBytes(garbage, RandomBytes(30000, 5));
    EXPECT_EQ(std::unique_ptr<CAudioData>(LoadAudioData(garbage.c_str())), nullptr);
}

} // namespace

} // namespace Mirren::Audio::Test
