// The low and high shelves: the shelf gain away from the corner, half of it at the corner, the
// prototype response, 0 dB as the identity and corners down to 10 Hz.
#include "Mirren/Audio/DSP/Filters/HighShelfFilter.h"
#include "Mirren/Audio/DSP/Filters/LowShelfFilter.h"

#include "BiquadTestSupport.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/BiquadDesigns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <string>

namespace Mirren::Audio::DSP::Filters
{
namespace ShelfFiltersTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using BiquadChecks::CurveGain;
using BiquadChecks::MeasureSineGain;
using BiquadChecks::PrototypeGain;
using BiquadChecks::ToDb;

// The expected responses are computed at the rate the driver runs at, so both sides place a corner
// at the same angle per sample.
constexpr double kShelfFiltersSampleRate = CEffectTestDriver::kSampleRate;

// Hands back either shelf through the common base, so one table with a bool can drive both classes
// through the same checks.
[[nodiscard]] std::unique_ptr<CBiquadFilter> ShelfFiltersMake(bool isHighShelf)
{
    if (isHighShelf)
        return std::make_unique<CHighShelfFilter>(CBiquadFilter::Create{1});
    return std::make_unique<CLowShelfFilter>(CBiquadFilter::Create{1});
}

// The shelves of slope 1 (Q = 1/√2) for the amplitude A = 10^(gain / 40).
[[nodiscard]] BiquadChecks::Prototype ShelfPrototype(bool isHighShelf, double gainDb)
{
    // For 12 dB, a = 10^0.3, about 1.995. The shelf's gain is a squared, about 3.98. The low shelf
    // shows it at s = 0, where the formula below gives a * a / 1, and falls to a / a = 1 as s
    // grows. The high shelf does the reverse.
    const double a = std::pow(10.0, gainDb / 40.0);
    // This is sqrt(a) / Q with Q = 1/√2. At s = j the numerator and denominator then have equal
    // magnitude, which leaves a itself as the gain: half the shelf in decibels.
    const double slope = std::numbers::sqrt2 * std::sqrt(a);
    // Captures by value, because the returned function outlives a, slope and the parameters.
    return [=](std::complex<double> s)
    {
        if (isHighShelf)
            return a * (a * s * s + slope * s + 1.0) / (s * s + slope * s + a);
        return a * (s * s + slope * s + a) / (a * s * s + slope * s + 1.0);
    };
}

TEST(ShelfFiltersTest, ShelfGainFarFromTheCornerAndHalfOfItAtTheCorner)
{
    // The probes are 0 Hz, the corner and 24000 Hz, half the sample rate. There the shelf's value
    // is known without evaluating the prototype, so the tolerance can be as tight as 1e-9 dB.
    const struct
    {
        bool isHighShelf;
        double cornerHz;
        double gainDb;
        double probeHz;
        double expectedDb;
    } kCases[] = {
        {false, 100.0, 12.0, 0.0, 12.0},     {false, 100.0, 12.0, 100.0, 6.0},
        {false, 100.0, 12.0, 24000.0, 0.0},  {true, 2000.0, -12.0, 24000.0, -12.0},
        {true, 2000.0, -12.0, 2000.0, -6.0}, {true, 2000.0, -12.0, 0.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.isHighShelf) + " " + std::to_string(c.probeHz));
        const std::unique_ptr<CBiquadFilter> filter = ShelfFiltersMake(c.isHighShelf);
        CEffectTestDriver driver(*filter);
        // Parameter 0 is the frequency and 1 the gain. Both are set before Initialize, so the
        // curve can be read without processing a block.
        driver.SetParam(0, c.cornerHz);
        driver.SetParam(1, c.gainDb);
        driver.Initialize(1, 1);
        EXPECT_NEAR(ToDb(CurveGain(*filter, c.probeHz)), c.expectedDb, 1e-9);
    }
}

TEST(ShelfFiltersTest, ResponseFollowsThePrototype)
{
    const struct
    {
        bool isHighShelf;
        double cornerHz;
        double gainDb;
        double probeHz;
    } kCases[] = {
        {false, 100.0, 12.0, 20.0},   {false, 100.0, 12.0, 100.0},   {false, 100.0, 12.0, 400.0},
        {false, 10.0, -40.0, 25.0},   {false, 1000.0, 40.0, 3000.0}, {true, 2000.0, -12.0, 2000.0},
        {true, 2000.0, -12.0, 500.0}, {true, 2000.0, -12.0, 9000.0}, {true, 8000.0, 24.0, 16000.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.isHighShelf) + " " + std::to_string(c.cornerHz) + " " +
                     std::to_string(c.gainDb) + " " + std::to_string(c.probeHz));
        // One expected value serves two checks: the curve the filter reports and the level of a
        // sine actually sent through it.
        const double expected = PrototypeGain(ShelfPrototype(c.isHighShelf, c.gainDb), c.cornerHz,
                                              c.probeHz, kShelfFiltersSampleRate);
        const std::unique_ptr<CBiquadFilter> filter = ShelfFiltersMake(c.isHighShelf);
        CEffectTestDriver driver(*filter);
        driver.SetParam(0, c.cornerHz);
        driver.SetParam(1, c.gainDb);
        driver.Initialize(1, 1);
        // The tolerance is relative because the shelves range from -40 to 40 dB, so the linear
        // gains differ by orders of magnitude.
        EXPECT_NEAR(CurveGain(*filter, c.probeHz), expected, 1e-9 * expected);
        EXPECT_NEAR(ToDb(MeasureSineGain(driver, c.probeHz)), ToDb(expected), 0.01);
    }
}

TEST(ShelfFiltersTest, ZeroDecibelsPassesTheSignal)
{
    for (const bool isHighShelf : {false, true})
    {
        // 10 Hz is the lowest frequency the parameter accepts, where the coefficients are most
        // sensitive to rounding.
        for (const double cornerHz : {10.0, 500.0, 20000.0})
        {
            SCOPED_TRACE(std::to_string(isHighShelf) + " " + std::to_string(cornerHz));
            const std::unique_ptr<CBiquadFilter> filter = ShelfFiltersMake(isHighShelf);
            CEffectTestDriver driver(*filter);
            // The gain keeps its default. At 0 dB a is 1 and the numerator equals the denominator,
            // so the corner must not matter.
            driver.SetParam(0, cornerHz);
            driver.Initialize(1, 1);
            // A cosine starts at full level, so a filter that is not an identity would show its
            // transient from the first sample.
            driver.SetInputSignal([](int, int sample) { return std::cos(0.21f * float(sample)); });
            driver.Process(64);
            for (int sample = 0; sample < 64; ++sample)
                EXPECT_NEAR(driver.Output(0, sample), std::cos(0.21f * float(sample)), 1e-6);
        }
    }
}

TEST(ShelfFiltersTest, GainRampMultipliesTheRootAmplitudeByOneRatioPerSample)
{
    constexpr int kSamples = 40;
    constexpr double kEndDb = 40.0;
    CLowShelfFilter filter({1});
    CEffectTestDriver driver(filter);
    driver.SetParam(0, 300.0);
    driver.Initialize(1, 1);
    // Changed after Initialize, so the next block has to travel from the default gain to 40 dB
    // instead of starting there.
    driver.SetParam(1, kEndDb);
    driver.SetInputSignal([](int, int sample) { return sample == 0 ? 1.0f : 0.0f; });
    driver.Process(kSamples, true);

    const double w = 300.0 * 2.0 * std::numbers::pi / kShelfFiltersSampleRate;
    // r is the fourth root of the shelf gain, 10^(dB / 80). Forty decibels over 40 samples is 1 dB
    // per sample, so the ratio is 10^(1/80), about 1.029.
    const double ratio = std::pow(10.0, kEndDb / kSamples / 80.0);
    double r = 1.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    for (int sample = 0; sample < kSamples; ++sample)
    {
        Functions::BiquadCoefficients c;
        // The reference redesigns the filter before each sample. Sample 0 uses r = 1, sample n the
        // gain of n dB, and the last one 39 dB, since r is multiplied at the end of the loop.
        DesignLowShelf(w, r, c);
        const double x = sample == 0 ? 1.0 : 0.0;
        // The feedback terms are added, so the output coefficients already carry their negative
        // sign.
        const double y = c.inputCoeff0 * x + c.inputCoeff1 * x1 + c.inputCoeff2 * x2 +
                         c.outputCoeff1 * y1 + c.outputCoeff2 * y2;
        // Absolute up to an output of 1 and relative above it, as the driver returns floats.
        EXPECT_NEAR(driver.Output(0, sample), y, 1e-5 * std::max(1.0, std::abs(y))) << sample;
        // The older memory is written first; the other order would copy the new sample into both.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        r *= ratio;
    }
}

TEST(ShelfFiltersTest, ParametersAndProducts)
{
    const struct
    {
        bool isHighShelf;
        const char* name;
    } kCases[] = {{false, "Low Shelf Filter"}, {true, "High Shelf Filter"}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CBiquadFilter> filter = ShelfFiltersMake(c.isHighShelf);
        const IConstParamInfos& infos = filter->GetInputParamsInfo();
        // Stops here on a wrong count, as the lines below read entries 0 and 1.
        ASSERT_EQ(infos.GetCount(), 2);
        EXPECT_STREQ(infos.GetAt(0).GetName(), "Frequency");
        EXPECT_EQ(infos.GetAt(0).GetMin(), 10.0);
        EXPECT_EQ(infos.GetAt(0).GetDefault(), 500.0);
        EXPECT_STREQ(infos.GetAt(1).GetName(), "Gain");
        EXPECT_EQ(infos.GetAt(1).GetMin(), -40.0);
        EXPECT_EQ(infos.GetAt(1).GetMax(), 40.0);
        EXPECT_STREQ(filter->GetProductInfo()->GetName(), c.name);
        // The name read from the clone shows that copying through the base keeps the concrete
        // shelf.
        const std::unique_ptr<IFilter> clone(filter->Clone());
        EXPECT_STREQ(clone->GetProductInfo()->GetName(), c.name);
    }
}

} // namespace
} // namespace ShelfFiltersTests
} // namespace Mirren::Audio::DSP::Filters
