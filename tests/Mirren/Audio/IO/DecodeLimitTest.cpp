// Decompression bombs made by the test, one or more per decoder that can be given one: a short
// file that declares or decodes to far more than its size stops with a clear error (or has its
// declaration ignored) while the process's memory stays within the stated bound, and a long run
// of real digital silence still loads.
#include "Mirren/Audio/IO/DecodeLimit.h"

#include "FlacTestSupport.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/FlacDecoder.h"
#include "Mirren/Audio/IO/Mp3Decoder.h"
#include "Mirren/Audio/IO/WavReader.h"
#include "Mp3TestSupport.h"
#include "WavTestSupport.h"
#include "tests/Support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

constexpr uint32_t kBombBlockFrames = 65535;
constexpr unsigned kBombChannels = 8;
constexpr uint32_t kBombFrames = 100;
// An address space this much above the process's makes a reservation of the declared sizes
// below fail, as on a host short of memory.
constexpr unsigned long kHeadroomBytes = 256ul << 20;

// A native FLAC stream of 8 channels and 8 bits whose every frame is 65535 frames of constant
// sub-frames: 26 bytes that decode to 2 MiB of floats each. declaredTotal 0 leaves the total
// out of STREAMINFO.
[[nodiscard]] std::vector<uint8_t> FlacBomb(uint64_t declaredTotal)
{
    std::vector<uint8_t> bytes =
        FlacStreamStart(kBombChannels, 8, kBombBlockFrames, kBombBlockFrames, 48000, declaredTotal);
    for (uint32_t number = 0; number < kBombFrames; ++number)
    {
        CBitWriter frame;
        frame.PutBits(0xFFF8, 16);
        frame.PutBits(0x70, 8); // block size in a 16-bit field, the stream's rate
        frame.PutBits(((kBombChannels - 1) << 4) | (1 << 1), 8); // independent channels, 8 bits
        frame.PutBits(number, 8);
        frame.PutBits(kBombBlockFrames - 1, 16);
        frame.PutBits(Crc(frame.bytes, 0x07, 8), 8);
        for (unsigned channel = 0; channel < kBombChannels; ++channel)
        {
            frame.PutBits(0x00, 8); // CONSTANT
            frame.PutBits(0x40, 8);
        }
        frame.PutBits(Crc(frame.bytes, 0x8005, 16), 16);
        bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    }
    return bytes;
}

// A native mono 8-bit FLAC stream of frameCount frames of 4096 constant samples, each the
// smallest frame of its length (10 bytes), whose STREAMINFO declares 2^35 frames.
[[nodiscard]] std::vector<uint8_t> FlacOfSmallestFrames(uint32_t frameCount)
{
    std::vector<uint8_t> bytes = FlacStreamStart(1, 8, 4096, 4096, 48000, uint64_t{1} << 35);
    for (uint32_t number = 0; number < frameCount; ++number)
    {
        CBitWriter frame;
        frame.PutBits(0xFFF8, 16);
        frame.PutBits(0xC0, 8); // 4096 frames, the stream's rate
        frame.PutBits(1 << 1, 8); // mono, 8 bits
        frame.PutBits(number, 8);
        frame.PutBits(Crc(frame.bytes, 0x07, 8), 8);
        frame.PutBits(0x00, 8); // CONSTANT
        frame.PutBits(0x10, 8);
        frame.PutBits(Crc(frame.bytes, 0x8005, 16), 16);
        bytes.insert(bytes.end(), frame.bytes.begin(), frame.bytes.end());
    }
    return bytes;
}

// A RIFF WAVE header of 16-bit stereo whose data chunk declares 2 GiB, followed by 64 bytes.
[[nodiscard]] std::vector<uint8_t> WavBomb()
{
    std::vector<uint8_t> bytes;
    const auto text = [&](const char* fourCC)
    {
        for (int index = 0; index < 4; ++index)
            bytes.push_back(static_cast<uint8_t>(fourCC[index]));
    };
    const auto le = [&](uint32_t value, int size)
    {
        for (int index = 0; index < size; ++index)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * index)));
    };
    text("RIFF");
    le(0x80000024u, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(2, 2);
    le(48000, 4);
    le(48000 * 4, 4);
    le(4, 2);
    le(16, 2);
    text("data");
    le(0x80000000u, 4);
    bytes.resize(bytes.size() + 64, 0);
    return bytes;
}

// A second of lame's MP3 whose Info tag declares 2^26 frames (512 MiB of stereo floats); empty
// without the tools.
[[nodiscard]] std::vector<uint8_t> Mp3Bomb(const CScratchFolder& folder)
{
    const std::string wav = folder.File("source.wav");
    const std::string mp3 = folder.File("tagged.mp3");
    if (!HasMp3Tools() ||
        !RunMp3Tool("sox -R -n -r 44100 -c 2 -b 16 '" + wav + "' synth 1 sine 440 vol 0.5") ||
        !RunMp3Tool("lame --quiet -b 128 '" + wav + "' '" + mp3 + "'"))
        return {};
    std::vector<uint8_t> bytes = ReadFileBytes(mp3);
    const std::string text(bytes.begin(), bytes.end());
    size_t tag = text.find("Info");
    if (tag == std::string::npos)
        tag = text.find("Xing");
    if (tag == std::string::npos || (bytes[tag + 7] & 1) == 0)
        return {};
    const uint32_t declared = uint32_t{1} << 26;
    for (int k = 0; k < 4; ++k)
        bytes[tag + 8 + k] = static_cast<uint8_t>(declared >> (24 - 8 * k));
    return bytes;
}

enum class EOutcome
{
    // The whole-file read stops at the bound and says why; the clip does not load.
    kTooLong,
    // The decoder refuses the stream at its opening; the clip does not load.
    kRefusedAtOpen,
    // The declaration is not trusted: the frames really present load.
    kLoads,
};

// What the file's decoder makes of it: the error of its whole-file read, or kRefusedAtOpen.
[[nodiscard]] EOutcome DecodeWhole(const std::string& path)
{
    const std::string extension = path.substr(path.rfind('.'));
    if (extension == ".flac")
    {
        const std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(path.c_str());
        if (!decoder)
            return EOutcome::kRefusedAtOpen;
        std::free(decoder->ReadAllFloatAndClose(nullptr, nullptr, nullptr));
        EXPECT_NE(decoder->GetWholeReadError(), EWholeReadError::kOutOfMemory);
        return decoder->GetWholeReadError() == EWholeReadError::kTooLong ? EOutcome::kTooLong
                                                                         : EOutcome::kLoads;
    }
    if (extension == ".mp3")
    {
        CMp3Decoder decoder;
        if (!decoder.InitFile(path.c_str()))
            return EOutcome::kRefusedAtOpen;
        std::free(decoder.ReadAllFloatAndClose(nullptr, nullptr, nullptr));
        EXPECT_NE(decoder.GetWholeReadError(), EWholeReadError::kOutOfMemory);
        return decoder.GetWholeReadError() == EWholeReadError::kTooLong ? EOutcome::kTooLong
                                                                        : EOutcome::kLoads;
    }
    CWavReader reader;
    if (!reader.OpenFile(path.c_str()))
        return EOutcome::kRefusedAtOpen;
    reader.Close();
    return EOutcome::kLoads;
}

// A forged total is trusted no further than the stream's header and size allow: 100 frames of
// at most 4096 samples in 10 bytes or more each, not the 4 Mi floats a total may claim up front
// (which the read then clears). First in the file: the allocator has freed nothing yet that a
// reservation could take back without a new resident page.
TEST(DecodeLimitTest, AForgedTotalReservesNoMoreThanTheStreamCanHold)
{
    const CScratchFolder folder;
    const std::vector<uint8_t> bytes = FlacOfSmallestFrames(100);
    const std::string path = folder.File("forged-total.flac");
    WriteFileBytes(path, bytes);
    const Testing::CPeakResidentMeter meter;
    ASSERT_TRUE(meter.IsStarted());
    {
        const std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(path.c_str());
        ASSERT_NE(decoder, nullptr);
        uint64_t frames = 0;
        float* const samples = decoder->ReadAllFloatAndClose(nullptr, nullptr, &frames);
        ASSERT_NE(samples, nullptr);
        EXPECT_EQ(frames, 100u * 4096u);
        EXPECT_FLOAT_EQ(samples[frames - 1], 16.0f / 128.0f);
        std::free(samples);
    }
    // The decoded 1.6 MB, room up to the stream's bound (1.7 MB) and 4 MiB beside.
    const long growthKiB = meter.GetGrowthKiB();
    std::printf("%zu bytes, peak resident size grew by %ld KiB\n", bytes.size(), growthKiB);
    EXPECT_LT(growthKiB, 8 * 1024);
}

TEST(DecodeLimitTest, ShortFilesThatDeclareOrDecodeGigabytesStopWithinTheBound)
{
    const CScratchFolder folder;
    const struct
    {
        const char* what;
        const char* fileName;
        std::function<std::vector<uint8_t>()> make;
        EOutcome outcome;
    } kCases[] = {
        {"FLAC of constant 65535-frame blocks, no total", "no-total.flac",
         [] { return FlacBomb(0); }, EOutcome::kTooLong},
        {"FLAC of constant 65535-frame blocks, their total declared", "total.flac",
         [] { return FlacBomb(uint64_t{kBombFrames} * kBombBlockFrames); }, EOutcome::kTooLong},
        {"FLAC declaring 2^35 frames, holding 100 blocks", "huge-total.flac",
         [] { return FlacBomb(uint64_t{1} << 35); }, EOutcome::kTooLong},
        {"WAVE whose data chunk declares 2 GiB", "declared.wav", [] { return WavBomb(); },
         EOutcome::kRefusedAtOpen},
        {"MP3 whose Info tag declares 2^26 frames", "declared.mp3", [&] { return Mp3Bomb(folder); },
         EOutcome::kLoads},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.make();
        if (bytes.empty())
        {
            std::printf("%s: skipped, the tools that make it are missing\n", c.what);
            continue;
        }
        const std::string path = folder.File(c.fileName);
        WriteFileBytes(path, bytes);
        const Testing::CPeakResidentMeter meter;
        ASSERT_TRUE(meter.IsStarted());
        {
            const Testing::CAddressSpaceLimit limit(kHeadroomBytes);
            EXPECT_EQ(DecodeWhole(path), c.outcome);
            const std::unique_ptr<CAudioData> clip(LoadAudioData(path.c_str()));
            EXPECT_EQ(clip != nullptr, c.outcome == EOutcome::kLoads);
        }
        // The stated bound: 16 KiB of decoded floats per byte of the file, twice over for a
        // growing buffer's move, and 8 MiB beside.
        const long boundKiB = static_cast<long>(bytes.size()) * 16 * 2 + 8 * 1024;
        const long growthKiB = meter.GetGrowthKiB();
        std::printf("%s: %zu bytes, peak resident size grew by %ld KiB (bound %ld KiB)\n", c.what,
                    bytes.size(), growthKiB, boundKiB);
        EXPECT_LT(growthKiB, boundKiB);
    }
}

// What a stream can hold under its header: the densest frames of the longest coded length or of
// the longest length, and never beyond the bound by the file size alone.
TEST(DecodeLimitTest, TheStreamBoundIsWhatItsDensestFramesHold)
{
    const struct
    {
        const char* what;
        uint64_t streamBytes;
        unsigned channels;
        unsigned bits;
        unsigned maxBlock;
        uint64_t maxFrames;
    } kCases[] = {
        {"size unknown", 0, 2, 16, 4096, kMaxClipFrames},
        // 6 + 2 + 2 bytes a frame: 100 frames and one over.
        {"mono 8 bits, 4096", 1000, 1, 8, 4096, 101 * 4096},
        // 6 + ceil(2 x 24 / 8) + 2 = 14 bytes.
        {"stereo 16 bits, 4096", 1400, 2, 16, 4096, 101 * 4096},
        // A length outside the coded ones takes a 16-bit field: 4096 in 14, 4097 in 16 bytes.
        {"stereo 16 bits, 4097", 1400, 2, 16, 4097, 101 * 4096},
        {"stereo 16 bits, 8000", 1600, 2, 16, 8000, 101 * 8000},
        // 24 bits: the fixed predictor with an escaped residual, 23 bits a channel.
        {"mono 24 bits, 1152", 1100, 1, 24, 1152, 101 * 1152},
        // Past the bound by the size: 65535 frames of 8 channels in 26 bytes.
        {"8 channels of 8 bits, 65535", 2600, 8, 8, 65535,
         GetMaxDecodedFrames(2600, 8)},
        {"no block size", 1000, 2, 16, 0, 0},
        {"no overflow", UINT64_MAX, 1, 8, 65535, kMaxClipFrames},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CFlacDecoder::GetMaxStreamFrames(c.streamBytes, c.channels, c.bits, c.maxBlock),
                  c.maxFrames);
    }
}

// Real digital silence compresses the furthest of any audio: a minute of it on 8 channels, in
// the largest blocks the FLAC subset allows, still loads whole.
TEST(DecodeLimitTest, AMinuteOfSilenceInTheLargestSubsetBlocksLoads)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const std::string wav = folder.File("silence.wav");
    const std::string flac = folder.File("silence.flac");
    ASSERT_TRUE(RunQuietly("sox -D -n -r 96000 -c 8 -b 16 '" + wav + "' trim 0 60"));
    ASSERT_TRUE(
        RunQuietly("flac -s -f --no-padding --blocksize=16384 -o '" + flac + "' '" + wav + "'"));
    const std::unique_ptr<CAudioData> clip(LoadAudioData(flac.c_str()));
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetSamplesCount(), 96000 * 60);
    EXPECT_EQ(clip->GetChannelsCount(), 8);
}

TEST(DecodeLimitTest, BoundIsTheSmallerOfTheClipAndTheRatio)
{
    const struct
    {
        uint64_t streamBytes;
        unsigned channels;
        uint64_t maxFrames;
    } kCases[] = {
        {0, 2, kMaxClipFrames}, // size unknown: only the clip's bound
        {1000, 2, 1000 * kMaxDecodedFloatsPerFileByte / 2},
        {1000, 8, 1000 * kMaxDecodedFloatsPerFileByte / 8},
        {uint64_t{1} << 40, 1, kMaxClipFrames},
        {UINT64_MAX, 1, kMaxClipFrames}, // no overflow
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.streamBytes);
        EXPECT_EQ(GetMaxDecodedFrames(c.streamBytes, c.channels), c.maxFrames);
    }
}

} // namespace

} // namespace Mirren::Audio::Test
