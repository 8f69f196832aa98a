// FLAC frames written bit by bit: each sub-frame kind and residual coding decodes to known
// samples, and each reserved or impossible field is skipped over or ends decoding as it should.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "FlacTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

// Builds tiny FLAC streams by hand and checks which samples come out. Frame wraps sub-frames
// written by a case in a header and valid checksums, Stream puts the frames behind a STREAMINFO,
// and MakeCases pairs the streams with the integers expected from them. The single test decodes
// every case and compares it exactly. Because the checksums are computed over whatever was
// written, a malformed case fails for its bad field and not for a CRC. The block length is shared
// by the frame headers, STREAMINFO and the expected vectors, so they change together.
constexpr uint32_t kFlacFrameBlockFrames = 16;

// The header fields that cases vary; the defaults match the mono 8-bit stream most cases use.
struct CFrameFields
{
    // 0 is one channel, 1 two independent channels, 10 mid/side; 11 is reserved.
    uint32_t assignment = 0; // mono
    // A code, not a width: 1 means 8 bits, 4 means 16, 7 means 32, and 3 is reserved.
    uint32_t sizeCode = 1;   // 8 bits
};

// A frame of kFlacFrameBlockFrames frames: header (8-bit block size field, the stream's rate), the
// sub-frames the caller writes, padding and the CRC-16.
[[nodiscard]] std::vector<uint8_t> Frame(uint32_t number, const CFrameFields& fields,
                                         const std::function<void(CBitWriter&)>& subframes)
{
    CBitWriter writer;
    // Sync code, a zero reserved bit and a zero blocking bit: with fixed-size blocks the header
    // carries a frame number, not a sample number.
    writer.PutBits(0xFFF8, 16);
    // Block size code 6, an 8-bit size field at the end of the header, and rate code 0, the rate
    // from STREAMINFO.
    writer.PutBits(0x60, 8);
    // The lowest bit is reserved and stays 0. Mid/side with 8 bits, {10, 1}, gives 0xA2.
    writer.PutBits((fields.assignment << 4) | (fields.sizeCode << 1), 8);
    // The coded number takes one byte only below 128; a larger one would need the multi-byte form.
    writer.PutBits(number, 8);
    // The field stores the size less one, so 16 frames are written as 15.
    writer.PutBits(kFlacFrameBlockFrames - 1, 8);
    // Covers the six header bytes written so far, so it must come after the last header field.
    writer.PutBits(Crc(writer.bytes, 0x07, 8), 8);
    subframes(writer);
    // The CRC-16 starts on a byte boundary and covers the padding, so alignment comes first.
    writer.Align();
    writer.PutBits(Crc(writer.bytes, 0x8005, 16), 16);
    return writer.bytes;
}

// "fLaC" and a last STREAMINFO: blocks of 16, 8000 Hz, 8 bits, no total.
[[nodiscard]] std::vector<uint8_t> Stream(unsigned channels,
                                          const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> bytes =
        FlacStreamStart(channels, 8, kFlacFrameBlockFrames, kFlacFrameBlockFrames);
    for (const std::vector<uint8_t>& frame : frames)
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    return bytes;
}

// The zero byte is sub-frame type CONSTANT with no wasted bits. The width must equal the sample
// width of that channel, or the fields after it shift.
void Constant(CBitWriter& writer, int32_t value, unsigned width = 8)
{
    writer.PutBits(0x00, 8);
    writer.PutSigned(value, width);
}

// A FIXED sub-frame whose residuals are all zero (Rice parameter 0, partition order 0).
void FixedZeroResidual(CBitWriter& writer, unsigned order, const std::vector<int32_t>& warmUp)
{
    // The type sits above the wasted-bits flag: order 2 gives 10 << 1 = 20.
    writer.PutBits((8 + order) << 1, 8);
    // The caller must pass exactly as many samples as the order, each within 8 bits.
    for (const int32_t sample : warmUp)
        writer.PutSigned(sample, 8);
    writer.PutBits(0, 2);
    writer.PutBits(0, 4);
    writer.PutBits(0, 4);
    // Warm-up samples have no residual, so order 2 leaves 14 of them.
    for (uint32_t index = order; index < kFlacFrameBlockFrames; ++index)
        writer.PutRice(0, 0);
}

[[nodiscard]] std::vector<int32_t> Repeat(int32_t value)
{
    return std::vector<int32_t>(kFlacFrameBlockFrames, value);
}

struct CCase
{
    const char* name;
    unsigned channels;
    std::vector<std::vector<uint8_t>> frames;
    // Interleaved, as integers of 8 bits.
    std::vector<int32_t> expected;
};

[[nodiscard]] std::vector<int32_t> Concatenate(std::vector<int32_t> first,
                                               const std::vector<int32_t>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

[[nodiscard]] std::vector<CCase> MakeCases()
{
    // The inner lambda copies the value, so it can be called after this one has returned.
    const auto constant = [](int32_t value)
    { return [value](CBitWriter& writer) { Constant(writer, value); }; };
    std::vector<int32_t> ramp;
    std::vector<int32_t> verbatim;
    std::vector<int32_t> lpc;
    std::vector<int32_t> escaped;
    for (int32_t index = 0; index < static_cast<int32_t>(kFlacFrameBlockFrames); ++index)
    {
        // A straight line, which FIXED order 2 predicts without error: 2 * -17 - -20 = -14, the
        // third value.
        ramp.push_back(3 * index - 20);
        // Runs from -128 at index 0 to 15 * 17 - 128 = 127 at index 15, so both ends of the 8-bit
        // range appear.
        verbatim.push_back(index * 17 % 256 - 128);
        // Both values fit the signed 4-bit raw residuals used below, whose range is -8 to 7.
        escaped.push_back(index % 2 == 0 ? 5 : -4);
    }
    // LPC order 2, precision 4, shift 1, coefficients 3 and -1: s[n] = (3 s[n-1] - s[n-2]) >> 1 +
    // r.
    lpc = {40, 30};
    // First step: (3 * 30 - 40) >> 1 = 25, less 1 gives 24; the next is (72 - 30) >> 1 = 21, plus
    // 1 gives 22. The residual rule must match the one written in the LPC case.
    for (uint32_t index = 2; index < kFlacFrameBlockFrames; ++index)
        lpc.push_back(((3 * lpc[index - 1] - lpc[index - 2]) >> 1) + (index % 3 == 0 ? 1 : -1));

    std::vector<CCase> cases;
    cases.push_back({"CONSTANT", 1, {Frame(0, {}, constant(-7))}, Repeat(-7)});
    cases.push_back({"VERBATIM",
                     1,
                     {Frame(0, {},
                            [&](CBitWriter& writer)
                            {
                                writer.PutBits(0x02, 8);
                                for (const int32_t sample : verbatim)
                                    writer.PutSigned(sample, 8);
                            })},
                     verbatim});
    cases.push_back({"FIXED order 2",
                     1,
                     {Frame(0, {},
                            [](CBitWriter& writer) {
                                FixedZeroResidual(writer, 2, {-20, -17});
                            })},
                     ramp});
    cases.push_back({"wasted bits",
                     1,
                     {Frame(0, {},
                            [](CBitWriter& writer)
                            {
                                writer.PutBits(0x01, 8); // CONSTANT with wasted bits
                                // The count is stored less one, so 1 means two bits.
                                writer.PutUnary(1);      // two of them
                                // Two wasted bits leave 8 - 2 = 6 to store; the decoder shifts
                                // them back, -3 << 2 = -12.
                                writer.PutSigned(-3, 6);
                            })},
                     Repeat(-12)});
    cases.push_back({"escaped partitions",
                     1,
                     {Frame(0, {},
                            [&](CBitWriter& writer)
                            {
                                // With order 0 there are no warm-up samples and the residuals are
                                // the samples themselves, so both partitions hold a full 8.
                                writer.PutBits(8 << 1, 8); // FIXED order 0
                                writer.PutBits(0, 2);
                                writer.PutBits(1, 4); // two partitions
                                // 15 is the escape code for 4-bit Rice parameters: a 5-bit raw
                                // width follows in place of a parameter.
                                writer.PutBits(15, 4);
                                writer.PutBits(4, 5); // raw 4-bit residuals
                                for (uint32_t index = 0; index < kFlacFrameBlockFrames / 2; ++index)
                                    writer.PutSigned(escaped[index], 4);
                                writer.PutBits(15, 4);
                                writer.PutBits(0, 5); // width 0: all zero
                            })},
                     Concatenate(std::vector<int32_t>(escaped.begin(), escaped.begin() + 8),
                                 std::vector<int32_t>(8, 0))});
    cases.push_back({"LPC with 5-bit Rice parameters",
                     1,
                     {Frame(0, {},
                            [&](CBitWriter& writer)
                            {
                                // LPC types start at 32 for order 1, so 33 is order 2.
                                writer.PutBits((32 + 1) << 1, 8); // LPC order 2
                                writer.PutSigned(40, 8);
                                writer.PutSigned(30, 8);
                                // Stored less one, so 3 means 4 bits for each coefficient.
                                writer.PutBits(3, 4); // precision 4
                                writer.PutSigned(1, 5);
                                // Coefficients go newest sample first: 3 applies to s[n-1], -1 to
                                // s[n-2].
                                writer.PutSigned(3, 4);
                                writer.PutSigned(-1, 4);
                                // Coding method 1, which makes the Rice parameter below 5 bits
                                // wide instead of 4.
                                writer.PutBits(1, 2);
                                writer.PutBits(0, 4);
                                writer.PutBits(1, 5);
                                for (uint32_t index = 2; index < kFlacFrameBlockFrames; ++index)
                                    writer.PutRice(index % 3 == 0 ? 1 : -1, 1);
                            })},
                     lpc});
    std::vector<int32_t> midSide;
    for (uint32_t index = 0; index < kFlacFrameBlockFrames; ++index)
    {
        // mid 10 and side -5: left = (21 - 5) / 2 = 8, right = (21 + 5) / 2 = 13.
        midSide.push_back(8);
        midSide.push_back(13);
    }
    cases.push_back({"mid/side with an odd side",
                     2,
                     {Frame(0, {10, 1},
                            [](CBitWriter& writer)
                            {
                                Constant(writer, 10);
                                // The side channel is a difference of two 8-bit samples and needs
                                // one bit more, hence 9.
                                Constant(writer, -5, 9);
                            })},
                     midSide});
    // Failures in the second of three frames.
    const auto failing = [&](const char* name, const CFrameFields& fields,
                             const std::function<void(CBitWriter&)>& subframes, bool isSkipped)
    {
        // The good frames around the bad one tell the outcomes apart: 1s alone mean decoding ended
        // there, 1s followed by 3s mean it went on. The 2s that some bad frames carry must not
        // appear.
        CCase c{name,
                1,
                {Frame(0, {}, constant(1)), Frame(1, fields, subframes), Frame(2, {}, constant(3))},
                Repeat(1)};
        // A skipped frame leaves no silence behind: the 16 samples of 3 follow directly on the 16
        // of 1.
        if (isSkipped)
            c.expected = Concatenate(c.expected, Repeat(3));
        return c;
    };
    cases.push_back(failing(
        "partition order 9", {},
        [](CBitWriter& writer)
        {
            writer.PutBits(8 << 1, 8);
            writer.PutBits(0, 2);
            // Order 9 asks for 512 partitions in a block of 16 samples.
            writer.PutBits(9, 4);
            writer.PutBits(0, 32);
        },
        false));
    cases.push_back(failing(
        "residual coding method 2", {},
        [](CBitWriter& writer)
        {
            writer.PutBits(8 << 1, 8);
            // Only methods 0 and 1 are defined.
            writer.PutBits(2, 2);
            writer.PutBits(0, 32);
        },
        false));
    cases.push_back(failing(
        "negative LPC shift", {},
        [](CBitWriter& writer)
        {
            writer.PutBits(32 << 1, 8);
            writer.PutSigned(1, 8);
            writer.PutBits(3, 4);
            // The 5-bit shift is signed, so -1 can be written, but a prediction cannot be shifted
            // by it.
            writer.PutSigned(-1, 5);
            writer.PutBits(0, 32);
        },
        false));
    cases.push_back(failing(
        "LPC precision code 15", {},
        [](CBitWriter& writer)
        {
            writer.PutBits(32 << 1, 8);
            writer.PutSigned(1, 8);
            writer.PutBits(15, 4);
            writer.PutBits(0, 32);
        },
        false));
    cases.push_back(failing(
        "reserved sub-frame type", {},
        [](CBitWriter& writer)
        {
            writer.PutBits(2 << 1, 8);
            writer.PutBits(0, 16);
        },
        false));
    cases.push_back(failing(
        "predictor order above the block", {},
        [](CBitWriter& writer)
        {
            // Type 48 is LPC order 48 - 31 = 17, one more than the 16 samples of the block.
            writer.PutBits((32 + 16) << 1, 8);
            writer.PutBits(0, 32);
        },
        false));
    // Here and in the next case the header is well formed on its own but disagrees with
    // STREAMINFO, which ends decoding.
    cases.push_back(failing(
        "stereo frame in a mono stream", {1, 1},
        [](CBitWriter& writer)
        {
            Constant(writer, 2);
            Constant(writer, 2);
        },
        false));
    cases.push_back(failing(
        "16-bit frame in an 8-bit stream", {0, 4},
        [](CBitWriter& writer) { Constant(writer, 2, 16); }, false));
    // From here on the header holds a code that is reserved or not accepted for this stream, so
    // the frame is passed over and decoding picks up at the next one.
    cases.push_back(failing("reserved sample size code", {0, 3}, constant(2), true));
    cases.push_back(
        failing("32-bit sample size code in an 8-bit stream", {0, 7}, constant(2), true));
    cases.push_back(failing("reserved channel assignment", {11, 1}, constant(2), true));
    return cases;
}

} // namespace

TEST(FlacFrameTest, HandWrittenFramesDecodeOrFailAsTheyShould)
{
    for (const CCase& c : MakeCases())
    {
        SCOPED_TRACE(c.name);
        const CFlacDecoded decoded = DecodeFlacBytes(Stream(c.channels, c.frames));
        // Streams with a bad frame open too, since their STREAMINFO is intact; the fault shows
        // only in the samples.
        ASSERT_TRUE(decoded.isOpened);
        EXPECT_EQ(decoded.channels, c.channels);
        EXPECT_TRUE(decoded.samples == ToExpectedFloats(c.expected, 8));
    }
}

} // namespace Mirren::Audio::Test
