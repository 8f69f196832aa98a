// The parametric equaliser: its parameters and curves, the stage switches, the overall response
// against the stages and against processed sines, its dirty flag and its clones.
#include "Mirren/Audio/DSP/Filters/SimpleEQ.h"

#include "Mirren/DataModel/CurveInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Mirren/Audio/DSP/Filters/ConvolverTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace
{

using Testing::CEffectTestDriver;

// The test sines are computed at this rate, so it has to be the one the driver initializes the
// equaliser with; otherwise they would reach the filters at other frequencies than stated.
constexpr double kSimpleEQRate = 48000.0;
// Parameter indices with three bands.
constexpr int kLowCutFrequency = 0;
constexpr int kLowCutSlope = 1;
constexpr int kLowShelfGain = 3;
// Each band takes three consecutive indices, so band n, counted from 0, has its frequency at 4 +
// 3n. kBandGain + 3 is therefore the gain of the second band.
constexpr int kBandFrequency = 4;
constexpr int kBandBandwidth = 5;
constexpr int kBandGain = 6;
// The indices from here on depend on the number of bands: three bands end at 4 + 3 · 3 = 13, where
// the high shelf begins.
constexpr int kHighShelfGain = 14;
constexpr int kHighCutFrequency = 15;
constexpr int kHighCutSlope = 16;
constexpr int kGain = 17;
constexpr int kAnalysis = 18;
// Sub-filter indices with three bands.
constexpr int kImpulseStage = 8;

std::vector<std::string> ParamNames(const IFilter& filter)
{
    std::vector<std::string> names;
    for (int index = 0; index < filter.GetInputParamsInfo().GetCount(); ++index)
        names.emplace_back(filter.GetInputParamsInfo().GetAt(index).GetName());
    return names;
}

std::vector<std::string> CurveNames(const IFilter& filter)
{
    std::vector<std::string> names;
    for (int index = 0; index < filter.GetOutputCurvesInfo().GetCount(); ++index)
        names.emplace_back(filter.GetOutputCurvesInfo().GetAt(index).GetName());
    return names;
}

TEST(SimpleEQTest, ParametersCurvesAndDefaults)
{
    CSimpleEQ eq({2, 3});
    EXPECT_EQ(ParamNames(eq),
              (std::vector<std::string>{
                  "LC Frequency", "LC Slope",     "LS Frequency", "LS Gain",      "P1 Frequency",
                  "P1 Bandwidth", "P1 Gain",      "P2 Frequency", "P2 Bandwidth", "P2 Gain",
                  "P3 Frequency", "P3 Bandwidth", "P3 Gain",      "HS Frequency", "HS Gain",
                  "HC Frequency", "HC Slope",     "Gain",         "Analysis",     "IR Mix",
                  "IR Shift"}));
    const auto& params = eq.GetInputParamsInfo();
    EXPECT_EQ(params.GetAt(2).GetMin(), 20.0);
    EXPECT_EQ(params.GetAt(2).GetDefault(), 100.0);
    EXPECT_EQ(params.GetAt(kBandBandwidth).GetMax(), 10.0);
    EXPECT_EQ(params.GetAt(13).GetDefault(), 2000.0);
    EXPECT_EQ(params.GetAt(kAnalysis).GetDefault(), 0.0);
    EXPECT_EQ(eq.GetInputCustomPropertiesInfo().GetCount(), 1);
    // The defaults agree with even steps on a logarithmic scale between the shelves at 100 and
    // 2000 Hz, rounded to tens. For three bands 100 · 20^(1/4) = 211 becomes 210, then 447 becomes
    // 450 and 946 becomes 950.
    const double kBandDefaults[] = {210.0, 450.0, 950.0};
    for (int band = 0; band < 3; ++band)
        EXPECT_EQ(params.GetAt(kBandFrequency + 3 * band).GetDefault(), kBandDefaults[band]);
    EXPECT_EQ(CSimpleEQ::GetDefaultBandFrequency(1, 1), 450.0);
    const double kFourBands[] = {180.0, 330.0, 600.0, 1100.0};
    for (int band = 1; band <= 4; ++band)
        EXPECT_EQ(CSimpleEQ::GetDefaultBandFrequency(band, 4), kFourBands[band - 1]) << band;

    const std::vector<std::string> curves = CurveNames(eq);
    // One input curve, a response for each of the four cut and shelf stages and the three bands,
    // and the spectrum.
    ASSERT_EQ(curves.size(), 9u);
    EXPECT_EQ(curves[0], "Input SimpleEQ");
    for (size_t index = 1; index < 8; ++index)
        EXPECT_EQ(curves[index], "Frequency Response (Gain dB)") << index;
    EXPECT_EQ(curves[8], "Instant Spectrum");

    // Without bands nine parameters and three curves drop out, 21 − 9 = 12 and 9 − 3 = 6, and the
    // overall response must still build from the six remaining stages.
    CSimpleEQ none({1, 0});
    EXPECT_EQ(none.GetInputParamsInfo().GetCount(), 12);
    EXPECT_EQ(none.GetOutputCurvesInfo().GetCount(), 6);
    none.UpdateOutputObjects();
    EXPECT_EQ(none.GetResponseProduct().GetCount(), 6);
}

// The gain of a sine of frequency hz through the equaliser, in dB, measured over the last second
// of two.
double MeasureGainDb(CEffectTestDriver& driver, double hz)
{
    constexpr int kBlock = 512;
    constexpr int kSeconds = 2;
    double outputPower = 0.0;
    double inputPower = 0.0;
    for (int start = 0; start < kSeconds * 48000; start += kBlock)
    {
        // The block's start enters the phase, so the sine runs on without a break; a jump at each
        // block border would add other frequencies to the measurement.
        auto input = [start, hz](int, int sample)
        {
            return static_cast<float>(
                0.25 * std::sin(2.0 * std::numbers::pi * hz * (start + sample) / kSimpleEQRate));
        };
        driver.SetInputSignal(input);
        driver.Process(kBlock);
        // The first second is left out so that the filters and any changed parameter can settle.
        if (start < 48000)
            continue;
        for (int sample = 0; sample < kBlock; ++sample)
        {
            const double x = input(0, sample);
            const double y = driver.Output(0, sample);
            inputPower += x * x;
            outputPower += y * y;
        }
    }
    // These are powers, hence the factor 10. The amplitude of 0.25 is in both sums and cancels.
    return 10.0 * std::log10(outputPower / inputPower);
}

class SimpleEQResponseTest : public testing::Test
{
protected:
    SimpleEQResponseTest() : eq({1, 3}), driver(eq) {}

    void Shape() { Shape(driver, eq); }

    // It takes the driver and filter as arguments so that the clone test can give a second
    // equaliser exactly the same settings. The order matters: a block has to be processed before
    // the curves are updated from the stages. The third band is left at its default gain.
    static void Shape(CEffectTestDriver& driver, IFilter& filter)
    {
        driver.SetParam(kLowCutFrequency, 80.0);
        driver.SetParam(kLowCutSlope, 2.0);
        driver.SetParam(kLowShelfGain, 3.0);
        driver.SetParam(kBandGain, 6.0);
        driver.SetParam(kBandGain + 3, -4.0);
        driver.SetParam(kBandBandwidth + 3, 0.5);
        driver.SetParam(kHighShelfGain, -2.0);
        driver.SetParam(kHighCutFrequency, 12000.0);
        driver.SetParam(kHighCutSlope, 1.0);
        driver.SetParam(kGain, 1.5);
        driver.Initialize(1, 1, 512);
        driver.Process(512);
        filter.UpdateOutputObjects();
    }

    // Curve 0 is in dB, unlike the curves of the single stages, which are plain factors.
    double Overall(double hz) const { return eq.GetOutputCurvesValues().GetAt(0).Evaluate(hz); }

    // The plain factors of the stages multiply. The impulse stage stands apart because its
    // response is its curve 1, so it is applied after the loop over the first eight.
    double StageProduct(double hz)
    {
        double product = 1.0;
        for (int stage = 0; stage < 8; ++stage)
        {
            const int curve = stage == kImpulseStage ? 1 : 0;
            product *= eq.GetFilter(stage)->GetOutputCurvesValues().GetAt(curve).Evaluate(hz);
        }
        return product * eq.GetFilter(kImpulseStage)->GetOutputCurvesValues().GetAt(1).Evaluate(hz);
    }

    // The driver is built on the equaliser, so this member has to come first.
    CSimpleEQ eq;
    CEffectTestDriver driver;
};

// The points reach from below the 80 Hz low cut to above the 12 kHz high cut and include the
// default centres of the three bands.
const double kFrequencies[] = {40.0, 100.0, 210.0, 450.0, 700.0, 950.0, 2000.0, 6000.0, 15000.0};

TEST_F(SimpleEQResponseTest, OverallResponseIsTheProductOfTheStages)
{
    Shape();
    for (double hz : kFrequencies)
    {
        SCOPED_TRACE(hz);
        EXPECT_NEAR(Overall(hz), Math::FunctionsLibrary::TodB(StageProduct(hz)), 1e-9);
    }
    // Band 3 is off (gain 0) and contributes exactly 1; without a response the impulse stage
    // does too.
    for (double hz : kFrequencies)
    {
        // The two low stages come before the bands, so band 3 is stage 4.
        EXPECT_DOUBLE_EQ(eq.GetFilter(4)->GetOutputCurvesValues().GetAt(0).Evaluate(hz), 1.0);
        EXPECT_EQ(eq.GetFilter(kImpulseStage)->GetOutputCurvesValues().GetAt(1).Evaluate(hz), 1.0);
    }
}

TEST_F(SimpleEQResponseTest, OverallResponseMatchesProcessedSines)
{
    Shape();
    // From 100 Hz up: around its 80 Hz corner the low-cut stage's own curve parts from its
    // measured gain by up to 0.02 dB, which is that stage's, not the product's.
    for (double hz : kFrequencies)
    {
        if (hz < 100.0)
            continue;
        SCOPED_TRACE(hz);
        // The measurement processes two seconds of sound but changes no parameter, so the curve
        // taken in Shape stays valid for each frequency.
        EXPECT_NEAR(MeasureGainDb(driver, hz), Overall(hz), 0.01);
    }
}

TEST_F(SimpleEQResponseTest, ImpulseResponseSpectrumEntersTheProduct)
{
    Shape();
    const double before = Overall(1000.0);
    // A response of a single sample has a flat spectrum, so it shifts the overall curve by the
    // same amount everywhere and one frequency is enough to check.
    Testing::ConvolverTests::SetResponse(
        driver, Testing::ConvolverTests::ShareClip(
                    Testing::ConvolverTests::MakeClip({{0.5f}}, kSimpleEQRate)));
    // Index 19 is "IR Mix"; at 100 % the convolved signal alone is heard.
    driver.SetParam(19, 100.0);
    // An empty block passes the changes on without consuming any sound.
    driver.Process(0);
    auto* stage = dynamic_cast<CConvolver*>(eq.GetFilter(kImpulseStage));
    ASSERT_NE(stage, nullptr);
    stage->WaitUntilPrepared();
    driver.Process(512);
    // The block hands the replaced engines to the preparation; the curves are taken once it has
    // let go of the hand-over lock.
    stage->WaitUntilPrepared();
    eq.UpdateOutputObjects();
    // Energy normalisation leaves a quiet response as it is: 0.5 everywhere, −6.02 dB.
    EXPECT_NEAR(Overall(1000.0), before + Math::FunctionsLibrary::TodB(0.5), 1e-6);
    EXPECT_NEAR(MeasureGainDb(driver, 1000.0), Overall(1000.0), 0.01);
}

TEST_F(SimpleEQResponseTest, CurveZeroIsFlaggedOncePerChange)
{
    // The impulse stage publishes its first curves from its own worker: let it finish first.
    auto* stage = dynamic_cast<CConvolver*>(eq.GetFilter(kImpulseStage));
    ASSERT_NE(stage, nullptr);
    driver.Initialize(1, 1, 512);
    stage->WaitUntilPrepared();
    driver.Process(512);
    stage->WaitUntilPrepared();
    eq.UpdateOutputObjects();
    Core::IDirty& flag = eq.GetOutputCurvesDirty().GetAt(0);
    // The first update after the set-up counts as a change.
    EXPECT_TRUE(flag.IsDirty());
    flag.ClearDirty();
    // Nothing has changed since the last update, so a second one must leave the cleared flag
    // alone.
    eq.UpdateOutputObjects();
    EXPECT_FALSE(flag.IsDirty());
    driver.SetParam(kBandGain, 3.0);
    driver.Process(512);
    // The worker has to be idle again before the update, or curves it published late could raise
    // the flag a second time and fail the last check.
    stage->WaitUntilPrepared();
    eq.UpdateOutputObjects();
    EXPECT_TRUE(flag.IsDirty());
    flag.ClearDirty();
    eq.UpdateOutputObjects();
    EXPECT_FALSE(flag.IsDirty());
}

TEST_F(SimpleEQResponseTest, BandSwitchesOnAtAnyGainAndBandwidthPassesUnchanged)
{
    driver.Initialize(1, 1, 512);
    // Even 0.01 dB has to be audible in the measurement: the band may be left out at a gain of
    // exactly 0 and not merely near it.
    driver.SetParam(kBandGain + 3, 0.01);
    EXPECT_NEAR(MeasureGainDb(driver, 450.0), 0.01, 1e-4);
    driver.SetParam(kBandGain + 3, 0.0);
    EXPECT_NEAR(MeasureGainDb(driver, 450.0), 0.0, 1e-6);

    // 10 octaves reach the band unchanged: its response differs from that at 5.
    driver.SetParam(kBandGain, 6.0);
    driver.SetParam(kBandBandwidth, 5.0);
    driver.Process(512);
    eq.UpdateOutputObjects();
    // 8 kHz lies far above the first band's centre of 210 Hz, so only a very wide band lifts it.
    // If the bandwidth were limited to 5 octaves on its way to the band, both readings would be
    // equal.
    const double atFive = Overall(8000.0);
    driver.SetParam(kBandBandwidth, 10.0);
    driver.Process(512);
    eq.UpdateOutputObjects();
    EXPECT_GT(Overall(8000.0), atFive + 0.1);
}

TEST_F(SimpleEQResponseTest, CloneHasTheSameLayoutAndProcessesAlike)
{
    Shape();
    const std::unique_ptr<IFilter> clone(eq.Clone());
    EXPECT_EQ(ParamNames(*clone), ParamNames(eq));
    EXPECT_EQ(CurveNames(*clone), CurveNames(eq));
    // The owner hands a clone the values it holds, as it does after every set-up.
    CEffectTestDriver cloneDriver(*clone);
    Shape(cloneDriver, *clone);
    // The original goes through Initialize and one block again, just as Shape did with the clone,
    // so both start the comparison with the same history.
    driver.Initialize(1, 1, 512);
    driver.Process(512);
    for (int start = 0; start < 8192; start += 512)
    {
        // The signal is a fixed formula and not random, so both equalisers get identical samples
        // and the outputs can be compared bit for bit.
        auto noise = [start](int, int sample)
        {
            return static_cast<float>(std::sin(0.37 * (start + sample)) *
                                      std::cos(0.011 * (start + sample)));
        };
        driver.SetInputSignal(noise);
        cloneDriver.SetInputSignal(noise);
        driver.Process(512);
        cloneDriver.Process(512);
        for (int sample = 0; sample < 512; ++sample)
            ASSERT_EQ(cloneDriver.Output(0, sample), driver.Output(0, sample)) << start + sample;
    }
    // The clone's curves are its own and need their own update; the original's date from Shape.
    clone->UpdateOutputObjects();
    for (double hz : kFrequencies)
        EXPECT_DOUBLE_EQ(clone->GetOutputCurvesValues().GetAt(0).Evaluate(hz), Overall(hz));
}

} // namespace
} // namespace Mirren::Audio::DSP::Filters
