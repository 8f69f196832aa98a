// The convolver: convolution against a direct one for responses made by sox, channel layouts,
// the swap of responses with its crossfade, re-initialisation, the tail, the outputs, and the
// same samples whether workers share the channels, are busy or absent.
#include "Mirren/Audio/DSP/Filters/Convolver.h"

#include "Mirren/Audio/DSP/Filters/ConvolverInfos.h"
#include "Mirren/Audio/IO/AudioData.h"
#include "Mirren/Audio/IO/AudioDataResampler.h"
#include "Mirren/Audio/IO/AudioFilePropertyLoaders.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/Math/Function.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"
#include "tests/Mirren/System/HeldWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::ConvolverTests::CConvolverRig;
using Testing::ConvolverTests::Channels;
using Testing::ConvolverTests::CTempFolder;
using Testing::ConvolverTests::DecayingNoise;
using Testing::ConvolverTests::DirectConvolution;
using Testing::ConvolverTests::MakeClip;
using Testing::ConvolverTests::Share;
using Testing::ConvolverTests::ShareClip;
using Testing::ConvolverTests::SharedResponse;

constexpr double kRate = 48000.0;
// The convolver transforms in single precision: a one-sample response scales by its value to
// within this much.
constexpr float kFloatTransformTolerance = 1e-6f;

std::vector<float> ChannelOf(const IAudioData& data, int channel)
{
    const IAudioStream& stream = data.GetStreams().GetAt(channel);
    std::vector<float> samples(static_cast<size_t>(data.GetSamplesCount()));
    for (size_t k = 0; k < samples.size(); ++k)
        samples[k] = stream.GetData()[k * static_cast<size_t>(stream.GetIncrement())];
    return samples;
}

// Two noise bursts of burstLength, at 0 and at secondStart, scaled by amplitude.
std::vector<float> Bursts(size_t length, size_t secondStart, float amplitude, unsigned seed)
{
    constexpr size_t kBurstLength = 200;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
    std::vector<float> x(length, 0.0f);
    for (size_t start : {size_t{0}, secondStart})
    {
        for (size_t k = start; k < start + kBurstLength && k < length; ++k)
            x[k] = uniform(random);
    }
    return x;
}

double Energy(const std::vector<float>& h)
{
    double energy = 0.0;
    for (float v : h)
        energy += static_cast<double>(v) * v;
    return energy;
}

TEST(ConvolverTest, Descriptions)
{
    CConvolver convolver(2);
    const char* const kNames[] = {"IR Mix",          "IR Shift",    "IR Normalize",    "IR Gain",
                                  "IR Reverse",      "IR Start",    "IR Length",       "IR Fade In",
                                  "IR Fade In Rate", "IR Fade Out", "IR Fade Out Rate"};
    const auto& params = convolver.GetInputParamsInfo();
    ASSERT_EQ(params.GetCount(), kConvolverParamsCount);
    for (int index = 0; index < kConvolverParamsCount; ++index)
        EXPECT_STREQ(params.GetAt(index).GetName(), kNames[index]);
    // The fade-out control runs backwards.
    ASSERT_NE(params.GetAt(kConvolverFadeOut).GetPositionMapper(), nullptr);
    EXPECT_DOUBLE_EQ(params.GetAt(kConvolverFadeOut).GetPositionMapper()->PositionToValue(0.0),
                     100.0);
    EXPECT_STREQ(params.GetAt(kConvolverGain).GetUnit(), "");
    EXPECT_STREQ(params.GetAt(kConvolverGain).GetComment(), "dB");
    EXPECT_EQ(convolver.GetInputCustomPropertiesInfo().GetCount(), 1);
    ASSERT_EQ(convolver.GetSecondOutputParamsInfo().GetCount(), 1);
    EXPECT_STREQ(convolver.GetSecondOutputParamsInfo().GetAt(0).GetName(), "IR Length");
    ASSERT_EQ(convolver.GetOutputCurvesInfo().GetCount(), 2);
    EXPECT_STREQ(convolver.GetOutputCurvesInfo().GetAt(0).GetName(), "Waveform");
    EXPECT_STREQ(convolver.GetOutputCurvesInfo().GetAt(1).GetName(), "Spectrum");
    EXPECT_EQ(convolver.GetLatency(), 0);
}

TEST(ConvolverTest, WithoutResponseEveryChannelPassesThrough)
{
    CConvolverRig rig(2);
    rig.driver.Initialize(2, 2, 64);
    rig.convolver.WaitUntilPrepared();
    const Channels input = {Bursts(300, 100, 0.5f, 1), Bursts(300, 150, 0.5f, 2)};
    const Channels output = rig.Run(input, 64);
    EXPECT_EQ(output, input);
    rig.convolver.DispatchOutputUpdate();
    EXPECT_EQ(rig.convolver.GetSecondOutputParamsValues().GetAt(0), 0.0);
    rig.convolver.UpdateOutputObjects();
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(0).Evaluate(0.5), 0.0);
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(1).Evaluate(1000.0), 1.0);
    EXPECT_EQ(rig.convolver.GetTailLength(), 0);
}

struct CFileCase
{
    const char* name;
    double seconds;
    int fileRate;
    int channels;
    int blockSize;
    bool isThreadless;
};

class ConvolverFileTest : public testing::TestWithParam<CFileCase>
{
protected:
    static CTempFolder folder;
};

CTempFolder ConvolverFileTest::folder;

TEST_P(ConvolverFileTest, MatchesDirectConvolution)
{
    const CFileCase& c = GetParam();
    char name[64];
    std::snprintf(name, sizeof(name), "ir_%g_%d_%d.wav", c.seconds, c.fileRate, c.channels);
    const std::string path = folder.MakeResponse(name, c.seconds, c.fileRate, c.channels);

    // The reference: the file at the host rate, as the preparation converts it.
    std::unique_ptr<CAudioData> reference(LoadAudioData(path.c_str()));
    ASSERT_NE(reference, nullptr);
    if (c.fileRate != static_cast<int>(kRate))
        reference.reset(ResampleAudioData(*reference, kRate, 1));
    ASSERT_NE(reference, nullptr);

    System::CWorkerThreadsPool threadless(0, System::kAudioPoolPriority, nullptr);
    CConvolverRig rig(2, c.isThreadless ? &threadless : nullptr);
    rig.driver.Initialize(2, 2, c.blockSize);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    CAudioFilePropertyLoaderNoResample loader;
    const SharedResponse response = Share(loader.Load(path.c_str()));
    ASSERT_NE(response.GetItem(), nullptr);
    rig.Load(response);

    const size_t responseLength = static_cast<size_t>(reference->GetSamplesCount());
    const size_t secondBurst = std::min<size_t>(30000, responseLength / 2 + 77);
    const size_t length = responseLength + secondBurst + 300;
    Channels input;
    for (int channel = 0; channel < 2; ++channel)
    {
        const std::vector<float> h = ChannelOf(*reference, std::min(channel, c.channels - 1));
        // Near full scale at the output, where a burst meets the loudest part of the response.
        const auto amplitude = static_cast<float>(0.3 / std::sqrt(Energy(h)));
        input.push_back(Bursts(length, secondBurst, amplitude, 7u + channel));
    }
    const Channels output = rig.Run(input, c.blockSize);
    for (int channel = 0; channel < 2; ++channel)
    {
        SCOPED_TRACE(channel);
        const std::vector<double> expected = DirectConvolution(
            input[channel], ChannelOf(*reference, std::min(channel, c.channels - 1)), length);
        double largestError = 0.0;
        double largest = 0.0;
        for (size_t k = 0; k < length; ++k)
        {
            largestError = std::max(largestError, std::fabs(output[channel][k] - expected[k]));
            largest = std::max(largest, std::fabs(expected[k]));
        }
        EXPECT_LT(largestError, 1e-5);
        EXPECT_GT(largest, 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Responses, ConvolverFileTest,
    testing::Values(CFileCase{"short_mono_block1", 0.05, 48000, 1, 1, false},
                    CFileCase{"short_stereo_block100", 0.05, 48000, 2, 100, false},
                    CFileCase{"medium_stereo_block64", 2.0, 48000, 2, 64, false},
                    CFileCase{"medium_stereo_block512", 2.0, 48000, 2, 512, false},
                    CFileCase{"medium_mono_block100_no_threads", 2.0, 48000, 1, 100, true},
                    CFileCase{"resampled_mono_block64", 2.0, 44100, 1, 64, false},
                    CFileCase{"long_mono_block512", 10.0, 48000, 1, 512, false},
                    CFileCase{"long_stereo_block64_no_threads", 10.0, 48000, 2, 64, true}),
    [](const testing::TestParamInfo<CFileCase>& info) { return std::string(info.param.name); });

TEST(ConvolverTest, ChannelLayouts)
{
    const struct
    {
        const char* name;
        int filterChannels;
        Channels response;
        // Gain of each filter channel.
        std::vector<float> gains;
    } kCases[] = {
        {"mono response on stereo", 2, {{0.5f}}, {0.5f, 0.5f}},
        {"stereo on four channels", 4, {{0.5f}, {0.25f}}, {0.5f, 0.25f, 1.0f, 1.0f}},
        {"stereo on mono", 1, {{0.5f}, {0.25f}}, {0.5f}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CConvolverRig rig(4);
        rig.driver.Initialize(c.filterChannels, c.filterChannels, 64);
        rig.driver.SetParam(kConvolverNormalize, 0.0);
        rig.Load(ShareClip(MakeClip(c.response, kRate)));
        Channels input;
        for (int channel = 0; channel < c.filterChannels; ++channel)
            input.push_back(Bursts(256, 128, 0.9f, 3u + channel));
        const Channels output = rig.Run(input, 64);
        for (int channel = 0; channel < c.filterChannels; ++channel)
        {
            for (size_t k = 0; k < 256; ++k)
                ASSERT_NEAR(output[channel][k], input[channel][k] * c.gains[channel], 1e-6)
                    << channel << " " << k;
        }
    }
}

TEST(ConvolverTest, OutputsShowThePreparedResponse)
{
    CConvolverRig rig(2);
    rig.driver.Initialize(2, 2, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    std::vector<float> left(2400, 0.0f);
    std::vector<float> right(2400, 0.0f);
    left[0] = 1.0f;
    right[0] = 0.0f;
    left[1200] = 0.25f;
    right[1200] = 0.75f;
    rig.Load(ShareClip(MakeClip({left, right}, kRate)));
    rig.driver.Process(64);
    rig.convolver.DispatchOutputUpdate();
    EXPECT_NEAR(rig.convolver.GetSecondOutputParamsValues().GetAt(0), 0.05, 1e-12);
    rig.convolver.UpdateOutputObjects();
    EXPECT_TRUE(rig.convolver.GetOutputCurvesDirty().GetAt(0).IsDirty());
    EXPECT_TRUE(rig.convolver.GetOutputCurvesDirty().GetAt(1).IsDirty());
    const Math::IFunction& waveform = rig.convolver.GetOutputCurvesValues().GetAt(0);
    // The mean of the channels at the sample under the position.
    EXPECT_FLOAT_EQ(static_cast<float>(waveform.Evaluate(0.0)), 0.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(waveform.Evaluate(0.5)), 0.5f);
    EXPECT_EQ(waveform.Evaluate(0.25), 0.0);
    // The tail is the trimmed response: left ends at 1201, right at 1201.
    EXPECT_EQ(rig.convolver.GetTailLength(), 1201);

    // A unit impulse has a flat spectrum.
    rig.Load(ShareClip(MakeClip({{1.0f}}, kRate)));
    rig.driver.Process(64);
    rig.convolver.UpdateOutputObjects();
    const Math::IFunction& spectrum = rig.convolver.GetOutputCurvesValues().GetAt(1);
    for (double hz : {20.0, 1000.0, 22000.0})
        EXPECT_DOUBLE_EQ(spectrum.Evaluate(hz), 1.0) << hz;
    EXPECT_EQ(rig.convolver.GetTailLength(), 1);
}

// The Part's float steps: g from 0 by 25 / rate, held to 1.
std::vector<float> CrossfadeGains(size_t count)
{
    const auto step = static_cast<float>(25.0 / kRate);
    std::vector<float> gains(count);
    float gain = 0.0f;
    for (float& g : gains)
    {
        g = gain;
        gain = std::clamp(gain + step, 0.0f, 1.0f);
    }
    return gains;
}

TEST(ConvolverTest, ChangeWhileAudioFlowsCrossfadesOver40Ms)
{
    CConvolverRig rig(2);
    rig.driver.Initialize(2, 2, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    // With no audio flowing yet the first response is taken at once.
    rig.Load(ShareClip(MakeClip({{1.0f}}, kRate)));
    const Channels ones(2, std::vector<float>(64, 1.0f));
    EXPECT_NEAR(rig.Run(ones, 64)[1][0], 1.0f, kFloatTransformTolerance);

    rig.HandOver(ShareClip(MakeClip({{0.5f}}, kRate)));
    const size_t length = 64 * 40;
    const Channels input(2, std::vector<float>(length, 1.0f));
    const Channels output = rig.Run(input, 64);
    const std::vector<float> gains = CrossfadeGains(length);
    size_t fadeEnd = 0;
    for (size_t k = 0; k < length; ++k)
    {
        const float expected = 1.0f + (0.5f - 1.0f) * gains[k];
        ASSERT_NEAR(output[0][k], expected, 1e-6) << k;
        ASSERT_EQ(output[1][k], output[0][k]) << k;
        if (fadeEnd == 0 && std::abs(output[0][k] - 0.5f) <= kFloatTransformTolerance)
            fadeEnd = k;
    }
    // 40 ms at 48 kHz, give or take the float steps' last one.
    EXPECT_GE(fadeEnd, 1919u);
    EXPECT_LE(fadeEnd, 1921u);

    // Without audio in the last block the next response switches at once.
    rig.Load(ShareClip(MakeClip({{0.25f}}, kRate)));
    EXPECT_NEAR(rig.Run(ones, 64)[0][0], 0.25f, kFloatTransformTolerance);
}

TEST(ConvolverTest, ChangesDuringACrossfadeTakeOnlyTheNewestAfterIt)
{
    CConvolverRig rig(1);
    rig.driver.Initialize(1, 1, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip({{1.0f}}, kRate)));
    const Channels block(1, std::vector<float>(64, 1.0f));
    static_cast<void>(rig.Run(block, 64));
    rig.HandOver(ShareClip(MakeClip({{0.5f}}, kRate)));
    // The fade towards 0.5 starts.
    EXPECT_LT(rig.Run(block, 64)[0][63], 1.0f);
    rig.HandOver(ShareClip(MakeClip({{0.25f}}, kRate)));
    rig.HandOver(ShareClip(MakeClip({{2.0f}}, kRate)));
    const Channels rest(1, std::vector<float>(64 * 70, 1.0f));
    const Channels output = rig.Run(rest, 64);
    const std::vector<float> gains = CrossfadeGains(64 * 71);
    // The first fade runs on to 0.5 undisturbed; the newest response (2) fades in from the first
    // block that starts after it ended; 0.25 is never heard.
    const size_t fadeEnd =
        static_cast<size_t>(std::find(gains.begin(), gains.end(), 1.0f) - gains.begin());
    const size_t nextStart = (fadeEnd + 63) / 64 * 64;
    for (size_t k = 0; k < output[0].size(); ++k)
    {
        // Counted from the start of the first fade, one block before.
        const size_t sample = k + 64;
        const float expected = sample < nextStart ? 1.0f - 0.5f * gains[sample]
                                                  : 0.5f + 1.5f * gains[sample - nextStart];
        ASSERT_NEAR(output[0][k], expected, 1e-6) << k;
    }
    EXPECT_EQ(output[0].back(), 2.0f);
}

TEST(ConvolverTest, ReinitialisingPassesThroughUntilTheNewSetIsPublished)
{
    for (const bool isNewRate : {false, true})
    {
        SCOPED_TRACE(isNewRate);
        CConvolverRig rig(1);
        rig.driver.Initialize(1, 1, 64);
        rig.driver.SetParam(kConvolverNormalize, 0.0);
        rig.Load(ShareClip(MakeClip({{0.5f}}, kRate)));
        const Channels block(1, std::vector<float>(64, 1.0f));
        EXPECT_NEAR(rig.Run(block, 64)[0][0], 0.5f, kFloatTransformTolerance);

        rig.driver.Initialize(1, 1, isNewRate ? 64 : 128, -1, isNewRate ? 96000.0 : kRate);
        EXPECT_EQ(rig.Run(block, 64)[0], block[0]);
        EXPECT_EQ(rig.convolver.GetTailLength(), 0);
        rig.convolver.WaitUntilPrepared();
        // Published while the audio flowed: a crossfade towards the response, which at another
        // rate is the converted impulse and no longer exactly 0.5 at DC.
        const Channels later(1, std::vector<float>(64 * 80, 1.0f));
        const std::vector<float> output = rig.Run(later, 64)[0];
        EXPECT_NEAR(output.back(), 0.5f, isNewRate ? 0.3f : 0.0f);
        EXPECT_NEAR(output.back(), output[output.size() - 64], 1e-6);
    }
}

// The owner sets the convolver up again while the preparation of the last change still runs on
// a worker of the background pool: the set-up waits for that run instead of changing the rate,
// block size and engine slots under it (the thread sanitizer reported the run's reads against
// the set-up's writes), and the newest response arrives all the same, also when a run held the
// hand-over as the last change came.
TEST(ConvolverTest, SetUpAgainWhileAPreparationRunsOnAWorker)
{
    System::CWorkerThreadsPool workers(1, System::kBackgroundPoolPriority, nullptr);
    CConvolverRig rig(1);
    rig.convolver.SetWorkerPools(nullptr, &workers);
    rig.driver.Initialize(1, 1, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    const float kLevels[] = {0.5f, 0.25f};
    for (int round = 0; round < 8; ++round)
    {
        Testing::ConvolverTests::SetResponse(rig.driver,
                                             ShareClip(MakeClip({{kLevels[round % 2]}}, kRate)));
        rig.driver.Process(0);
        rig.driver.Initialize(1, 1, round % 2 == 0 ? 128 : 64, -1,
                              round % 2 == 0 ? 96000.0 : kRate);
    }
    rig.convolver.WaitUntilPrepared();
    const Channels later(1, std::vector<float>(64 * 80, 1.0f));
    const std::vector<float> output = rig.Run(later, 64)[0];
    EXPECT_NEAR(output.back(), kLevels[1], kFloatTransformTolerance);
}

// A RIFF WAVE header of 8-bit mono PCM at 8 kHz whose data chunk claims dataBytes, followed by
// the bytes actually written.
void WriteWavHeader(const std::string& path, uint32_t dataBytes, size_t bytesWritten)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    auto put32 = [file](uint32_t v)
    {
        for (int shift = 0; shift < 32; shift += 8)
            std::fputc(static_cast<int>((v >> shift) & 0xFF), file);
    };
    auto put16 = [file](uint16_t v)
    {
        std::fputc(v & 0xFF, file);
        std::fputc(v >> 8, file);
    };
    std::fputs("RIFF", file);
    put32(dataBytes > 0xFFFFFFFFu - 36 ? 0xFFFFFFFFu : 36 + dataBytes);
    std::fputs("WAVEfmt ", file);
    put32(16);
    put16(1);
    put16(1);
    put32(8000);
    put32(8000);
    put16(1);
    put16(8);
    std::fputs("data", file);
    put32(dataBytes);
    for (size_t k = 0; k < bytesWritten; ++k)
        std::fputc(128, file);
    std::fclose(file);
}

TEST(ConvolverTest, RefusedFilesKeepTheResponseAndOverlongOnesPassThrough)
{
    CTempFolder folder;
    const std::string good = folder.MakeResponse("good.wav", 1.0, 48000, 1);
    const std::string truncated = folder.File("truncated.wav");
    std::filesystem::copy_file(good, truncated);
    std::filesystem::resize_file(truncated, 2000);
    const std::string huge = folder.File("huge.wav");
    WriteWavHeader(huge, 0x80000000u, 64);
    const std::string text = folder.File("text.wav");
    {
        std::FILE* file = std::fopen(text.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("not audio at all, only text that ends in .wav\n", file);
        std::fclose(file);
    }
    const std::string empty = folder.File("empty.wav");
    WriteWavHeader(empty, 0, 0);
    const std::string overlong = folder.MakeResponse("overlong.wav", 90.0, 8000, 1);

    CConvolverRig rig(1);
    rig.driver.Initialize(1, 1, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip({{0.5f}}, kRate)));
    const Channels ones(1, std::vector<float>(64, 1.0f));
    CAudioFilePropertyLoaderNoResample loader;
    // The model keeps the property as it was when its loader refuses a file.
    for (const std::string& path : {truncated, huge, text})
    {
        SCOPED_TRACE(path);
        const std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> value(
            loader.Load(path.c_str()));
        EXPECT_EQ(value, nullptr);
        EXPECT_NEAR(rig.Run(ones, 64)[0][0], 0.5f, kFloatTransformTolerance);
    }

    // A file without samples loads as a response of length 0: silence.
    const SharedResponse nothing = Share(loader.Load(empty.c_str()));
    ASSERT_NE(nothing.GetItem(), nullptr);
    rig.Load(nothing);
    EXPECT_EQ(rig.Run(ones, 64)[0], std::vector<float>(64, 0.0f));

    // 90 s is refused by the preparation as no audio: pass-through, length 0, flat curves.
    const SharedResponse tooLong = Share(loader.Load(overlong.c_str()));
    ASSERT_NE(tooLong.GetItem(), nullptr);
    rig.Load(tooLong);
    EXPECT_EQ(rig.Run(ones, 64)[0], ones[0]);
    rig.convolver.DispatchOutputUpdate();
    EXPECT_EQ(rig.convolver.GetSecondOutputParamsValues().GetAt(0), 0.0);
    rig.convolver.UpdateOutputObjects();
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(0).Evaluate(0.5), 0.0);
    EXPECT_EQ(rig.convolver.GetOutputCurvesValues().GetAt(1).Evaluate(100.0), 1.0);
}

TEST(ConvolverTest, TailFollowsTheLongestTrimmedResponse)
{
    CConvolverRig rig(2);
    rig.driver.Initialize(2, 2, 64);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    std::vector<float> shortOne(5000, 0.0f);
    std::vector<float> longOne(5000, 0.0f);
    shortOne[10] = 1.0f;
    longOne[3000] = 1.0f;
    longOne[3001] = 1e-11f;
    rig.Load(ShareClip(MakeClip({shortOne, longOne}, kRate)));
    rig.driver.Process(64);
    EXPECT_EQ(rig.convolver.GetTailLength(), 3001);
    // After the input stops, the response still plays out: an impulse comes back 3000 later.
    Channels impulse(2, std::vector<float>(4096, 0.0f));
    impulse[0][0] = 1.0f;
    impulse[1][0] = 1.0f;
    const Channels output = rig.Run(impulse, 64);
    EXPECT_EQ(output[0][10], 1.0f);
    EXPECT_NEAR(output[1][3000], 1.0f, 1e-6);
}

// Two responses long enough for far tails, the second handed over while the audio flows (so a
// crossfade runs both sets at once); the output of blocks of 64 over input.
Channels PlayTwoResponses(System::CWorkerThreadsPool* audioPool, const Channels& input)
{
    constexpr int kBlock = 64;
    CConvolverRig rig(2, audioPool);
    rig.driver.Initialize(2, 2, kBlock);
    rig.driver.SetParam(kConvolverNormalize, 0.0);
    rig.Load(ShareClip(MakeClip(DecayingNoise(60000, 2, 5), kRate)));
    const size_t half = input[0].size() / 2;
    Channels first;
    Channels second;
    for (const std::vector<float>& channel : input)
    {
        first.emplace_back(channel.begin(), channel.begin() + static_cast<long>(half));
        second.emplace_back(channel.begin() + static_cast<long>(half), channel.end());
    }
    Channels output = rig.Run(first, kBlock);
    rig.HandOver(ShareClip(MakeClip(DecayingNoise(40000, 2, 6), kRate)));
    const Channels rest = rig.Run(second, kBlock);
    for (size_t channel = 0; channel < output.size(); ++channel)
        output[channel].insert(output[channel].end(), rest[channel].begin(), rest[channel].end());
    return output;
}

TEST(ConvolverTest, WorkersThatAreBusyOrAbsentChangeNoSample)
{
    const size_t length = 64 * 2000;
    const Channels input = {Bursts(length, 70000, 0.05f, 8), Bursts(length, 90000, 0.05f, 9)};
    System::CWorkerThreadsPool threadless(0, System::kAudioPoolPriority, nullptr);
    // Every channel and far tail on the audio thread, one after the other.
    const Channels reference = PlayTwoResponses(&threadless, input);
    double largest = 0.0;
    for (float sample : reference[1])
        largest = std::max(largest, static_cast<double>(std::fabs(sample)));
    EXPECT_GT(largest, 0.01);

    System::CWorkerThreadsPool workers(3, System::kBackgroundPoolPriority, nullptr);
    EXPECT_TRUE(PlayTwoResponses(&workers, input) == reference) << "three workers";
    // No worker ever claims a task: the audio thread finishes every block by running them all.
    System::CWorkerThreadsPool heldPool(1, System::kBackgroundPoolPriority, nullptr);
    const System::Testing::CHeldWorker held(heldPool, true);
    EXPECT_TRUE(PlayTwoResponses(&heldPool, input) == reference) << "held worker";
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
