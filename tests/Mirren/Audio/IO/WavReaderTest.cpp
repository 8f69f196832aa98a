// The WAVE reader over sox-made fixtures of every container and sample format, and over files
// rebuilt from them with the chunk layouts and header values that the reader must accept or
// refuse.
#include "Mirren/Audio/IO/WavReader.h"

#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CWavReader;
using namespace Mirren::Audio::Test;

struct CWavReaderFreeDeleter
{
    void operator()(float* block) const noexcept { std::free(block); }
};
using CSamples = std::unique_ptr<float, CWavReaderFreeDeleter>;

struct CDecoded
{
    bool isLoaded = false;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    uint64_t frames = 0;
    std::vector<float> samples;
};

CDecoded DecodeBytes(const std::vector<uint8_t>& bytes)
{
    CMemoryFile file{bytes};
    CWavReader reader;
    CDecoded decoded;
    if (!reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file))
        return decoded;
    const CSamples samples(
        reader.ReadAllFloatAndClose(&decoded.channels, &decoded.sampleRate, &decoded.frames));
    if (!samples)
        return decoded;
    decoded.isLoaded = true;
    decoded.samples.assign(samples.get(), samples.get() + decoded.frames * decoded.channels);
    return decoded;
}

// How a fixture's expected samples are known.
enum class EExpectation
{
    kExact,    // the source signal itself
    kEightBit, // the source signal through the 8-bit rule (0 is -1, 255 is 1)
    kSoxExact, // sox's own decoding, equal to the float
};

struct CFixtureCase
{
    const char* name;
    unsigned channels;
    uint64_t frames;
    uint16_t formatTag;
    CWavReader::EContainer container;
    EExpectation expectation;
};

constexpr CWavReader::EContainer kRiff = CWavReader::EContainer::kRiff;
constexpr CWavReader::EContainer kWave64 = CWavReader::EContainer::kWave64;

const CFixtureCase kFixtures[] = {
    {"pcm8-mono-odd.wav", 1, 47, 1, kRiff, EExpectation::kEightBit},
    {"pcm16-stereo.wav", 2, 48, 1, kRiff, EExpectation::kExact},
    {"pcm24-stereo.wav", 2, 48, 1, kRiff, EExpectation::kExact}, // extensible
    {"pcm24-stereo-plain.wav", 2, 48, 1, kRiff, EExpectation::kExact},
    {"pcm32-6ch.wav", 6, 48, 1, kRiff, EExpectation::kExact}, // extensible
    {"float32-mono.wav", 1, 48, 3, kRiff, EExpectation::kExact},
    {"float64-8ch.wav", 8, 48, 3, kRiff, EExpectation::kExact},
    {"alaw-mono.wav", 1, 48, 6, kRiff, EExpectation::kSoxExact},
    {"ulaw-stereo.wav", 2, 48, 7, kRiff, EExpectation::kSoxExact},
    {"msadpcm-mono.wav", 1, 1000, 2, kRiff, EExpectation::kSoxExact},
    {"msadpcm-stereo.wav", 2, 1000, 2, kRiff, EExpectation::kSoxExact},
    {"imaadpcm-mono.wav", 1, 1000, 17, kRiff, EExpectation::kSoxExact},
    {"imaadpcm-stereo.wav", 2, 1000, 17, kRiff, EExpectation::kSoxExact},
    {"pcm16-stereo.w64", 2, 48, 1, kWave64, EExpectation::kExact},
    {"float32-3ch.w64", 3, 47, 3, kWave64, EExpectation::kExact},
};

[[nodiscard]] float EightBitSample(int frame, int channel)
{
    const int byte = static_cast<int>(std::lround(SourceSample(frame, channel) * 128.0f)) + 128;
    return static_cast<float>(byte) * (2.0f / 255.0f) - 1.0f;
}

TEST(WavReaderTest, DecodesEveryFixtureToTheExpectedFloats)
{
    for (const CFixtureCase& c : kFixtures)
    {
        SCOPED_TRACE(c.name);
        const std::string path = FixturePath(c.name);
        CMemoryFile file{ReadFileBytes(path)};
        CWavReader reader;
        ASSERT_TRUE(reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file));
        EXPECT_EQ(reader.GetContainer(), c.container);
        EXPECT_EQ(reader.GetFormatTag(), c.formatTag);
        reader.Close();

        const CDecoded decoded = DecodeBytes(ReadFileBytes(path));
        ASSERT_TRUE(decoded.isLoaded);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_EQ(decoded.sampleRate, 8000u);
        EXPECT_EQ(decoded.frames, c.frames);
        std::vector<float> expected;
        if (c.expectation == EExpectation::kSoxExact)
            expected = DecodeWithSox(path);
        ASSERT_EQ(decoded.samples.size(), c.frames * c.channels);
        for (uint64_t frame = 0; frame < c.frames; ++frame)
        {
            for (unsigned channel = 0; channel < c.channels; ++channel)
            {
                const size_t index = frame * c.channels + channel;
                const float actual = decoded.samples[index];
                const int f = static_cast<int>(frame);
                const int ch = static_cast<int>(channel);
                float wanted = 0.0f;
                if (c.expectation == EExpectation::kExact)
                    wanted = SourceSample(f, ch);
                else if (c.expectation == EExpectation::kEightBit)
                    wanted = EightBitSample(f, ch);
                else
                    wanted = index < expected.size() ? expected[index] : 0.0f;
                ASSERT_EQ(actual, wanted) << frame << "/" << channel;
            }
        }
        // sox decodes IMA ADPCM up to the end of the last block's padding; the reader stops
        // at the count of the "fact" chunk.
        if (c.expectation == EExpectation::kSoxExact)
        {
            EXPECT_GE(expected.size(), decoded.samples.size());
            if (c.formatTag != 17)
            {
                EXPECT_EQ(expected.size(), decoded.samples.size());
            }
        }
    }
}

TEST(WavReaderTest, OpensFilesByPath)
{
    unsigned channels = 0;
    unsigned rate = 0;
    uint64_t frames = 0;
    const CSamples samples(CWavReader::OpenFileAndReadAllFloat(
        FixturePath("pcm16-stereo.wav").c_str(), &channels, &rate, &frames));
    ASSERT_TRUE(samples);
    EXPECT_EQ(channels, 2u);
    EXPECT_EQ(rate, 8000u);
    EXPECT_EQ(frames, 48u);
    EXPECT_EQ(samples.get()[3], SourceSample(1, 1));

    channels = 7;
    EXPECT_EQ(CWavReader::OpenFileAndReadAllFloat(FixturePath("missing.wav").c_str(), &channels,
                                                  &rate, &frames),
              nullptr);
    EXPECT_EQ(channels, 0u);
    EXPECT_EQ(CWavReader::OpenFileAndReadAllFloat(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST(WavReaderTest, EightBitScale)
{
    // One mono 8-bit frame per value: 0 is -1, 128 a little above 0 and 255 is 1.
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("pcm8-mono-odd.wav"));
    const size_t data = FindRiffChunk(bytes, "data");
    bytes.resize(data + 8);
    bytes.insert(bytes.end(), {0, 128, 255, 0});
    PutLE32(bytes, data + 4, 3);
    PutLE32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    const CDecoded decoded = DecodeBytes(bytes);
    ASSERT_TRUE(decoded.isLoaded);
    ASSERT_EQ(decoded.frames, 3u);
    EXPECT_EQ(decoded.samples[0], -1.0f);
    EXPECT_NEAR(decoded.samples[1], 0.0039, 1e-4);
    EXPECT_EQ(decoded.samples[2], 1.0f);
}

// pcm16-stereo.wav with an odd-sized chunk and its pad byte before "fmt ", and an odd-sized
// "LIST" chunk after "data": the reader skips both and walks back to the data.
TEST(WavReaderTest, SkipsOddSizedChunksAroundTheAudio)
{
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    std::vector<uint8_t> bytes(original.begin(), original.begin() + 12);
    const uint8_t junk[] = {'j', 'u', 'n', 'k', 13, 0, 0,  0,  1,  2,  3,
                            4,   5,   6,   7,   8,  9, 10, 11, 12, 13, 0};
    bytes.insert(bytes.end(), std::begin(junk), std::end(junk));
    bytes.insert(bytes.end(), original.begin() + 12, original.end());
    const uint8_t list[] = {'L', 'I', 'S', 'T', 5, 0, 0, 0, 'I', 'N', 'F', 'O', 'x', 0};
    bytes.insert(bytes.end(), std::begin(list), std::end(list));
    PutLE32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));

    const CDecoded decoded = DecodeBytes(bytes);
    ASSERT_TRUE(decoded.isLoaded);
    ASSERT_EQ(decoded.frames, 48u);
    for (int frame = 0; frame < 48; ++frame)
    {
        ASSERT_EQ(decoded.samples[frame * 2], SourceSample(frame, 0));
        ASSERT_EQ(decoded.samples[frame * 2 + 1], SourceSample(frame, 1));
    }
}

// Wave64 chunks pad to 8 bytes: a 13-byte chunk before 'fmt ' is followed by 3 padding bytes.
TEST(WavReaderTest, Wave64ChunksPadToEightBytes)
{
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("float32-3ch.w64"));
    std::vector<uint8_t> bytes(original.begin(), original.begin() + 40);
    std::vector<uint8_t> chunk(24 + 13 + 3, 0xAB);
    const uint8_t guid[16] = {'j',  'u',  'n',  'k',  0xF3, 0xAC, 0xD3, 0x11,
                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
    std::copy(std::begin(guid), std::end(guid), chunk.begin());
    PutLE64(chunk, 16, 24 + 13);
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    bytes.insert(bytes.end(), original.begin() + 40, original.end());
    PutLE64(bytes, 16, bytes.size());

    const CDecoded decoded = DecodeBytes(bytes);
    ASSERT_TRUE(decoded.isLoaded);
    ASSERT_EQ(decoded.frames, 47u);
    EXPECT_EQ(decoded.samples[46 * 3 + 2], SourceSample(46, 2));
}

// An RF64 file made from a RIFF one: sizes in "ds64", the RIFF and data sizes at 0xFFFFFFFF.
std::vector<uint8_t> MakeRf64(const std::vector<uint8_t>& riff, uint64_t dataSize,
                              uint64_t sampleCount)
{
    std::vector<uint8_t> bytes = {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A',
                                  'V', 'E', 'd', 's', '6',  '4',  28,   0,    0,   0};
    bytes.resize(bytes.size() + 28, 0);
    PutLE64(bytes, 20, riff.size() + 28 + 8 - 8);
    PutLE64(bytes, 28, dataSize);
    PutLE64(bytes, 36, sampleCount);
    bytes.insert(bytes.end(), riff.begin() + 12, riff.end());
    PutLE32(bytes, FindRiffChunk(bytes, "data") + 4, 0xFFFFFFFF);
    return bytes;
}

TEST(WavReaderTest, Rf64TakesItsSizesFromDs64)
{
    const std::vector<uint8_t> riff = ReadFileBytes(FixturePath("pcm24-stereo-plain.wav"));
    const uint64_t dataSize = GetLE32(riff, FindRiffChunk(riff, "data") + 4);

    const CDecoded whole = DecodeBytes(MakeRf64(riff, dataSize, 0));
    ASSERT_TRUE(whole.isLoaded);
    EXPECT_EQ(whole.frames, 48u);
    EXPECT_EQ(whole.samples[47 * 2 + 1], SourceSample(47, 1));

    const CDecoded counted = DecodeBytes(MakeRf64(riff, dataSize, 10));
    ASSERT_TRUE(counted.isLoaded);
    EXPECT_EQ(counted.frames, 10u);

    EXPECT_FALSE(DecodeBytes(MakeRf64(riff, dataSize + 6, 0)).isLoaded);
    EXPECT_FALSE(DecodeBytes(MakeRf64(riff, dataSize, 49)).isLoaded);
}

// Both ADPCM forms take the count: their last block is padded beyond the audio (the IMA
// fixtures' two blocks hold 1010 frames, of which the count keeps the 1000 encoded).
TEST(WavReaderTest, FactCountOnlyForAdpcm)
{
    for (const char* name : {"msadpcm-mono.wav", "imaadpcm-mono.wav", "imaadpcm-stereo.wav"})
    {
        SCOPED_TRACE(name);
        std::vector<uint8_t> adpcm = ReadFileBytes(FixturePath(name));
        PutLE32(adpcm, FindRiffChunk(adpcm, "fact") + 8, 500);
        const CDecoded shortened = DecodeBytes(adpcm);
        ASSERT_TRUE(shortened.isLoaded);
        EXPECT_EQ(shortened.frames, 500u);
    }

    // A PCM file with a "fact" chunk keeps the count its data gives.
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    const size_t data = FindRiffChunk(original, "data");
    std::vector<uint8_t> pcm(original.begin(), original.begin() + data);
    const uint8_t fact[] = {'f', 'a', 'c', 't', 4, 0, 0, 0, 3, 0, 0, 0};
    pcm.insert(pcm.end(), std::begin(fact), std::end(fact));
    pcm.insert(pcm.end(), original.begin() + data, original.end());
    PutLE32(pcm, 4, static_cast<uint32_t>(pcm.size() - 8));
    const CDecoded kept = DecodeBytes(pcm);
    ASSERT_TRUE(kept.isLoaded);
    EXPECT_EQ(kept.frames, 48u);
}

// Without a count, an ADPCM file holds the frames of its whole blocks and those of a shorter last
// block that holds its header; a remainder shorter than a block header holds none (counted as a
// block, it would take its header's room from the blocks before: 994 frames for the first row).
TEST(WavReaderTest, AdpcmFramesFollowTheBlocksTheDataHolds)
{
    const struct
    {
        const char* name;
        size_t extraBytes;
        uint64_t frames;
    } kCases[] = {
        {"msadpcm-mono.wav", 3, 1000},   {"msadpcm-mono.wav", 9, 1006},
        {"msadpcm-stereo.wav", 13, 1000}, {"msadpcm-stereo.wav", 16, 1004},
        {"imaadpcm-mono.wav", 3, 1010},  {"imaadpcm-mono.wav", 8, 1019},
        {"imaadpcm-stereo.wav", 7, 1010}, {"imaadpcm-stereo.wav", 16, 1019},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.name) + " + " + std::to_string(c.extraBytes));
        std::vector<uint8_t> bytes = ReadFileBytes(FixturePath(c.name));
        PutLE32(bytes, FindRiffChunk(bytes, "fact") + 8, 0);
        const CDecoded whole = DecodeBytes(bytes);
        ASSERT_TRUE(whole.isLoaded);
        // The data chunk is the last one: the extra bytes (a header of zeros and its samples)
        // go on its end.
        const size_t data = FindRiffChunk(bytes, "data");
        ASSERT_EQ(data + 8 + GetLE32(bytes, data + 4), bytes.size());
        bytes.resize(bytes.size() + c.extraBytes, 0);
        PutLE32(bytes, data + 4, GetLE32(bytes, data + 4) + static_cast<uint32_t>(c.extraBytes));
        PutLE32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
        const CDecoded extended = DecodeBytes(bytes);
        ASSERT_TRUE(extended.isLoaded);
        EXPECT_EQ(extended.frames, c.frames);
        ASSERT_GE(extended.samples.size(), whole.samples.size());
        EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(),
                               extended.samples.begin()));
    }
}

// Format fields patched into pcm16-stereo.wav: tag (offset 0), channels (2), rate (4), block
// align (12) and bits (14) of the "fmt " content; 0 leaves a field as it is.
TEST(WavReaderTest, FormatLimits)
{
    const struct
    {
        const char* what;
        uint16_t tag;
        uint16_t channels;
        uint32_t rate;
        uint16_t blockAlign;
        uint16_t bits;
        bool isAccepted;
    } kCases[] = {
        {"rate 384001", 0, 0, 384001, 0, 0, false},
        {"rate 384000", 0, 0, 384000, 0, 0, true},
        {"rate 1", 0, 0, 1, 0, 0, true},
        {"257 channels", 0, 257, 0, 0, 0, false},
        {"256 channels", 0, 256, 0, 0, 0, true},
        {"65 bits", 0, 0, 0, 0, 65, false},
        {"A-law of 2 bytes per sample", 6, 0, 0, 0, 0, false},
        {"A-law of 1 byte per sample", 6, 0, 0, 2, 8, true},
        {"Microsoft ADPCM of 3 channels", 2, 3, 0, 1024, 4, false},
        {"Microsoft ADPCM of 2 channels", 2, 2, 0, 1024, 4, true},
        {"IMA ADPCM of 3 channels", 17, 3, 0, 1024, 4, false},
        {"unknown tag", 0x55, 0, 0, 0, 0, true},
    };
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    const size_t fmt = FindRiffChunk(original, "fmt ") + 8;
    const auto put16 = [](std::vector<uint8_t>& bytes, size_t at, uint16_t value)
    {
        bytes[at] = static_cast<uint8_t>(value);
        bytes[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = original;
        if (c.tag != 0)
            put16(bytes, fmt, c.tag);
        if (c.channels != 0)
            put16(bytes, fmt + 2, c.channels);
        if (c.rate != 0)
            PutLE32(bytes, fmt + 4, c.rate);
        if (c.blockAlign != 0)
            put16(bytes, fmt + 12, c.blockAlign);
        if (c.bits != 0)
            put16(bytes, fmt + 14, c.bits);
        CMemoryFile file{bytes};
        CWavReader reader;
        EXPECT_EQ(reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file), c.isAccepted);
    }
    // Zero is a value of its own for the fields that refuse it.
    for (const size_t field : {size_t{2}, size_t{4}, size_t{12}, size_t{14}})
    {
        SCOPED_TRACE(field);
        std::vector<uint8_t> bytes = original;
        put16(bytes, fmt + field, 0);
        if (field == 4)
            put16(bytes, fmt + 6, 0);
        CMemoryFile file{bytes};
        CWavReader reader;
        EXPECT_FALSE(reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file));
    }
}

TEST(WavReaderTest, UnknownFormatDecodesNothing)
{
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    bytes[FindRiffChunk(bytes, "fmt ") + 8] = 0x55;
    EXPECT_FALSE(DecodeBytes(bytes).isLoaded);
}

TEST(WavReaderTest, ExtensibleNeedsItsFullExtension)
{
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("pcm24-stereo.wav"));
    const size_t fmt = FindRiffChunk(bytes, "fmt ") + 8;
    ASSERT_EQ(bytes[fmt + 16], 22);
    bytes[fmt + 16] = 20;
    EXPECT_FALSE(DecodeBytes(bytes).isLoaded);
}

TEST(WavReaderTest, DataOfZeroBytesLoadsAsNoFrames)
{
    const std::vector<uint8_t> original = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    const size_t data = FindRiffChunk(original, "data");
    std::vector<uint8_t> bytes(original.begin(), original.begin() + data + 8);
    PutLE32(bytes, data + 4, 0);
    PutLE32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    const CDecoded decoded = DecodeBytes(bytes);
    ASSERT_TRUE(decoded.isLoaded);
    EXPECT_EQ(decoded.frames, 0u);
    EXPECT_EQ(decoded.channels, 2u);
}

// Files of many decoding passes, read in calls that end inside a pass and inside the last one:
// the samples read into the caller's buffer and converted there match sox's decoding, so no
// sample is overwritten before it is converted, skipped or converted twice.
TEST(WavReaderTest, LongFilesDecodeAcrossPassesInTheCallersBuffer)
{
    const struct
    {
        const char* encoding;
        float tolerance;
        // 8-bit 0 and 255 decode to -1 and 1 here, to -1 and 127/128 in sox.
        bool isEightBit;
    } kCases[] = {
        {"-b 8 -e unsigned-integer", 0.0f, true},
        {"-b 16 -e signed-integer", 0.0f, false},
        {"-b 24 -e signed-integer", 0.0f, false},
        {"-b 32 -e signed-integer", 1.2e-7f, false},
        {"-b 32 -e floating-point", 0.0f, false},
        {"-e mu-law", 0.0f, false},
    };
    constexpr unsigned kChannels = 3;
    constexpr uint64_t kCallFrames = 7001;
    const CScratchFolder folder;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.encoding);
        const std::string path = folder.File("long.wav");
        const std::string make = std::string("sox -D -n -r 8000 -c 3 ") + c.encoding + " '" +
                                 path + "' synth 3 noise vol 0.9 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0);
        std::vector<float> expected = DecodeWithSox(path);
        ASSERT_EQ(expected.size(), 24000u * kChannels);
        if (c.isEightBit)
        {
            for (float& sample : expected)
                sample = (std::round(sample * 128.0f) + 128.0f) * (2.0f / 255.0f) - 1.0f;
        }
        CMemoryFile file{ReadFileBytes(path)};
        CWavReader reader;
        ASSERT_TRUE(reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file));
        std::vector<float> decoded(expected.size() + kCallFrames * kChannels, 5.0f);
        uint64_t frames = 0;
        for (uint64_t got = 1; got > 0; frames += got)
            got = reader.ReadFramesFloat(kCallFrames, decoded.data() + frames * kChannels);
        reader.Close();
        ASSERT_EQ(frames * kChannels, expected.size());
        for (size_t index = 0; index < expected.size(); ++index)
            ASSERT_NEAR(decoded[index], expected[index], c.tolerance) << index;
        // Nothing is written beyond the frames delivered.
        EXPECT_EQ(decoded[expected.size()], 5.0f);
    }
}

} // namespace
