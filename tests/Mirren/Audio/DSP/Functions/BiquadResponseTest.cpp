// The gain and phase curves of second-order sections against closed forms: the analog prototypes
// of the bilinear designs at every frequency, their exact values at DC, at the corner and at the
// Nyquist frequency, and the section itself run on a sine.
#include "Mirren/Audio/DSP/Functions/BiquadGain.h"
#include "Mirren/Audio/DSP/Functions/BiquadPhaseShift.h"

#include "SectionDesigns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>

namespace
{

using Mirren::Audio::DSP::Functions::BiquadCoefficients;
using Mirren::Audio::DSP::Functions::CBiquadGain;
using Mirren::Audio::DSP::Functions::CBiquadPhaseShift;
using namespace Mirren::Audio::DSP::Functions::Testing;

constexpr double kCornerHz = 1000.0;
// Chosen away from 1 so that the corner gain of the low-pass and the high-pass, which equals Q,
// cannot be mistaken for unity.
constexpr double kQ = 2.0;
constexpr double kGainDb = 9.0;
// A = 10^(9 / 40): the shelves reach A² at their far end and A at the corner; the peak A².
const double kA = std::pow(10.0, kGainDb / 40.0);
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Exact expectations for one design, with gains as linear factors. A positive lag means that the
// output comes later than the input.
struct SSecondOrderCase
{
    const char* name;
    SecondOrderKind kind;
    double dcGain;
    double cornerGain;
    double nyquistGain;
    // The shelves carry NaN as well, although their corner gain is not 0; the phase test at the
    // corner passes over such rows.
    double cornerPhaseLagTurns; // NaN where the corner gain is 0 and no phase exists
};

// At the corner s = j, so the low-pass 1 / (s² + s/Q + 1) becomes Q/j: gain Q and a quarter turn
// of lag. The high-pass has s² on top, which turns this into a quarter turn of lead, written
// -0.25.
const SSecondOrderCase kSecondOrderCases[] = {
    {"low-pass", SecondOrderKind::LowPass, 1.0, kQ, 0.0, 0.25},
    {"high-pass", SecondOrderKind::HighPass, 0.0, kQ, 1.0, -0.25},
    {"band-pass", SecondOrderKind::BandPass, 0.0, 1.0, 0.0, 0.0},
    {"notch", SecondOrderKind::Notch, 1.0, 0.0, 1.0, kNaN},
    {"all-pass", SecondOrderKind::AllPass, 1.0, 1.0, 1.0, 0.5},
    {"peak", SecondOrderKind::Peak, 1.0, kA* kA, 1.0, 0.0},
    {"low shelf", SecondOrderKind::LowShelf, kA* kA, kA, 1.0, kNaN},
    {"high shelf", SecondOrderKind::HighShelf, 1.0, kA, kA* kA, kNaN},
};

[[nodiscard]] BiquadCoefficients Design(const SSecondOrderCase& c)
{
    return DesignSecondOrder(c.kind, kCornerHz, kQ, kGainDb);
}

TEST(BiquadResponseTest, GainAtDcCornerAndNyquist)
{
    for (const auto& c : kSecondOrderCases)
    {
        SCOPED_TRACE(c.name);
        const CBiquadGain gain(Design(c), kInverseSampleRate);
        EXPECT_NEAR(gain.Evaluate(0.0), c.dcGain, 1e-12);
        EXPECT_NEAR(gain.Evaluate(kCornerHz), c.cornerGain, 1e-9);
        EXPECT_NEAR(gain.Evaluate(kNyquistHz), c.nyquistGain, 1e-12);
    }
}

TEST(BiquadResponseTest, PhaseLagAtTheCorner)
{
    for (const auto& c : kSecondOrderCases)
    {
        // A comparison with NaN is false, so without this skip such a row would fail.
        if (std::isnan(c.cornerPhaseLagTurns))
            continue;
        SCOPED_TRACE(c.name);
        const CBiquadPhaseShift phase(Design(c), kInverseSampleRate);
        const double turns = phase.Evaluate(kCornerHz);
        EXPECT_GT(turns, -1.0);
        EXPECT_LT(turns, 1.0);
        // Lags of 0.5 and -0.5 turns are the same phase, as at the corner of the all-pass, so the
        // values are compared through TurnsDistance and not by subtraction.
        EXPECT_LT(TurnsDistance(turns, c.cornerPhaseLagTurns), 1e-9) << turns;
    }
}

TEST(BiquadResponseTest, GainAndPhaseFollowTheAnalogPrototypeAcrossTheBand)
{
    // 999 Hz lies just beside the corner, where the notch is almost 0 but still has a phase; the
    // corner itself is left out.
    const double kFrequenciesHz[] = {20.0, 100.0, 440.0, 999.0, 2500.0, 7000.0, 15000.0, 23000.0};
    for (const auto& c : kSecondOrderCases)
    {
        const CBiquadGain gain(Design(c), kInverseSampleRate);
        const CBiquadPhaseShift phase(Design(c), kInverseSampleRate);
        for (const double frequencyHz : kFrequenciesHz)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(frequencyHz) + " Hz");
            // The bilinear transform bends the frequency axis, so the prototype is evaluated at
            // the warped frequency relative to the corner and not at the plain ratio of the two.
            const Complex s(0.0, WarpedFrequency(frequencyHz, kCornerHz));
            const Complex expected = SecondOrderPrototype(c.kind, s, kQ, kA);
            // The tolerance is relative for gains above 1 and absolute below, so it does not
            // shrink to nothing where the response nears 0.
            EXPECT_NEAR(gain.Evaluate(frequencyHz), std::abs(expected),
                        1e-9 * std::max(1.0, std::abs(expected)));
            EXPECT_LT(TurnsDistance(phase.Evaluate(frequencyHz), PhaseLagTurns(expected)), 1e-9);
        }
    }
}

// Steady-state amplitude and phase lag of the section y[n] = b0·x[n] + b1·x[n−1] + b2·x[n−2] +
// a1·y[n−1] + a2·y[n−2] driven by sin(ωn), measured over a whole number of periods.
struct SMeasured
{
    double gain = 0.0;
    double phaseLagTurns = 0.0;
};

// Runs the recursion from rest, drops the first second so that the transient dies away, then
// correlates the output with the sine and cosine of the same frequency.
[[nodiscard]] SMeasured RunSection(const BiquadCoefficients& k, double frequencyHz)
{
    constexpr int kSettleSamples = 48000;
    constexpr int kMeasuredSamples = 48000; // one second: whole periods of every test frequency
    const double omega = 2.0 * std::numbers::pi * frequencyHz / kSampleRateHz;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
    double sineSum = 0.0;
    double cosineSum = 0.0;
    for (int n = 0; n < kSettleSamples + kMeasuredSamples; ++n)
    {
        const double x = std::sin(omega * n);
        const double y = k.inputCoeff0 * x + k.inputCoeff1 * x1 + k.inputCoeff2 * x2 +
                         k.outputCoeff1 * y1 + k.outputCoeff2 * y2;
        // The older value is overwritten first; in the other order both delays would hold the
        // newest sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        if (n < kSettleSamples)
            continue;
        sineSum += y * std::sin(omega * n);
        cosineSum += y * std::cos(omega * n);
    }
    // y = G·sin(ωn − φ) = G·cos φ·sin ωn − G·sin φ·cos ωn.
    const double inPhase = 2.0 * sineSum / kMeasuredSamples;
    const double quadrature = -2.0 * cosineSum / kMeasuredSamples;
    // The angle lies within half a turn either way. A delay of a quarter period gives in-phase 0
    // and quadrature G, which is 0.25.
    return {std::hypot(inPhase, quadrature),
            std::atan2(quadrature, inPhase) / (2.0 * std::numbers::pi)};
}

// The curves must describe the section as the filters run it, feedback added: a sign slip in the
// denominator would still pass closed forms written with the same slip.
TEST(BiquadResponseTest, CurvesMatchTheSectionRunOnASine)
{
    const double kFrequenciesHz[] = {250.0, 1000.0, 3000.0, 12000.0};
    for (const auto& c : kSecondOrderCases)
    {
        const BiquadCoefficients coefficients = Design(c);
        const CBiquadGain gain(coefficients, kInverseSampleRate);
        const CBiquadPhaseShift phase(coefficients, kInverseSampleRate);
        for (const double frequencyHz : kFrequenciesHz)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(frequencyHz) + " Hz");
            const SMeasured measured = RunSection(coefficients, frequencyHz);
            EXPECT_NEAR(gain.Evaluate(frequencyHz), measured.gain, 1e-6);
            // At the notch's corner of 1000 Hz almost no output is left and its angle would be
            // rounding noise, so the phase is checked only where there is a signal.
            if (measured.gain > 1e-3)
            {
                EXPECT_LT(TurnsDistance(phase.Evaluate(frequencyHz), measured.phaseLagTurns), 1e-6);
            }
        }
    }
}

TEST(BiquadResponseTest, AboveNyquistGainHoldsTheNyquistValueAndPhaseIsZero)
{
    // A shelf of -6 dB has a Nyquist gain of about 0.5, so a held value cannot be confused with a
    // fallback of 1 or 0.
    const BiquadCoefficients coefficients =
        DesignSecondOrder(SecondOrderKind::HighShelf, 3000.0, 0.7, -6.0);
    const CBiquadGain gain(coefficients, kInverseSampleRate);
    const CBiquadPhaseShift phase(coefficients, kInverseSampleRate);
    for (const double frequencyHz : {24000.001, 30000.0, 96000.0, 1e9})
    {
        SCOPED_TRACE(frequencyHz);
        EXPECT_EQ(gain.Evaluate(frequencyHz), gain.Evaluate(kNyquistHz));
        EXPECT_EQ(phase.Evaluate(frequencyHz), 0.0);
    }
    // Shows that the phase is not simply 0 at all frequencies, which would satisfy the loop above.
    EXPECT_NE(phase.Evaluate(20000.0), 0.0);
}

TEST(BiquadResponseTest, DefaultSectionIsTheIdentity)
{
    const CBiquadGain gain;
    const CBiquadPhaseShift phase;
    for (const double frequencyHz : {0.0, 20.0, 1000.0, 24000.0, 1e6})
    {
        SCOPED_TRACE(frequencyHz);
        EXPECT_EQ(gain.Evaluate(frequencyHz), 1.0);
        EXPECT_EQ(phase.Evaluate(frequencyHz), 0.0);
    }
    // With the first input coefficient 1 and the rest 0 the output equals the input, so the curves
    // stay exact even with an inverse sample rate of 0.
    EXPECT_EQ(gain.GetCoefficients(), (BiquadCoefficients{1.0, 0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(gain.GetInverseSampleRate(), 0.0);
}

// One sample of delay: unit gain everywhere, and a lag that grows linearly to half a turn.
TEST(BiquadResponseTest, PureDelayHasUnitGainAndLinearPhaseLag)
{
    // The second entry weights x[n-1], so y[n] = x[n-1].
    const BiquadCoefficients delay{0.0, 1.0, 0.0, 0.0, 0.0};
    const CBiquadGain gain(delay, kInverseSampleRate);
    const CBiquadPhaseShift phase(delay, kInverseSampleRate);
    for (const double frequencyHz : {0.0, 100.0, 6000.0, 12000.0, 23999.0, 24000.0, 50000.0})
    {
        SCOPED_TRACE(frequencyHz);
        EXPECT_NEAR(gain.Evaluate(frequencyHz), 1.0, 1e-15);
    }
    // The lag in turns is the frequency divided by the sample rate: 6000 / 48000 = 0.125.
    EXPECT_NEAR(phase.Evaluate(6000.0), 0.125, 1e-12);
    EXPECT_NEAR(phase.Evaluate(12000.0), 0.25, 1e-12);
    EXPECT_NEAR(phase.Evaluate(kNyquistHz), 0.5, 1e-12);
}

TEST(BiquadResponseTest, CoefficientSetterReportsOnlyRealChanges)
{
    CBiquadGain gain;
    const BiquadCoefficients lowPass = DesignSecondOrder(SecondOrderKind::LowPass, 500.0, 0.7, 0.0);
    EXPECT_TRUE(gain.SetCoefficients(lowPass));
    EXPECT_FALSE(gain.SetCoefficients(lowPass));
    BiquadCoefficients changed = lowPass;
    // Moves one coefficient to the neighbouring double, the smallest change possible, so the
    // setter must compare exactly and not within a tolerance.
    changed.outputCoeff2 = std::nextafter(changed.outputCoeff2, 1.0);
    EXPECT_TRUE(gain.SetCoefficients(changed));
    EXPECT_EQ(gain.GetCoefficients(), changed);
    // The default inverse rate is 0, so it must be set before the curve can tell DC from the
    // Nyquist frequency; the low-pass then shows 1 and 0 there.
    gain.SetInverseSampleRate(kInverseSampleRate);
    EXPECT_NEAR(gain.Evaluate(0.0), 1.0, 1e-9);
    EXPECT_NEAR(gain.Evaluate(kNyquistHz), 0.0, 1e-9);
}

TEST(BiquadResponseTest, ClonesAreIndependentCopiesOfTheirClass)
{
    CBiquadPhaseShift original(DesignSecondOrder(SecondOrderKind::AllPass, 2000.0, 1.0, 0.0),
                               kInverseSampleRate);
    const double before = original.Evaluate(1500.0);
    const std::unique_ptr<Mirren::Math::IFunction> clone(original.Clone());
    // The cast through the interface pointer checks that the clone kept its derived class; the
    // assertion stops the test before a null clone could be used.
    ASSERT_NE(dynamic_cast<CBiquadPhaseShift*>(clone.get()), nullptr);
    // Changing the original after cloning would alter the clone's value as well if the two shared
    // their state.
    original.SetInverseSampleRate(0.0);
    EXPECT_EQ(clone->Evaluate(1500.0), before);
    EXPECT_STREQ(clone->GetTypeId(), CBiquadPhaseShift::kClassId);
}

} // namespace
