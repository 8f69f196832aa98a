// The pitch shifter: the pitch it produces in every mode, the dry path and its compensation, the
// reported latency and tail, the spread across channels and which changes reset the voices.
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"

#include "Mirren/Math/FunctionsLibrary.h"
#include "tests/Mirren/Audio/DSP/Filters/PitchTestSupport.h"
#include "tests/Support/EffectChecks.h"
#include "tests/Support/EffectTestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{
namespace SimplePitchShifterTests
{
namespace
{

using Mirren::Testing::CEffectTestDriver;
using Mirren::Testing::CSpectrum;
using Mirren::Testing::PatternSignal;
using Mirren::Testing::RenderOutputs;
using Mirren::Testing::Sine;
using Mirren::Testing::VoiceIncrement;

// Parameter indexes for SetParam, in the shifter's own order. The reset table further down stores
// them as plain integers.
enum SimplePitchShifterParam
{
    kShift,
    kLookahead,
    kSpread,
    kMix,
    kCompensate,
    kAntialias,
    kMode,
    kGain,
};

constexpr double kSimplePitchShifterRate = CEffectTestDriver::kSampleRate;
// Samples left out before a measurement. With the default lookahead the longest tail checked below
// is 3600 samples, so the voices have run through their whole delay by then.
constexpr int kSimplePitchShifterSettle = 4096;
// About a third of a second at 48 kHz.
constexpr int kSimplePitchShifterMeasured = 16384;

// A shift of s semitones multiplies the frequency by 2^(s / 12), so 600 Hz raised by 5 has to peak
// near 800.9 Hz. The grid reaches from 120 Hz (240 Hz an octave down) to 2800 Hz (1400 Hz an
// octave up), well below half the sample rate.
TEST(SimplePitchShifterTest, ShiftedSinesPeakAtTheShiftedFrequencyInEveryMode)
{
    for (int mode = 0; mode <= 2; ++mode)
    {
        for (double antialias : {0.0, 1.0})
        {
            for (double shift : {-12.0, -7.0, 5.0, 12.0})
            {
                for (double frequency : {240.0, 600.0, 1400.0})
                {
                    SCOPED_TRACE(testing::Message() << "mode " << mode << " antialias " << antialias
                                                    << " shift " << shift << " at " << frequency);
                    CSimplePitchShifter shifter(1);
                    CEffectTestDriver driver(shifter);
                    driver.SetParam(kShift, shift);
                    driver.SetParam(kMode, mode);
                    driver.SetParam(kAntialias, antialias);
                    driver.Initialize();
                    const auto out = RenderOutputs(
                        driver, kSimplePitchShifterSettle + kSimplePitchShifterMeasured,
                        Sine(frequency, kSimplePitchShifterRate));
                    const double expected = frequency * std::pow(2.0, shift / 12.0);
                    const CSpectrum spectrum(out[0], kSimplePitchShifterSettle,
                                             kSimplePitchShifterMeasured, kSimplePitchShifterRate);
                    // The search window reaches slightly more than an octave each way. For every
                    // shift tested the unshifted input lies inside it, at most a factor of 2 away,
                    // so a shifter that passed the input through would be caught with its peak at
                    // the wrong place.
                    EXPECT_NEAR(spectrum.PeakFrequency(expected / 2.2, expected * 2.2), expected,
                                expected * 0.01);
                }
            }
        }
    }
}

TEST(SimplePitchShifterTest, AntialiasLeavesLessAtTheFoldedFrequency)
{
    // 15 kHz an octave up is 30 kHz, which folds to 18 kHz at the host rate.
    double folded[2] = {};
    // The loop variable is both the parameter value and the index of the result, so folded[0] is
    // without antialiasing and folded[1] with it.
    for (int antialias = 0; antialias <= 1; ++antialias)
    {
        CSimplePitchShifter shifter(1);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kShift, 12.0);
        driver.SetParam(kAntialias, antialias);
        driver.Initialize();
        const auto out =
            RenderOutputs(driver, kSimplePitchShifterSettle + kSimplePitchShifterMeasured,
                          Sine(15000.0, kSimplePitchShifterRate));
        folded[antialias] = CSpectrum(out[0], kSimplePitchShifterSettle,
                                      kSimplePitchShifterMeasured, kSimplePitchShifterRate)
                                .LevelAt(18000.0);
    }
    EXPECT_LT(folded[1], folded[0] * 0.5);
}

// A shift of 7 semitones is set although the mix is 0, so any leak from the voices would show.
// With compensation the dry path is delayed by the lookahead in whole samples: 25 ms is 1200 and
// 80 ms is 3840 at 48 kHz. Without it the lookahead must not touch the dry path.
TEST(SimplePitchShifterTest, NoMixIsTheInputTimesTheGainDelayedOnlyWhenCompensating)
{
    const struct
    {
        double compensate;
        double lookaheadMs;
        double gainDb;
        int delay;
    } kCases[] = {
        {0.0, 25.0, 0.0, 0},    {0.0, 25.0, -7.5, 0},
        {1.0, 25.0, 0.0, 1200}, {1.0, 25.3, 3.0, 1214}, // trunc(25.3 ms × 48 kHz) = trunc(1214.4)
        {1.0, 80.0, 0.0, 3840},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.compensate << " " << c.lookaheadMs);
        CSimplePitchShifter shifter(2);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kShift, 7.0);
        driver.SetParam(kMix, 0.0);
        driver.SetParam(kCompensate, c.compensate);
        driver.SetParam(kLookahead, c.lookaheadMs);
        driver.SetParam(kGain, c.gainDb);
        driver.Initialize();
        // The reported latency has to be the delay actually applied, or a host that aligns tracks
        // by it would shift this one.
        EXPECT_EQ(shifter.GetLatency(), c.delay);
        // Longer than the largest delay, 3840, so even that case compares 2304 samples of delayed
        // signal.
        const auto out = RenderOutputs(driver, 6144, PatternSignal);
        const double gain = Math::FunctionsLibrary::FromdB(c.gainDb);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int n = 0; n < 6144; ++n)
            {
                // Until the delay line has filled, the output has to be zero, not leftover or
                // early input.
                const double input = n >= c.delay ? PatternSignal(channel, n - c.delay) : 0.0;
                ASSERT_EQ(static_cast<float>(out[static_cast<size_t>(channel)][n]),
                          static_cast<float>(input * gain))
                    << channel << " " << n;
            }
        }
    }
}

// The tail is one lookahead per tap, with two taps in modes 0 and 1 and three in mode 2: 2400 or
// 3600 samples at the default 25 ms. Latency is one lookahead when compensating and 0 otherwise.
// Both count host samples, so antialiasing must not alter them.
TEST(SimplePitchShifterTest, LatencyAndTailFollowLookaheadCompensationAndTaps)
{
    const struct
    {
        int mode;
        double compensate;
        double antialias;
        int latency;
        int tail;
    } kCases[] = {
        {0, 1.0, 1.0, 1200, 2400}, {2, 1.0, 1.0, 1200, 3600}, {1, 1.0, 0.0, 1200, 2400},
        {2, 0.0, 0.0, 0, 3600},    {0, 0.0, 1.0, 0, 2400},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.compensate << " " << c.antialias);
        CSimplePitchShifter shifter(2);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kMode, c.mode);
        driver.SetParam(kCompensate, c.compensate);
        driver.SetParam(kAntialias, c.antialias);
        driver.Initialize();
        EXPECT_EQ(shifter.GetLatency(), c.latency);
        EXPECT_EQ(shifter.GetTailLength(), c.tail);
        const double length = shifter.GetVoices()[0].voice.length;
        // The voice length counts engine samples, so it doubles with antialiasing: mode 2 gives
        // 1200 * 2 * 3 = 7200 while the tail stays at 3600.
        EXPECT_EQ(length, 1200.0 * (c.antialias > 0.5 ? 2 : 1) * (c.mode == 2 ? 3 : 2));
    }
}

TEST(SimplePitchShifterTest, LatencyFollowsLookaheadDuringARamp)
{
    CSimplePitchShifter shifter(1);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kCompensate, 1.0);
    driver.Initialize();
    // Set after Initialize, so the next block ramps from the default 25 ms to 50 ms. The latency
    // afterwards has to be that of the end value, 2400 samples, with no value from along the way
    // left standing.
    driver.SetParam(kLookahead, 50.0);
    driver.Process(256, true);
    EXPECT_EQ(shifter.GetLatency(), 2400);
}

// The first channel keeps the full shift and the others step down evenly. The values follow shift
// * (1 - 2 * spread * index / (channels - 1)): with 12 semitones and 50 % the third channel gets
// 12 * (1 - 1) = 0 and the second 6. A single channel has nothing to spread against and keeps its
// shift.
TEST(SimplePitchShifterTest, SpreadShiftsTheChannelsApart)
{
    const struct
    {
        int channels;
        double shift;
        double spread;
        std::vector<double> semitones;
    } kCases[] = {
        {2, 5.0, 100.0, {5.0, -5.0}},
        {3, 12.0, 50.0, {12.0, 6.0, 0.0}},
        {2, 5.0, 0.0, {5.0, 5.0}},
        {1, 5.0, 100.0, {5.0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " " << c.spread);
        CSimplePitchShifter shifter(c.channels);
        CEffectTestDriver driver(shifter);
        driver.SetParam(kShift, c.shift);
        driver.SetParam(kSpread, c.spread);
        driver.Initialize();
        for (int channel = 0; channel < c.channels; ++channel)
        {
            // Comparing increments checks each channel's pitch directly, without rendering and
            // measuring audio.
            EXPECT_NEAR(shifter.GetVoices()[static_cast<size_t>(channel)].voice.increment,
                        VoiceIncrement(c.semitones[static_cast<size_t>(channel)]), 1e-12);
        }
    }
    // And the pitch heard follows: a stereo pair shifted ±5 semitones.
    CSimplePitchShifter shifter(2);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kShift, 5.0);
    driver.SetParam(kSpread, 100.0);
    driver.Initialize();
    const auto out = RenderOutputs(driver, kSimplePitchShifterSettle + kSimplePitchShifterMeasured,
                                   Sine(600.0, kSimplePitchShifterRate));
    // About 800.9 Hz up and 449.5 Hz down. The window of 300 to 1200 Hz used for both holds each
    // target, the other channel's target and the unshifted 600 Hz, so swapped or unshifted
    // channels fail.
    const double up = 600.0 * std::pow(2.0, 5.0 / 12.0);
    const double down = 600.0 * std::pow(2.0, -5.0 / 12.0);
    EXPECT_NEAR(CSpectrum(out[0], kSimplePitchShifterSettle, kSimplePitchShifterMeasured,
                          kSimplePitchShifterRate)
                    .PeakFrequency(300.0, 1200.0),
                up, up * 0.01);
    EXPECT_NEAR(CSpectrum(out[1], kSimplePitchShifterSettle, kSimplePitchShifterMeasured,
                          kSimplePitchShifterRate)
                    .PeakFrequency(300.0, 1200.0),
                down, down * 0.01);
}

// Whether a change of one parameter reset the voices: after a reset the first tap starts again
// from delay 0, so one sample later it sits one or two increments from there.
bool ChangeResetsVoices(int param, double from, double to)
{
    CSimplePitchShifter shifter(1);
    CEffectTestDriver driver(shifter);
    // Set before the parameter under test, so that a case on kShift itself can still override it.
    driver.SetParam(kShift, 5.0);
    driver.SetParam(param, from);
    driver.Initialize();
    driver.SetInputSignal(PatternSignal);
    // Moves the phase away from its starting point. Without this a reset and an undisturbed voice
    // would look alike.
    driver.Process(100);
    const double before = shifter.GetVoices()[0].channel.phase;
    driver.SetParam(param, to);
    driver.Process(1);
    // Read after the change has been processed, so length and increment below are those of the new
    // settings. Only the phase in before is from the old ones.
    const auto& voice = shifter.GetVoices()[0];
    // Each input sample moves the engine once per processed sample.
    const double steps = shifter.GetOversampling();
    // Delay 0 corresponds to a phase equal to the voice length, hence the length as the starting
    // point. With antialiasing on, steps is 2 and the phase has moved two increments in the one
    // processed sample.
    const double fromReset = voice.voice.length + steps * voice.voice.increment;
    const double continued = before + steps * voice.voice.increment;
    EXPECT_NE(fromReset, continued);
    // The phase must match one of the two predictions. Otherwise a voice moved to some third place
    // would be returned as "not reset" and pass half of the table.
    EXPECT_TRUE(std::fabs(voice.channel.phase - fromReset) < 1e-6 ||
                std::fabs(voice.channel.phase - continued) < 1e-6);
    return std::fabs(voice.channel.phase - fromReset) < 1e-6;
}

// Modes 0 and 1 both use two taps, so switching between them leaves the voices running, while mode
// 2 has a third tap and a longer voice. Antialiasing changes the engine's rate and with it the
// length in both directions. Setting a parameter to the value it already has must not disturb
// anything.
TEST(SimplePitchShifterTest, AntialiasAndChangesToOrFromSmoothResetTheVoices)
{
    const struct
    {
        int param;
        double from;
        double to;
        bool resets;
    } kCases[] = {
        {kAntialias, 1.0, 0.0, true}, {kAntialias, 0.0, 1.0, true}, {kMode, 0.0, 1.0, false},
        {kMode, 1.0, 0.0, false},     {kMode, 1.0, 2.0, true},      {kMode, 2.0, 0.0, true},
        {kShift, 5.0, 5.0, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.param << ": " << c.from << " -> " << c.to);
        EXPECT_EQ(ChangeResetsVoices(c.param, c.from, c.to), c.resets);
    }
}

// A second Initialize at 96 kHz has to recompute lengths without bringing oversampling back: 25 ms
// is now 2400 samples, two taps make 4800, and the engine still runs at the input rate.
TEST(SimplePitchShifterTest, RateChangeWithoutAntialiasKeepsTheEngineAtTheInputRate)
{
    CSimplePitchShifter shifter(2);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kAntialias, 0.0);
    driver.Initialize();
    driver.Initialize(-1, -1, 256, -1, 96000.0);
    EXPECT_EQ(shifter.GetOversampling(), 1);
    EXPECT_EQ(shifter.GetVoices()[0].voice.length, 2400.0 * 2);
    EXPECT_EQ(shifter.GetTailLength(), 4800);
    // And back on: twice the rate.
    driver.SetParam(kAntialias, 1.0);
    // The parameter takes effect with the next processed block, so a short one has to run before
    // the state is read. The voice grows to 9600 engine samples, and the tail remains 4800 because
    // it counts input samples.
    driver.Process(16);
    EXPECT_EQ(shifter.GetOversampling(), 2);
    EXPECT_EQ(shifter.GetVoices()[0].voice.length, 2400.0 * 2 * 2);
    EXPECT_EQ(shifter.GetTailLength(), 4800);
}

} // namespace
} // namespace SimplePitchShifterTests
} // namespace Mirren::Audio::DSP::Filters
