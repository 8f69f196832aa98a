// The block codec: lossless blocks come back bit for bit, lossy ones within their bit budget,
// and a block from a peer that is not what it claims decodes to nothing.
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"

#include "Mirren/Audio/IO/AudioData.h"

#include "TCPIOTestSupport.h"

#include <gtest/gtest.h>

#include <wavpack/wavpack.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

namespace Mirren::Audio::DSP
{
namespace
{

using IO::TCPIO::Testing::MakeClip;

// Sizes the buffer from the encoder's own upper bound, then trims it to the count Encode reports.
// A refused encode returns 0 and so yields an empty vector, which is why callers check for empty
// before decoding.
std::vector<uint8_t> EncodeClip(WavpackStreamBaseEncoder& encoder, const IAudioData& clip,
                                int samples)
{
    std::vector<uint8_t> block(encoder.MaxEncodedSize(samples));
    const size_t written = encoder.Encode(clip, block.data(), block.size(), samples);
    block.resize(written);
    return block;
}

// The samples of actual that are not bit for bit those of expected, over the first channels
// channels and samples samples (actual must hold at least that many).
[[nodiscard]] size_t CountDifferentSamples(const IAudioData& expected, const IAudioData& actual,
                                           int channels, int samples)
{
    // Each stream is stepped by its own increment, so a strided source can be compared with a
    // contiguous decode. The caller must check the channel and sample counts first, because
    // nothing here bounds the reads.
    size_t different = 0;
    for (int channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& want = expected.GetStreams().GetAt(channel);
        const IAudioStream& got = actual.GetStreams().GetAt(channel);
        for (int index = 0; index < samples; ++index)
        {
            const float a = want.GetData()[index * want.GetIncrement()];
            const float b = got.GetData()[index * got.GetIncrement()];
            // Comparing bytes rather than values makes 0.0 and -0.0 differ and lets two identical
            // NaNs match, which is what lossless has to mean.
            different += std::memcmp(&a, &b, sizeof(float)) != 0 ? 1 : 0;
        }
    }
    return different;
}

// Each case builds a fresh encoder and sends one block through it and back, checking the format
// before the samples.
TEST(WavpackStreamBaseEncoderTest, LosslessRoundTripsAreBitExact)
{
    const struct
    {
        const char* name;
        int channels;
        int samples;
        bool isSilent;
    } kCases[] = {
        {"mono", 1, 512, false},           {"stereo", 2, 1024, false},
        {"eight channels", 8, 256, false}, {"ten samples, configured as fifty", 2, 10, false},
        {"silent block", 2, 512, true},
    };
    // One scratch buffer serves all cases, so the ten-sample block is decoded into a buffer last
    // used for 8 channels of 256 samples; leftovers from a larger block must not show in a smaller
    // one.
    std::vector<int32_t> scratch;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto clip = MakeClip(c.channels, c.samples, 44100.0);
        // The silence flag is part of the loop condition, so the other cases skip the loop
        // entirely. The clip is marked before encoding, and the decode is later compared with what
        // the marked streams return.
        for (int channel = 0; c.isSilent && channel < c.channels; ++channel)
            clip->GetStreams().GetAt(channel).SetSilent(true);
        WavpackStreamSingleFrameEncoder encoder(c.channels);
        encoder.SetRate(44100.0, c.samples);
        encoder.Lossless(3);
        const std::vector<uint8_t> block = EncodeClip(encoder, *clip, c.samples);
        ASSERT_FALSE(block.empty());
        const auto decoded = WavpackStreamBaseEncoder::Decode(block.data(), block.size(), scratch);
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->GetSampleRate(), 44100.0);
        // These two checks are fatal because CountDifferentSamples would read past a shorter
        // decode.
        ASSERT_EQ(decoded->GetStreams().GetCount(), c.channels);
        ASSERT_EQ(decoded->GetSamplesCount(), c.samples);
        EXPECT_EQ(CountDifferentSamples(*clip, *decoded, c.channels, c.samples), 0u);
    }
}

// The encoder must honour a stream's increment: sample n of the channel lies at float 2n of the
// buffer, and the floats between belong to something else.
TEST(WavpackStreamBaseEncoderTest, MonoStreamWithIncrementTwoIsGatheredBeforePacking)
{
    constexpr int kSamples = 300;
    const auto source = MakeClip(2, kSamples);
    // One channel reading every other float of an interleaved pair.
    std::vector<float> pairs(2 * kSamples);
    for (int index = 0; index < kSamples; ++index)
    {
        pairs[2 * index] = source->GetStreams().GetAt(0).GetData()[index];
        // The filler is a constant that has no place in the channel. If the increment were
        // ignored, output sample 1 would be 5.0 instead of source sample 1, and the comparison
        // would fail.
        pairs[2 * index + 1] = 5.0f;
    }
    CAudioData strided;
    strided.SetSampleRate(48000.0);
    strided.SetSamplesCount(kSamples);
    strided.SetChannelsCount(1);
    strided.SetChannel(0, pairs.data(), kSamples, 0, 2, false);
    WavpackStreamSingleFrameEncoder encoder(1);
    encoder.SetRate(48000.0, kSamples);
    encoder.Lossless(3);
    const std::vector<uint8_t> block = EncodeClip(encoder, strided, kSamples);
    std::vector<int32_t> scratch;
    const auto decoded = WavpackStreamBaseEncoder::Decode(block.data(), block.size(), scratch);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->GetStreams().GetCount(), 1);
    ASSERT_EQ(decoded->GetSamplesCount(), kSamples);
    // Only channel 0 of the two-channel source was copied into the pairs, so the comparison covers
    // one channel.
    EXPECT_EQ(CountDifferentSamples(*source, *decoded, 1, kSamples), 0u);
}

// Walks the quality from 0 to 1 over the same clip and compares each step with the one before: the
// error may not shrink and the block may not grow.
TEST(WavpackStreamBaseEncoderTest, LossyQualitiesKeepTheErrorBoundedAndGrowingTowardLossiest)
{
    constexpr int kSamples = 4096;
    const auto clip = MakeClip(2, kSamples);
    const struct
    {
        double quality;
        // The expected bitrates fall on a straight line, 24 - 22 * quality: a quality of 1/3 gives
        // 24 - 7.3333 = 16.6667, and 1 gives 2.
        float bitrate;
    } kQualities[] = {{0.0, 24.0f}, {1.0 / 3.0, 16.6667f}, {2.0 / 3.0, 9.3333f}, {1.0, 2.0f}};
    std::vector<int32_t> scratch;
    // Starting values that any first result satisfies, since an RMS error is at least 0 and no
    // block is larger than SIZE_MAX.
    double previousError = -1.0;
    size_t previousBytes = SIZE_MAX;
    for (const auto& c : kQualities)
    {
        SCOPED_TRACE(c.quality);
        WavpackStreamSingleFrameEncoder encoder(2);
        encoder.SetRate(48000.0, kSamples);
        encoder.Lossy(c.quality, 3);
        EXPECT_NEAR(encoder.GetBitrate(), c.bitrate, 1e-3f);
        EXPECT_NE(encoder.GetFlags() & CONFIG_HYBRID_FLAG, 0);
        const std::vector<uint8_t> block = EncodeClip(encoder, *clip, kSamples);
        ASSERT_FALSE(block.empty());
        const auto decoded = WavpackStreamBaseEncoder::Decode(block.data(), block.size(), scratch);
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(decoded->GetSamplesCount(), kSamples);
        double squaredError = 0.0;
        for (int channel = 0; channel < 2; ++channel)
        {
            const float* want = clip->GetStreams().GetAt(channel).GetData();
            const float* got = decoded->GetStreams().GetAt(channel).GetData();
            for (int index = 0; index < kSamples; ++index)
            {
                const double difference = double{got[index]} - want[index];
                // A per-sample limit catches a single wild sample that the average would hide. A
                // NaN fails here too, because it compares false.
                ASSERT_LT(std::fabs(difference), 0.5) << "sample " << index;
                squaredError += difference * difference;
            }
        }
        // The mean is taken over both channels, 2 * 4096 = 8192 squared differences.
        const double rmsError = std::sqrt(squaredError / (2.0 * kSamples));
        EXPECT_GE(rmsError, previousError);
        EXPECT_LE(block.size(), previousBytes);
        previousError = rmsError;
        previousBytes = block.size();
    }
    // Two bits per sample are audible but still the signal, not noise of its own.
    EXPECT_LT(previousError, 0.1);
}

// The flags are compared as a whole, so a lossless mode that also left the hybrid flag set would
// fail. Mode 1 adds nothing to the extra-mode flag.
TEST(WavpackStreamBaseEncoderTest, LosslessModesSetTheirFlags)
{
    const struct
    {
        int mode;
        int flag;
    } kModes[] = {{0, CONFIG_FAST_FLAG}, {1, 0}, {2, CONFIG_HIGH_FLAG}, {3, CONFIG_VERY_HIGH_FLAG}};
    for (const auto& c : kModes)
    {
        WavpackStreamBaseEncoder encoder(2);
        encoder.Lossless(c.mode);
        EXPECT_EQ(encoder.GetFlags(), CONFIG_EXTRA_MODE | c.flag) << c.mode;
        EXPECT_EQ(encoder.GetBitrate(), 0.0f);
    }
}

// Runs every refusal on one encoder and then encodes a good block with it, so a refusal that left
// half-finished state behind would show in the last comparison.
TEST(WavpackStreamBaseEncoderTest, DestinationTooSmallGivesNothingAndTheNextBlockEncodes)
{
    constexpr int kSamples = 512;
    const auto clip = MakeClip(2, kSamples);
    WavpackStreamSingleFrameEncoder encoder(2);
    encoder.SetRate(48000.0, kSamples);
    encoder.Lossless(3);
    // The clip is 512 * 2 * 4 = 4096 bytes of raw floats, far more than lossless packing can bring
    // down to 64 bytes here.
    std::vector<uint8_t> small(64);
    EXPECT_EQ(encoder.Encode(*clip, small.data(), small.size(), kSamples), 0u);
    EXPECT_EQ(encoder.Encode(*clip, nullptr, 100000, kSamples), 0u);
    // More frames than the clip has, or more channels than it has, are refused too.
    const auto mono = MakeClip(1, kSamples);
    // Sized for 1024 frames, so the two refusals below come from the clip's shape and not from
    // lack of room.
    std::vector<uint8_t> block(encoder.MaxEncodedSize(kSamples * 2));
    EXPECT_EQ(encoder.Encode(*clip, block.data(), block.size(), kSamples * 2), 0u);
    EXPECT_EQ(encoder.Encode(*mono, block.data(), block.size(), kSamples), 0u);

    const std::vector<uint8_t> encoded = EncodeClip(encoder, *clip, kSamples);
    std::vector<int32_t> scratch;
    const auto decoded = WavpackStreamBaseEncoder::Decode(encoded.data(), encoded.size(), scratch);
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->GetStreams().GetCount(), 2);
    ASSERT_EQ(decoded->GetSamplesCount(), kSamples);
    EXPECT_EQ(CountDifferentSamples(*clip, *decoded, 2, kSamples), 0u);
}

// A 16-bit integer WavPack block, as another encoder than ours would send.
std::vector<uint8_t> EncodeIntegerBlock()
{
    struct CSink
    {
        // WavPack hands back the pointer given at opening as the first argument and expects a
        // nonzero result for success. It may call more than once, so the bytes are appended.
        static int Write(void* sink, void* data, int32_t count)
        {
            auto* bytes = static_cast<std::vector<uint8_t>*>(sink);
            bytes->insert(bytes->end(), static_cast<uint8_t*>(data),
                          static_cast<uint8_t*>(data) + count);
            return 1;
        }
    };
    std::vector<uint8_t> bytes;
    // The vector must outlive the context, which writes into it through the callback. The null
    // third argument means no correction stream.
    WavpackContext* context = WavpackOpenFileOutput(&CSink::Write, &bytes, nullptr);
    WavpackConfig config;
    // Zeroing clears the float exponent along with the mode flags, and that is what makes WavPack
    // treat the samples as integers.
    std::memset(&config, 0, sizeof(config));
    config.bits_per_sample = 16;
    config.bytes_per_sample = 2;
    config.num_channels = 1;
    config.channel_mask = 4;
    config.sample_rate = 48000;
    // The block length equals the number of samples packed below, so they fit in a single block.
    config.block_samples = 100;
    std::vector<int32_t> samples(100, 1000);
    // The total of -1 tells WavPack the length is unknown, as in a stream. Non-fatal checks are
    // used because the fatal ones cannot appear in a function that returns a value.
    EXPECT_TRUE(WavpackSetConfiguration64(context, &config, -1, nullptr));
    EXPECT_TRUE(WavpackPackInit(context));
    EXPECT_TRUE(WavpackPackSamples(context, samples.data(), 100));
    // Flushing pushes out samples still buffered in the context, so it has to come before the
    // close.
    EXPECT_TRUE(WavpackFlushSamples(context));
    WavpackCloseFile(context);
    return bytes;
}

// Overwrites four bytes in place, lowest first: 0x7FFFFFFF becomes FF FF FF 7F. The vector must
// already reach offset + 4.
void PutLittleEndian32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int index = 0; index < 4; ++index)
        bytes[offset + index] = static_cast<uint8_t>(value >> (8 * index));
}

// Most bad blocks are one valid block with a single property changed, so each refusal can be
// traced to that property.
TEST(WavpackStreamBaseEncoderTest, BlocksThatAreNotWhatTheyClaimDecodeToNothing)
{
    constexpr int kSamples = 256;
    const auto clip = MakeClip(2, kSamples);
    WavpackStreamSingleFrameEncoder encoder(2);
    encoder.SetRate(48000.0, kSamples);
    encoder.Lossless(3);
    const std::vector<uint8_t> valid = EncodeClip(encoder, *clip, kSamples);
    // The header copy and the patches at offsets up to 20 below rely on at least this many bytes.
    ASSERT_GT(valid.size(), 32u);

    std::vector<uint8_t> garbage(valid.size());
    // A fixed pattern keeps the run repeatable. It starts with 11, 48, 85, so it does not open
    // with the "wvpk" marker.
    for (size_t index = 0; index < garbage.size(); ++index)
        garbage[index] = static_cast<uint8_t>(index * 37 + 11);
    // The header stays intact and still announces the full block, while half of the bytes are
    // gone.
    const std::vector<uint8_t> truncated(valid.begin(), valid.begin() + valid.size() / 2);
    const std::vector<uint8_t> headerOnly(valid.begin(), valid.begin() + 32);
    // The block header's sample count and total count (offsets 12 and 20) announcing far more
    // samples than the block holds.
    std::vector<uint8_t> hugeCount = valid;
    PutLittleEndian32(hugeCount, 12, 0x7FFFFFFF);
    PutLittleEndian32(hugeCount, 20, 0x7FFFFFFF);
    std::vector<uint8_t> moreThanItHolds = valid;
    // Announces 1024 samples where 256 were packed, a modest count that has to be caught by what
    // the block really holds.
    PutLittleEndian32(moreThanItHolds, 12, kSamples * 4);
    PutLittleEndian32(moreThanItHolds, 20, kSamples * 4);
    // Found by fuzzing: libwavpack read a block header past these 13 bytes.
    const std::vector<uint8_t> fragment = {0x27, 0x71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> sizePastTheData = valid;
    // The size field at offset 4 leaves out the first 8 bytes of the block, so writing the full
    // length claims 8 bytes more than there are.
    PutLittleEndian32(sizePastTheData, 4, static_cast<uint32_t>(valid.size()));
    std::vector<uint8_t> trailingBytes = valid;
    // A second block's marker and half of its size field follow a complete first block. The whole
    // buffer must be refused, not decoded up to the first block's end.
    trailingBytes.insert(trailingBytes.end(), {'w', 'v', 'p', 'k', 0xFF, 0xFF});
    // This block is well formed; only its sample format differs from the floats that the encoder
    // sends.
    const std::vector<uint8_t> integerBlock = EncodeIntegerBlock();
    ASSERT_FALSE(integerBlock.empty());

    const struct
    {
        const char* name;
        // A reference, so the vectors above must stay alive while the table is in use.
        const std::vector<uint8_t>& bytes;
        int maxSamples;
    } kCases[] = {
        {"garbage", garbage, WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"truncated", truncated, WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"header only", headerOnly, WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"huge sample count", hugeCount, WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"more samples than it holds", moreThanItHolds,
         WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"integer samples", integerBlock, WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"fragment shorter than a header", fragment,
         WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"block size past the data", sizePastTheData,
         WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"a second block cut short", trailingBytes,
         WavpackStreamBaseEncoder::kDefaultMaxDecodedSamples},
        {"more samples than the caller holds", valid, kSamples - 1},
    };
    std::vector<int32_t> scratch;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(
            WavpackStreamBaseEncoder::Decode(c.bytes.data(), c.bytes.size(), scratch, c.maxSamples),
            nullptr);
        // Nothing was sized from an announced count before it was checked.
        EXPECT_LE(scratch.size(), static_cast<size_t>(2 * kSamples * 4));
    }
    EXPECT_EQ(WavpackStreamBaseEncoder::Decode(nullptr, 10, scratch), nullptr);
    EXPECT_EQ(WavpackStreamBaseEncoder::Decode(valid.data(), 0, scratch), nullptr);
    // The unmodified block still decodes with the same scratch buffer after all the refusals,
    // which shows that the changes caused them and that a failed decode leaves the buffer usable.
    EXPECT_NE(WavpackStreamBaseEncoder::Decode(valid.data(), valid.size(), scratch), nullptr);
}

} // namespace
} // namespace Mirren::Audio::DSP
