// Malformed WAVE files made from valid fixtures: truncated, with huge counts, with chunk sizes
// that disagree with the file, with ADPCM blocks that point outside their tables or grow their
// step without end. Each is refused whole (or, when nothing it needs is missing, decoded whole),
// never half read and never read out of bounds.
#include "Mirren/Audio/IO/WavReader.h"

#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CWavReader;
using namespace Mirren::Audio::Test;

struct CFreeDeleter
{
    void operator()(float* block) const noexcept { std::free(block); }
};

// Null when refused; otherwise the decoded floats.
std::unique_ptr<std::vector<float>> Decode(const std::vector<uint8_t>& bytes)
{
    CMemoryFile file{bytes};
    CWavReader reader;
    if (!reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &file))
        return nullptr;
    unsigned channels = 0;
    uint64_t frames = 0;
    const std::unique_ptr<float, CFreeDeleter> samples(
        reader.ReadAllFloatAndClose(&channels, nullptr, &frames));
    if (!samples)
        return nullptr;
    return std::make_unique<std::vector<float>>(samples.get(), samples.get() + frames * channels);
}

const char* const kValidFixtures[] = {
    "pcm8-mono-odd.wav",  "pcm24-stereo.wav",    "float64-8ch.wav",  "alaw-mono.wav",
    "msadpcm-stereo.wav", "imaadpcm-stereo.wav", "pcm16-stereo.w64", "float32-3ch.w64",
};

TEST(WavMalformedTest, TruncatedFilesAreRefusedOrDecodedWhole)
{
    for (const char* name : kValidFixtures)
    {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = ReadFileBytes(FixturePath(name));
        const std::unique_ptr<std::vector<float>> whole = Decode(original);
        ASSERT_TRUE(whole);
        for (size_t length = 0; length < original.size(); ++length)
        {
            const std::vector<uint8_t> bytes(original.begin(), original.begin() + length);
            const std::unique_ptr<std::vector<float>> decoded = Decode(bytes);
            if (decoded)
            {
                ASSERT_EQ(*decoded, *whole) << "prefix of " << length << " bytes";
            }
        }
    }
}

TEST(WavMalformedTest, HugeAndInconsistentSizesAreRefused)
{
    const std::vector<uint8_t> pcm = ReadFileBytes(FixturePath("pcm16-stereo.wav"));
    const size_t pcmData = FindRiffChunk(pcm, "data");
    const size_t pcmFmt = FindRiffChunk(pcm, "fmt ");
    const std::vector<uint8_t> adpcm = ReadFileBytes(FixturePath("msadpcm-mono.wav"));
    const std::vector<uint8_t> w64 = ReadFileBytes(FixturePath("pcm16-stereo.w64"));

    struct CCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<CCase> cases;
    const auto patch32 = [](std::vector<uint8_t> bytes, size_t at, uint32_t value)
    {
        PutLE32(bytes, at, value);
        return bytes;
    };
    cases.push_back({"data size beyond the file", patch32(pcm, pcmData + 4, 0xFFFFFFF0)});
    cases.push_back({"data one byte longer than the file", patch32(pcm, pcmData + 4, 193)});
    cases.push_back({"format chunk beyond the file", patch32(pcm, pcmFmt + 4, 0xFFFFFFF0)});
    cases.push_back({"format chunk shorter than its fields", patch32(pcm, pcmFmt + 4, 14)});
    cases.push_back({"RIFF size under 36", patch32(pcm, 4, 20)});
    cases.push_back({"fact count beyond the data",
                     patch32(adpcm, FindRiffChunk(adpcm, "fact") + 8, 0xFFFFFFFF)});
    {
        // Block align sits at offset 12 of the format chunk's content.
        std::vector<uint8_t> msSmall = adpcm;
        msSmall.at(FindRiffChunk(msSmall, "fmt ") + 20) = 6;
        msSmall.at(FindRiffChunk(msSmall, "fmt ") + 21) = 0;
        cases.push_back({"Microsoft ADPCM block smaller than its header", msSmall});
        std::vector<uint8_t> imaPart = ReadFileBytes(FixturePath("imaadpcm-mono.wav"));
        imaPart.at(FindRiffChunk(imaPart, "fmt ") + 20) = 0xFF;
        imaPart.at(FindRiffChunk(imaPart, "fmt ") + 21) = 0;
        cases.push_back({"IMA ADPCM block ending inside a sample group", imaPart});
    }
    {
        std::vector<uint8_t> bytes = adpcm;
        const size_t fmt = FindRiffChunk(bytes, "fmt ");
        ASSERT_LT(fmt + 26, bytes.size());
        bytes.at(fmt + 24) = 0xFF; // extension size far beyond the chunk
        bytes.at(fmt + 25) = 0xFF;
        cases.push_back({"extension beyond the format chunk", bytes});
    }
    {
        // Wave64 data chunk whose 64-bit size reaches far past the file.
        std::vector<uint8_t> bytes = w64;
        for (size_t at = 40; at + 24 <= bytes.size(); ++at)
        {
            if (bytes[at] == 'd' && bytes[at + 1] == 'a' && bytes[at + 2] == 't' &&
                bytes[at + 3] == 'a' && bytes[at + 4] == 0xF3)
            {
                PutLE64(bytes, at + 16, uint64_t{1} << 62);
                break;
            }
        }
        cases.push_back({"Wave64 data of 2^62 bytes", bytes});
    }
    {
        // RF64 whose "ds64" announces 2^62 data bytes: refused without seeking for ever.
        std::vector<uint8_t> bytes = {'R', 'F', '6', '4', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A',
                                      'V', 'E', 'd', 's', '6',  '4',  28,   0,    0,   0};
        bytes.resize(bytes.size() + 28, 0);
        PutLE64(bytes, 28, uint64_t{1} << 62);
        bytes.insert(bytes.end(), pcm.begin() + 12, pcm.end());
        PutLE32(bytes, FindRiffChunk(bytes, "data") + 4, 0xFFFFFFFF);
        cases.push_back({"RF64 data of 2^62 bytes", bytes});
    }
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Decode(c.bytes));
    }
}

// The coefficient table has 7 pairs: a block header asking for pair 7 is refused.
TEST(WavMalformedTest, MicrosoftAdpcmPredictorOutsideItsTable)
{
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("msadpcm-stereo.wav"));
    ASSERT_TRUE(Decode(bytes));
    const size_t data = FindRiffChunk(bytes, "data") + 8;
    const uint16_t blockAlign = static_cast<uint16_t>(
        bytes[FindRiffChunk(bytes, "fmt ") + 20] | (bytes[FindRiffChunk(bytes, "fmt ") + 21] << 8));
    for (const size_t at : {data, data + 1, data + blockAlign + 1})
    {
        SCOPED_TRACE(at - data);
        std::vector<uint8_t> broken = bytes;
        broken[at] = 7;
        EXPECT_FALSE(Decode(broken));
        broken[at] = 0xFF;
        EXPECT_FALSE(Decode(broken));
    }
}

// A block that only grows its step (nibble 7 triples it) and then only shrinks it (nibble 1):
// with predictor pair 2, (0, 0), each sample is the nibble times the step. The step is held far
// above full scale, so the samples rise to full scale and stay, then fall back to the smallest
// step; a step left to overflow would drop the samples back to small ones within the rise.
TEST(WavMalformedTest, MicrosoftAdpcmStepStaysBoundedThroughALongRise)
{
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("msadpcm-mono.wav"));
    const size_t data = FindRiffChunk(bytes, "data") + 8;
    constexpr size_t kRiseBytes = 100;
    constexpr size_t kBlockBytes = 256;
    constexpr size_t kHeaderBytes = 7;
    const uint8_t header[kHeaderBytes] = {2, 16, 0, 0, 0, 0, 0};
    std::copy(std::begin(header), std::end(header), bytes.begin() + data);
    std::fill(bytes.begin() + data + kHeaderBytes, bytes.begin() + data + kHeaderBytes + kRiseBytes,
              0x77);
    std::fill(bytes.begin() + data + kHeaderBytes + kRiseBytes, bytes.begin() + data + kBlockBytes,
              0x11);
    const std::unique_ptr<std::vector<float>> decoded = Decode(bytes);
    ASSERT_TRUE(decoded);
    const std::vector<float>& samples = *decoded;
    // Two header samples, then two per byte.
    const size_t riseStart = 2;
    const size_t fallStart = riseStart + 2 * kRiseBytes;
    const size_t blockEnd = 2 + 2 * (kBlockBytes - kHeaderBytes);
    constexpr float kFullScale = 32767.0f / 32768.0f;
    EXPECT_EQ(samples[riseStart], 7.0f * 16.0f / 32768.0f);
    for (size_t k = riseStart + 1; k < fallStart; ++k)
        ASSERT_GE(samples[k], samples[k - 1]) << k;
    EXPECT_EQ(samples[fallStart - 1], kFullScale);
    for (size_t k = fallStart + 1; k < blockEnd; ++k)
        ASSERT_LE(samples[k], samples[k - 1]) << k;
    EXPECT_EQ(samples[fallStart], kFullScale);
    EXPECT_EQ(samples[blockEnd - 1], 16.0f / 32768.0f);
}

TEST(WavMalformedTest, ImaAdpcmStepIndexOutsideItsTable)
{
    std::vector<uint8_t> bytes = ReadFileBytes(FixturePath("imaadpcm-mono.wav"));
    ASSERT_TRUE(Decode(bytes));
    const size_t data = FindRiffChunk(bytes, "data") + 8;
    bytes[data + 2] = 89;
    EXPECT_FALSE(Decode(bytes));
}

// Random bytes over the headers and the first samples: every outcome is a refusal or a whole
// decode, and the sanitizers see no access out of bounds.
TEST(WavMalformedTest, CorruptedHeadersNeverReadOutOfBounds)
{
    std::mt19937 random(1234);
    for (const char* name : kValidFixtures)
    {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> original = ReadFileBytes(FixturePath(name));
        const size_t span = std::min<size_t>(original.size(), 120);
        for (int round = 0; round < 300; ++round)
        {
            std::vector<uint8_t> bytes = original;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int change = 0; change < changes; ++change)
                bytes[random() % span] = static_cast<uint8_t>(random());
            const std::unique_ptr<std::vector<float>> decoded = Decode(bytes);
            if (decoded)
            {
                EXPECT_LE(decoded->size(), original.size() * 8);
            }
        }
    }
}

} // namespace
