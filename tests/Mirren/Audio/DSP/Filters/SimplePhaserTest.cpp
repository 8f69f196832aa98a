// The phaser: stage counts from "Intensity", the fractional stage in the feedback path, the
// all-pass chain's response and its notches, the channels' offsets, the "LFO" output and the
// chain emptied by a skip.
#include "Mirren/Audio/DSP/Filters/SimplePhaser.h"

#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimplePhaserTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CollectOutput;
using Mirren::Testing::UnitImpulse;
using Mirren::Testing::MeasureAmplitude;
using Mirren::Testing::ToDb;
using Mirren::Testing::UnitSine;

// These values go to SetParam as parameter indexes, so their order has to be the phaser's own
// parameter order. An enumerator inserted or moved here silently redirects every test that uses
// the ones after it.
enum SimplePhaserParam
{
    kIntensity,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kFeedback,
    kDryWet,
    kSync,
    kDephase,
    kGain,
};

constexpr double kSimplePhaserSampleRate = CEffectTestDriver::kSampleRate;
// Length of one oscillator cycle in the units of lfo.offset, so a quarter cycle is 1024.
constexpr double kSimplePhaserTable = 4096.0;

// Dispatches the update before reading, so that the value belongs to the oscillator's position
// after the last processed block.
double SimplePhaserLFOOutput(CSimplePhaser& phaser)
{
    phaser.DispatchOutputUpdate();
    return phaser.GetSecondOutputParamsValues().GetAt(0);
}

// "Intensity" for a stage count.
double IntensityFor(double stages)
{
    // With a chain of 32 stages one stage is 3.125 %, and 1.5 stages are 4.6875 %.
    return stages * 100.0 / CSimplePhaser::kMaxStages;
}

// At depth 0 the all-pass coefficient is 0, and (-a + z1) / (1 - a * z1) shrinks to z1, a delay of
// one sample. A fully wet impulse therefore comes out once, unscaled, at the sample whose number
// is the stage count, which makes the count visible in the audio.
TEST(SimplePhaserTest, WithoutDepthEveryStageIsAOneSampleDelay)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double intensity;
        int stages;
    } kCases[] = {
        {0.0, 0},
        {IntensityFor(1), 1},
        {50.0, 16},
        {100.0, 32},
        // Out of range: limited to the chain.
        {-50.0, 0},
        {nan, 0},
        {1e9, 32},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.intensity);
        CSimplePhaser phaser(CSimplePhaser::Config{1});
        CEffectTestDriver driver(phaser);
        driver.SetParam(kIntensity, c.intensity);
        driver.SetParam(kDepth, 0.0);
        driver.SetParam(kDryWet, 100.0);
        driver.Initialize(-1, -1, 64);
        EXPECT_EQ(phaser.GetChannels()[0].stageCount, c.stages);
        // Whole stage counts must leave no crossfade at all. The slightest remainder would smear
        // the impulse over two samples and break the exact comparison below.
        EXPECT_EQ(phaser.GetChannels()[0].stageFraction, 0.0);
        // One block of 64 samples is enough, since the longest chain delays the impulse by 32.
        const std::vector<float> out = CollectOutput(driver, 1, 64, UnitImpulse);
        for (int sample = 0; sample < 64; ++sample)
            ASSERT_EQ(out[static_cast<size_t>(sample)], sample == c.stages ? 1.0f : 0.0f) << sample;
    }
}

TEST(SimplePhaserTest, FractionalStageIsCrossfadedAndFedBack)
{
    // One and a half stages of pure delay with feedback: the model below feeds back the
    // crossfaded value, not the last whole stage's output.
    constexpr double kFeedbackFactor = 0.5;
    CSimplePhaser phaser(CSimplePhaser::Config{1});
    CEffectTestDriver driver(phaser);
    driver.SetParam(kIntensity, IntensityFor(1.5));
    driver.SetParam(kDepth, 0.0);
    driver.SetParam(kDryWet, 100.0);
    driver.SetParam(kFeedback, kFeedbackFactor * 100.0);
    driver.Initialize(-1, -1, 64);
    EXPECT_EQ(phaser.GetChannels()[0].stageCount, 1);
    EXPECT_DOUBLE_EQ(phaser.GetChannels()[0].stageFraction, 0.5);
    const std::vector<float> out = CollectOutput(driver, 1, 64, UnitImpulse);
    double fedBack = 0.0;
    double first = 0.0;  // the whole stage's previous input
    double second = 0.0; // the half stage's previous input
    for (int sample = 0; sample < 64; ++sample)
    {
        // fedBack still holds the previous sample's output here, so the loop has one sample of
        // delay besides the stages. Moving this line below the crossfade would change the
        // recursion.
        const double u = UnitImpulse(0, sample) + kFeedbackFactor * fedBack;
        const double whole = first;
        first = u;
        // The half stage is fed by the whole stage's output, not by u. Each stored input has to be
        // read before it is overwritten, or the delay of that stage disappears.
        const double half = second;
        second = whole;
        fedBack = whole + (half - whole) * 0.5;
        ASSERT_NEAR(out[static_cast<size_t>(sample)], fedBack, 1e-7) << sample;
    }
    EXPECT_NEAR(out[1], 0.5, 1e-7);
}

// One all-pass stage at angle w.
std::complex<double> Stage(double a, double w)
{
    // z1 is a delay of one sample at angle w. For a real coefficient the quotient has magnitude 1
    // at every angle, so a stage turns the phase and leaves the level alone.
    const std::complex<double> z1 = std::polar(1.0, -w);
    return (-a + z1) / (1.0 - a * z1);
}

// The fractional stage is a blend of its input and its output, the same crossfade as in the
// feedback test. For 16.5 stages this is h^16 * (0.5 + 0.5 * h), whose magnitude drops below 1
// where h turns the phase, unlike that of a whole number of stages.
std::complex<double> Chain(double a, double stages, double w)
{
    const auto whole = static_cast<int>(stages);
    const double fraction = stages - whole;
    const std::complex<double> h = Stage(a, w);
    return std::pow(h, whole) * (1.0 - fraction + fraction * h);
}

// The oscillator held at -1: Sync on without a tempo stops it, and a synchronised cycle starts
// at the minimum. Depth 50 % then makes the coefficient -0.5.
void HoldCoefficient(CEffectTestDriver& driver)
{
    // Both callers apply this before Initialize, so the oscillator already rests at its minimum
    // when the first block is processed. A moving coefficient could not be compared with a fixed
    // transfer function.
    driver.SetParam(kSync, 1.0);
    driver.SetParam(kDephase, 0.0);
    driver.SetParam(kDepth, 50.0);
}

// Plays steady sines through the held phaser and compares the measured level with the closed form,
// for whole and fractional chains, wet only and half mixed.
TEST(SimplePhaserTest, ChainResponseMatchesTheAllPassForm)
{
    constexpr double kA = -0.5;
    constexpr int kBlock = 1000;
    for (const double stages : {1.0, 2.0, 7.0, 16.0, 16.5, 32.0})
    {
        for (const double mix : {100.0, 50.0})
        {
            for (const double frequency : {100.0, 440.0, 1000.0, 3000.0, 7000.0, 15000.0})
            {
                SCOPED_TRACE(testing::Message()
                             << stages << " stages, mix " << mix << ", " << frequency << " Hz");
                CSimplePhaser phaser(CSimplePhaser::Config{1});
                CEffectTestDriver driver(phaser);
                HoldCoefficient(driver);
                driver.SetParam(kIntensity, IntensityFor(stages));
                driver.SetParam(kDryWet, mix);
                driver.Initialize(-1, -1, kBlock);
                // 12 blocks of 1000 samples: the first 8000 let the chain settle, and only the
                // last 4000 are measured.
                const std::vector<float> out =
                    CollectOutput(driver, 12, kBlock, UnitSine(frequency, kSimplePhaserSampleRate));
                const double w = 2.0 * std::numbers::pi * frequency / kSimplePhaserSampleRate;
                const double m = mix * 0.01;
                // Dry and wet are added as complex values before the magnitude is taken, because
                // their phase difference is what makes the notches.
                const double expected = std::abs(1.0 - m + m * Chain(kA, stages, w));
                const double measured =
                    MeasureAmplitude(out, 8000, 4000, frequency, kSimplePhaserSampleRate);
                // Near a notch a tiny absolute error becomes a large one in dB, so below 0.05,
                // about -26 dB, the comparison is made on the plain amplitude.
                if (expected > 0.05)
                    EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.01);
                else
                    EXPECT_NEAR(measured, expected, 1e-3);
            }
        }
    }
}

// Half mix gives 0.5 * (1 + h^2), which is zero where h^2 = -1. With a = -0.5 that is at cos(w) =
// -0.8, near 19084 Hz at 48 kHz.
TEST(SimplePhaserTest, HalfMixNotchesWhereTheChainTurnsHalfACycle)
{
    // Two stages: the chain's phase reaches -pi where one stage's reaches -pi/2.
    constexpr double kA = -0.5;
    double low = 0.0;
    double high = std::numbers::pi;
    // Bisection works because one stage's phase falls steadily from 0 towards -pi as the angle
    // goes from 0 to pi. While the phase is still above -pi/2 the lower bound moves up. After 60
    // halvings the interval is below the resolution of a double.
    for (int step = 0; step < 60; ++step)
    {
        const double middle = 0.5 * (low + high);
        (std::arg(Stage(kA, middle)) > -std::numbers::pi / 2 ? low : high) = middle;
    }
    const double frequency = low * kSimplePhaserSampleRate / (2.0 * std::numbers::pi);
    CSimplePhaser phaser(CSimplePhaser::Config{1});
    CEffectTestDriver driver(phaser);
    HoldCoefficient(driver);
    driver.SetParam(kIntensity, IntensityFor(2));
    driver.SetParam(kDryWet, 50.0);
    driver.Initialize(-1, -1, 1000);
    const std::vector<float> out =
        CollectOutput(driver, 12, 1000, UnitSine(frequency, kSimplePhaserSampleRate));
    EXPECT_LT(MeasureAmplitude(out, 8000, 4000, frequency, kSimplePhaserSampleRate), 1e-4);
    EXPECT_GT(MeasureAmplitude(out, 8000, 4000, frequency * 0.5, kSimplePhaserSampleRate), 0.0);
}

TEST(SimplePhaserTest, SpreadSetsQuarterCyclesApart)
{
    // Two channels at full spread sit a quarter cycle either side of zero, -1024 and 1024, which
    // puts them half a cycle apart. A single channel is moved too, to -2048.
    const struct
    {
        int channels;
        std::vector<double> offsets;
    } kCases[] = {{2, {-kSimplePhaserTable / 4.0, kSimplePhaserTable / 4.0}},
                  {1, {-kSimplePhaserTable / 2.0}}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.channels);
        CSimplePhaser phaser(CSimplePhaser::Config{c.channels});
        CEffectTestDriver driver(phaser);
        driver.SetParam(kSpread, 100.0);
        driver.Initialize();
        ASSERT_EQ(phaser.GetChannels().size(), c.offsets.size());
        for (size_t index = 0; index < c.offsets.size(); ++index)
            EXPECT_DOUBLE_EQ(phaser.GetChannels()[index].lfo.offset, c.offsets[index]);
    }
}

// At 5 Hz and 48 kHz a cycle is 9600 samples, so each block of 2400 is a quarter of it: 50 at the
// sine's zero, 0 at its peak and, two quarters later, 100 at its trough. The direction is the
// reverse of the tremolo's output.
TEST(SimplePhaserTest, LFOOutputIsLowAtThePeakAndHighAtTheTrough)
{
    CSimplePhaser phaser(CSimplePhaser::Config{1});
    CEffectTestDriver driver(phaser);
    driver.SetParam(kRate, 5.0);
    driver.Initialize(-1, -1, 2400);
    EXPECT_NEAR(SimplePhaserLFOOutput(phaser), 50.0, 1e-6);
    driver.Process(2400);
    EXPECT_NEAR(SimplePhaserLFOOutput(phaser), 0.0, 1e-4);
    driver.Process(2400);
    driver.Process(2400);
    EXPECT_NEAR(SimplePhaserLFOOutput(phaser), 100.0, 1e-4);

    // Set up without channels there is no oscillator to read, and the output has to rest at its
    // middle value.
    CSimplePhaser empty(CSimplePhaser::Config{1});
    CEffectTestDriver emptyDriver(empty);
    emptyDriver.Initialize(0, 0);
    EXPECT_EQ(SimplePhaserLFOOutput(empty), 50.0);
}

TEST(SimplePhaserTest, SkipEmptiesTheChain)
{
    CSimplePhaser phaser(CSimplePhaser::Config{1});
    CEffectTestDriver driver(phaser);
    driver.SetParam(kIntensity, 100.0);
    driver.SetParam(kDepth, 0.0);
    driver.SetParam(kDryWet, 100.0);
    driver.Initialize(-1, -1, 64);
    // After 16 of the 32 samples of delay the impulse is still inside the chain. Had the skip kept
    // it, it would come out in the last block: at sample 16 if the chain had been paused, at
    // sample 0 if it had moved on.
    driver.SetInputSignal(UnitImpulse);
    driver.Process(16);
    driver.SetInputSignal([](int, int) { return 0.0f; });
    // An assertion rather than an expectation, because if the silent block were processed after
    // all, the rest would no longer test a skip.
    ASSERT_FALSE(driver.ProcessSilence(16)); // no tail: skipped
    driver.Process(64);
    for (int sample = 0; sample < 64; ++sample)
        ASSERT_EQ(driver.Output(0, sample), 0.0f) << sample;
}

// Feedback is set high on purpose: with the wet share at zero nothing of the loop may reach the
// output, down to the last bit.
TEST(SimplePhaserTest, DryOnlyIsTheInputTimesTheGain)
{
    CSimplePhaser phaser(CSimplePhaser::Config{2});
    CEffectTestDriver driver(phaser);
    driver.SetParam(kDryWet, 0.0);
    driver.SetParam(kFeedback, 80.0);
    driver.Initialize();
    const std::vector<float> out =
        CollectOutput(driver, 2, 256, UnitSine(700.0, kSimplePhaserSampleRate), 1);
    // The sample number runs on across both blocks, so the comparison also covers the block
    // boundary. Channel 1 is the one collected and compared.
    for (size_t sample = 0; sample < out.size(); ++sample)
        ASSERT_EQ(out[sample],
                  UnitSine(700.0, kSimplePhaserSampleRate)(1, static_cast<int>(sample)))
            << sample;
}

} // namespace
} // namespace SimplePhaserTests
} // namespace Mirren::Audio::DSP::Filters
