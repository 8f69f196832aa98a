// The pitch bender: the shift swept by the position, the fade of the shifted signal at rest,
// the mix, a position ramp, the window at four times the rate and the mode rule.
#include "Mirren/Audio/DSP/Filters/PitchBender.h"

#include "tests/Mirren/Audio/DSP/Filters/PitchTestSupport.h"
#include "tests/Support/EffectChecks.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace PitchBenderTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSpectrum;
using Mirren::Testing::PatternSignal;
using Mirren::Testing::RenderOutputs;
using Mirren::Testing::Sine;
using Mirren::Testing::VoiceIncrement;

// The values are the indices handed to SetParam, counted from 0, so their order has to match the
// order of the effect's parameters. kLookahead is set by no test here, which makes the window
// lengths checked below depend on its default.
enum PitchBenderParam
{
    kPosition,
    kLowShift,
    kHighShift,
    kMix,
    kLookahead,
    kMode,
};

constexpr double kPitchBenderRate = CEffectTestDriver::kSampleRate;
// Frames left out at the start of a rendering before its spectrum is taken, so that the start-up
// of the delay taps does not blur the levels and peaks.
constexpr int kSettle = 4800;
constexpr int kMeasured = 16384;

TEST(PitchBenderTest, PositionSweepsFromTheLowToTheHighShift)
{
    // The shift is linear in semitones between the two ends: position 25 gives -12 + 0.25 * 24 =
    // -6.
    const struct
    {
        double position;
        double semitones;
    } kCases[] = {{0.0, -12.0}, {100.0, 12.0}, {25.0, -6.0}};
    for (int mode = 0; mode <= 2; ++mode)
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " position " << c.position);
            CPitchBender bender(1);
            CEffectTestDriver driver(bender);
            driver.SetParam(kLowShift, -12.0);
            driver.SetParam(kHighShift, 12.0);
            driver.SetParam(kPosition, c.position);
            // With the dry signal mixed out, the strongest peak has to be the shifted tone.
            driver.SetParam(kMix, 100.0);
            driver.SetParam(kMode, mode);
            driver.Initialize();
            // 30 ms taps: 500 Hz makes 15 cycles between them, so the taps add up in phase.
            const auto out =
                RenderOutputs(driver, kSettle + kMeasured, Sine(500.0, kPitchBenderRate));
            EXPECT_NEAR(bender.GetVoice().voice.increment, VoiceIncrement(c.semitones), 1e-12);
            // For the 500 Hz input the cases give 250 Hz, 1000 Hz and about 353.6 Hz.
            const double expected = 500.0 * std::pow(2.0, c.semitones / 12.0);
            // The search range reaches a little over an octave to each side, so it still contains
            // 500 Hz in each case. An input tone that came through unshifted and stronger would be
            // picked as the peak and fail the check.
            EXPECT_NEAR(CSpectrum(out[0], kSettle, kMeasured, kPitchBenderRate)
                            .PeakFrequency(expected / 2.2, expected * 2.2),
                        expected, expected * 0.01);
        }
    }
}

TEST(PitchBenderTest, AtRestTheShiftedSignalFadesOutAndTheInputPassesUndelayed)
{
    // A shift of zero is reached in two ways: both ends at zero, whatever the position, or
    // opposite ends met halfway, -12 + 0.5 * 24 = 0.
    const struct
    {
        double low;
        double high;
        double position;
    } kCases[] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 70.0}, {-12.0, 12.0, 50.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.low << " " << c.high << " " << c.position);
        CPitchBender bender(2);
        CEffectTestDriver driver(bender);
        driver.SetParam(kLowShift, c.low);
        driver.SetParam(kHighShift, c.high);
        driver.SetParam(kPosition, c.position);
        driver.Initialize();
        // The wet share falls tenfold every 50 ms.
        driver.SetInputSignal(PatternSignal);
        // 2400 samples are 50 ms, one tenfold step: the wet share goes from 1 to 0.1, and after
        // the next block to 0.01.
        driver.Process(2400);
        EXPECT_NEAR(1.0 - bender.GetBypassAmount(), 0.1, 1e-9);
        driver.Process(2400);
        EXPECT_NEAR(1.0 - bender.GetBypassAmount(), 0.01, 1e-9);
        const auto out = RenderOutputs(driver, 48000, PatternSignal);
        for (int channel = 0; channel < 2; ++channel)
        {
            // By now more than 21 tenfold steps have passed, so the wet share is far below the
            // tolerance. Comparing output and input at the same index n also proves that the dry
            // path adds no delay.
            for (int n = 47000; n < 48000; ++n)
                ASSERT_NEAR(out[static_cast<size_t>(channel)][n], PatternSignal(channel, n), 1e-6)
                    << n;
        }
    }
}

TEST(PitchBenderTest, HalfMixGivesEqualPartsOfDryAndShifted)
{
    CPitchBender bender(1);
    CEffectTestDriver driver(bender);
    // kMix is left alone, so the equal parts expected below rest on its default. At position 100
    // the low shift has no influence.
    driver.SetParam(kHighShift, 7.0);
    driver.SetParam(kPosition, 100.0);
    driver.Initialize();
    const auto out = RenderOutputs(driver, kSettle + kMeasured, Sine(400.0, kPitchBenderRate));
    const CSpectrum spectrum(out[0], kSettle, kMeasured, kPitchBenderRate);
    const double dry = spectrum.LevelAt(400.0);
    // Seven semitones up from 400 Hz is about 599.3 Hz. The 400 Hz input makes 12 whole cycles in
    // 30 ms, so here too the taps add up in phase.
    const double shifted = spectrum.LevelAt(400.0 * std::pow(2.0, 7.0 / 12.0));
    EXPECT_NEAR(dry, 0.25, 0.01);
    EXPECT_NEAR(shifted, 0.25, 0.025);
}

TEST(PitchBenderTest, PositionRampMovesTheIncrementPerSample)
{
    CPitchBender bender(1);
    CEffectTestDriver driver(bender);
    driver.SetParam(kLowShift, -12.0);
    driver.SetParam(kHighShift, 12.0);
    driver.Initialize();
    const double start = bender.GetVoice().voice.increment;
    driver.SetParam(kPosition, 100.0);
    driver.SetInputSignal(PatternSignal);
    // The voice keeps the increment of the last frame processed, so reading it after the block
    // shows where the ramp had got to.
    driver.Process(256, true);
    const double inRamp = bender.GetVoice().voice.increment;
    driver.Process(1);
    const double end = bender.GetVoice().voice.increment;
    EXPECT_NEAR(end, VoiceIncrement(12.0), 1e-12);
    // The last frame of the ramp was one sample short of its end.
    EXPECT_LT(inRamp, start);
    EXPECT_GT(inRamp, end);
    EXPECT_LT(inRamp - end, 0.05);
}

TEST(PitchBenderTest, WindowIsTheLookaheadAtFourTimesTheRatePerTap)
{
    // Each tap takes 30 ms at four times 48 kHz, 5760 steps. One extra tap makes 2 * 5760 = 11520,
    // two make 3 * 5760 = 17280.
    const struct
    {
        int mode;
        int extraTaps;
        double length;
    } kCases[] = {{1, 1, 11520.0}, {0, 1, 11520.0}, {2, 2, 17280.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.mode);
        CPitchBender bender(2);
        CEffectTestDriver driver(bender);
        driver.SetParam(kMode, c.mode);
        driver.Initialize();
        EXPECT_EQ(bender.GetVoice().voice.extraTaps, c.extraTaps);
        EXPECT_NEAR(bender.GetVoice().voice.length, c.length, 1e-9);
        // The window is not reported to the host as latency or tail, whatever its length.
        EXPECT_EQ(bender.GetLatency(), 0);
        EXPECT_EQ(bender.GetTailLength(), 0);
    }
}

// Whether a mode change reset the channels: after a reset the first tap starts again from delay
// 0, so one input sample (four engine steps) later it sits four increments from there.
bool ModeChangeResets(int from, int to)
{
    CPitchBender bender(1);
    CEffectTestDriver driver(bender);
    driver.SetParam(kHighShift, 5.0);
    driver.SetParam(kPosition, 100.0);
    driver.SetParam(kMode, from);
    driver.Initialize();
    driver.SetInputSignal(PatternSignal);
    // These samples move the phase away from its starting point; without them a reset and a
    // continued phase could not be told apart.
    driver.Process(100);
    const double before = bender.GetVoice().channels[0].phase;
    driver.SetParam(kMode, to);
    driver.Process(1);
    const auto& voice = bender.GetVoice();
    // Length and increment are read after the change, so they belong to the new mode. Shifting up
    // makes the increment negative, so a phase starting at 0 wraps round to just below the window
    // length.
    const double fromReset = voice.voice.length + 4.0 * voice.voice.increment;
    const double continued = before + 4.0 * voice.voice.increment;
    const double phase = voice.channels[0].phase;
    // The phase must match one of the two predictions. Otherwise a phase that is wrong in some
    // other way would be returned as "no reset".
    EXPECT_TRUE(std::fabs(phase - fromReset) < 1e-6 || std::fabs(phase - continued) < 1e-6);
    return std::fabs(phase - fromReset) < 1e-6;
}

TEST(PitchBenderTest, ChangesToOrFromSmoothResetTheChannels)
{
    // Modes 0 and 1 share one window length, so the phase can run on between them. Mode 2 has a
    // longer window with another tap, and entering or leaving it resets. Setting mode 2 again is
    // no change and must not reset.
    const struct
    {
        int from;
        int to;
        bool resets;
    } kCases[] = {{0, 1, false}, {1, 0, false}, {1, 2, true}, {2, 0, true}, {2, 2, false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        EXPECT_EQ(ModeChangeResets(c.from, c.to), c.resets);
    }
}

} // namespace
} // namespace PitchBenderTests
} // namespace Mirren::Audio::DSP::Filters
