/*
 * Exercises a per-channel peak follower through its public state. Setup takes attack, hold and
 * release lengths in samples, and Step feeds one sample to one channel and returns the new level.
 * Several tests write envelopeLevel through GetState to start from a chosen level without a
 * run-up. The coefficients sit on the object, while each channel has its own level and over flag.
 */
#include "Mirren/Audio/DSP/Algorithm/PeakEnvelopeProc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

TEST(PeakEnvelopeProcTest, SetupStoresLengthsAndCoefficients)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        double attack;
        int32_t hold;
        double release;
        double attackCoeff;
        double releaseCoeff;
        // The release length is cut to whole samples, so 19200.7 gives 19200, and 1e12 is held at
        // the int32 maximum.
        int32_t releaseSamples;
    } kCases[] = {
        {0.0, 0, 0.0, 0.0, 0.0, 0},
        {480.0, 12, 19200.7, std::exp(-PeakEnvelopeProc::kLn10 / 480.0),
         std::exp(-PeakEnvelopeProc::kLn10 / 19200.7), 19200},
        // A length a ramp overshot below 0, or NaN, moves at once instead of running away.
        {-1e-9, 0, kNaN, 0.0, 0.0, 0},
        {1e12, 0, 1e12, std::exp(-PeakEnvelopeProc::kLn10 / 1e12),
         std::exp(-PeakEnvelopeProc::kLn10 / 1e12), std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.attack);
        PeakEnvelopeProc envelope(1);
        envelope.Setup(c.attack, c.hold, c.release);
        // Exact equality works because the expected value repeats the formula exp(-kLn10 /
        // length); lengths of zero or less and NaN give a coefficient of 0.
        EXPECT_EQ(envelope.attackCoeff, c.attackCoeff);
        EXPECT_EQ(envelope.releaseCoeff, c.releaseCoeff);
        EXPECT_EQ(envelope.holdSamples, c.hold);
        EXPECT_EQ(envelope.releaseSamples, c.releaseSamples);
        EXPECT_LE(envelope.releaseCoeff, 1.0);
    }
}

// Each step multiplies the distance to the target by exp(-ln 10 / length), so after length steps a
// tenth of the distance is left, whichever way the level moves.
TEST(PeakEnvelopeProcTest, CoefficientCoversNinetyPercentOfAStepInItsLength)
{
    for (const int length : {10, 480, 19200})
    {
        SCOPED_TRACE(length);
        PeakEnvelopeProc envelope(1);
        envelope.Setup(length, 0, length);
        // Rise from 0 to 1: 0.9 after exactly length samples.
        double level = 0.0;
        for (int sample = 0; sample < length; ++sample)
            level = envelope.Step(0, 1.0);
        EXPECT_NEAR(level, 0.9, 1e-9);
        // Fall from 1 to 0: 0.1 after length samples (the state starts on the peak).
        envelope.GetState(0).envelopeLevel = 1.0;
        for (int sample = 0; sample < length; ++sample)
            level = envelope.Step(0, 0.0);
        EXPECT_NEAR(level, 0.1, 1e-9);
    }
}

TEST(PeakEnvelopeProcTest, HoldsAfterAPeakThenFalls)
{
    PeakEnvelopeProc envelope(1);
    // With attack and release at 0 the level jumps to its target, so a delay seen below can come
    // only from the three-sample hold.
    envelope.Setup(0.0, 3, 0.0);
    // The level follows the magnitude: -0.8 gives 0.8.
    EXPECT_EQ(envelope.Step(0, -0.8), 0.8);
    for (int sample = 0; sample < 3; ++sample)
        EXPECT_EQ(envelope.Step(0, 0.1), 0.8) << sample;
    EXPECT_EQ(envelope.Step(0, 0.1), 0.1);
    // A new peak restarts the hold.
    EXPECT_EQ(envelope.Step(0, 0.5), 0.5);
    // Without the restarted hold this silent sample would already return 0.
    EXPECT_EQ(envelope.Step(0, 0.0), 0.5);
}

TEST(PeakEnvelopeProcTest, OverFlagTinyLevelsAndReset)
{
    PeakEnvelopeProc envelope(2);
    envelope.Setup(0.0, 0, 1000.0);
    (void)envelope.Step(0, 1.0);
    // Full scale itself does not raise the flag, but a magnitude above 1.0 does.
    EXPECT_FALSE(envelope.GetState(0).overFlag);
    (void)envelope.Step(1, -1.5);
    EXPECT_TRUE(envelope.GetState(1).overFlag);
    (void)envelope.Step(1, 0.0);
    // The flag is sticky: a silent sample leaves it set, and so does ResetEnvelopes further down,
    // which zeroes the levels only.
    EXPECT_TRUE(envelope.GetState(1).overFlag);

    // A level below 2^-1021 becomes 0 instead of decaying through subnormals.
    envelope.GetState(0).envelopeLevel = 5e-308;
    envelope.Setup(0.0, 0, 0.0);
    // The bound 2^-1021 is about 4.45e-308, so 3e-308 is flushed although it is still a normal
    // double, while 5e-308 is kept.
    EXPECT_EQ(envelope.Step(0, 3e-308), 0.0);
    EXPECT_EQ(envelope.Step(0, 5e-308), 5e-308);
    // The bound itself stays; the largest double below it, a subnormal and NaN as stated.
    const struct
    {
        double input;
        double expected;
    } kBounds[] = {{0x1p-1021, 0x1p-1021},
                   {std::nextafter(0x1p-1021, 0.0), 0.0},
                   {0x1p-1070, 0.0},
                   {-0x1p-1022, 0.0}};
    for (const auto& bound : kBounds)
    {
        envelope.GetState(0).envelopeLevel = 0.0;
        EXPECT_EQ(envelope.Step(0, bound.input), bound.expected) << bound.input;
    }
    envelope.GetState(0).envelopeLevel = 0.0;
    // NaN is not flushed to 0 but reaches the caller.
    EXPECT_TRUE(std::isnan(envelope.Step(0, std::nan(""))));

    envelope.ResetEnvelopes();
    EXPECT_EQ(envelope.GetState(1).envelopeLevel, 0.0);
    EXPECT_TRUE(envelope.GetState(1).overFlag);
}

TEST(PeakEnvelopeProcTest, ResizeKeepsStatesAndDroppedOnesReturnZeroed)
{
    PeakEnvelopeProc envelope(3);
    for (int32_t channel = 0; channel < 3; ++channel)
        (void)envelope.Step(channel, 0.25 * (channel + 1));
    // Shrinking to one channel drops the levels 0.5 and 0.75; growing again must not bring them
    // back.
    envelope.SetChannelsCount(1);
    EXPECT_EQ(envelope.GetChannelsCount(), 1);
    envelope.SetChannelsCount(3);
    EXPECT_EQ(envelope.GetState(0).envelopeLevel, 0.25);
    EXPECT_EQ(envelope.GetState(1).envelopeLevel, 0.0);
    EXPECT_EQ(envelope.GetState(2).envelopeLevel, 0.0);
    // A negative count is taken as 0.
    envelope.SetChannelsCount(-1);
    EXPECT_EQ(envelope.GetChannelsCount(), 0);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
