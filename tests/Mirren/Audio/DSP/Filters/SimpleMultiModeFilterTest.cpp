// The multimode filter: mode choice from the type value, quality and output gain from the
// resonance, the notch, and curves that show the response with the output gain.
#include "Mirren/Audio/DSP/Filters/SimpleMultiModeFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleMultiModeFilterTests
{
namespace
{

using Functions::BiquadCoefficients;
using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;
using BiquadChecks::PrototypeGain;
using BiquadChecks::ToDb;

constexpr double kSimpleMultiModeFilterSampleRate = CEffectTestDriver::kSampleRate;
// The indexes follow the order that ParametersAndProduct checks: Type, Freq, Resonance. Reordering
// the filter's parameters means changing these as well.
constexpr int kTypeParam = 0;
constexpr int kSimpleMultiModeFilterFrequencyParam = 1;
constexpr int kResonanceParam = 2;

// Radians per sample: a quarter of the sample rate gives pi / 2. Designs built from this angle are
// compared with the filter's coefficients by exact equality, so regrouping the factors could
// change the last bit and fail those tests.
[[nodiscard]] double Angle(double frequencyHz)
{
    return frequencyHz * 2.0 * std::numbers::pi / kSimpleMultiModeFilterSampleRate;
}

// A one-channel filter whose parameters are set before initialization, so that its coefficients
// and output gain can be read straight after construction, without processing a block.
struct CInitialized
{
    CInitialized(double type, double frequencyHz, double resonance) : driver(filter)
    {
        driver.SetParam(kTypeParam, type);
        driver.SetParam(kSimpleMultiModeFilterFrequencyParam, frequencyHz);
        driver.SetParam(kResonanceParam, resonance);
        driver.Initialize(1, 1);
    }

    // Declared before the driver, because members are built in declaration order and the driver is
    // constructed from the filter.
    CSimpleMultiModeFilter filter{{1}};
    CEffectTestDriver driver;
};

TEST(SimpleMultiModeFilterTest, TypeValuesRoundHalvesUpAndStayInRange)
{
    constexpr double kFrequencyHz = 2000.0;
    const double w = Angle(kFrequencyHz);
    // The expected designs are for 50 % resonance, r = 0.5. The width term 4 - sqrt(0.5) * 3.92 is
    // about 1.228; the notch takes it whole and the band-pass takes half, about 0.614. Low-pass
    // and high-pass share the quality 10^(0.575 - 0.15), about 2.661.
    BiquadCoefficients bandPass;
    DesignBandPass(w, (4.0 - std::sqrt(0.5) * 3.92) * 0.5, bandPass);
    BiquadCoefficients notch;
    DesignNotch(w, 4.0 - std::sqrt(0.5) * 3.92, notch);
    BiquadCoefficients lowPass;
    DesignLowPass(w, std::pow(10.0, 0.5 * 1.1500000000000001 - 0.15000000000000002), lowPass);
    BiquadCoefficients highPass;
    DesignHighPass(w, std::pow(10.0, 0.5 * 1.1500000000000001 - 0.15000000000000002), highPass);
    const struct
    {
        double type;
        // A reference, not a copy: the four designs above have to stay in scope for as long as the
        // table is used.
        const BiquadCoefficients& expected;
    } kCases[] = {
        {2.4, bandPass}, {2.5, notch}, {-0.7, lowPass}, {-5.0, lowPass},
        {3.7, notch},    {9.0, notch}, {0.49, lowPass}, {1.0, highPass},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        CInitialized initialized(c.type, kFrequencyHz, 50.0);
        EXPECT_EQ(initialized.filter.GetCoefficients(), c.expected);
    }
}

TEST(SimpleMultiModeFilterTest, ResonanceSetsQualityAndOutputGain)
{
    const struct
    {
        double resonance;
        double quality;
        double outputGain;
    } kCases[] = {
        {0.0, 0.70795, 0.99941},
        {50.0, 2.66073, 0.51552},
        {100.0, 10.0, 0.26591},
    };
    constexpr double kCutoffHz = 1000.0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.resonance);
        CInitialized initialized(0.0, kCutoffHz, c.resonance);
        const double gain = initialized.filter.GetOutputGain();
        // The table is rounded to five decimals, hence a tolerance of half a unit in the last
        // place. The gain is 1 / sqrt(q * sqrt(2)): at q = 10 that is 1 / sqrt(14.142), or
        // 0.26591.
        EXPECT_NEAR(gain, c.outputGain, 5e-6);
        // A second-order low-pass has a gain equal to its quality at the cutoff. The curve already
        // contains the output gain, so that is divided out first.
        EXPECT_NEAR(CurveGain(initialized.filter, kCutoffHz) / gain, c.quality, 5e-6);
    }
    // Full resonance is exactly a quality of 10.
    CInitialized full(0.0, kCutoffHz, 100.0);
    BiquadCoefficients expected;
    DesignLowPass(Angle(kCutoffHz), 10.0, expected);
    EXPECT_EQ(full.filter.GetCoefficients(), expected);

    // The band-pass at full resonance: the narrowest band and the largest gain.
    CInitialized bandPass(2.0, kCutoffHz, 100.0);
    // The band-pass gain grows with resonance as 10^(r / 2), reaching about 3.162 or +10 dB,
    // whereas the low-pass gain falls.
    EXPECT_DOUBLE_EQ(bandPass.filter.GetOutputGain(), std::pow(10.0, 0.5));
    // k = 0.04, up to the rounding of 4 - 3.92.
    DesignBandPass(Angle(kCutoffHz), (4.0 - 3.92) * 0.5, expected);
    EXPECT_EQ(bandPass.filter.GetCoefficients(), expected);
}

// A negative resonance (aggregates pass values unclamped) widens the band-pass and the notch as
// far as 0 % does, instead of taking the root of a negative number.
TEST(SimpleMultiModeFilterTest, NegativeResonanceWidensAsFarAsZero)
{
    constexpr double kCutoffHz = 1000.0;
    const struct
    {
        double type;
        double k;
    } kCases[] = {{2.0, 2.0}, {3.0, 4.0}};
    // With the resonance held at 0 the root vanishes and the width term is 4: the notch gets k = 4
    // and the band-pass half of it, 2.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.type);
        CInitialized negative(c.type, kCutoffHz, -50.0);
        BiquadCoefficients expected;
        if (c.type == 2.0)
            DesignBandPass(Angle(kCutoffHz), c.k, expected);
        else
            DesignNotch(Angle(kCutoffHz), c.k, expected);
        EXPECT_EQ(negative.filter.GetCoefficients(), expected);
        // Runs a real signal as well, since a NaN that entered the recursion would stay in the
        // filter's history and reach the measured gain.
        EXPECT_TRUE(std::isfinite(MeasureSineGain(negative.driver, kCutoffHz)));
    }
}

TEST(SimpleMultiModeFilterTest, CurvesAndProcessedSinesShowTheResponseWithTheOutputGain)
{
    const struct
    {
        double type;
        double frequencyHz;
        double resonance;
        double probeHz;
    } kCases[] = {
        {0.0, 1000.0, 50.0, 1000.0},  {0.0, 1000.0, 100.0, 3000.0}, {1.0, 1000.0, 0.0, 300.0},
        {2.0, 1000.0, 100.0, 1000.0}, {2.0, 2000.0, 30.0, 2500.0},  {3.0, 1000.0, 50.0, 2000.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.resonance) + " " +
                     std::to_string(c.probeHz));
        const double r = c.resonance * 0.01;
        const double q = std::pow(10.0, r * 1.1500000000000001 - 0.15000000000000002);
        const int mode = static_cast<int>(c.type);
        // 1/Q of the band-pass and the notch, from alpha = sin w · k.
        const double bandWidth = 4.0 - std::sqrt(r) * 3.92;
        // The expected response comes from the analog transfer functions, with s scaled to the
        // filter's own frequency, and not from the Design functions. An error in a design
        // therefore cannot cancel itself out here.
        const BiquadChecks::Prototype prototype = [&](std::complex<double> s) -> std::complex<double>
        {
            if (mode == 0)
                return 1.0 / (s * s + s / q + 1.0) / std::sqrt(q * std::numbers::sqrt2);
            if (mode == 1)
                return s * s / (s * s + s / q + 1.0) / std::sqrt(q * std::numbers::sqrt2);
            if (mode == 2)
                return std::pow(10.0, r * 0.5) * s * bandWidth / (s * s + s * bandWidth + 1.0);
            // Twice the width of the band-pass, because the notch design receives the whole width
            // term as k and the band-pass only half. At r = 0.5, 1/Q is about 2.456 here against
            // 1.228 there.
            return (s * s + 1.0) / (s * s + s * 2.0 * bandWidth + 1.0);
        };
        const double expected =
            PrototypeGain(prototype, c.frequencyHz, c.probeHz, kSimpleMultiModeFilterSampleRate);
        CInitialized initialized(c.type, c.frequencyHz, c.resonance);
        // The tolerance is relative and the next check is in decibels, so a case needs a response
        // above zero. That is why the notch is probed at 2000 Hz and not at its own 1000 Hz.
        EXPECT_NEAR(CurveGain(initialized.filter, c.probeHz), expected, 1e-9 * expected);
        EXPECT_NEAR(ToDb(MeasureSineGain(initialized.driver, c.probeHz)), ToDb(expected), 0.01);
    }
}

// Resonance changes the width of the notch but neither its depth nor its output gain, which stays
// at exactly 1.
TEST(SimpleMultiModeFilterTest, NotchStopsASteadySineAtItsFrequency)
{
    for (const double resonance : {0.0, 50.0, 100.0})
    {
        SCOPED_TRACE(resonance);
        CInitialized initialized(3.0, 1000.0, resonance);
        EXPECT_EQ(initialized.filter.GetOutputGain(), 1.0);
        EXPECT_NEAR(CurveGain(initialized.filter, 1000.0), 0.0, 1e-9);
        EXPECT_LT(MeasureSineGain(initialized.driver, 1000.0), 1e-5);
    }
}

TEST(SimpleMultiModeFilterTest, RampedBlocksApplyTheMovingGainAndEndOnTheEndValues)
{
    // A resonance ramp from 0 to 100 % in low-pass: the gain after the section falls with the
    // quality at every sample, and the block ends on the design of the end values.
    constexpr int kSamples = 32;
    CInitialized ramped(0.0, 1000.0, 0.0);
    // Set after initialization, so the ramped block starts from the 0 % design and moves towards
    // this value.
    ramped.driver.SetParam(kResonanceParam, 100.0);
    ramped.driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    ramped.driver.Process(kSamples, true);

    const double w = Angle(1000.0);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    // A reference filter redesigned at every sample and fed the same impulse. The ramp position is
    // sample / 32, so the last sample uses r = 31 / 32 = 0.96875 and 100 % is not reached within
    // the block.
    for (int sample = 0; sample < kSamples; ++sample)
    {
        const double r = double(sample) / kSamples;
        const double q = std::pow(10.0, r * 1.1500000000000001 - 0.15000000000000002);
        BiquadCoefficients c;
        DesignLowPass(w, q, c);
        const double x = sample == 0 ? 1.0 : 0.0;
        // The feedback terms are added, so the output coefficients already carry their negative
        // sign.
        const double y = c.inputCoeff0 * x + c.inputCoeff1 * x1 + c.inputCoeff2 * x2 +
                         c.outputCoeff1 * y1 + c.outputCoeff2 * y2;
        // The gain is applied to the result only. The history y1 and y2 keeps the value before the
        // gain; feeding back the scaled value would change the response.
        EXPECT_NEAR(ramped.driver.Output(0, sample), y / std::sqrt(q * std::numbers::sqrt2), 1e-6)
            << sample;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    // Exact equality with a filter initialized at 100 %: after the block the state is the design
    // of the end value itself, not that of the last ramp step.
    CInitialized direct(0.0, 1000.0, 100.0);
    EXPECT_EQ(ramped.filter.GetCoefficients(), direct.filter.GetCoefficients());
    EXPECT_EQ(ramped.filter.GetOutputGain(), direct.filter.GetOutputGain());
}

TEST(SimpleMultiModeFilterTest, ParametersAndProduct)
{
    CSimpleMultiModeFilter filter({1});
    const IConstParamInfos& infos = filter.GetInputParamsInfo();
    ASSERT_EQ(infos.GetCount(), 3);
    EXPECT_STREQ(infos.GetAt(0).GetName(), "Type");
    EXPECT_EQ(infos.GetAt(0).GetType(), DataModel::Objects::kParamTypeInteger);
    EXPECT_EQ(infos.GetAt(0).GetMax(), 3.0);
    // ValueToText allocates the text and the caller owns it, hence the delete[] after the
    // comparison.
    char* text = nullptr;
    infos.GetAt(0).GetValueToText()->ValueToText(3.0, &text);
    EXPECT_STREQ(text, "Notch");
    delete[] text;
    EXPECT_STREQ(infos.GetAt(1).GetName(), "Freq");
    EXPECT_EQ(infos.GetAt(1).GetDefault(), 1000.0);
    EXPECT_STREQ(infos.GetAt(2).GetName(), "Resonance");
    EXPECT_STREQ(infos.GetAt(2).GetUnit(), "%");
    EXPECT_EQ(infos.GetAt(2).GetDefault(), 50.0);
    EXPECT_STREQ(filter.GetProductInfo()->GetName(), "Filter");
}

} // namespace
} // namespace SimpleMultiModeFilterTests
} // namespace Mirren::Audio::DSP::Filters
