// The FLAC decoder on damaged and hostile streams: CRC failures drop one frame and decoding
// resynchronises, forged STREAMINFO counts never size memory, truncated files and garbage are
// refused or decoded as far as they go, never read past.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

constexpr uint32_t kBlockFrames = 1024;
constexpr unsigned kChannels = 2;
// "fLaC", the STREAMINFO header, then STREAMINFO: the total frame count is the low 36 bits of
// bytes 13 to 17 of the file, the maximum block size bytes 10 and 11.
constexpr size_t kMaxBlockSizeAt = 10;
constexpr size_t kTotalFramesAt = 21;

// A stereo 16-bit stream of 1024-frame blocks, its frame offsets and its reference decoding.
struct CFixture
{
    std::vector<uint8_t> bytes;
    std::vector<size_t> frameOffsets;
    std::vector<float> samples;
};

[[nodiscard]] CFixture MakeFixture(const CScratchFolder& folder, const std::string& soxFormat,
                                   const std::string& flacOptions, unsigned bitsPerSample = 16)
{
    CFixture fixture;
    const std::string wavPath = folder.File("fixture.wav");
    const std::string flacPath = folder.File("fixture.flac");
    if (!RunQuietly("sox -R -n " + soxFormat + " '" + wavPath +
                    "' synth 0.5 sine 100-5000 pinknoise whitenoise vol 0.5") ||
        !RunQuietly("flac -s -f " + flacOptions + " '" + wavPath + "' -o '" + flacPath + "'"))
        return fixture;
    fixture.bytes = ReadFileBytes(flacPath);
    if (flacOptions.find("--ogg") == std::string::npos)
        fixture.frameOffsets = FrameOffsets(flacPath);
    fixture.samples = ToExpectedFloats(
        DecodeWithFlacTool(flacPath, bitsPerSample, flacOptions.find("--ogg") != std::string::npos),
        bitsPerSample);
    return fixture;
}

[[nodiscard]] CFixture MakeStereoFixture(const CScratchFolder& folder)
{
    return MakeFixture(folder, "-r 44100 -b 16 -c 2 -e signed-integer", "-5 -b 1024");
}

// The reference without the frames [first, first + count) of kBlockFrames each.
[[nodiscard]] std::vector<float> WithoutFrames(const std::vector<float>& samples, size_t first,
                                               size_t count = 1)
{
    std::vector<float> kept(samples);
    const size_t begin = first * kBlockFrames * kChannels;
    const size_t end = std::min(kept.size(), (first + count) * kBlockFrames * kChannels);
    kept.erase(kept.begin() + static_cast<long>(begin), kept.begin() + static_cast<long>(end));
    return kept;
}

[[nodiscard]] std::vector<float> Prefix(const std::vector<float>& samples, size_t frames)
{
    return std::vector<float>(samples.begin(),
                              samples.begin() + static_cast<long>(frames * kChannels));
}

void PutTotalFrames(std::vector<uint8_t>& bytes, uint64_t total)
{
    bytes[kTotalFramesAt] = static_cast<uint8_t>((bytes[kTotalFramesAt] & 0xF0) | (total >> 32));
    for (int index = 0; index < 4; ++index)
        bytes[kTotalFramesAt + 1 + index] = static_cast<uint8_t>(total >> (24 - 8 * index));
}

[[nodiscard]] uint8_t Crc8(const uint8_t* bytes, size_t count)
{
    uint32_t crc = 0;
    for (size_t index = 0; index < count; ++index)
    {
        crc ^= bytes[index];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
    }
    return static_cast<uint8_t>(crc);
}

} // namespace

TEST(FlacCorruptionTest, CrcFailureDropsOnlyThatFrame)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_GE(fixture.frameOffsets.size(), 12u);
    const struct
    {
        const char* name;
        size_t frame;
        // From the frame's first byte; negative counts from the next frame's first byte.
        long at;
    } kCases[] = {
        {"byte in the middle of the audio data (CRC-16)", 5, 400},
        {"last byte of the CRC-16", 5, -1},
        {"coded frame number (CRC-8)", 5, 4},
        {"CRC-8 itself", 7, 5},
        {"first frame", 0, 100},
        {"last frame", 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const bool isLast = c.frame == 0 && c.at == 0;
        const size_t frame = isLast ? fixture.frameOffsets.size() - 1 : c.frame;
        const size_t start = fixture.frameOffsets[frame];
        const size_t end = frame + 1 < fixture.frameOffsets.size() ? fixture.frameOffsets[frame + 1]
                                                                   : fixture.bytes.size();
        std::vector<uint8_t> bytes = fixture.bytes;
        const size_t at = isLast ? start + 50 : c.at >= 0 ? start + c.at : end + c.at;
        bytes[at] ^= 0x01;
        const CFlacDecoded decoded = DecodeFlacBytes(bytes);
        ASSERT_TRUE(decoded.isOpened);
        EXPECT_TRUE(decoded.samples == WithoutFrames(fixture.samples, frame));
    }
}

TEST(FlacCorruptionTest, TwoDamagedFramesLoseOnlyThemselves)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_GE(fixture.frameOffsets.size(), 12u);
    std::vector<uint8_t> bytes = fixture.bytes;
    bytes[fixture.frameOffsets[3] + 4] ^= 0x02;   // header
    bytes[fixture.frameOffsets[8] + 300] ^= 0x80; // audio data
    std::vector<float> expected = WithoutFrames(fixture.samples, 8);
    expected = WithoutFrames(expected, 3);
    EXPECT_TRUE(DecodeFlacBytes(bytes).samples == expected);
}

// A 16-bit block size field of 0xFFFF would be a block of 65536 frames: the output ends before
// that frame, even though its header is otherwise intact.
TEST(FlacCorruptionTest, BlockSizeBeyondTheFormatEndsDecoding)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_GE(fixture.frameOffsets.size(), 12u);
    const size_t start = fixture.frameOffsets[6];
    // Sync, block size code 7 with the rate code kept, channels and size, frame number 6 in
    // one byte, then the 16-bit block size and a fresh CRC-8.
    std::vector<uint8_t> header = {0xFF,
                                   0xF8,
                                   static_cast<uint8_t>(0x70 | (fixture.bytes[start + 2] & 0x0F)),
                                   fixture.bytes[start + 3],
                                   0x06,
                                   0xFF,
                                   0xFF};
    ASSERT_EQ(fixture.bytes[start + 4], 0x06);
    header.push_back(Crc8(header.data(), header.size()));
    std::vector<uint8_t> bytes(fixture.bytes.begin(),
                               fixture.bytes.begin() + static_cast<long>(start));
    bytes.insert(bytes.end(), header.begin(), header.end());
    // The old header was sync, two code bytes, the frame number and the CRC-8 (block code 10
    // and rate code 9 need no extra bytes).
    bytes.insert(bytes.end(), fixture.bytes.begin() + static_cast<long>(start + 6),
                 fixture.bytes.end());
    const CFlacDecoded decoded = DecodeFlacBytes(bytes);
    EXPECT_EQ(decoded.frames, 6 * kBlockFrames);
    EXPECT_TRUE(decoded.samples == Prefix(fixture.samples, 6 * kBlockFrames));
}

// Sample size code 7 names 32 bits. A frame that carries it in a stream of another depth is
// passed over and the frames after it decode; in a 32-bit stream, where the flac tool writes
// it in every frame, it is the stream's depth.
TEST(FlacCorruptionTest, SampleSizeCode7CountsOnlyInA32BitStream)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    for (const unsigned bits : {8u, 16u, 24u})
    {
        SCOPED_TRACE(bits);
        const CFixture fixture = MakeFixture(folder,
                                             "-r 44100 -b " + std::to_string(bits) + " -c 2" +
                                                 (bits > 8 ? " -e signed-integer" : ""),
                                             "-5 -b 1024", bits);
        ASSERT_GE(fixture.frameOffsets.size(), 12u);
        // Sync, the block size and rate codes (1024 frames, 44.1 kHz: no extra bytes), the
        // channel and size codes, frame number 5 in one byte, then the CRC-8.
        const size_t start = fixture.frameOffsets[5];
        std::vector<uint8_t> bytes = fixture.bytes;
        ASSERT_EQ(bytes[start + 4], 0x05);
        ASSERT_EQ(bytes[start + 5], Crc8(bytes.data() + start, 5));
        bytes[start + 3] = static_cast<uint8_t>(bytes[start + 3] | 0x0E);
        bytes[start + 5] = Crc8(bytes.data() + start, 5);
        const CFlacDecoded decoded = DecodeFlacBytes(bytes);
        ASSERT_TRUE(decoded.isOpened);
        EXPECT_EQ(decoded.frames, fixture.samples.size() / kChannels - kBlockFrames);
        EXPECT_TRUE(decoded.samples == WithoutFrames(fixture.samples, 5));
    }
    const CFixture fixture =
        MakeFixture(folder, "-r 44100 -b 32 -c 2 -e signed-integer", "-5 -b 1024", 32);
    ASSERT_GE(fixture.frameOffsets.size(), 12u);
    for (const size_t offset : fixture.frameOffsets)
        ASSERT_EQ((fixture.bytes[offset + 3] >> 1) & 7, 7) << "frame at " << offset;
    const CFlacDecoded decoded = DecodeFlacBytes(fixture.bytes);
    EXPECT_EQ(decoded.frames, fixture.samples.size() / kChannels);
    EXPECT_TRUE(decoded.samples == fixture.samples);
}

// STREAMINFO's counts are taken as claims: a smaller total caps the output, a larger or
// forged one yields only what the frames hold, and a maximum block size below the frames'
// refuses the frames.
TEST(FlacCorruptionTest, StreamInfoCountsAreClaimsNotFacts)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_FALSE(fixture.samples.empty());
    const uint64_t actualFrames = fixture.samples.size() / kChannels;
    const struct
    {
        const char* name;
        uint64_t total;
        unsigned maxBlockSize;
        uint64_t expectedFrames;
    } kCases[] = {
        {"smaller total", 1500, kBlockFrames, 1500},
        {"larger total", actualFrames + 5000, kBlockFrames, actualFrames},
        {"largest 36-bit total", (uint64_t{1} << 36) - 1, kBlockFrames, actualFrames},
        {"no total", 0, kBlockFrames, actualFrames},
        {"blocks larger than the maximum", 0, kBlockFrames - 1, 0},
        {"no maximum block size", 0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = fixture.bytes;
        PutTotalFrames(bytes, c.total);
        bytes[kMaxBlockSizeAt] = static_cast<uint8_t>(c.maxBlockSize >> 8);
        bytes[kMaxBlockSizeAt + 1] = static_cast<uint8_t>(c.maxBlockSize);
        const CFlacDecoded decoded = DecodeFlacBytes(bytes);
        ASSERT_TRUE(decoded.isOpened);
        EXPECT_EQ(decoded.frames, c.expectedFrames);
        EXPECT_TRUE(decoded.samples == Prefix(fixture.samples, c.expectedFrames));
    }
}

// Without a total, the whole stream is read by growing the buffer, whatever the channel count.
TEST(FlacCorruptionTest, StreamWithoutTotalIsReadWhole)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    for (const unsigned channels : {1u, 3u, 8u})
    {
        SCOPED_TRACE(channels);
        const CScratchFolder folder;
        const CFixture fixture = MakeFixture(
            folder, "-r 48000 -b 24 -c " + std::to_string(channels) + " -e signed-integer",
            "-5 --channel-map=none", 24);
        ASSERT_FALSE(fixture.samples.empty());
        std::vector<uint8_t> bytes = fixture.bytes;
        PutTotalFrames(bytes, 0);
        const CFlacDecoded decoded = DecodeFlacBytes(bytes);
        EXPECT_EQ(decoded.channels, channels);
        EXPECT_TRUE(decoded.samples == fixture.samples);
    }
}

// ID3v2 tags before the stream are passed over, with and without a footer.
TEST(FlacCorruptionTest, LeadingId3TagsArePassedOver)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_FALSE(fixture.bytes.empty());
    // A 300-byte tag (size 2 * 128 + 44), then a 20-byte tag with a 10-byte footer.
    std::vector<uint8_t> bytes = {'I', 'D', '3', 4, 0, 0x00, 0, 0, 2, 44};
    bytes.resize(bytes.size() + 300, 0xEE);
    const std::vector<uint8_t> second = {'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 20};
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.resize(bytes.size() + 30, 'x');
    bytes.insert(bytes.end(), fixture.bytes.begin(), fixture.bytes.end());
    const CFlacDecoded decoded = DecodeFlacBytes(bytes);
    ASSERT_TRUE(decoded.isOpened);
    EXPECT_TRUE(decoded.samples == fixture.samples);

    // A tag whose size runs past the end leaves nothing to open.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 200);
    EXPECT_FALSE(DecodeFlacBytes(cut).isOpened);
}

TEST(FlacCorruptionTest, MalformedStartIsRefused)
{
    const std::vector<uint8_t> kStreamInfo(34, 0x10);
    const auto native = [&](std::vector<uint8_t> blockHeader, std::vector<uint8_t> after)
    {
        std::vector<uint8_t> bytes = {'f', 'L', 'a', 'C'};
        bytes.insert(bytes.end(), blockHeader.begin(), blockHeader.end());
        bytes.insert(bytes.end(), kStreamInfo.begin(), kStreamInfo.end());
        bytes.insert(bytes.end(), after.begin(), after.end());
        return bytes;
    };
    const auto withBlock = [&](uint8_t type, uint32_t length)
    {
        std::vector<uint8_t> after = {type, 0, static_cast<uint8_t>(length >> 8),
                                      static_cast<uint8_t>(length)};
        after.resize(after.size() + length + 100, 0);
        return native({0x00, 0, 0, 34}, after);
    };
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } kCases[] = {
        {"empty", {}},
        {"short marker", {'f', 'L', 'a'}},
        {"other format", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
        {"first block not STREAMINFO", native({0x84, 0, 0, 34}, {})},
        {"STREAMINFO of 33 bytes", native({0x80, 0, 0, 33}, {})},
        {"STREAMINFO cut short", {'f', 'L', 'a', 'C', 0x80, 0, 0, 34, 1, 2, 3}},
        {"APPLICATION under 4 bytes", withBlock(0x82, 3)},
        {"VORBIS_COMMENT under 8 bytes", withBlock(0x84, 7)},
        {"CUESHEET under 396 bytes", withBlock(0x85, 395)},
        {"PICTURE under 32 bytes", withBlock(0x86, 31)},
        {"metadata block header cut short", native({0x00, 0, 0, 34}, {0x84, 0})},
        {"Ogg page without beginning-of-stream flag",
         {'O', 'g', 'g', 'S', 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
          1,   0,   0,   0,   0, 0,    0, 0, 0, 0, 0, 0, 0}},
        {"Ogg page cut short", {'O', 'g', 'g', 'S', 0, 0x02, 0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(DecodeFlacBytes(c.bytes).isOpened);
    }
    // The same blocks at their minimum lengths open.
    EXPECT_TRUE(DecodeFlacBytes(withBlock(0x82, 4)).isOpened);
    EXPECT_TRUE(DecodeFlacBytes(withBlock(0x86, 32)).isOpened);
}

// Every cut of a file either refuses to open or decodes whole frames of the reference, never
// anything else, in both containers.
TEST(FlacCorruptionTest, TruncatedFileDecodesWholeFramesOnly)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    for (const char* options : {"-5 -b 1024", "-5 -b 1024 --ogg"})
    {
        SCOPED_TRACE(options);
        const CFixture fixture =
            MakeFixture(folder, "-r 44100 -b 16 -c 2 -e signed-integer", options);
        ASSERT_FALSE(fixture.bytes.empty());
        for (size_t length = 0; length < fixture.bytes.size(); length += 211)
        {
            const std::vector<uint8_t> cut(fixture.bytes.begin(),
                                           fixture.bytes.begin() + static_cast<long>(length));
            const CFlacDecoded decoded = DecodeFlacBytes(cut);
            ASSERT_EQ(decoded.frames % kBlockFrames, 0u) << "cut at " << length;
            ASSERT_TRUE(decoded.samples == Prefix(fixture.samples, decoded.frames))
                << "cut at " << length;
        }
        // The last frame ends on the last byte: one byte fewer loses that frame, and in Ogg the
        // rest of the last page with it.
        const std::vector<uint8_t> cut(fixture.bytes.begin(), fixture.bytes.end() - 1);
        const CFlacDecoded decoded = DecodeFlacBytes(cut);
        const uint64_t allFrames = fixture.samples.size() / kChannels;
        const uint64_t withoutLast = (allFrames - 1) / kBlockFrames * kBlockFrames;
        if (std::string(options).find("--ogg") == std::string::npos)
            EXPECT_EQ(decoded.frames, withoutLast);
        else
            EXPECT_LE(decoded.frames, withoutLast);
    }
}

// Random bytes, random bytes behind a valid start, and random damage all over a valid file:
// refused or decoded as far as they go, never a crash or a read out of bounds (run under the
// address sanitizer), never more frames than the stream holds.
TEST(FlacCorruptionTest, GarbageIsSurvived)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CFixture fixture = MakeStereoFixture(folder);
    ASSERT_FALSE(fixture.frameOffsets.empty());
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> byteValue(0, 255);
    const size_t headerBytes = fixture.frameOffsets[0];
    const uint64_t allFrames = fixture.samples.size() / kChannels;
    for (int round = 0; round < 60; ++round)
    {
        SCOPED_TRACE(round);
        std::vector<uint8_t> bytes = fixture.bytes;
        if (round < 20)
        {
            // Everything after the metadata replaced by noise, with sync-like runs in it.
            for (size_t index = headerBytes; index < bytes.size(); ++index)
                bytes[index] = index % 97 == 0 ? 0xFF : static_cast<uint8_t>(byteValue(random));
        }
        else
        {
            std::uniform_int_distribution<size_t> position(0, bytes.size() - 1);
            for (int hit = 0; hit < round; ++hit)
                bytes[position(random)] = static_cast<uint8_t>(byteValue(random));
        }
        const CFlacDecoded decoded = DecodeFlacBytes(bytes);
        EXPECT_LE(decoded.frames, allFrames + 65535);
    }
    std::vector<uint8_t> noise(65536);
    for (uint8_t& value : noise)
        value = static_cast<uint8_t>(byteValue(random));
    EXPECT_FALSE(DecodeFlacBytes(noise).isOpened);
}

} // namespace Mirren::Audio::Test
