// The frequency shifter: the shifted frequency and its suppressed image at several rates, the
// ring modulator, the high-pass filters faded in against folding, the oversampling by rate, the
// dry path, the spread and the lock of the channels' oscillators.
#include "Mirren/Audio/DSP/Filters/SimpleFrequencyShifter.h"

#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Mirren/Audio/DSP/Filters/PitchTestSupport.h"
#include "tests/Support/EffectChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimpleFrequencyShifterTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSpectrum;
using Mirren::Testing::PatternSignal;
using Mirren::Testing::RenderOutputs;
using Mirren::Testing::Sine;

// Positions in the shifter's input parameter list, used by SetParam, so they must keep the
// shifter's own order.
enum SimpleFrequencyShifterParam
{
    kMode,
    kShift,
    kSpread,
    kMix,
    kGain,
};

constexpr double kSimpleFrequencyShifterPi = std::numbers::pi;

// |H| of a designed cascade at w radians per sample.
double Magnitude(const Algorithm::ButterworthFilterProc<double>& filter, double w)
{
    // This stands for a delay of one sample, hence the negative angle.
    const std::complex<double> z1 = std::polar(1.0, -w);
    const std::complex<double> z2 = z1 * z1;
    std::complex<double> h = 1.0;
    for (int k = 0; k < filter.GetSectionsCount(); ++k)
    {
        const auto& c = filter.GetSection(k);
        // The sections run in series, so their responses multiply, and a filter without sections
        // gives 1. The feedback coefficients c3 and c4 are stored with the sign they have when
        // added to the output, which is why they are subtracted in the denominator.
        h *= (c.c0 + c.c1 * z1 + c.c2 * z2) / (1.0 - c.c3 * z1 - c.c4 * z2);
    }
    return std::abs(h);
}

// The 12th-order Butterworth high-pass of the bilinear design, cutoff wc, at w.
double ClosedForm(double wc, double w)
{
    // The exponent is twice the order of 12. The tangents account for the frequency warping of the
    // bilinear transform. At w = wc the ratio is 1 and the result is √0.5, while below the cutoff
    // the ratio exceeds 1 and the result falls quickly.
    return 1.0 / std::sqrt(1.0 + std::pow(std::tan(wc / 2.0) / std::tan(w / 2.0), 24.0));
}

TEST(SimpleFrequencyShifterTest, ShiftsASineAndSuppressesItsImageAtEveryRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        for (double shift : {100.0, -100.0})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, shift " << shift);
            CSimpleFrequencyShifter shifter(1);
            CEffectTestDriver driver(shifter);
            driver.SetParam(kShift, shift);
            driver.Initialize(-1, -1, 256, -1, rate);
            // The first 0.1 s is left out of the spectrum so that the filters' onset does not blur
            // the measured levels.
            const int settle = static_cast<int>(rate * 0.1);
            const int measured = 16384;
            const auto out = RenderOutputs(driver, settle + measured, Sine(1000.0, rate));
            const CSpectrum spectrum(out[0], settle, measured, rate);
            // The wanted tone and its image lie on opposite sides of 1000 Hz: a shift of 100 gives
            // 1100 and an image at 900, and −100 swaps them.
            const double shifted = 1000.0 + shift;
            EXPECT_NEAR(spectrum.PeakFrequency(500.0, 2000.0), shifted, shifted * 0.01);
            EXPECT_NEAR(spectrum.LevelAt(shifted), 0.5, 0.05);
            // The image has to be at least 40 dB below the wanted tone. The two are 200 Hz apart,
            // while 16384 samples resolve about 3 Hz at 48 kHz, so one does not spill into the
            // other's reading.
            EXPECT_LT(spectrum.LevelAt(1000.0 - shift), spectrum.LevelAt(shifted) * 0.01);
        }
    }
}

TEST(SimpleFrequencyShifterTest, RingAtZeroHertzDoublesEverySample)
{
    CFrequencyShiftChannel channel;
    channel.ringAmount = 1.0;
    // The fixed seed gives the same inputs on each run, so a failing sample number can be found
    // again.
    std::minstd_rand generator(7);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n = 0; n < 4000; ++n)
    {
        const double u = value(generator);
        // Exact equality is fair on the expected side, since doubling a binary floating-point
        // number does not round it. The channel's own steps must not leave a rounding error
        // either.
        ASSERT_EQ(channel.WeaverStep(u), 2.0 * u) << n;
    }
}

TEST(SimpleFrequencyShifterTest, NoShiftPassesTheInputBandLimited)
{
    CSimpleFrequencyShifter shifter(1);
    CEffectTestDriver driver(shifter);
    driver.Initialize();
    // With targets of 0 both high-pass filters stay faded out, so the tone reaches the spectrum
    // without their effect.
    EXPECT_EQ(shifter.GetChannels()[0].preTarget, 0.0);
    EXPECT_EQ(shifter.GetChannels()[0].postTarget, 0.0);
    const auto out = RenderOutputs(driver, 4096 + 16384, Sine(1000.0, 48000.0));
    const CSpectrum spectrum(out[0], 4096, 16384, 48000.0);
    EXPECT_NEAR(spectrum.LevelAt(1000.0), 0.5, 0.01);
    EXPECT_NEAR(spectrum.PeakFrequency(200.0, 20000.0), 1000.0, 10.0);
}

// In mode 0 a downward shift calls for the filter before the shifter, and an upward one for the
// filter after it. Mode 1 uses neither, whatever the shift.
TEST(SimpleFrequencyShifterTest, HighPassFiltersFadeInAgainstFoldingOnlyWhenShifting)
{
    const struct
    {
        double mode;
        double shift;
        bool pre;
        bool post;
    } kCases[] = {
        {0.0, -100.0, true, false}, {0.0, 100.0, false, true}, {1.0, -100.0, false, false},
        {1.0, 100.0, false, false}, {0.0, 0.0, false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.shift);
        CSimpleFrequencyShifter shifter(1);
        CEffectTestDriver driver(shifter);
        driver.Initialize();
        // The parameters are set after Initialize, so the fade starts from the unshifted state
        // with both amounts at 0.
        driver.SetParam(kMode, c.mode);
        driver.SetParam(kShift, c.shift);
        // Ten milliseconds of crossfade.
        driver.Process(480);
        const CFrequencyShiftChannel& channel = shifter.GetChannels()[0];
        EXPECT_EQ(channel.preTarget, c.pre ? 1.0 : 0.0);
        EXPECT_EQ(channel.postTarget, c.post ? 1.0 : 0.0);
        // The amount closes nine tenths of the distance to its target in these 480 samples, going
        // from 0 to 0.9, so it is expected to be near the target and not on it.
        EXPECT_NEAR(channel.preAmount, c.pre ? 0.9 : 0.0, 1e-6);
        EXPECT_NEAR(channel.postAmount, c.post ? 0.9 : 0.0, 1e-6);
    }
}

TEST(SimpleFrequencyShifterTest, HighPassCutoffsFollowTheShiftAtAnyRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        SCOPED_TRACE(rate);
        CSimpleFrequencyShifter shifter(1);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kShift, 100.0);
        driver.Initialize(-1, -1, 256, -1, rate);
        const CFrequencyShiftChannel& channel = shifter.GetChannels()[0];
        // Both cutoffs are expressed per sample at the host's rate, even at the rates where the
        // shifter oversamples, because the filters run outside the oversampled part. The shift of
        // 100 Hz gives 1.3 × 100 + 10 = 140 Hz for the first filter and 115 Hz for the second.
        const double pre = 2.0 * kSimpleFrequencyShifterPi * 140.0 / rate;
        const double post = 2.0 * kSimpleFrequencyShifterPi * 115.0 / rate;
        // Half power is 20 × log10(√0.5) = −3.0103 dB, the defining level of a Butterworth cutoff.
        EXPECT_NEAR(20.0 * std::log10(Magnitude(channel.preFilter, pre)), -3.0103, 1e-3);
        EXPECT_NEAR(20.0 * std::log10(Magnitude(channel.postFilter, post)), -3.0103, 1e-3);
        // One point on the curve would not reveal a wrong order, so the slope is compared as well.
        // At half the cutoff a filter of order 12 is already about 72 dB down.
        for (double w : {0.5 * post, 0.9 * post, 2.0 * post, 10.0 * post})
            EXPECT_NEAR(Magnitude(channel.postFilter, w), ClosedForm(post, w), 1e-9) << w;
    }
}

TEST(SimpleFrequencyShifterTest, CutoffsStayBelowNyquistAtLowRates)
{
    CSimpleFrequencyShifter shifter(1);
    CEffectTestDriver driver(shifter);
    // Only the first filter's cutoff is checked here. The request would be 2610 Hz, and the limit
    // is 0.499 × 4000 = 1996 Hz.
    driver.SetParam(kShift, -2000.0);
    driver.Initialize(-1, -1, 256, -1, 4000.0);
    const CFrequencyShiftChannel& channel = shifter.GetChannels()[0];
    // 1.3 × 2000 + 10 Hz would be above the 2 kHz Nyquist frequency: held at 0.499 × the rate.
    const double limit = 2.0 * kSimpleFrequencyShifterPi * 0.499;
    EXPECT_NEAR(Magnitude(channel.preFilter, limit), std::sqrt(0.5), 1e-6);
    // Two seconds of noise would drive an unstable filter far beyond the limit of 8. A result that
    // is not a number fails too, since comparing it is false.
    const auto out = RenderOutputs(driver, 8000, Mirren::Testing::CNoise());
    for (double v : out[0])
        ASSERT_LT(std::fabs(v), 8.0);
}

TEST(SimpleFrequencyShifterTest, OversamplesOnlyBelow88Kilohertz)
{
    // The step is a quarter turn plus the shift at the internal rate. One stage doubles that rate,
    // which cancels the 2 in 2π, so the rows for 48 kHz and 96 kHz give the same step of about
    // 1.5904. The 88 kHz row shows that the boundary itself is not oversampled.
    const struct
    {
        double rate;
        int stages;
        double step;
    } kCases[] = {
        {48000.0, 1, kSimpleFrequencyShifterPi / 2.0 + kSimpleFrequencyShifterPi * 300.0 / 48000.0},
        {44100.0, 1, kSimpleFrequencyShifterPi / 2.0 + kSimpleFrequencyShifterPi * 300.0 / 44100.0},
        {96000.0, 0,
         kSimpleFrequencyShifterPi / 2.0 + 2.0 * kSimpleFrequencyShifterPi * 300.0 / 96000.0},
        {88000.0, 0,
         kSimpleFrequencyShifterPi / 2.0 + 2.0 * kSimpleFrequencyShifterPi * 300.0 / 88000.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.rate);
        CSimpleFrequencyShifter shifter(1);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kShift, 300.0);
        driver.Initialize(-1, -1, 256, -1, c.rate);
        EXPECT_EQ(shifter.GetOversampler().GetActiveStages(), c.stages);
        EXPECT_NEAR(shifter.GetChannels()[0].shiftStep, c.step, 1e-12);
    }
}

TEST(SimpleFrequencyShifterTest, NoMixIsTheInputTimesTheGain)
{
    for (double gainDb : {0.0, -6.5})
    {
        CSimpleFrequencyShifter shifter(2);
        CEffectTestDriver driver(shifter);
        // A real shift is set so that sound leaking from the shifted path would differ from the
        // input.
        driver.SetParam(kShift, 250.0);
        driver.SetParam(kMix, 0.0);
        driver.SetParam(kGain, gainDb);
        driver.Initialize();
        const auto out = RenderOutputs(driver, 2048, PatternSignal);
        const double gain = Math::FunctionsLibrary::FromdB(gainDb);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int n = 0; n < 2048; ++n)
            {
                // The expected value is rounded to float after the multiplication by the gain,
                // about 0.473 for −6.5 dB, and must then match exactly.
                ASSERT_EQ(static_cast<float>(out[static_cast<size_t>(channel)][n]),
                          static_cast<float>(PatternSignal(channel, n) * gain))
                    << channel << " " << n;
            }
        }
    }
}

TEST(SimpleFrequencyShifterTest, SpreadShiftsAStereoPairApart)
{
    CSimpleFrequencyShifter shifter(2);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kShift, 200.0);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    const auto out = RenderOutputs(driver, 4800 + 16384, Sine(1000.0, 48000.0));
    // At full spread the second channel shifts by the same amount the other way: 1000 + 200 on the
    // first and 1000 − 200 on the second.
    EXPECT_NEAR(CSpectrum(out[0], 4800, 16384, 48000.0).PeakFrequency(500.0, 2000.0), 1200.0, 12.0);
    EXPECT_NEAR(CSpectrum(out[1], 4800, 16384, 48000.0).PeakFrequency(500.0, 2000.0), 800.0, 8.0);
    // A lock amount of 1 means the oscillators run freely, with nothing pulling their phases
    // together.
    EXPECT_EQ(shifter.GetLockAmount(), 1.0);
}

TEST(SimpleFrequencyShifterTest, WithoutSpreadTheShiftOscillatorsFallIntoPhase)
{
    CSimpleFrequencyShifter shifter(2);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kShift, 200.0);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    // Not a whole number of cycles of the ±200 Hz difference.
    (void)RenderOutputs(driver, 4700, PatternSignal, 470);
    // The remainder brings the difference into −π to π, so phases a whole turn apart count as
    // equal.
    const auto difference = [&shifter]
    {
        return std::fabs(std::remainder(shifter.GetChannels()[1].shiftPhase -
                                            shifter.GetChannels()[0].shiftPhase,
                                        2.0 * kSimpleFrequencyShifterPi));
    };
    // The channels run 400 Hz apart, so 4700 samples make about 39.17 cycles and leave a clear
    // difference. After 4800 samples it would be exactly 40 cycles, and there would be nothing to
    // pull together.
    EXPECT_GT(difference(), 1e-3);
    driver.SetParam(kSpread, 0.0);
    driver.Process(480);
    // Once the spread is 0, the lock amount shrinks to a tenth every 10 ms: 1, then 0.1, then
    // 0.01. The ratio of the two readings checks that the fall is exponential and not linear.
    const double after10 = shifter.GetLockAmount();
    driver.Process(480);
    const double after20 = shifter.GetLockAmount();
    EXPECT_NEAR(after10, 0.1, 1e-6);
    EXPECT_NEAR(after20 / after10, 0.1, 1e-6);
    for (int block = 0; block < 10; ++block)
        driver.Process(480);
    // Twelve blocks have passed since the spread was removed, so the lock amount should be about
    // 1e-12, and the remaining phase difference shrinks with it.
    EXPECT_LT(difference(), 1e-9);
}

} // namespace
} // namespace SimpleFrequencyShifterTests
} // namespace Mirren::Audio::DSP::Filters
