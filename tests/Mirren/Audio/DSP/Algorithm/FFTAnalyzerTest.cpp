// The spectrum analysis engine: transform sizes, frames and their offsets, levels of sines,
// attack and release, the max-hold fall and the thresholds.
#include "Mirren/Audio/DSP/Algorithm/FFTAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

using Analyzer = TFFTAnalyzer<float, double, Core::TSplineLookupTable<double>>;

// At this rate and size kBin lies at 100 · 48000 / 2048 = 2343.75 Hz.
constexpr double kRate = 48000.0;
constexpr int32_t kSize = 2048;
constexpr int kBin = 100;

// A sine centred on a bin of the transform, at the given peak amplitude.
void PushSine(Analyzer& analyzer, int bin, double amplitude, int count, int& phase)
{
    for (int k = 0; k < count; ++k, ++phase)
        analyzer.PushSample(
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * bin * phase / kSize)));
}

void PushSilence(Analyzer& analyzer, int count)
{
    for (int k = 0; k < count; ++k)
        analyzer.PushSample(0.0f);
}

double LevelAt(const Analyzer& analyzer, int bin)
{
    return analyzer.GetInstantCurve().GetSample(bin);
}

TEST(FFTAnalyzerTest, RoundToPowerOfTwo)
{
    // The nearest power wins and a tie goes down: 3 gives 2, 6 gives 4 and 3072 gives 2048, while
    // 3073 already gives 4096.
    const struct
    {
        int32_t a;
        int32_t rounded;
    } kCases[] = {{2, 2},       {3, 2},       {4, 4},       {5, 4},       {6, 4},  {7, 8},
                  {2229, 2048}, {4458, 4096}, {3072, 2048}, {3073, 4096}, {32, 32}};
    for (const auto& c : kCases)
        EXPECT_EQ(RoundToPowerOfTwo(c.a), c.rounded) << c.a;
}

TEST(FFTAnalyzerTest, DisplayPointsAndFrames)
{
    Analyzer defaults;
    defaults.Setup(44100.0, 2048, 0, 0, 1, 22000.0);
    EXPECT_EQ(defaults.GetFFTSize(), 2048);
    EXPECT_EQ(defaults.GetFrameCount(), 1);
    EXPECT_EQ(defaults.GetInstantCurve().GetCount(), 1023);
    // 1023 steps of 44100 / 2047 Hz, about 22039 Hz.
    EXPECT_DOUBLE_EQ(defaults.GetInstantCurve().GetMax(), 1023 * 44100.0 / 2047);

    Analyzer precise;
    precise.Setup(44100.0, 16384, 0, 0, 4, 22000.0);
    // Four frames start a quarter of the transform apart. A negative position counts the samples a
    // frame still has to wait before it begins to fill.
    ASSERT_EQ(precise.GetFrameCount(), 4);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(precise.GetFramePosition(j), -4096 * j) << j;
    // A reset starts every frame later by the offset.
    precise.SetFrameOffset(0.5);
    precise.Reset();
    // Half of 16384, added to the stagger of each frame.
    EXPECT_EQ(precise.GetFramePosition(0), -8192);
    EXPECT_EQ(precise.GetFramePosition(3), -8192 - 3 * 4096);

    // Sizes the transform cannot take change nothing.
    precise.Setup(44100.0, 3000, 0, 0, 4, 22000.0);
    precise.Setup(0.0, 1024, 0, 0, 4, 22000.0);
    EXPECT_EQ(precise.GetFFTSize(), 16384);
}

TEST(FFTAnalyzerTest, BinCentredFullScaleSineReadsMinus6Db)
{
    Analyzer analyzer;
    analyzer.Setup(kRate, kSize, 0, 0, 1, 22000.0);
    int phase = 0;
    PushSine(analyzer, kBin, 1.0, kSize, phase);
    ASSERT_TRUE(analyzer.UpdateCurves());
    // A sine of amplitude 1 reads as 0.5, and 20 · log10(0.5) = -6.02 dB.
    EXPECT_NEAR(LevelAt(analyzer, kBin), -6.0206, 0.01);
    // Far from the bin the Hann window leaves nothing but the floor.
    EXPECT_EQ(LevelAt(analyzer, 300), analyzer.GetFloorLevel());
    // No transform has finished since the last call, so there is nothing to update.
    EXPECT_FALSE(analyzer.UpdateCurves());
}

TEST(FFTAnalyzerTest, AttackAndReleaseMove20DbOfPowerInTheirTime)
{
    // Four frames of one transform each: the distance to the new power shrinks 100 times.
    Analyzer analyzer;
    analyzer.Setup(kRate, kSize, 4 * kSize, 4 * kSize, 1, 22000.0);
    int phase = 0;
    PushSine(analyzer, kBin, 1.0, 4 * kSize, phase);
    ASSERT_TRUE(analyzer.UpdateCurves());
    const double target = 0.25;
    // Smoothing works on power, so the level is converted back from dB. The target 0.25 is the
    // square of the 0.5 that a full-scale sine reads; each of the four transforms leaves about
    // 0.316 of the distance, and 0.316^4 = 0.01.
    const double risen = std::pow(10.0, LevelAt(analyzer, kBin) / 10.0);
    EXPECT_NEAR((target - risen) / target, 0.01, 1e-3);

    // Ten attack times bring the power so close to its target that the release starts from a
    // settled level.
    PushSine(analyzer, kBin, 1.0, 40 * kSize, phase);
    ASSERT_TRUE(analyzer.UpdateCurves());
    const double settled = std::pow(10.0, LevelAt(analyzer, kBin) / 10.0);
    PushSilence(analyzer, 4 * kSize);
    ASSERT_TRUE(analyzer.UpdateCurves());
    const double fallen = std::pow(10.0, LevelAt(analyzer, kBin) / 10.0);
    EXPECT_NEAR(fallen / settled, 0.01, 1e-3);
}

TEST(FFTAnalyzerTest, MaxHoldFallsAtThePeakResetSpeed)
{
    for (const double decayDbPerSecond : {0.0, 60.0})
    {
        SCOPED_TRACE(decayDbPerSecond);
        Analyzer analyzer;
        analyzer.Setup(kRate, kSize, 0, 0, 1, 22000.0);
        // The decay is given in dB per sample: 60 dB per second is 0.00125. Over the 20480 silent
        // samples below the held peak falls by 25.6 dB, while a decay of 0 holds it for good.
        analyzer.SetMaxDecay(decayDbPerSecond / kRate);
        int phase = 0;
        PushSine(analyzer, kBin, 1.0, kSize, phase);
        ASSERT_TRUE(analyzer.UpdateCurves());
        const double peak = analyzer.GetMaxCurve().GetSample(kBin);
        EXPECT_NEAR(peak, -6.0206, 0.01);
        PushSilence(analyzer, 10 * kSize);
        ASSERT_TRUE(analyzer.UpdateCurves());
        // With a release of 0 the instant curve is already on the floor, so the level left in the
        // max curve comes from the hold alone.
        EXPECT_EQ(LevelAt(analyzer, kBin), analyzer.GetFloorLevel());
        EXPECT_NEAR(analyzer.GetMaxCurve().GetSample(kBin),
                    peak - 10 * kSize * decayDbPerSecond / kRate, 1e-9);
    }
}

TEST(FFTAnalyzerTest, Thresholds)
{
    // Analyses one transform of a full-scale sine at kBin plus one at bin 200 with a tenth of its
    // amplitude. configure runs after Setup and before the first sample.
    auto analyse = [](auto configure)
    {
        Analyzer analyzer;
        analyzer.Setup(kRate, kSize, 0, 0, 1, 22000.0);
        configure(analyzer);
        int phase = 0;
        for (int k = 0; k < kSize; ++k, ++phase)
        {
            const double t = 2.0 * std::numbers::pi * phase / kSize;
            analyzer.PushSample(static_cast<float>(std::sin(kBin * t) + 0.1 * std::sin(200 * t)));
        }
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function that
        // yields a value.
        EXPECT_TRUE(analyzer.UpdateCurves());
        return analyzer;
    };
    // 100 %: only the loudest bin, which lies exactly at the threshold, is shown.
    const Analyzer loudest = analyse([](Analyzer& a) { a.SetRelativeThreshold(1.0); });
    EXPECT_NEAR(LevelAt(loudest, kBin), -6.0206, 0.01);
    // The Hann window spreads a centred sine into the neighbouring bins at half its amplitude, so
    // without the threshold this bin would show about -12 dB.
    EXPECT_EQ(LevelAt(loudest, kBin - 1), loudest.GetFloorLevel());
    EXPECT_EQ(LevelAt(loudest, 200), loudest.GetFloorLevel());
    // Without thresholds the quieter sine shows 20 dB lower; an absolute threshold between the
    // two hides it.
    const Analyzer both = analyse([](Analyzer&) {});
    EXPECT_NEAR(LevelAt(both, 200), -26.0206, 0.01);
    const Analyzer louder = analyse([](Analyzer& a) { a.SetAbsoluteThreshold(-20.0); });
    EXPECT_EQ(LevelAt(louder, 200), louder.GetFloorLevel());
    EXPECT_NEAR(LevelAt(louder, kBin), -6.0206, 0.01);
}

TEST(FFTAnalyzerTest, SkippedSilenceAdvancesFramesWithoutTransforms)
{
    Analyzer analyzer;
    analyzer.Setup(kRate, kSize, 0, 0, 2, 22000.0);
    // The first call after Setup reports a change even without samples. Consuming it here lets the
    // last check see the skips alone.
    ASSERT_TRUE(analyzer.UpdateCurves());
    analyzer.SkipSamples(kSize / 2 + 10);
    EXPECT_EQ(analyzer.GetFramePosition(0), kSize / 2 + 10);
    // The second frame began at -1024, and 1034 skipped samples bring it to 10.
    EXPECT_EQ(analyzer.GetFramePosition(1), 10);
    analyzer.SkipSamples(10 * kSize + 5);
    // Whole transforms drop out of the count: 1034 + 20485 = 21519, which leaves 1039 after ten
    // times 2048.
    EXPECT_EQ(analyzer.GetFramePosition(0), kSize / 2 + 15);
    // Nothing was transformed, so nothing changed.
    EXPECT_FALSE(analyzer.UpdateCurves());
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
