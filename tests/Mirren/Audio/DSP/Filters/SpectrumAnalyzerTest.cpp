// The spectrum analyzer filter: its descriptions and settings, levels read through its curves,
// merged channels, the tail, the connection flag and a worker that falls behind.
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzer.h"

#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/Filters/SpectrumAnalyzerSettings.h"
#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/Function.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::CEffectTestDriver;

constexpr double kSpectrumAnalyzerRate = 48000.0;
// The transform length that the default Precision gives at 48 kHz, so one transform spans eight
// blocks of 256. The sine makes exactly kBin = 100 periods in it, at 2343.75 Hz, and so falls on
// the centre of a bin.
constexpr int kSize = 2048;
constexpr int kBin = 100;
constexpr int kSpectrumAnalyzerBlock = 256;

CSpectrumAnalyzer::Config MakeConfig(int channels, bool merge)
{
    CSpectrumAnalyzer::Config config;
    config.channelCount = channels;
    config.mergeChannels = merge;
    config.frameOffset = 0.0;
    return config;
}

// An analyzer whose worker runs only when the test waits for it.
struct CAnalyzerRig
{
    // The pool is attached before a test calls Initialize. It is declared ahead of the analyzer,
    // which holds a pointer to it, so it is destroyed after the analyzer.
    explicit CAnalyzerRig(const CSpectrumAnalyzer::Config& config)
        : analyzer(config), driver(analyzer)
    {
        analyzer.SetWorkerPool(&pool);
    }

    // Blocks of a bin-centred sine per channel (sign per channel), each analysed before the
    // next unless isWaiting is false.
    void Play(int samples, std::vector<float> signs, bool isWaiting = true)
    {
        for (int start = 0; start < samples; start += kSpectrumAnalyzerBlock)
        {
            driver.SetInputSignal(
                [start, signs](int channel, int sample)
                {
                    // start turns the index within the block into one within the call; without it
                    // the phase would jump at block borders and smear the sine over neighbouring
                    // bins.
                    const double t = 2.0 * std::numbers::pi * kBin * (start + sample) / kSize;
                    return signs[static_cast<size_t>(channel)] * static_cast<float>(std::sin(t));
                });
            driver.Process(kSpectrumAnalyzerBlock);
            if (isWaiting)
                analyzer.WaitUntilAnalysed();
        }
        // Needed even when each block was waited for: without isWaiting this is the first time the
        // worker gets to run, and the curves are brought up to date only after it has finished.
        analyzer.WaitUntilAnalysed();
        analyzer.UpdateOutputObjects();
    }

    // The level of curve index at the display point of bin kBin.
    double LevelAtBin(int index)
    {
        // The display grid is not quite the bin grid. Here 2048 · 22000 / 48000 = 938.67 rounds to
        // 939, giving 940 points, and bin 100 is drawn at about 2347.4 Hz instead of 2343.75.
        // Evaluating at the true frequency would read between two points.
        const int points = static_cast<int>(kSize * 22000.0 / kSpectrumAnalyzerRate + 0.5) + 1;
        const double x = kBin * (points * kSpectrumAnalyzerRate / (kSize - 1)) / (points - 1);
        return analyzer.GetOutputCurvesValues().GetAt(index).Evaluate(x);
    }

    System::CWorkerThreadsPool pool{0, System::kBackgroundPoolPriority, nullptr};
    CSpectrumAnalyzer analyzer;
    CEffectTestDriver driver;
};

std::vector<std::string> SpectrumAnalyzerCurveNames(const CSpectrumAnalyzer& analyzer)
{
    std::vector<std::string> names;
    for (int index = 0; index < analyzer.GetOutputCurvesInfo().GetCount(); ++index)
        names.emplace_back(analyzer.GetOutputCurvesInfo().GetAt(index).GetName());
    return names;
}

// Merging leaves a single unnumbered pair of curves, as one channel does; separate channels get a
// numbered pair each.
TEST(SpectrumAnalyzerTest, Descriptions)
{
    const CSpectrumAnalyzer merged(MakeConfig(2, true));
    EXPECT_TRUE(merged.IsMerging());
    EXPECT_EQ(SpectrumAnalyzerCurveNames(merged),
              (std::vector<std::string>{"Instant Spectrum", "Max Spectrum"}));
    const CSpectrumAnalyzer separate(MakeConfig(2, false));
    EXPECT_EQ(SpectrumAnalyzerCurveNames(separate),
              (std::vector<std::string>{"Instant Spectrum(1)", "Max Spectrum(1)",
                                        "Instant Spectrum(2)", "Max Spectrum(2)"}));
    // One channel is never merge mode.
    const CSpectrumAnalyzer single(MakeConfig(1, true));
    EXPECT_FALSE(single.IsMerging());
    EXPECT_EQ(SpectrumAnalyzerCurveNames(single),
              (std::vector<std::string>{"Instant Spectrum", "Max Spectrum"}));

    // The two curves of a channel declare different axes: the instant one starts at 20 Hz, the max
    // one at 10 Hz.
    const auto& instantAxis = separate.GetOutputCurvesInfo().GetAt(0).GetInputInfo();
    EXPECT_EQ(instantAxis.GetMin(), 20.0);
    EXPECT_EQ(instantAxis.GetMax(), 22000.0);
    EXPECT_EQ(separate.GetOutputCurvesInfo().GetAt(1).GetInputInfo().GetMin(), 10.0);
    EXPECT_EQ(separate.GetOutputCurvesInfo().GetAt(1).GetValueInfo().GetMin(), -120.0);
    const char* const kParams[] = {"Precision",  "Speed",         "Attack",       "Release",
                                   "Peak Reset", "Abs Threshold", "Rel Threshold"};
    ASSERT_EQ(separate.GetInputParamsInfo().GetCount(), kAnalyzerParamsCount);
    for (int index = 0; index < kAnalyzerParamsCount; ++index)
        EXPECT_STREQ(separate.GetInputParamsInfo().GetAt(index).GetName(), kParams[index]);
    // Inputs only.
    EXPECT_EQ(separate.GetProcessInfo()->GetOutputsInfo().GetCount(), 0);
}

// A complete set of one-channel values: defaults, then the given changes. Each parameter is
// flagged dirty in the first loop, so the changes need no flag of their own; without flags
// ReadAnalyzerSettings reads nothing.
CFilterProperties Values(std::initializer_list<std::pair<int, double>> changes)
{
    CFilterProperties values;
    values.ResizeFor(CSpectrumAnalyzer(MakeConfig(1, false)));
    const CParamInfos& infos = GetSpectrumAnalyzerParamsInfo();
    for (int index = 0; index < kAnalyzerParamsCount; ++index)
    {
        values.GetParamsValues().SetAt(index, infos.GetAt(index).GetDefault());
        values.GetDirty(kInputKindParams).GetAt(index).SetDirty();
    }
    for (const auto& [index, value] : changes)
        values.GetParamsValues().SetAt(index, value);
    return values;
}

TEST(SpectrumAnalyzerTest, SettingsTable)
{
    // Each Precision step doubles the size, from 32 at 1 up to 32 · 2^9 = 16384 at 10. At 96 kHz
    // the sizes are twice as large, which keeps the bin width equal to that at 48 kHz.
    const int kSizes44[] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384};
    const int kSizes48[] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384};
    const int kSizes96[] = {64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
    for (int precision = 1; precision <= 10; ++precision)
    {
        SCOPED_TRACE(precision);
        CAnalyzerSettings settings;
        const CFilterProperties values = Values({{kAnalyzerPrecision, precision}});
        ASSERT_TRUE(ReadAnalyzerSettings(values, 44100.0, settings));
        EXPECT_EQ(settings.fftSize, kSizes44[precision - 1]);
        ASSERT_TRUE(ReadAnalyzerSettings(values, 48000.0, settings));
        EXPECT_EQ(settings.fftSize, kSizes48[precision - 1]);
        ASSERT_TRUE(ReadAnalyzerSettings(values, 96000.0, settings));
        EXPECT_EQ(settings.fftSize, kSizes96[precision - 1]);
    }
    CAnalyzerSettings settings;
    ASSERT_TRUE(ReadAnalyzerSettings(Values({}), 44100.0, settings));
    EXPECT_EQ(settings.fftSize, 2048);
    EXPECT_EQ(settings.frameCount, 1);
    // 13230 samples are 300 ms at 44.1 kHz.
    EXPECT_EQ(settings.releaseSamples, 13230);
    ASSERT_TRUE(ReadAnalyzerSettings(Values({{kAnalyzerPrecision, 10}}), 44100.0, settings));
    // The frame count depends on both size and Speed: with the default Speed it is 1 at 2048
    // points and 4 at 16384, and a Speed of 0 brings the latter back to 1.
    EXPECT_EQ(settings.frameCount, 4);
    ASSERT_TRUE(ReadAnalyzerSettings(Values({{kAnalyzerPrecision, 10}, {kAnalyzerSpeed, 0}}),
                                     44100.0, settings));
    EXPECT_EQ(settings.frameCount, 1);
    // Out of range or not a number: held to the declared ranges before anything is sized.
    ASSERT_TRUE(ReadAnalyzerSettings(Values({{kAnalyzerPrecision, 1e9}, {kAnalyzerSpeed, 1e12}}),
                                     44100.0, settings));
    // Precision is held to 10 and Speed to its maximum, which gives the 7 frames.
    EXPECT_EQ(settings.fftSize, 16384);
    EXPECT_EQ(settings.frameCount, 7);
    ASSERT_TRUE(ReadAnalyzerSettings(Values({{kAnalyzerPrecision, -40}, {kAnalyzerSpeed, NAN}}),
                                     44100.0, settings));
    // Precision is held to 1. NaN needs care of its own, since it compares false with both bounds
    // and can slip through an ordinary clamp.
    EXPECT_EQ(settings.fftSize, 32);
    EXPECT_EQ(settings.frameCount, 1);
    // Nothing flagged, or no rate: nothing read.
    CFilterProperties unflagged = Values({});
    // The values stay in place; with only the flags gone, the read must still refuse. The last
    // check is the opposite case, flagged values with a rate of 0.
    unflagged.ClearDirty();
    EXPECT_FALSE(ReadAnalyzerSettings(unflagged, 44100.0, settings));
    EXPECT_FALSE(ReadAnalyzerSettings(Values({}), 0.0, settings));
}

TEST(SpectrumAnalyzerTest, SineLevelAndTail)
{
    CAnalyzerRig rig(MakeConfig(1, false));
    // With no release the tail is just two transform lengths, 4096 samples, so the level term can
    // be checked apart from it below.
    rig.driver.SetParam(kAnalyzerRelease, 0.0);
    rig.driver.Initialize(1, 0, kSpectrumAnalyzerBlock);
    rig.analyzer.WaitUntilAnalysed();
    EXPECT_EQ(rig.analyzer.GetTailLength(), 2 * kSize);
    rig.Play(2 * kSize, {1.0f});
    // A full-scale sine reads as half its amplitude: 20 · log10(0.5) = −6.0206 dB.
    EXPECT_NEAR(rig.LevelAtBin(0), -6.0206, 0.01);
    EXPECT_NEAR(rig.LevelAtBin(1), -6.0206, 0.01);

    // Release 300 ms at 48 kHz, floor −200 dB: 200 × 14400 × 0.05 + 2 × 2048.
    rig.driver.SetParam(kAnalyzerRelease, 300.0);
    // The new release reaches the analyzer with a processed block, and the worker has to finish
    // before the tail is read.
    rig.driver.Process(kSpectrumAnalyzerBlock);
    rig.analyzer.WaitUntilAnalysed();
    // The first term is ten release times, 144000 samples: 200 dB at 20 dB per release time.
    EXPECT_EQ(rig.analyzer.GetTailLength(), 148096);
}

// The samples are averaged, not the levels. Equal channels keep the level of one, while opposite
// ones cancel to silence; averaged levels would read −6 dB in both cases.
TEST(SpectrumAnalyzerTest, MergeModeAveragesTheChannels)
{
    for (const float otherSign : {1.0f, -1.0f})
    {
        SCOPED_TRACE(otherSign);
        CAnalyzerRig rig(MakeConfig(2, true));
        rig.driver.Initialize(2, 0, kSpectrumAnalyzerBlock);
        rig.Play(2 * kSize, {1.0f, otherSign});
        if (otherSign > 0.0f)
            EXPECT_NEAR(rig.LevelAtBin(0), -6.0206, 0.05);
        else
            EXPECT_EQ(rig.LevelAtBin(0), -200.0);
    }
}

TEST(SpectrumAnalyzerTest, ChannelsWithoutAnalyzerShowTheFloor)
{
    CAnalyzerRig rig(MakeConfig(2, false));
    rig.driver.Initialize(2, 0, kSpectrumAnalyzerBlock);
    rig.Play(2 * kSize, {1.0f, 1.0f});
    // The second channel must show a level first; otherwise the floor found later could simply be
    // a curve that was never written.
    EXPECT_NEAR(rig.LevelAtBin(2), -6.0206, 0.05);
    // The configuration still has two channels, so curves 2 and 3 remain although just one channel
    // now runs. They must drop to the floor and be flagged dirty, or a display would keep the old
    // spectrum.
    rig.driver.Initialize(1, 0, kSpectrumAnalyzerBlock);
    rig.Play(kSpectrumAnalyzerBlock, {1.0f});
    for (int index : {2, 3})
    {
        EXPECT_EQ(rig.LevelAtBin(index), -200.0);
        EXPECT_TRUE(rig.analyzer.GetOutputCurvesDirty().GetAt(index).IsDirty());
    }
}

TEST(SpectrumAnalyzerTest, NotConnectedDiscardsTheAudio)
{
    CAnalyzerRig rig(MakeConfig(1, false));
    rig.driver.Initialize(1, 0, kSpectrumAnalyzerBlock);
    rig.driver.GetContext().connected = 0;
    // Four transforms' worth of sine, twice what is enough for a reading when connected, so the
    // floor cannot be due to too little audio.
    rig.Play(4 * kSize, {1.0f});
    EXPECT_EQ(rig.LevelAtBin(0), -200.0);
    rig.driver.GetContext().connected = 1;
    // Reconnecting needs no new Initialize: two transform lengths bring the level back.
    rig.Play(2 * kSize, {1.0f});
    EXPECT_NEAR(rig.LevelAtBin(0), -6.0206, 0.05);
}

TEST(SpectrumAnalyzerTest, ASlowWorkerSkipsAudioInsteadOfLagging)
{
    CAnalyzerRig rig(MakeConfig(1, false));
    rig.driver.Initialize(1, 0, kSpectrumAnalyzerBlock);
    // Lets work left from Initialize finish, so that the result below depends on the sixteen
    // blocks alone.
    rig.analyzer.WaitUntilAnalysed();
    // Sixteen blocks, two transforms' worth, while the worker does not run: only the last two
    // blocks (less than one transform) are left for it.
    rig.Play(16 * kSpectrumAnalyzerBlock, {1.0f}, false);
    // Had the 4096 samples been queued, the wait at the end of Play would have analysed them and
    // shown about −6 dB.
    EXPECT_EQ(rig.LevelAtBin(0), -200.0);
}

TEST(SpectrumAnalyzerTest, CloneKeepsTheLayout)
{
    // Neither analyzer is initialized here: names, curve count and floor values have to be there
    // from construction and cloning alone.
    CAnalyzerRig rig(MakeConfig(2, false));
    const std::unique_ptr<IFilter> clone(rig.analyzer.Clone());
    auto* copy = dynamic_cast<CSpectrumAnalyzer*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SpectrumAnalyzerCurveNames(*copy), SpectrumAnalyzerCurveNames(rig.analyzer));
    EXPECT_EQ(copy->GetOutputCurvesValues().GetCount(), 4);
    EXPECT_EQ(copy->GetOutputCurvesValues().GetAt(3).Evaluate(1000.0), -200.0);
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
