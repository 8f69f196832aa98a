// The band-pass effect: unity gain at the centre for every bandwidth, the response of the
// prototype elsewhere, the bandwidth as alpha, and its parameters.
#include "Mirren/Audio/DSP/Filters/BandFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace BandFilterTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;
using BiquadChecks::PrototypeGain;
using BiquadChecks::ToDb;

constexpr double kSampleRate = CEffectTestDriver::kSampleRate;

TEST(BandFilterTest, UnityAtTheCentreAndThePrototypeElsewhere)
{
    // Three rows probe the centre itself with a narrow, a medium and a wide band. The others probe
    // off the centre; the last sits just 10 Hz beside a band of 0.01 octaves, where the response
    // is steep.
    const struct
    {
        double centreHz;
        double octaves;
        double probeHz;
    } kCases[] = {
        {1000.0, 0.01, 1000.0}, {1000.0, 1.0, 1000.0}, {1000.0, 5.0, 1000.0},  {1000.0, 1.0, 500.0},
        {1000.0, 1.0, 3000.0},  {300.0, 5.0, 6000.0},  {5000.0, 0.01, 5010.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.centreHz) + " " + std::to_string(c.octaves) + " " +
                     std::to_string(c.probeHz));
        // alpha = sin w · octaves / 2, that is 1/Q = octaves.
        const BiquadChecks::Prototype prototype = [&](std::complex<double> s)
        { return s * c.octaves / (s * s + s * c.octaves + 1.0); };
        // At the centre s is the imaginary unit, so s * s + 1 vanishes and the fraction becomes 1
        // whatever the bandwidth; this is why the centre rows expect unity.
        const double expected = PrototypeGain(prototype, c.centreHz, c.probeHz, kSampleRate);

        CBandFilter filter({1});
        CEffectTestDriver driver(filter);
        // Both parameters are set before Initialize, so the first design already uses them.
        driver.SetParam(0, c.centreHz);
        driver.SetParam(1, c.octaves);
        driver.Initialize(1, 1);
        if (c.probeHz == c.centreHz)
        {
            EXPECT_NEAR(CurveGain(filter, c.probeHz), 1.0, 1e-12);
        }
        // The tolerance scales with the expected gain, so small gains far from the centre are
        // checked as strictly as large ones.
        EXPECT_NEAR(CurveGain(filter, c.probeHz), expected, 1e-9 * expected);
        // This gain is measured on processed samples instead of being read from the curve, so it
        // ties the audio path to the same response, with a wider margin.
        EXPECT_NEAR(ToDb(MeasureSineGain(driver, c.probeHz)), ToDb(expected), 0.01);

        const double w = 2.0 * std::numbers::pi * c.centreHz / kSampleRate;
        const double alpha = std::sin(w) * c.octaves * 0.5;
        const Functions::BiquadCoefficients& coefficients = filter.GetCoefficients();
        // The weights are divided by 1 + alpha, the leading term of the feedback side.
        EXPECT_NEAR(coefficients.inputCoeff0, alpha / (1.0 + alpha), 1e-15);
        // With a middle weight of 0 and outer weights that cancel exactly, a constant input gives
        // 0, and so does one that alternates at half the sample rate.
        EXPECT_EQ(coefficients.inputCoeff1, 0.0);
        EXPECT_EQ(coefficients.inputCoeff2, -coefficients.inputCoeff0);
    }
}

TEST(BandFilterTest, ParametersAndProduct)
{
    CBandFilter filter({2});
    // The order matters to callers that set parameters by index: 0 is the frequency and 1 the
    // bandwidth, as in the test above.
    const IConstParamInfos& infos = filter.GetInputParamsInfo();
    ASSERT_EQ(infos.GetCount(), 2);
    EXPECT_STREQ(infos.GetAt(0).GetName(), "Frequency");
    EXPECT_EQ(infos.GetAt(0).GetDefault(), 650.0);
    EXPECT_EQ(infos.GetAt(0).GetMin(), 20.0);
    EXPECT_STREQ(infos.GetAt(1).GetName(), "Bandwidth");
    EXPECT_STREQ(infos.GetAt(1).GetUnit(), "Oct");
    EXPECT_EQ(infos.GetAt(1).GetMin(), 0.01);
    EXPECT_EQ(infos.GetAt(1).GetMax(), 5.0);
    EXPECT_EQ(infos.GetAt(1).GetDefault(), 1.0);
    EXPECT_STREQ(filter.GetProductInfo()->GetName(), "BP Filter");
    EXPECT_EQ(filter.GetProductInfo()->GetCategory(), 13);
}

} // namespace
} // namespace BandFilterTests
} // namespace Mirren::Audio::DSP::Filters
