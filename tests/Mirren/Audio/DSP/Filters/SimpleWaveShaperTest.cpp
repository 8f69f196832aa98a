// The wave shaper: the default clip settling on constants, rectification, the dry path through
// the oversampling filters, the "Freak Out" curve, the oversampling depth per sample rate and
// shape switches during a ramp.
#include "Mirren/Audio/DSP/Filters/SimpleWaveShaper.h"

#include "Mirren/Audio/DSP/Algorithm/Oversampler.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Mirren::Testing::CEffectTestDriver;

// These indices must match the order in which the shaper declares its parameters, because SetParam
// addresses them by number alone.
constexpr int kShapeParam = 0;
constexpr int kSoftnessParam = 1;
constexpr int kRectifyParam = 2;
constexpr int kDriveParam = 3;
constexpr int kMixParam = 4;

// The defaults are the plain clip, fully wet, with no drive and no rectification, so a test sets
// just the fields it is about.
struct SShaperSettings
{
    double shape = 1.0;
    double softness = 100.0;
    double rectify = 0.0;
    double drive = 0.0;
    double mix = 100.0;
};

// A shaper with its driver. The driver is built on the shaper, so shaper has to stay declared
// first: members are constructed in that order and destroyed in reverse.
struct SShaperRig
{
    // The parameters are set before Initialize, so processing starts on them and no ramp from the
    // defaults enters the measured output.
    SShaperRig(const SShaperSettings& settings, double sampleRate, int channels = 1)
        : shaper(channels), driver(shaper)
    {
        driver.SetParam(kShapeParam, settings.shape);
        driver.SetParam(kSoftnessParam, settings.softness);
        driver.SetParam(kRectifyParam, settings.rectify);
        driver.SetParam(kDriveParam, settings.drive);
        driver.SetParam(kMixParam, settings.mix);
        driver.Initialize(channels, channels, 256, -1, sampleRate);
    }

    // The last output of 2048 samples of the constant value.
    float Settle(float value)
    {
        // The shaper keeps its state between calls, so a second Settle starts from the first one's
        // filter memories. Eight blocks of 256 give these time to die away before the last sample
        // is read.
        driver.SetInputSignal([value](int, int) { return value; });
        for (int block = 0; block < 8; ++block)
            driver.Process(256);
        return driver.Output(0, 255);
    }

    CSimpleWaveShaper shaper;
    CEffectTestDriver driver;
};

TEST(SimpleWaveShaperTest, DefaultsClipConstantsAfterOversampling)
{
    // 44.1 kHz runs one oversampling stage and 96 kHz none, so the same constants are checked with
    // and without the filters.
    for (const double sampleRate : {44100.0, 96000.0})
    {
        SCOPED_TRACE(sampleRate);
        SShaperRig rig({}, sampleRate);
        // Below the limit the default curve is a line of slope 1 / 0.75: 0.25 / 0.75 = 1/3. An
        // input of 2 lies far beyond the knee and gives the limit, 1.
        EXPECT_NEAR(rig.Settle(0.25f), 1.0 / 3.0, 1e-5);
        EXPECT_NEAR(rig.Settle(2.0f), 1.0, 1e-5);
        EXPECT_NEAR(rig.Settle(-2.0f), -1.0, 1e-5);
        EXPECT_NEAR(rig.Settle(0.0f), 0.0, 1e-6);
    }
}

// Rectify acts on negative inputs alone. For −0.25 the output goes from −1/3 at 0 through silence
// at 50 to +1/3 at 100, while +0.25 gives 1/3 at both 50 and 100.
TEST(SimpleWaveShaperTest, RectifyFoldsOrSilencesTheNegativeHalf)
{
    const struct
    {
        double rectify;
        float in;
        double out;
    } kCases[] = {
        {100.0, -0.25f, 1.0 / 3.0}, {100.0, 0.25f, 1.0 / 3.0}, {50.0, -0.25f, 0.0},
        {50.0, -2.0f, 0.0},         {50.0, 0.25f, 1.0 / 3.0},  {0.0, -0.25f, -1.0 / 3.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rectify);
        SCOPED_TRACE(c.in);
        SShaperSettings settings;
        settings.rectify = c.rectify;
        SShaperRig rig(settings, 96000.0);
        EXPECT_NEAR(rig.Settle(c.in), c.out, 1e-6);
    }
}

// Identity processor for the reference run of the oversampling filters.
struct SIdentity
{
    [[nodiscard]] double Evaluate(double x) const noexcept { return x; }
    [[nodiscard]] int GetChannelCount() const noexcept { return 1; }
};

// The dry path has to take the same delay as the wet one, or a partial mix would comb. The
// expected output is therefore the input run through a separate oversampler around an identity,
// not the raw input.
TEST(SimpleWaveShaperTest, MixZeroIsTheInputThroughTheOversamplingFilters)
{
    SShaperSettings settings;
    settings.mix = 0.0;
    // Drive is set although nothing wet is heard: if it leaked into the dry path, the comparison
    // with the undriven reference would fail.
    settings.drive = 6.0;
    SShaperRig rig(settings, 48000.0);
    Algorithm::COversampler reference(1, 2);
    // The reference must run the one stage that the shaper uses at 48 kHz, otherwise the two
    // delays differ.
    reference.SetStages(1, 3, 1);
    SIdentity identity;
    auto signal = [](int, int sample) { return 0.8f * std::sin(0.07f * sample) + 0.3f; };
    rig.driver.SetInputSignal(signal);
    // One block only: the signal depends on the index within the block, so sample n here is also
    // the n-th frame given to the reference, and both start with empty filters.
    rig.driver.Process(256);
    bool anyDifferent = false;
    for (int sample = 0; sample < 256; ++sample)
    {
        double frame = signal(0, sample);
        reference.Process(identity, &frame, 1);
        ASSERT_NEAR(rig.driver.Output(0, sample), frame, 1e-6) << sample;
        anyDifferent = anyDifferent || std::abs(frame - signal(0, sample)) > 1e-3;
    }
    // The filters do delay the signal: the comparison is not the identity's.
    EXPECT_TRUE(anyDifferent);

    // At 96 kHz no stage is active, so the dry path is the input itself, without delay.
    SShaperRig direct(settings, 96000.0);
    direct.driver.SetInputSignal(signal);
    direct.driver.Process(256);
    for (int sample = 0; sample < 256; ++sample)
        ASSERT_NEAR(direct.driver.Output(0, sample), signal(0, sample), 1e-6) << sample;
}

// The curve peaks at 1 for an input of 0.25, falls by 2 per unit to 0 at 0.75 (0.5 gives 1 − 2 ·
// 0.25 = 0.5) and then climbs past the clip's limit, to 2 at 1.25. The −0.5 case shows that the
// negative side mirrors the positive one.
TEST(SimpleWaveShaperTest, FreakOutFoldsBackAndRisesAgain)
{
    SShaperSettings settings;
    settings.shape = 2.0;
    settings.softness = 0.0;
    SShaperRig rig(settings, 96000.0);
    const struct
    {
        float in;
        double out;
    } kCases[] = {{0.25f, 1.0}, {0.5f, 0.5}, {0.75f, 0.0}, {1.25f, 2.0}, {-0.5f, -0.5}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.in);
        EXPECT_NEAR(rig.Settle(c.in), c.out, 1e-6);
    }
}

// The configured depth stays 2 at each rate; just the active part changes. The table fixes the
// switches no closer than between 32 and 44.1 kHz and between 48 and 88.2 kHz.
TEST(SimpleWaveShaperTest, OversamplingDepthFollowsTheSampleRate)
{
    const struct
    {
        double sampleRate;
        int active;
    } kCases[] = {{22050.0, 2}, {32000.0, 2}, {44100.0, 1}, {48000.0, 1},
                  {88200.0, 0}, {96000.0, 0}, {192000.0, 0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.sampleRate);
        SShaperRig rig({}, c.sampleRate, 2);
        EXPECT_EQ(rig.shaper.GetOversampler().GetConfiguredStages(), 2);
        EXPECT_EQ(rig.shaper.GetOversampler().GetActiveStages(), c.active);
        EXPECT_EQ(rig.shaper.GetTransfer().GetChannelCount(), 2);
    }
    // At 96 kHz one evaluation per sample and no filter: the knee's value at once.
    SShaperRig direct({}, 96000.0);
    direct.driver.SetInputSignal([](int, int) { return 0.25f; });
    direct.driver.Process(1);
    EXPECT_NEAR(direct.driver.Output(0, 0), 1.0 / 3.0, 1e-7);
}

// A ramp of Shape from 0 to 2 over 200 samples of a constant 0.25 at 96 kHz, softness 0: the
// output is 0.8 / 0.75 · 0.25 (Saturate), then 1/3 (Clip), then 1 (Freak Out).
TEST(SimpleWaveShaperTest, ShapeSwitchesAtHalfwayValuesDuringARamp)
{
    SShaperSettings settings;
    settings.shape = 0.0;
    settings.softness = 0.0;
    SShaperRig rig(settings, 96000.0);
    rig.driver.SetInputSignal([](int, int) { return 0.25f; });
    // A block without a ramp first, so the ramp below starts from a settled Shape of 0.
    rig.driver.Process(16);
    EXPECT_NEAR(rig.driver.Output(0, 15), 0.8 / 0.75 * 0.25, 1e-7);
    rig.driver.SetParam(kShapeParam, 2.0);
    rig.driver.Process(200, true);
    // With a constant input and no filter active, the output is constant for as long as the shape
    // is, so an exact comparison finds each switch and nothing else.
    std::vector<int> switches;
    for (int sample = 1; sample < 200; ++sample)
        if (rig.driver.Output(0, sample) != rig.driver.Output(0, sample - 1))
            switches.push_back(sample);
    ASSERT_EQ(switches.size(), 2u);
    // The value of sample n is the one after n steps of 0.01: 0.5 at 50, 1.5 at 150.
    EXPECT_NEAR(switches[0], 50, 1);
    // The tolerance of one sample allows for rounding in the ramp: a sum of steps of 0.01 can land
    // on either side of 1.5.
    EXPECT_NEAR(switches[1], 150, 1);
    EXPECT_NEAR(rig.driver.Output(0, 0), 0.8 / 0.75 * 0.25, 1e-7);
    EXPECT_NEAR(rig.driver.Output(0, 100), 1.0 / 3.0, 1e-7);
    EXPECT_NEAR(rig.driver.Output(0, 199), 1.0, 1e-7);
}

TEST(SimpleWaveShaperTest, DriveMovesTheCurveIntoTheInput)
{
    // Drive 1: breakpoints at half their x, so 0.125 already gives the undriven value at 0.25.
    SShaperSettings settings;
    settings.softness = 0.0;
    settings.drive = 1.0;
    SShaperRig rig(settings, 96000.0);
    // 10^−0.3 is −6 dB, about 0.5012, so the knee moves from 0.75 to about 0.376. An input of
    // 0.125 then gives about 0.3325, and 0.5, which would give 2/3 undriven, is already clipped to
    // 1.
    const double gain = std::pow(10.0, -0.3);
    EXPECT_NEAR(rig.Settle(0.125f), 0.125 / (0.75 * gain), 1e-6);
    EXPECT_NEAR(rig.Settle(0.5f), 1.0, 1e-6);
}

TEST(SimpleWaveShaperTest, CloneCarriesFilterMemories)
{
    // The rate must leave a stage active: at 96 kHz no filter runs, and there would be no memory
    // to compare.
    SShaperRig rig({}, 44100.0);
    rig.driver.SetInputSignal([](int, int sample) { return std::sin(0.1f * sample); });
    rig.driver.Process(100);
    std::unique_ptr<IFilter> clone(rig.shaper.Clone());
    const auto* copy = dynamic_cast<const CSimpleWaveShaper*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOversampler().GetActiveStages(), 1);
    // Equality is exact because the clone has to continue from the very same state; a clone with
    // cleared filters would hold 0 here instead of the sine's trace.
    EXPECT_EQ(copy->GetOversampler().GetStage(0).decimator.GetChannelState(0).delayed,
              rig.shaper.GetOversampler().GetStage(0).decimator.GetChannelState(0).delayed);
    EXPECT_STREQ(clone->GetProductInfo()->GetName(), "Wave Shaper");
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
