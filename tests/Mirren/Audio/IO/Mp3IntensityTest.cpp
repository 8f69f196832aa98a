// MPEG-2 and MPEG-2.5 intensity stereo against mpg123, with long, short and mixed blocks, with
// and without mid/side. lame writes none, and switching it on in the headers alone is not
// enough at these rates (the right channel's scale factors are then read with other tables, so
// its Huffman data is read from the wrong bits): the streams are rewritten instead.
#include "Mp3IntensityRewriter.h"
#include "Mp3TestSupport.h"

#include <gtest/gtest.h>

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

} // namespace

} // namespace Mirren::Audio::Test
