// MPEG-2 and MPEG-2.5 intensity stereo against mpg123, with long, short and mixed blocks, with
// and without mid/side. lame writes none, and switching it on in the headers alone is not
// enough at these rates (the right channel's scale factors are then read with other tables, so
// its Huffman data is read from the wrong bits): the streams are rewritten instead.
#include "Mirren/Audio/IO/Mp3Header.h"
#include "Mirren/Audio/IO/Mp3Layer3Granule.h"
#include "Mirren/Audio/IO/Mp3Tables.h"

#include "Mp3IntensityRewriter.h"
#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Mirren::Audio::Test
{

namespace
{

// Tones over noise, then a dense run of clicks so that many granules use short blocks and some
// of them can become mixed blocks.
bool MakeIntensitySignal(const CScratchFolder& folder, unsigned sampleRate, const std::string& wav)
{
    const std::string format = " -r " + std::to_string(sampleRate) + " -c 2 -b 16 ";
    const std::string tones = folder.File("tones.wav");
    const std::string clicks = folder.File("clicks.wav");
    return RunMp3Tool("sox -R -n" + format + "'" + tones +
                      "' synth 1 pluck 220 pluck 330 synth 1 pinknoise mix vol 0.5") &&
           RunMp3Tool("sox -R -n" + format + "'" + clicks +
                      "' synth 0.01 sine 2500 pad 0 0.06 repeat 40 vol 0.8") &&
           RunMp3Tool("sox '" + tones + "' '" + clicks + "' '" + wav + "'");
}

struct CIntensityCase
{
    const char* name;
    unsigned sampleRate;
    // lame's options before the input and output names.
    const char* encoder;
    unsigned extension; // 1 intensity, 3 intensity and mid/side
    bool makeMixed;
};

void PrintTo(const CIntensityCase& intensityCase, std::ostream* stream)
{
    *stream << intensityCase.name;
}

class CMp3LsfIntensity : public ::testing::TestWithParam<CIntensityCase>
{
};

const CIntensityCase kIntensityCases[] = {
    {"mpeg2_22k", 22050, "lame --quiet -t -b 64 -m j", 1, false},
    {"mpeg2_22k_ms", 22050, "lame --quiet -t -b 64 -m j", 3, false},
    {"mpeg2_24k_mixed", 24000, "lame --quiet -t -b 48 -m j", 1, true},
    {"mpeg2_16k_ms_mixed", 16000, "lame --quiet -t -b 32 -m j", 3, true},
    {"mpeg25_11k", 11025, "lame --quiet -t -b 32 -m j", 1, false},
    {"mpeg25_11k_mixed", 11025, "lame --quiet -t -b 40 -m j", 1, true},
    {"mpeg25_12k_ms_mixed", 12000, "lame --quiet -t -b 32 -m j", 3, true},
    {"mpeg25_8k", 8000, "lame --quiet -t -b 24 -m j", 1, false},
    {"mpeg25_8k_ms", 8000, "lame --quiet -t -b 16 -m j", 3, false},
};

TEST_P(CMp3LsfIntensity, MatchesMpg123WithinFullAccuracy)
{
    MIRREN_SKIP_WITHOUT_MP3_TOOLS();
    const CIntensityCase& intensityCase = GetParam();
    const CScratchFolder folder;
    const std::string wav = folder.File("source.wav");
    const std::string joint = folder.File("joint.mp3");
    ASSERT_TRUE(MakeIntensitySignal(folder, intensityCase.sampleRate, wav));
    ASSERT_TRUE(
        RunMp3Tool(std::string(intensityCase.encoder) + " '" + wav + "' '" + joint + "'"));
    CMp3IntensityOptions options;
    options.modeExtension = intensityCase.extension;
    options.makeMixed = intensityCase.makeMixed;
    const CMp3IntensityStream stream = RewriteForIntensity(ReadFileBytes(joint), options);
    ASSERT_TRUE(stream.isValid);
    // The clicks make lame switch to short blocks.
    ASSERT_GT(stream.shortGranules, 10u);
    if (intensityCase.makeMixed)
    {
        ASSERT_GT(stream.mixedGranules, 0u);
    }
    const std::string path = folder.File("intensity.mp3");
    WriteFileBytes(path, stream.bytes);
    const std::vector<float> expected = DecodeWithMpg123(path);
    ASSERT_FALSE(expected.empty());

    const CMp3Decoded decoded = DecodeMp3Bytes(stream.bytes);

    ASSERT_TRUE(decoded.isInitialised);
    ASSERT_EQ(decoded.channels, 2u);
    ASSERT_EQ(decoded.samples.size(), expected.size());
    const CErrorFigures error = CompareSamples(decoded.samples, expected);
    RecordProperty("rms_error", std::to_string(error.rms));
    std::printf("[ %s ] RMS error %.3g, max %.3g of full scale\n", intensityCase.name, error.rms,
                error.maxAbs);
    EXPECT_LT(error.rms, kFullAccuracyRms);
    EXPECT_LT(error.maxAbs, kFullAccuracyMax);
}

INSTANTIATE_TEST_SUITE_P(Streams, CMp3LsfIntensity, ::testing::ValuesIn(kIntensityCases),
                         [](const ::testing::TestParamInfo<CIntensityCase>& info) {
                             return std::string(info.param.name);
                         });

// The stereo step alone at 22.05 kHz, with a left spectrum of ones and a right one of halves
// below the intensity bound: the cases where mpg123 reads positions otherwise than the standard
// (the largest value of a band's slen marks no intensity, 7 is an ordinary position; a mixed
// block's short bands take their own positions) are checked here, without a reference.
constexpr unsigned kRate22k = 3;

CMp3Header MakeLsfHeader(unsigned modeExtension)
{
    CMp3Header header;
    header.layer = 3;
    header.isLsf = true;
    header.rateTableIndex = kRate22k;
    header.sampleRate = 22050;
    header.mode = 1;
    header.modeExtension = modeExtension;
    header.channels = 2;
    header.samplesPerFrame = 576;
    return header;
}

void Fill(CMp3Spectrum& spectrum, float value)
{
    for (float& line : spectrum.values)
        line = value;
    spectrum.nonZeroEnd = 576;
}

struct CPositionCase
{
    uint8_t position;
    uint8_t maxPosition;
    unsigned scaleBit;
    unsigned modeExtension;
    float left;
    float right;
};

TEST(Mp3IntensityStereo, LongBandsReadPositionsAsTheStandardDoes)
{
    const float half = 0.70710678f;
    const CPositionCase cases[] = {
        {7, 15, 0, 1, 0.5f, 1.0f},   // odd: the left channel is attenuated, 7 is no mark
        {15, 15, 0, 1, 1.0f, 0.0f},  // the largest value of 4 bits: no intensity
        {15, 15, 0, 3, half, half},  // ... and mid/side instead
        {1, 1, 0, 1, 1.0f, 0.0f},    // the largest value of 1 bit
        {4, 7, 1, 1, 1.0f, 0.5f},    // even: the right channel is attenuated
        {3, 31, 1, 1, 0.5f, 1.0f},   // the other scale
        {0, 0xFF, 0, 3, 1.0f, 1.0f}, // sent with no bits: position 0, both channels alike
    };
    const uint16_t* longBands = Mp3Tables::GetLongBands(kRate22k);
    for (const CPositionCase& positionCase : cases)
    {
        SCOPED_TRACE(int{positionCase.position});
        CMp3GranuleChannel right;
        CMp3ScaleFactors scale;
        for (unsigned sfb = 0; sfb < 22; ++sfb)
        {
            scale.longBands[sfb] = positionCase.position;
            scale.longMax[sfb] = positionCase.maxPosition;
        }
        CMp3Spectrum left;
        CMp3Spectrum rightSpectrum;
        Fill(left, 1.0f);
        Fill(rightSpectrum, 0.0f);
        // The right channel ends in band 9: bands 10 to 21 are coded with intensity.
        for (unsigned i = 0; i < longBands[10]; ++i)
            rightSpectrum.values[i] = 0.5f;

        ApplyMp3Stereo(MakeLsfHeader(positionCase.modeExtension), right, scale,
                       positionCase.scaleBit, left, rightSpectrum);

        const bool isMidSide = positionCase.modeExtension == 3;
        EXPECT_NEAR(left.values[longBands[9]], isMidSide ? 1.5f * half : 1.0f, 1e-6f);
        EXPECT_NEAR(rightSpectrum.values[longBands[9]], isMidSide ? 0.5f * half : 0.5f, 1e-6f);
        const unsigned lines[] = {longBands[10], longBands[15] + 3u, longBands[21], 575u};
        for (const unsigned line : lines)
        {
            EXPECT_NEAR(left.values[line], positionCase.left, 1e-6f) << line;
            EXPECT_NEAR(rightSpectrum.values[line], positionCase.right, 1e-6f) << line;
        }
    }
}

// Short and mixed blocks: each window starts intensity above its own last non-zero band, and
// each (band, window) takes its own position, the last band that of the band below it.
TEST(Mp3IntensityStereo, EachWindowHasItsOwnBoundAndPositions)
{
    const uint16_t* shortBands = Mp3Tables::GetShortBands(kRate22k);
    const float kRight[3] = {1.0f, std::pow(2.0f, -0.25f), std::pow(2.0f, -0.5f)};
    for (const bool isMixed : {false, true})
    {
        SCOPED_TRACE(isMixed);
        CMp3GranuleChannel right;
        right.blockType = 2;
        right.isMixed = isMixed;
        CMp3ScaleFactors scale;
        // Even positions 0, 2 and 4, different in each band and window.
        for (unsigned sfb = 0; sfb < 13; ++sfb)
        {
            for (unsigned w = 0; w < 3; ++w)
                scale.shortBands[sfb][w] = static_cast<uint8_t>(2 * ((sfb + w) % 3));
            scale.shortMax[sfb] = 15;
        }
        CMp3Spectrum left;
        CMp3Spectrum rightSpectrum;
        Fill(left, 1.0f);
        Fill(rightSpectrum, 0.0f);
        const unsigned lastNonZero[3] = {4, 2, 8}; // a band of each window
        for (unsigned w = 0; w < 3; ++w)
            for (unsigned sfb = 0; sfb <= lastNonZero[w]; ++sfb)
            {
                const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
                for (unsigned i = 0; i < width; ++i)
                    rightSpectrum.values[shortBands[sfb] * 3 + w * width + i] = 0.5f;
            }

        ApplyMp3Stereo(MakeLsfHeader(1), right, scale, 0, left, rightSpectrum);

        for (unsigned w = 0; w < 3; ++w)
            for (unsigned sfb = isMixed ? 3 : 0; sfb < 13; ++sfb)
            {
                const unsigned width = shortBands[sfb + 1] - shortBands[sfb];
                const unsigned line = shortBands[sfb] * 3 + w * width + width / 2;
                const unsigned position = scale.shortBands[sfb < 12 ? sfb : 11][w];
                const bool isIntensity = sfb > lastNonZero[w];
                EXPECT_NEAR(rightSpectrum.values[line],
                            isIntensity ? kRight[position / 2] : 0.5f, 1e-6f)
                    << "band " << sfb << " window " << w;
                EXPECT_EQ(left.values[line], 1.0f);
            }
        // The long part of a mixed block keeps its coding.
        if (isMixed)
        {
            EXPECT_EQ(rightSpectrum.values[0], 0.5f);
        }
    }
}

} // namespace

} // namespace Mirren::Audio::Test
