// The peak band: the centre gain is the set gain, 0 dB passes the signal, the response follows
// the prototype, and a gain ramp is a geometric progression of the design's amplitude.
#include "Mirren/Audio/DSP/Filters/PeakFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace PeakFilterTests
{
namespace
{

using Functions::BiquadCoefficients;
using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;
using BiquadChecks::PrototypeGain;
using BiquadChecks::ToDb;

// The expected values are worked out at the driver's own rate; with another rate the prototype and
// the hand-run recursion would describe a different filter than the one processing the blocks.
constexpr double kPeakFilterSampleRate = CEffectTestDriver::kSampleRate;

TEST(PeakFilterTest, CentreGainIsTheSetGainAndThePrototypeElsewhere)
{
    // The first three rows probe the centre itself, with boost and cut up to the 40 dB limits; the
    // others probe below and above it, where the bandwidth shapes the response.
    const struct
    {
        double centreHz;
        double octaves;
        double gainDb;
        double probeHz;
    } kCases[] = {
        {1000.0, 1.0, 40.0, 1000.0}, {1000.0, 1.0, -40.0, 1000.0}, {2000.0, 0.5, 12.0, 2000.0},
        {1000.0, 1.0, 12.0, 400.0},  {1000.0, 2.0, -12.0, 4000.0}, {300.0, 1.0, 6.0, 20.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.centreHz) + " " + std::to_string(c.gainDb) + " " +
                     std::to_string(c.probeHz));
        // The design's amplitude is the square root of the linear gain, hence 40 and not 20: 12 dB
        // gives a = 1.995, and a * a = 3.98 is the gain at the centre.
        const double a = std::pow(10.0, c.gainDb / 40.0);
        // At the centre s is j, so s * s + 1 vanishes and the quotient reduces to a / (1 / a) = a
        // * a.
        const BiquadChecks::Prototype prototype = [&](std::complex<double> s)
        { return (s * s + s * c.octaves * a + 1.0) / (s * s + s * c.octaves / a + 1.0); };
        const double expected =
            PrototypeGain(prototype, c.centreHz, c.probeHz, kPeakFilterSampleRate);
        // Comparing doubles exactly works here because both come straight from the table. This
        // checks the expectation itself, before the filter is involved.
        if (c.probeHz == c.centreHz)
        {
            EXPECT_NEAR(expected, std::pow(10.0, c.gainDb / 20.0), 1e-12 * expected);
        }

        CPeakFilter filter({1});
        CEffectTestDriver driver(filter);
        driver.SetParam(0, c.centreHz);
        driver.SetParam(1, c.octaves);
        driver.SetParam(2, c.gainDb);
        driver.Initialize(1, 1);
        // The reported curve must agree almost to double precision, while the gain measured on
        // processed float samples gets a tolerance of 0.01 dB.
        EXPECT_NEAR(CurveGain(filter, c.probeHz), expected, 1e-9 * expected);
        EXPECT_NEAR(ToDb(MeasureSineGain(driver, c.probeHz)), ToDb(expected), 0.01);
    }
}

TEST(PeakFilterTest, ZeroDecibelsIsTheIdentity)
{
    for (const double centreHz : {20.0, 650.0, 15000.0})
    {
        SCOPED_TRACE(centreHz);
        CPeakFilter filter({1});
        // Parameter 2 is left alone, so the filter runs at its default gain of 0 dB.
        CEffectTestDriver driver(filter);
        driver.SetParam(0, centreHz);
        driver.SetParam(1, 0.3);
        driver.Initialize(1, 1);
        const BiquadCoefficients& c = filter.GetCoefficients();
        // The output coefficients are added in the recursion, so numerator and denominator cancel
        // when each input coefficient is the negative of its output counterpart.
        EXPECT_NEAR(c.inputCoeff0, 1.0, 1e-15);
        EXPECT_NEAR(c.inputCoeff1, -c.outputCoeff1, 1e-15);
        EXPECT_NEAR(c.inputCoeff2, -c.outputCoeff2, 1e-15);
        driver.SetInputSignal([](int, int sample) { return std::sin(0.37f * float(sample)); });
        driver.Process(64);
        for (int sample = 0; sample < 64; ++sample)
            EXPECT_NEAR(driver.Output(0, sample), std::sin(0.37f * float(sample)), 1e-6);
    }
}

TEST(PeakFilterTest, GainRampMultipliesTheAmplitudeByOneRatioPerSample)
{
    constexpr int kSamples = 48;
    constexpr double kCentreHz = 1000.0;
    constexpr double kOctaves = 1.0;
    constexpr double kEndDb = 12.0;
    CPeakFilter filter({1});
    CEffectTestDriver driver(filter);
    driver.SetParam(0, kCentreHz);
    driver.SetParam(1, kOctaves);
    driver.Initialize(1, 1);
    // The gain is set only after the set-up at 0 dB, so the next block has a change to ramp over.
    driver.SetParam(2, kEndDb);
    // An impulse exposes the ramp: with the 0 dB design kept, everything after sample 0 would
    // cancel to zero.
    driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    driver.Process(kSamples, true);

    const double w = kCentreHz * 2.0 * std::numbers::pi / kPeakFilterSampleRate;
    // 12 dB over 48 samples is 0.25 dB a step, a ratio of about 1.0145 on the amplitude.
    const double ratio = std::pow(10.0, kEndDb / kSamples / 40.0);
    double a = 1.0;
    BiquadCoefficients c;
    CPeakFilter::Design(w, kOctaves * 0.5, a, c);
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int sample = 0; sample < kSamples; ++sample)
    {
        const double x = sample == 0 ? 1.0 : 0.0;
        const double y = c.inputCoeff0 * x + c.inputCoeff1 * x1 + c.inputCoeff2 * x2 +
                         c.outputCoeff1 * y1 + c.outputCoeff2 * y2;
        EXPECT_NEAR(driver.Output(0, sample), y, 1e-6) << sample;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // The amplitude moves after the sample is computed, so sample 0 still uses the 0 dB design
        // and sample 47 has had 47 steps; the 48th reaches the target.
        a *= ratio;
        CPeakFilter::Design(w, kOctaves * 0.5, a, c);
    }
    // The comparison is exact, against a design made directly from 12 dB: the filter must finish
    // on the target's own coefficients, without rounding left over from the repeated
    // multiplication.
    BiquadCoefficients end;
    CPeakFilter::Design(w, kOctaves * 0.5, std::pow(10.0, kEndDb / 40.0), end);
    EXPECT_EQ(filter.GetCoefficients(), end);
}

TEST(PeakFilterTest, ParametersAndProduct)
{
    CPeakFilter filter({1});
    const IConstParamInfos& infos = filter.GetInputParamsInfo();
    // A wrong count ends the test here, before the indexed reads below.
    ASSERT_EQ(infos.GetCount(), 3);
    EXPECT_STREQ(infos.GetAt(0).GetName(), "Frequency");
    EXPECT_STREQ(infos.GetAt(1).GetName(), "Bandwidth");
    EXPECT_STREQ(infos.GetAt(2).GetName(), "Gain");
    EXPECT_EQ(infos.GetAt(2).GetMin(), -40.0);
    EXPECT_EQ(infos.GetAt(2).GetMax(), 40.0);
    EXPECT_EQ(infos.GetAt(2).GetDefault(), 0.0);
    EXPECT_STREQ(filter.GetProductInfo()->GetName(), "Peak Filter");
}

} // namespace
} // namespace PeakFilterTests
} // namespace Mirren::Audio::DSP::Filters
