// The gain and phase curves of first-order sections against the analog prototypes of their
// bilinear designs, and their exact values at DC, at the corner and at the Nyquist frequency.
#include "Mirren/Audio/DSP/Functions/MonoQuadGain.h"
#include "Mirren/Audio/DSP/Functions/MonoQuadPhaseShift.h"

#include "SectionDesigns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace
{

using Mirren::Audio::DSP::Functions::CMonoQuadGain;
using Mirren::Audio::DSP::Functions::CMonoQuadPhaseShift;
using Mirren::Audio::DSP::Functions::SMonoQuadCoefficients;
using namespace Mirren::Audio::DSP::Functions::Testing;

constexpr double kMonoQuadResponseCornerHz = 2000.0;
// The −3 dB gain, about 0.7071. It is computed at start-up, so it has to be defined above
// kFirstOrderCases, which copies it: within one source file such variables are initialised in
// order of definition.
const double kHalfPower = std::sqrt(0.5);

struct SFirstOrderCase
{
    const char* name;
    FirstOrderKind kind;
    double dcGain;
    double cornerGain;
    double nyquistGain;
    // Lag counts as positive, in whole turns. At the corner s = i: the low-pass 1 / (1 + i) lags
    // by 45° or 0.125, the high-pass i / (1 + i) leads by as much, and the all-pass (1 − i) / (1 +
    // i) = −i lags by a quarter turn.
    double cornerPhaseLagTurns;
};

const SFirstOrderCase kFirstOrderCases[] = {
    {"low-pass", FirstOrderKind::LowPass, 1.0, kHalfPower, 0.0, 0.125},
    {"high-pass", FirstOrderKind::HighPass, 0.0, kHalfPower, 1.0, -0.125},
    {"all-pass", FirstOrderKind::AllPass, 1.0, 1.0, 1.0, 0.25},
};

TEST(MonoQuadResponseTest, GainAndPhaseAtDcCornerAndNyquist)
{
    for (const auto& c : kFirstOrderCases)
    {
        SCOPED_TRACE(c.name);
        const SMonoQuadCoefficients coefficients =
            DesignFirstOrder(c.kind, kMonoQuadResponseCornerHz);
        const CMonoQuadGain gain(coefficients, kInverseSampleRate);
        const CMonoQuadPhaseShift phase(coefficients, kInverseSampleRate);
        EXPECT_NEAR(gain.Evaluate(0.0), c.dcGain, 1e-12);
        EXPECT_NEAR(gain.Evaluate(kMonoQuadResponseCornerHz), c.cornerGain, 1e-12);
        EXPECT_NEAR(gain.Evaluate(kNyquistHz), c.nyquistGain, 1e-12);
        // The phase is compared at the corner only, since a response of 0, as the high-pass has at
        // DC, has no angle. Turns of 0.875 and −0.125 mean the same angle, so the raw value is
        // bounded separately from the distance check.
        const double turns = phase.Evaluate(kMonoQuadResponseCornerHz);
        EXPECT_GT(turns, -1.0);
        EXPECT_LT(turns, 1.0);
        EXPECT_LT(TurnsDistance(turns, c.cornerPhaseLagTurns), 1e-12) << turns;
    }
}

TEST(MonoQuadResponseTest, GainAndPhaseFollowTheAnalogPrototypeAcrossTheBand)
{
    const double kFrequenciesHz[] = {20.0, 300.0, 1999.0, 5000.0, 11000.0, 21000.0};
    for (const auto& c : kFirstOrderCases)
    {
        const SMonoQuadCoefficients coefficients =
            DesignFirstOrder(c.kind, kMonoQuadResponseCornerHz);
        const CMonoQuadGain gain(coefficients, kInverseSampleRate);
        const CMonoQuadPhaseShift phase(coefficients, kInverseSampleRate);
        for (const double frequencyHz : kFrequenciesHz)
        {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(frequencyHz) + " Hz");
            // The digital section at this frequency must equal its analog prototype at s = iΩ,
            // with Ω = 1 at the corner. One complex value then serves both curves: its magnitude
            // for the gain, its angle for the lag.
            const Complex s(0.0, WarpedFrequency(frequencyHz, kMonoQuadResponseCornerHz));
            const Complex expected = FirstOrderPrototype(c.kind, s);
            EXPECT_NEAR(gain.Evaluate(frequencyHz), std::abs(expected), 1e-12);
            EXPECT_LT(TurnsDistance(phase.Evaluate(frequencyHz), PhaseLagTurns(expected)), 1e-12);
        }
    }
}

// A one-pole smoother y[n] = (1 − p)·x[n] + p·y[n−1]: |H| = (1 − p) / |1 − p·e^{iω}|, which is 1
// at DC and (1 − p) / (1 + p) at the Nyquist frequency. A subtracted feedback term would swap them.
TEST(MonoQuadResponseTest, FeedbackIsAddedAsInTheSection)
{
    constexpr double kPole = 0.9;
    // The third coefficient is the feedback, added with its own sign. At DC this gives 0.1 / (1 −
    // 0.9) = 1 and at Nyquist 0.1 / 1.9 ≈ 0.053.
    const CMonoQuadGain gain({1.0 - kPole, 0.0, kPole}, kInverseSampleRate);
    EXPECT_NEAR(gain.Evaluate(0.0), 1.0, 1e-12);
    EXPECT_NEAR(gain.Evaluate(kNyquistHz), (1.0 - kPole) / (1.0 + kPole), 1e-12);
    // 12000 Hz is a quarter of the sample rate, where e^{iω} = i, so the denominator is |1 − 0.9i|
    // = √1.81 and the gain about 0.074.
    EXPECT_NEAR(gain.Evaluate(12000.0), (1.0 - kPole) / std::sqrt(1.0 + kPole * kPole), 1e-12);
}

TEST(MonoQuadResponseTest, AboveNyquistGainHoldsTheNyquistValueAndPhaseIsZero)
{
    const SMonoQuadCoefficients coefficients = DesignFirstOrder(FirstOrderKind::AllPass, 5000.0);
    const CMonoQuadGain gain(coefficients, kInverseSampleRate);
    const CMonoQuadPhaseShift phase(coefficients, kInverseSampleRate);
    // The first frequency lies just past Nyquist. The all-pass has turned by half a turn there, so
    // a phase of 0 above it is a rule of the curve and not a continuation of its course.
    for (const double frequencyHz : {24000.5, 48000.0, 1e7})
    {
        SCOPED_TRACE(frequencyHz);
        EXPECT_EQ(gain.Evaluate(frequencyHz), gain.Evaluate(kNyquistHz));
        EXPECT_EQ(phase.Evaluate(frequencyHz), 0.0);
    }
}

// All coefficients 0: the section passes nothing, and a zero response has no angle.
TEST(MonoQuadResponseTest, DefaultSectionGivesZeroGainAndZeroPhase)
{
    const CMonoQuadGain gain;
    const CMonoQuadPhaseShift phase;
    for (const double frequencyHz : {0.0, 1000.0, 24000.0})
    {
        SCOPED_TRACE(frequencyHz);
        EXPECT_EQ(gain.Evaluate(frequencyHz), 0.0);
        EXPECT_EQ(phase.Evaluate(frequencyHz), 0.0);
    }
}

TEST(MonoQuadResponseTest, CoefficientSetterAndClones)
{
    CMonoQuadGain gain;
    const SMonoQuadCoefficients lowPass = DesignFirstOrder(FirstOrderKind::LowPass, 100.0);
    EXPECT_TRUE(gain.SetCoefficients(lowPass));
    // The setter reports whether the coefficients changed, so repeating the same set returns
    // false.
    EXPECT_FALSE(gain.SetCoefficients(lowPass));
    EXPECT_EQ(gain.GetCoefficients(), lowPass);
    gain.SetInverseSampleRate(kInverseSampleRate);
    const std::unique_ptr<Mirren::Math::IFunction> clone(gain.Clone());
    ASSERT_NE(dynamic_cast<CMonoQuadGain*>(clone.get()), nullptr);
    // Clears the original after cloning. The clone must keep both the coefficients and the inverse
    // rate: its gain at the 100 Hz corner is still √0.5, while the original now passes nothing.
    EXPECT_TRUE(gain.SetCoefficients({}));
    EXPECT_NEAR(clone->Evaluate(100.0), kHalfPower, 1e-12);
    EXPECT_EQ(gain.Evaluate(100.0), 0.0);
}

} // namespace
