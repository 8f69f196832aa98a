// The sweep filter: the four responses against their closed forms at three resonances, the
// sweep's ends and its stop at 0.9 rad per sample, what a reset and a skip keep, and the "LFO"
// output.
#include "Mirren/Audio/DSP/Filters/SimpleAutoFilter.h"

#include "tests/Mirren/Audio/DSP/Filters/ModulationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleAutoFilterTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CollectOutput;
using Mirren::Testing::MeasureAmplitude;
using Mirren::Testing::ToDb;
using Mirren::Testing::UnitSine;

// The values are the indices passed to SetParam, so their order has to stay that of the filter's
// own parameter list.
enum SimpleAutoFilterParam
{
    kType,
    kFreq,
    kResonance,
    kDepth,
    kRate,
    kSyncRate,
    kSpread,
    kSync,
    kDephase,
    kGain,
};

constexpr double kSimpleAutoFilterSampleRate = CEffectTestDriver::kSampleRate;
// Measure collects blocks of this size, so the tests that call it pass the same size to
// Initialize.
constexpr int kSimpleAutoFilterBlock = 1000;

// The second-order sections of the four types, by their textbook transfer functions
// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (a0 + a1 z^-1 + a2 z^-2), before normalisation.
std::complex<double> Response(int type, double w0, double q, double w)
{
    // For the low-pass and high-pass, q is the usual quality factor. For the band-pass and notch
    // it multiplies instead, standing for 1 / (2Q), so a smaller q means a narrower band: 0.04
    // corresponds to a Q of 12.5.
    const double alpha = (type <= 1) ? std::sin(w0) / (2.0 * q) : std::sin(w0) * q;
    const double c = std::cos(w0);
    double b[3] = {};
    switch (type)
    {
    case 0:
        // Both zeros lie at z = -1, so the low-pass has gain 1 at 0 Hz and 0 at half the sample
        // rate. The high-pass below mirrors this with its zeros at z = 1.
        b[0] = (1.0 - c) / 2.0, b[1] = 1.0 - c, b[2] = (1.0 - c) / 2.0;
        break;
    case 1:
        b[0] = (1.0 + c) / 2.0, b[1] = -(1.0 + c), b[2] = (1.0 + c) / 2.0;
        break;
    case 2:
        // Gives gain 1 at w0 whatever alpha is, since numerator and denominator meet there.
        b[0] = alpha, b[1] = 0.0, b[2] = -alpha;
        break;
    default:
        // The zeros lie on the unit circle at w0 itself, so the notch cancels that frequency for
        // any q.
        b[0] = 1.0, b[1] = -2.0 * c, b[2] = 1.0;
        break;
    }
    const double a[3] = {1.0 + alpha, -2.0 * c, 1.0 - alpha};
    // z^-1 on the unit circle at w radians per sample. Dividing the two polynomials also cancels
    // the missing normalisation by a[0].
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    return (b[0] + b[1] * z1 + b[2] * z2) / (a[0] + a[1] * z1 + a[2] * z2);
}

struct CDesign
{
    double q;
    double gain; // before the output gain parameter
};

// The Part's table of q and output gain by type and resonance (0 to 1).
CDesign DesignFor(int type, double resonance)
{
    if (type <= 1)
    {
        // Resonance 0 gives q = 10^-0.15, about 0.708, and 1 gives 10. The gain falls as q rises,
        // from about 1 to 0.266, which holds back the resonant peak.
        const double q = std::pow(10.0, 1.15 * resonance - 0.15);
        return {q, 1.0 / std::sqrt(q * std::sqrt(2.0))};
    }
    // The band-pass takes half the notch's q, from 2 down to 0.04, while its gain climbs from 1 to
    // 3.16.
    if (type == 2)
        return {(4.0 - 3.92 * std::sqrt(resonance)) * 0.5, std::pow(10.0, resonance * 0.5)};
    return {4.0 - 3.92 * std::sqrt(resonance), 1.0};
}

double Measure(CEffectTestDriver& driver, double frequency)
{
    // Sixteen blocks give 16000 samples. The amplitude is taken over the last 6000, after the
    // filter has settled.
    const std::vector<float> out = CollectOutput(driver, 16, kSimpleAutoFilterBlock,
                                                 UnitSine(frequency, kSimpleAutoFilterSampleRate));
    return MeasureAmplitude(out, 10000, 6000, frequency, kSimpleAutoFilterSampleRate);
}

TEST(SimpleAutoFilterTest, DesignValuesFollowTheTable)
{
    const struct
    {
        // A double, as the parameter is, so that fractions and NaN can be sent; filterType is the
        // index the filter has to settle on.
        double type;
        double resonance;
        int filterType;
        double q;
        double outputGain;
    } kCases[] = {
        {0.0, 0.0, 0, std::pow(10.0, -0.15),
         1.0 / std::sqrt(std::pow(10.0, -0.15) * std::sqrt(2.0))},
        {1.0, 100.0, 1, 10.0, 1.0 / std::sqrt(10.0 * std::sqrt(2.0))},
        {2.0, 100.0, 2, 0.04, std::pow(10.0, 0.5)},
        {3.0, 0.0, 3, 4.0, 1.0},
        // Out of range types: nearest, limited to the list.
        {2.6, 0.0, 3, 4.0, 1.0},
        {-4.0, 0.0, 0, std::pow(10.0, -0.15),
         1.0 / std::sqrt(std::pow(10.0, -0.15) * std::sqrt(2.0))},
        {99.0, 0.0, 3, 4.0, 1.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0, 0, std::pow(10.0, -0.15),
         1.0 / std::sqrt(std::pow(10.0, -0.15) * std::sqrt(2.0))},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.resonance);
        CSimpleAutoFilter filter;
        CEffectTestDriver driver(filter);
        driver.SetParam(kType, c.type);
        driver.SetParam(kResonance, c.resonance);
        driver.Initialize();
        // Read straight after Initialize, with no audio processed. The output gain is the table's
        // alone, as the gain parameter is left at its default.
        EXPECT_EQ(filter.GetFilterType(), c.filterType);
        EXPECT_NEAR(filter.GetQ(), c.q, 1e-12);
        EXPECT_NEAR(filter.GetOutputGain(), c.outputGain, 1e-12);
    }
}

TEST(SimpleAutoFilterTest, StillSweepMatchesTheClosedForms)
{
    constexpr double kFreqHz = 1000.0;
    const double w0 = 2.0 * std::numbers::pi * kFreqHz / kSimpleAutoFilterSampleRate;
    for (int type = 0; type < 4; ++type)
    {
        for (const double resonance : {0.0, 50.0, 100.0})
        {
            for (const double frequency : {100.0, 450.0, 1000.0, 2300.0, 6000.0, 15000.0})
            {
                SCOPED_TRACE(testing::Message() << "type " << type << ", resonance " << resonance
                                                << ", " << frequency << " Hz");
                // A fresh filter per probe, so no memory of the previous tone leaks into the
                // measurement.
                CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
                CEffectTestDriver driver(filter);
                driver.SetParam(kType, type);
                driver.SetParam(kFreq, kFreqHz);
                driver.SetParam(kResonance, resonance);
                // With no depth the oscillator cannot move the cutoff, so w0 is constant and the
                // closed form applies.
                driver.SetParam(kDepth, 0.0);
                driver.SetParam(kGain, -3.0);
                driver.Initialize(-1, -1, kSimpleAutoFilterBlock);
                // The parameter is a percentage, the table takes 0 to 1.
                const CDesign design = DesignFor(type, resonance * 0.01);
                const double w = 2.0 * std::numbers::pi * frequency / kSimpleAutoFilterSampleRate;
                // Response, the table's gain and the -3 dB gain parameter, a factor of about
                // 0.708, multiply.
                const double expected = std::abs(Response(type, w0, design.q, w)) * design.gain *
                                        std::pow(10.0, -3.0 / 20.0);
                const double measured = Measure(driver, frequency);
                // Near 0 the logarithm turns tiny errors into many decibels, as with the notch
                // probed at its own 1000 Hz, so small levels are compared linearly.
                if (expected > 1e-3)
                    EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.01);
                else
                    EXPECT_NEAR(measured, expected, 1e-5);
            }
        }
    }
}

TEST(SimpleAutoFilterTest, NotchZeroSitsAtFreq)
{
    for (const double freq : {300.0, 1000.0, 4000.0})
    {
        SCOPED_TRACE(freq);
        CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
        CEffectTestDriver driver(filter);
        driver.SetParam(kType, 3.0);
        driver.SetParam(kFreq, freq);
        driver.SetParam(kDepth, 0.0);
        driver.Initialize(-1, -1, kSimpleAutoFilterBlock);
        // The bound is 80 dB below the unit input. Resonance stays at its default because the zero
        // does not depend on q.
        EXPECT_LT(Measure(driver, freq), 1e-4);
    }
}

TEST(SimpleAutoFilterTest, SweepEndsAtZeroAndTwiceFreqAndStopsAtTheLimit)
{
    // Sync on without a tempo holds the oscillator; Dephase 75 % reads its peak, 25 % its
    // trough. The low-pass then sits at twice Freq, or at 0 where it passes nothing.
    const struct
    {
        double freqHz;
        double dephase;
        // Twice 1000 Hz at 48000 Hz is 0.262 rad. Twice 5000 Hz would exceed the limit of 0.9 rad,
        // about 6875 Hz, so the cutoff has to stop there.
        double angle; // expected, radians per sample; 0 silences the low-pass
    } kCases[] = {
        {1000.0, 75.0, 2.0 * 2.0 * std::numbers::pi * 1000.0 / kSimpleAutoFilterSampleRate},
        {5000.0, 75.0, 0.9}, // twice would be 1.31
        {1000.0, 25.0, 0.0},
    };
    constexpr double kProbeHz = 1500.0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.freqHz << " Hz, dephase " << c.dephase);
        CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
        CEffectTestDriver driver(filter);
        driver.SetParam(kFreq, c.freqHz);
        driver.SetParam(kResonance, 50.0);
        // Full depth is what lets the sweep reach down to 0 and up to twice Freq.
        driver.SetParam(kDepth, 100.0);
        driver.SetParam(kSync, 1.0);
        driver.SetParam(kDephase, c.dephase);
        driver.Initialize(-1, -1, kSimpleAutoFilterBlock);
        const CDesign design = DesignFor(0, 0.5);
        const double w = 2.0 * std::numbers::pi * kProbeHz / kSimpleAutoFilterSampleRate;
        const double measured = Measure(driver, kProbeHz);
        if (c.angle == 0.0)
        {
            // An exact 0: at angle 0 the cosine is 1, so the low-pass's three numerator
            // coefficients vanish. Leaving the loop here also avoids the logarithm of 0.
            EXPECT_EQ(measured, 0.0);
            continue;
        }
        const double expected = std::abs(Response(0, c.angle, design.q, w)) * design.gain;
        EXPECT_NEAR(ToDb(measured), ToDb(expected), 0.01);
    }
}

TEST(SimpleAutoFilterTest, ResetKeepsCoefficientsAndSkipKeepsMemories)
{
    CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
    CEffectTestDriver driver(filter);
    driver.SetParam(kRate, 3.0);
    driver.Initialize(-1, -1, 256);
    driver.SetInputSignal(UnitSine(440.0, kSimpleAutoFilterSampleRate));
    driver.Process(256);
    // A copy, not a reference, as the calls below change the live channel.
    const CSimpleAutoFilter::Channel before = filter.GetChannels()[0];
    // Were the memory already 0, the check that the reset clears it would prove nothing.
    ASSERT_NE(before.y1, 0.0);

    // The tail is 0: silence is skipped at once, and the memories stay.
    driver.SetInputSignal([](int, int) { return 0.0f; });
    ASSERT_FALSE(driver.ProcessSilence(256));
    const CSimpleAutoFilter::Channel& skipped = filter.GetChannels()[0];
    EXPECT_EQ(skipped.x1, before.x1);
    EXPECT_EQ(skipped.y1, before.y1);
    EXPECT_EQ(skipped.y2, before.y2);
    // The oscillator runs on through skipped silence, so the sweep keeps its place in time.
    EXPECT_NE(skipped.lfo.phase, before.lfo.phase);

    filter.Reset();
    const CSimpleAutoFilter::Channel& reset = filter.GetChannels()[0];
    // The phase returns to 0 but the coefficients remain those of the last processed block.
    EXPECT_EQ(reset.coefficients, before.coefficients);
    EXPECT_EQ(reset.x1, 0.0);
    EXPECT_EQ(reset.y1, 0.0);
    EXPECT_EQ(reset.lfo.phase, 0.0);
}

TEST(SimpleAutoFilterTest, LFOOutputFollowsTheOscillator)
{
    CSimpleAutoFilter filter(CSimpleAutoFilter::Config{1});
    CEffectTestDriver driver(filter);
    driver.SetParam(kRate, 5.0);
    driver.Initialize(-1, -1, 2400);
    // The output value is published by this call, so it comes before each read. A fresh oscillator
    // sits at its middle, 50.
    filter.DispatchOutputUpdate();
    EXPECT_NEAR(filter.GetSecondOutputParamsValues().GetAt(0), 50.0, 1e-6);
    // At 5 Hz a period is 9600 samples, so 2400 are a quarter of it and bring the sine to its
    // peak, 100.
    driver.Process(2400);
    filter.DispatchOutputUpdate();
    EXPECT_NEAR(filter.GetSecondOutputParamsValues().GetAt(0), 100.0, 1e-4);

    CSimpleAutoFilter empty(CSimpleAutoFilter::Config{1});
    CEffectTestDriver emptyDriver(empty);
    // With no channels there is no oscillator to read, and the output rests at the middle.
    emptyDriver.Initialize(0, 0);
    empty.DispatchOutputUpdate();
    EXPECT_EQ(empty.GetSecondOutputParamsValues().GetAt(0), 50.0);
}

} // namespace
} // namespace SimpleAutoFilterTests
} // namespace Mirren::Audio::DSP::Filters
