// The WAVE writer: its header byte for byte, the size patches at close (odd sizes, files past
// 4 GiB), refused formats, and files that sox and the reader read back with the same samples.
#include "Mirren/Audio/IO/WavWriter.h"

#include "Mirren/Audio/IO/WavReader.h"
#include "WavTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::CWavDataFormat;
using Mirren::Audio::CWavReader;
using Mirren::Audio::CWavWriter;
using namespace Mirren::Audio::Test;

// Passes channels and rate through unchecked, so RefusesFormatsItCannotWrite can build a format of
// 0 channels with it. The fixed 32 bits make a frame 4 bytes per channel.
CWavDataFormat FloatFormat(uint32_t channels, uint32_t rate)
{
    CWavDataFormat format;
    format.formatTag = Mirren::Audio::kWavFormatIeeeFloat;
    format.channels = channels;
    format.sampleRate = rate;
    format.bitsPerSample = 32;
    return format;
}

TEST(WavWriterTest, HeaderByteForByte)
{
    // Declared before the writer and so destroyed after it, because the writer keeps a pointer to
    // it for its callbacks.
    CMemoryFile file;
    CWavWriter writer;
    ASSERT_TRUE(writer.Init(FloatFormat(2, 48000), &CMemoryFile::Write, &CMemoryFile::Seek, &file));
    // Init alone must produce these 44 bytes, since no frame has been written yet. The RIFF size
    // of 28 covers "WAVE" (4) and the format chunk (8 + 16), but not yet the 8 bytes of the data
    // chunk's header. The byte rate is 48000 * 2 channels * 4 bytes = 384000, or 0x0005DC00 in
    // little-endian order.
    const std::vector<uint8_t> expected = {
        'R',  'I',  'F',  'F',  28, 0, 0, 0, 'W', 'A', 'V', 'E', // provisional RIFF size
        'f',  'm',  't',  ' ',  16, 0, 0, 0,                     // format chunk of 16 bytes
        3,    0,                                                 // IEEE float
        2,    0,                                                 // channels
        0x80, 0xBB, 0x00, 0x00,                                  // 48000 Hz
        0x00, 0xDC, 0x05, 0x00,                                  // 384000 bytes per second
        8,    0,                                                 // block align
        32,   0,                                                 // bits per sample
        'd',  'a',  't',  'a',  0,  0, 0, 0};                    // provisional data size
    EXPECT_EQ(file.bytes, expected);

    const float frame[2] = {0.5f, -0.25f};
    // The count is in frames, not samples: one stereo frame takes both floats, 8 bytes.
    EXPECT_EQ(writer.WriteFrames(1, frame), 1u);
    EXPECT_EQ(writer.Close(), 0);
    // Fatal on a mismatch, because GetLE32 indexes the bytes without a bounds check. 44 header
    // bytes and 8 of data make 52, and the RIFF size leaves out its own 8-byte header: 52 - 8 =
    // 44.
    ASSERT_EQ(file.bytes.size(), 52u);
    EXPECT_EQ(GetLE32(file.bytes, 4), 44u);
    EXPECT_EQ(GetLE32(file.bytes, 40), 8u);
    // The first Close returned 0; a repeated one must report -2 instead of passing for another
    // success.
    EXPECT_EQ(writer.Close(), -2);
}

TEST(WavWriterTest, OddDataGetsAPaddingByteOutsideItsSize)
{
    // One 8-bit channel makes a frame a single byte, so three frames give an odd data size.
    CWavDataFormat format;
    format.formatTag = Mirren::Audio::kWavFormatPcm;
    format.channels = 1;
    format.sampleRate = 8000;
    format.bitsPerSample = 8;
    CMemoryFile file;
    CWavWriter writer;
    ASSERT_TRUE(writer.Init(format, &CMemoryFile::Write, &CMemoryFile::Seek, &file));
    const uint8_t samples[3] = {0, 128, 255};
    EXPECT_EQ(writer.WriteFrames(3, samples), 3u);
    writer.Close();
    ASSERT_EQ(file.bytes.size(), 48u);
    EXPECT_EQ(file.bytes[47], 0);
    // The RIFF size counts the padding byte (48 - 8 = 40), while the data size stays at the 3
    // bytes of audio.
    EXPECT_EQ(GetLE32(file.bytes, 4), 40u);
    EXPECT_EQ(GetLE32(file.bytes, 40), 3u);

    // A copy of the bytes with its position back at 0, as the reader has to start at the header.
    CMemoryFile readBack{file.bytes};
    CWavReader reader;
    ASSERT_TRUE(reader.Init(&CMemoryFile::Read, &CMemoryFile::Seek, &readBack));
    EXPECT_EQ(reader.GetTotalFrameCount(), 3u);
    reader.Close();
}

TEST(WavWriterTest, ClosedWithoutFramesLeavesAValidEmptyFile)
{
    CMemoryFile file;
    CWavWriter writer;
    ASSERT_TRUE(writer.Init(FloatFormat(1, 44100), &CMemoryFile::Write, &CMemoryFile::Seek, &file));
    writer.Close();
    ASSERT_EQ(file.bytes.size(), 44u);
    // Close has work to do even without frames: the provisional 28 becomes 36 once the 8-byte data
    // chunk header is counted.
    EXPECT_EQ(GetLE32(file.bytes, 4), 36u);
    EXPECT_EQ(GetLE32(file.bytes, 40), 0u);
}

// Counts the bytes written and keeps only the header, so that gigabytes cost nothing.
struct CHeaderOnlyFile
{
    std::vector<uint8_t> header = std::vector<uint8_t>(44, 0);
    // Runs on past the 44 stored bytes, as it stands for the place in the whole imagined file.
    uint64_t position = 0;

    static uint64_t Write(void* userData, const void* source, uint64_t byteCount)
    {
        auto& file = *static_cast<CHeaderOnlyFile*>(userData);
        // Stops at the end of the header, so a write that starts at byte 44 or later never touches
        // its source, while a size patched in after a seek back still lands in the header.
        for (uint64_t index = 0; index < byteCount && file.position + index < 44; ++index)
            file.header[file.position + index] = static_cast<const uint8_t*>(source)[index];
        file.position += byteCount;
        return byteCount;
    }

    static bool Seek(void* userData, int32_t offset, int origin)
    {
        auto& file = *static_cast<CHeaderOnlyFile*>(userData);
        // A negative offset becomes a huge unsigned value, and the wrapping addition turns it into
        // a step back.
        file.position = (origin == Mirren::Audio::kWavSeekFromCurrent ? file.position : 0) +
                        static_cast<uint64_t>(offset);
        return true;
    }
};

TEST(WavWriterTest, SizesStayAtTheirLimitPastFourGigabytes)
{
    CHeaderOnlyFile file;
    CWavWriter writer;
    ASSERT_TRUE(
        writer.Init(FloatFormat(2, 48000), &CHeaderOnlyFile::Write, &CHeaderOnlyFile::Seek, &file));
    // The callback never reads the samples, so one float stands for all of them.
    const float unused = 0.0f;
    // At 8 bytes a frame this is 2^32 + 8 bytes. Cut to 32 bits, the data size would read 8 and
    // the RIFF size 44, which is why both must stay at 0xFFFFFFFF.
    const uint64_t frames = (uint64_t{1} << 29) + 1; // 4 GiB + 8 bytes
    EXPECT_EQ(writer.WriteFrames(frames, &unused), frames);
    writer.Close();
    EXPECT_EQ(GetLE32(file.header, 4), 0xFFFFFFFFu);
    EXPECT_EQ(GetLE32(file.header, 40), 0xFFFFFFFFu);
}

TEST(WavWriterTest, RefusesFormatsItCannotWrite)
{
    // Microsoft ADPCM, IMA ADPCM and the extensible tag. The file must stay empty, so the refusal
    // has to come before the header is written.
    for (const uint32_t tag : {2u, 17u, 0xFFFEu})
    {
        SCOPED_TRACE(tag);
        CWavDataFormat format = FloatFormat(2, 48000);
        format.formatTag = tag;
        CMemoryFile file;
        CWavWriter writer;
        EXPECT_FALSE(writer.Init(format, &CMemoryFile::Write, &CMemoryFile::Seek, &file));
        EXPECT_TRUE(file.bytes.empty());
    }
    // Shared by the four refused writers below, so the one check at the end covers them all.
    CMemoryFile file;
    CWavWriter withoutSeek;
    EXPECT_FALSE(withoutSeek.Init(FloatFormat(2, 48000), &CMemoryFile::Write, nullptr, &file));
    CWavWriter withoutWrite;
    EXPECT_FALSE(withoutWrite.Init(FloatFormat(2, 48000), nullptr, &CMemoryFile::Seek, &file));
    CWavWriter withoutChannels;
    EXPECT_FALSE(withoutChannels.Init(FloatFormat(0, 48000), &CMemoryFile::Write,
                                      &CMemoryFile::Seek, &file));
    CWavDataFormat noBits = FloatFormat(2, 48000);
    noBits.bitsPerSample = 0;
    CWavWriter withoutBits;
    EXPECT_FALSE(withoutBits.Init(noBits, &CMemoryFile::Write, &CMemoryFile::Seek, &file));
    EXPECT_TRUE(file.bytes.empty());
}

TEST(WavWriterTest, SoxAndTheReaderReadBackTheSamples)
{
    const CScratchFolder folder;
    const std::string path = folder.File("written.wav");
    constexpr int kChannels = 3;
    constexpr int kFrames = 101;
    std::vector<float> samples;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        // The scale keeps every value within full scale, so nothing clips, and the small offset
        // per channel gives values that fall off the 8-bit grid of the source signal.
        for (int channel = 0; channel < kChannels; ++channel)
            samples.push_back(SourceSample(frame, channel) * 0.75f + 0.001f * channel);
    }
    CWavWriter writer;
    ASSERT_TRUE(writer.InitFile(path.c_str(), FloatFormat(kChannels, 22050)));
    EXPECT_EQ(writer.WriteFrames(kFrames, samples.data()), static_cast<uint64_t>(kFrames));
    // Has to come before either decoder opens the path, since the final sizes reach the header
    // only at close.
    EXPECT_EQ(writer.Close(), 0);

    // sox carries samples as 32-bit integers and rounds them back to float: equal to within
    // the float step of a full-scale sample.
    const std::vector<float> soxSamples = DecodeWithSox(path);
    ASSERT_EQ(soxSamples.size(), samples.size());
    for (size_t index = 0; index < samples.size(); ++index)
        ASSERT_NEAR(soxSamples[index], samples[index], 0x1p-23) << index;

    unsigned channels = 0;
    unsigned rate = 0;
    uint64_t frames = 0;
    float* read = CWavReader::OpenFileAndReadAllFloat(path.c_str(), &channels, &rate, &frames);
    ASSERT_NE(read, nullptr);
    // Exact equality, unlike with sox: 32-bit float samples need no conversion on the way back. A
    // failure here does not end the test, so the buffer, which belongs to the caller, is still
    // freed.
    EXPECT_EQ(std::vector<float>(read, read + frames * channels), samples);
    EXPECT_EQ(rate, 22050u);
    std::free(read);
}

} // namespace
