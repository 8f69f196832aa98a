// The resonant low-pass and high-pass filters: response against the analog prototype, the gain
// at the cutoff set by the boost, parameters and the top of the range at 44.1 kHz.
#include "Mirren/Audio/DSP/Filters/ResonantHighPassFilter.h"
#include "Mirren/Audio/DSP/Filters/ResonantLowPassFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/DataModel/ParamPositionMapper.h"
#include "Mirren/DataModel/ParamValueToText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace ResonantFiltersTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;
using BiquadChecks::PrototypeGain;
using BiquadChecks::ToDb;

// Used to evaluate the prototype and to place the Nyquist probe at half of it, so it has to equal
// the rate the filters are initialised with. The 44.1 kHz test passes its own rate to the driver
// instead.
constexpr double kResonantFiltersSampleRate = CEffectTestDriver::kSampleRate;

// Returns either filter through the common base, so one test body can loop over both kinds. The
// caller owns the result and has to keep it alive as long as the driver, which is built on a
// reference to it.
[[nodiscard]] std::unique_ptr<CBiquadFilter> ResonantFiltersMake(bool isHighPass)
{
    if (isHighPass)
        return std::make_unique<CResonantHighPassFilter>(CBiquadFilter::Create{1});
    return std::make_unique<CResonantLowPassFilter>(CBiquadFilter::Create{1});
}

TEST(ResonantFiltersTest, ResponseFollowsThePrototypeAndTheBoostIsTheGainAtTheCutoff)
{
    const struct
    {
        bool isHighPass;
        double cutoffHz;
        double boostDb;
        // Equal to cutoffHz where the case also checks the boost. The other probes sit in the
        // passband (250 Hz under a 1000 Hz low-pass) or in the stopband (600 Hz under a 2000 Hz
        // high-pass).
        double probeHz;
    } kCases[] = {
        {false, 1000.0, -3.0, 1000.0}, // gain 0.70795 at the cutoff
        {false, 1000.0, 20.0, 1000.0}, // gain 10
        {false, 1000.0, 6.0, 250.0},   {false, 2000.0, 0.0, 6000.0}, {true, 1000.0, -3.0, 1000.0},
        {true, 1000.0, 20.0, 1000.0},  {true, 500.0, 6.0, 2000.0},   {true, 2000.0, 0.0, 600.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.isHighPass) + " " + std::to_string(c.cutoffHz) + " " +
                     std::to_string(c.boostDb) + " " + std::to_string(c.probeHz));
        // Decibels to an amplitude ratio: 20 dB gives 10 and 0 dB gives 1. The same number serves
        // as the Q of the prototype below.
        const double q = std::pow(10.0, c.boostDb / 20.0);
        // The prototype is normalised so that the cutoff lies at s = j. There s * s + 1 cancels
        // and s / q remains, so the magnitude is q: with q = 10 the denominator is j / 10 and the
        // gain 10.
        const BiquadChecks::Prototype prototype = [&](std::complex<double> s)
        {
            // The numerator alone decides the type: 1 keeps the low end, s² keeps the high end.
            // Both have magnitude 1 at s = j, so the boost means the same for either filter.
            const std::complex<double> numerator = c.isHighPass ? s * s : 1.0;
            return numerator / (s * s + s / q + 1.0);
        };
        const double expected =
            PrototypeGain(prototype, c.cutoffHz, c.probeHz, kResonantFiltersSampleRate);
        // Comparing doubles exactly works because both fields come from the same literal in the
        // table. This checks the reference itself, before the filter is held against it.
        if (c.probeHz == c.cutoffHz)
        {
            EXPECT_NEAR(expected, q, 1e-12);
        }

        const std::unique_ptr<CBiquadFilter> filter = ResonantFiltersMake(c.isHighPass);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, c.cutoffHz);
        driver.SetParam(1, c.boostDb);
        driver.Initialize(1, 1);
        // The tolerance is relative, so a stopband gain is held as tightly as a resonant peak.
        EXPECT_NEAR(CurveGain(*filter, c.probeHz), expected, 1e-9 * expected);
        // Runs a real sine through the filter, which covers the processing as well as the computed
        // curve. 0.01 dB is about 0.12 % of amplitude.
        EXPECT_NEAR(ToDb(MeasureSineGain(driver, c.probeHz)), ToDb(expected), 0.01);
    }
}

TEST(ResonantFiltersTest, LowPassPassesDCAndStopsNyquistAndTheHighPassIsMirrored)
{
    for (const bool isHighPass : {false, true})
    {
        SCOPED_TRACE(isHighPass);
        const std::unique_ptr<CBiquadFilter> filter = ResonantFiltersMake(isHighPass);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, 3000.0);
        // A strong resonance, about 3.98 at the cutoff, shows that the boost leaves the gains at
        // both ends of the spectrum at exactly 0 and 1.
        driver.SetParam(1, 12.0);
        driver.Initialize(1, 1);
        EXPECT_NEAR(CurveGain(*filter, 0.0), isHighPass ? 0.0 : 1.0, 1e-12);
        EXPECT_NEAR(CurveGain(*filter, kResonantFiltersSampleRate / 2.0), isHighPass ? 1.0 : 0.0,
                    1e-12);
    }
}

TEST(ResonantFiltersTest, TopOfTheRangeAt44100HzStaysFiniteAndStable)
{
    for (const bool isHighPass : {false, true})
    {
        SCOPED_TRACE(isHighPass);
        const std::unique_ptr<CBiquadFilter> filter = ResonantFiltersMake(isHighPass);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, 22000.0);
        driver.SetParam(1, 20.0);
        // The last argument is the sample rate. It puts Nyquist at 22050 Hz, just 50 Hz above the
        // cutoff.
        driver.Initialize(1, 1, 256, -1, 44100.0);
        const Functions::BiquadCoefficients& c = filter->GetCoefficients();
        for (const double value :
             {c.inputCoeff0, c.inputCoeff1, c.inputCoeff2, c.outputCoeff1, c.outputCoeff2})
            EXPECT_TRUE(std::isfinite(value));
        // Together with the next check this is the stability triangle for feedback coefficients
        // that are added in the recurrence: both poles lie inside the unit circle. A double pole
        // at 0.9 gives 1.8 and -0.81, and 1.8 < 1.81 holds.
        EXPECT_LT(std::abs(c.outputCoeff2), 1.0);
        EXPECT_LT(std::abs(c.outputCoeff1), 1.0 - c.outputCoeff2);
        // The design is the unlimited one: 22000 Hz lies below 0.499 × 44100 Hz.
        EXPECT_NEAR(CurveGain(*filter, 22000.0), 10.0, 1e-6);
    }
}

TEST(ResonantFiltersTest, ParametersAndProduct)
{
    const struct
    {
        bool isHighPass;
        double defaultHz;
        const char* name;
    } kCases[] = {{false, 2000.0, "LP Filter"}, {true, 500.0, "HP Filter"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CBiquadFilter> filter = ResonantFiltersMake(c.isHighPass);
        const IConstParamInfos& infos = filter->GetInputParamsInfo();
        // An assertion that ends the test, because the lookups at 0 and 1 below need both entries
        // to exist.
        ASSERT_EQ(infos.GetCount(), 2);
        EXPECT_STREQ(infos.GetAt(0).GetName(), "Frequency");
        EXPECT_STREQ(infos.GetAt(0).GetUnit(), "Hz");
        EXPECT_STREQ(infos.GetAt(0).GetComment(), "Cutoff Frequency");
        EXPECT_EQ(infos.GetAt(0).GetMin(), 20.0);
        EXPECT_EQ(infos.GetAt(0).GetMax(), 22000.0);
        EXPECT_EQ(infos.GetAt(0).GetDefault(), c.defaultHz);
        // The geometric mean, about 663.3 Hz, sits at the middle position on a logarithmic scale.
        // A linear scale would put it near 0.03.
        const double middleHz = std::sqrt(20.0 * 22000.0);
        EXPECT_NEAR(infos.GetAt(0).GetPositionMapper()->ValueToPosition(middleHz), 0.5, 1e-9);
        EXPECT_STREQ(infos.GetAt(1).GetName(), "Reso Boost");
        EXPECT_STREQ(infos.GetAt(1).GetUnit(), "dB");
        EXPECT_STREQ(infos.GetAt(1).GetComment(), "Gain at Cutoff Frequency");
        EXPECT_EQ(infos.GetAt(1).GetMin(), -3.0);
        EXPECT_EQ(infos.GetAt(1).GetMax(), 20.0);
        // The default is also the minimum. It gives a Q of 0.708, next to the 0.7071 of a
        // Butterworth response, so there is practically no peak until the boost is raised.
        EXPECT_EQ(infos.GetAt(1).GetDefault(), -3.0);
        // ValueToText hands back an array that the caller frees with delete[]. The pointer is
        // reused, so the first text has to be released before the second call overwrites it.
        char* text = nullptr;
        infos.GetAt(0).GetValueToText()->ValueToText(1500.0, &text);
        EXPECT_STREQ(text, "1.50 k");
        delete[] text;
        infos.GetAt(1).GetValueToText()->ValueToText(6.0, &text);
        EXPECT_STREQ(text, "+6.0");
        delete[] text;
        EXPECT_STREQ(filter->GetProductInfo()->GetName(), c.name);
        EXPECT_STREQ(filter->GetProductInfo()->GetVendor(), "Halvern Audio");
        EXPECT_EQ(filter->GetProductInfo()->GetCategory(), 13);
        // Clone returns a raw pointer that the caller owns, so it is wrapped at once.
        const std::unique_ptr<IFilter> clone(filter->Clone());
        EXPECT_STREQ(clone->GetProductInfo()->GetName(), c.name);
    }
}

} // namespace
} // namespace ResonantFiltersTests
} // namespace Mirren::Audio::DSP::Filters
