// The FLAC decoder against the flac tool: files made with sox and encoded by flac at test time,
// over bit depths, channel counts, block sizes, sample rates, compression levels and containers.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

// Checks CFlacDecoder against the flac command-line tool on files produced while the test runs.
// DecodeBothWays takes one encoding through signal, encoder and both decoders, and hands back
// integers from the tool beside floats from our decoder, which the matrix test then compares
// exactly. The remaining tests look at the stereo decorrelations in use, full-scale conversion,
// reading in pieces and failed opens. Those that need the tools begin with the skip macro, since
// without sox and flac there is nothing to compare.
struct CEncoding
{
    unsigned bitsPerSample;
    unsigned channels;
    unsigned sampleRate;
    const char* flacOptions;
    // Must agree with the presence of --ogg in flacOptions: it tells the flac tool how to read the
    // file back and sets the container the test expects.
    bool isOgg;
};

// What the flac tool and our decoder made of one encoding; `failure` names the step that could not
// run, so that the test body reports it and moves on to the next encoding.
struct CDecodedBothWays
{
    std::string failure;
    // Samples of all channels in one sequence, so its size is frames times channels.
    std::vector<int32_t> reference;
    CFlacDecoder::EContainer container = CFlacDecoder::EContainer::kNative;
    unsigned bitsPerSample = 0;
    unsigned channels = 0;
    unsigned sampleRate = 0;
    // Counted per channel: one stereo frame is two entries in decoded.
    uint64_t frames = 0;
    std::vector<float> decoded;
};

// Encodes the signal and decodes it with both decoders.
CDecodedBothWays DecodeBothWays(const CEncoding& encoding)
{
    CDecodedBothWays result;
    const CScratchFolder folder;
    const std::string wavPath = folder.File("source.wav");
    const std::string flacPath = folder.File("encoded.flac");
    if (!MakeFlacTestSignal(folder, encoding.bitsPerSample, encoding.channels, encoding.sampleRate,
                            wavPath))
    {
        result.failure = "sox could not make the signal";
        return result;
    }
    if (!RunQuietly(std::string("flac -s -f ") + encoding.flacOptions + " '" + wavPath + "' -o '" +
                    flacPath + "'"))
    {
        result.failure = "flac could not encode the signal";
        return result;
    }
    result.reference = DecodeWithFlacTool(flacPath, encoding.bitsPerSample, encoding.isOgg);
    // An empty reference counts as a failure, otherwise a decoder that also produced nothing would
    // compare equal and pass.
    if (result.reference.empty())
    {
        result.failure = "flac could not decode its own file";
        return result;
    }
    std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(flacPath.c_str());
    if (!decoder)
    {
        result.failure = "our decoder did not open the file";
        return result;
    }
    // Asked before the read below, which ends the use of the decoder and reports only channels,
    // rate and frame count.
    result.container = decoder->GetContainer();
    result.bitsPerSample = decoder->GetBitsPerSample();
    float* samples =
        decoder->ReadAllFloatAndClose(&result.channels, &result.sampleRate, &result.frames);
    if (samples == nullptr)
    {
        result.failure = "our decoder did not decode the file";
        return result;
    }
    // The length is in samples, not frames: 1000 stereo frames copy 2000 floats.
    result.decoded.assign(samples, samples + result.frames * result.channels);
    // The buffer belongs to the caller and is released with std::free, not delete[]; the copy
    // above has to come first.
    std::free(samples);
    return result;
}

// Counts samples outside the half-open range from -1 to just below 1. The range is lopsided
// because two's complement has one more negative value than positive: 8 bits give -128/128 = -1
// but at most 127/128.
[[nodiscard]] size_t CountOutsideFullScale(const std::vector<float>& samples)
{
    size_t outside = 0;
    for (const float sample : samples)
        outside += (sample < -1.0f || sample >= 1.0f) ? 1 : 0;
    return outside;
}

} // namespace

TEST(FlacDecoderTest, DecodesWhatTheFlacToolDecodes)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    // The comments beside the rows name the header encoding or predictor limit that the row is
    // there to reach.
    const CEncoding kCases[] = {
        {16, 2, 44100, "-5", false},
        {16, 2, 44100, "-5 --ogg", true},
        {8, 1, 8000, "-0", false},
        {8, 2, 22050, "-8", false},
        {8, 2, 22050, "-8 --ogg", true},
        {24, 2, 96000, "-8 -b 16384", false},
        {24, 2, 96000, "-6 --ogg", true},
        {24, 6, 48000, "-5", false},
        {24, 6, 48000, "-5 --ogg", true},
        {16, 6, 44100, "-3", false},
        {16, 6, 44100, "-0 --ogg", true},
        {16, 1, 11025, "-1 -b 192", false}, // rate as a 16-bit value in Hz, 192-frame blocks
        {16, 2, 37800, "-2", false},        // rate in tens of Hz
        {16, 3, 32000, "-4 -b 100 --channel-map=none", false}, // 8-bit block size field
        {24, 1, 192000, "-7 -b 1152", false},
        {24, 2, 44100, "-7 -b 300 --ogg", true}, // 16-bit block size field
        {16, 2, 48000, "-8 -e -p -b 576", false},
        {16, 8, 48000, "-5", false},
        {24, 2, 8000, "--lax -l 32 -b 65535", false}, // LPC order 32, the largest block
        {32, 1, 48000, "-5", false},
    };
    for (const CEncoding& encoding : kCases)
    {
        SCOPED_TRACE(std::to_string(encoding.bitsPerSample) + " bits, " +
                     std::to_string(encoding.channels) + " channels, " +
                     std::to_string(encoding.sampleRate) + " Hz, flac " + encoding.flacOptions);
        const CDecodedBothWays result = DecodeBothWays(encoding);
        if (!result.failure.empty())
        {
            // A non-fatal failure followed by continue, so one encoding that cannot be made does
            // not hide the results of the rest.
            ADD_FAILURE() << result.failure;
            continue;
        }
        EXPECT_EQ(result.container, encoding.isOgg ? CFlacDecoder::EContainer::kOgg
                                                   : CFlacDecoder::EContainer::kNative);
        EXPECT_EQ(result.bitsPerSample, encoding.bitsPerSample);
        EXPECT_EQ(result.channels, encoding.channels);
        EXPECT_EQ(result.sampleRate, encoding.sampleRate);
        // Checked apart from the sample comparison, so a wrong length shows its numbers instead of
        // only an unequal vector.
        EXPECT_EQ(result.frames * result.channels, result.reference.size());
        // Compared exactly, sample for sample.
        EXPECT_TRUE(result.decoded == ToExpectedFloats(result.reference, encoding.bitsPerSample));
        // A float holds 24 significant bits, so samples up to that depth stay below 1. At 32 bits
        // 2147483647 / 2147483648 rounds to 1.0f, which this check would count as outside.
        if (encoding.bitsPerSample <= 24)
        {
            EXPECT_EQ(CountOutsideFullScale(result.decoded), 0u);
        }
    }
}

// The matrix is only as good as the decorrelations its stereo files exercise.
TEST(FlacDecoderTest, StereoFixtureUsesEveryDecorrelation)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    // Only depth, channels and rate are taken from here; the flac command below spells out its own
    // options.
    const CEncoding encoding = {16, 2, 44100, "-5", false};
    const std::string wavPath = folder.File("stereo.wav");
    const std::string flacPath = folder.File("stereo.flac");
    ASSERT_TRUE(MakeFlacTestSignal(folder, encoding.bitsPerSample, encoding.channels,
                                   encoding.sampleRate, wavPath));
    ASSERT_TRUE(RunQuietly("flac -s -f -5 '" + wavPath + "' -o '" + flacPath + "'"));
    const std::string text = FlacAnalysis(flacPath);
    // The encoder chooses the assignment frame by frame, so the signal must vary enough for all
    // four to turn up at least once.
    for (const char* assignment : {"INDEPENDENT", "LEFT_SIDE", "RIGHT_SIDE", "MID_SIDE"})
    {
        SCOPED_TRACE(assignment);
        EXPECT_NE(text.find(std::string("channel_assignment=") + assignment), std::string::npos);
    }
}

// Full scale of 24 bits: the extremes convert exactly, positive full scale stays below 1.
TEST(FlacDecoderTest, ConvertsExtremeSamplesExactly)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const int32_t kSamples[] = {0x7FFFFF, -0x800000, 1, -1, 0, 0x400000};
    std::vector<uint8_t> raw;
    for (int repeat = 0; repeat < 100; ++repeat)
    {
        for (const int32_t sample : kSamples)
        {
            // Writes the low three bytes, lowest first, to match the little-endian 24-bit format
            // given to flac. -0x800000 becomes 0xFF800000 as unsigned and is stored as 00 00 80.
            for (int index = 0; index < 3; ++index)
                raw.push_back(static_cast<uint8_t>(static_cast<uint32_t>(sample) >> (8 * index)));
        }
    }
    WriteFileBytes(folder.File("extremes.raw"), raw);
    // Raw input has no header, so sign, byte order, depth, channels and rate must all be given and
    // must match the bytes written above.
    ASSERT_TRUE(RunQuietly("flac -s -f --force-raw-format --endian=little --sign=signed "
                           "--channels=1 --bps=24 --sample-rate=48000 '" +
                           folder.File("extremes.raw") + "' -o '" + folder.File("x.flac") + "'"));
    const CFlacDecoded decoded = DecodeFlacBytes(ReadFileBytes(folder.File("x.flac")));
    // Six values repeated 100 times in one channel.
    ASSERT_EQ(decoded.samples.size(), 600u);
    // 8388607 needs 23 bits and the divisor is a power of two, so the quotient is exact and
    // equality is the right test.
    EXPECT_EQ(decoded.samples[0], 8388607.0f / 8388608.0f);
    EXPECT_EQ(decoded.samples[1], -1.0f);
    EXPECT_EQ(decoded.samples[2], 1.0f / 8388608.0f);
    EXPECT_EQ(decoded.samples[3], -1.0f / 8388608.0f);
    EXPECT_EQ(decoded.samples[5], 0.5f);
}

// Reading in odd pieces, and skipping with no output, delivers the same frames in the same
// places as one read of everything.
TEST(FlacDecoderTest, PiecewiseReadsAndSkipsMatchOneRead)
{
    MIRREN_SKIP_WITHOUT_FLAC_TOOLS();
    const CScratchFolder folder;
    const CEncoding encoding = {16, 2, 44100, "-5 -b 1024", false};
    const std::string wavPath = folder.File("piece.wav");
    const std::string flacPath = folder.File("piece.flac");
    ASSERT_TRUE(MakeFlacTestSignal(folder, encoding.bitsPerSample, encoding.channels,
                                   encoding.sampleRate, wavPath));
    ASSERT_TRUE(RunQuietly("flac -s -f -b 1024 '" + wavPath + "' -o '" + flacPath + "'"));
    const CFlacDecoded whole = DecodeFlacBytes(ReadFileBytes(flacPath));
    ASSERT_TRUE(whole.isOpened);

    std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(flacPath.c_str());
    ASSERT_TRUE(decoder);
    std::vector<float> pieces;
    // With 1024-frame blocks, 1 and 7 stay inside the first block, 1023 runs from frame 8 across
    // its end to 1031, and 4096 spans several blocks.
    const uint64_t kPieceFrames[] = {1, 7, 1023, 1, 4096, 333};
    uint64_t skippedFrames = 0;
    // There is no upper bound on rounds; the loop ends on the first read that returns fewer frames
    // than asked. A total that falls exactly on a piece boundary ends it one round later, with a
    // read of 0.
    for (int round = 0;; ++round)
    {
        const uint64_t wanted = kPieceFrames[round % 6];
        // Happens once, before that round's normal read, so the skip starts at frame 1 + 7 + 1023
        // = 1031.
        if (round == 3)
        {
            // Skips 2000 frames, crossing frame boundaries; the output resumes after them.
            skippedFrames = decoder->ReadFramesFloat(2000, nullptr);
            ASSERT_EQ(skippedFrames, 2000u);
            // Zeros stand in for the 4000 skipped samples, so that an index in pieces still means
            // the same place in whole.samples.
            pieces.resize(pieces.size() + 2 * skippedFrames, 0.0f);
        }
        std::vector<float> chunk(wanted * 2);
        const uint64_t got = decoder->ReadFramesFloat(wanted, chunk.data());
        pieces.insert(pieces.end(), chunk.begin(), chunk.begin() + static_cast<long>(got * 2));
        if (got < wanted)
            break;
    }
    // Skipped frames advance the position just as delivered ones do.
    EXPECT_EQ(decoder->GetNextFrameIndex(), whole.frames);
    EXPECT_EQ(decoder->ReadFramesFloat(10, nullptr), 0u);
    // Must hold before the loop below, which indexes both vectors with one index.
    ASSERT_EQ(pieces.size(), whole.samples.size());
    // The skipped stretch was filled with zeros above; everything else must match.
    const size_t skipStart = 2 * (1 + 7 + 1023);
    for (size_t index = 0; index < pieces.size(); ++index)
    {
        if (index >= skipStart && index < skipStart + 2 * skippedFrames)
            continue;
        // Fatal, so the first mismatch is reported once rather than for every sample after it.
        ASSERT_EQ(pieces[index], whole.samples[index]) << "at " << index;
    }
}

TEST(FlacDecoderTest, FileThatCannotBeOpenedGivesNoDecoder)
{
    EXPECT_FALSE(CFlacDecoder::OpenFile(nullptr));
    EXPECT_FALSE(CFlacDecoder::OpenFile("/nonexistent/folder/missing.flac"));
    // The seek callback is a real one here; the first and last arguments are null, and the result
    // must still be empty.
    EXPECT_FALSE(CFlacDecoder::Open(nullptr, &CMemoryFile::Seek, nullptr));
}

} // namespace Mirren::Audio::Test
