// The delay-line pitch shifter: the taps' delays and weights after a reset, the windows of each
// mode, the wrap of the first tap, the tap-count rule of a mode change, the history's rounding
// and the oversampled call.
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoice.h"
#include "Mirren/Audio/DSP/Algorithm/PitchShiftVoices.h"
#include "Mirren/Audio/DSP/Algorithm/ProcessOversampled.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace Mirren::Audio::DSP::Algorithm
{
namespace
{

// A float-valued test signal, so that differences of two samples are exact in double.
double PitchShiftVoiceSignal(int n)
{
    return static_cast<double>(static_cast<float>(std::sin(0.37 * n) * 0.5 + 0.01 * (n % 7)));
}

// Builds a voice whose taps lie spacing samples apart. The window is spacing times the number of
// taps: a spacing of 100 gives 200 samples in Regular and 300 in Smooth. The capacity of 4096 is
// well above both.
CPitchShiftChannelVoice MakeVoice(int mode, double spacing)
{
    CPitchShiftChannelVoice v;
    // The mode must be set before the length, because it decides extraTaps, which the next line
    // reads.
    v.voice.SetMode(mode);
    v.voice.length = spacing * (v.voice.extraTaps + 1);
    v.channel.SetCapacity(4096);
    v.channel.Reset();
    return v;
}

// With the first tap resting at delay 0 and the second at half of the 200-sample window, an exact
// copy 100 samples late means that the second tap has weight 1 and the first adds nothing.
TEST(PitchShiftVoiceTest, RegularWithoutShiftIsTheInputDelayedByHalfTheWindowBitExact)
{
    constexpr int kSpacing = 100;
    CPitchShiftChannelVoice v = MakeVoice(kPitchShiftRegular, kSpacing);
    ASSERT_EQ(v.voice.extraTaps, 1);
    for (int n = 0; n < 1000; ++n)
    {
        double sample = PitchShiftVoiceSignal(n);
        v.voice.Process(v.channel, sample);
        // Until the delay has filled, the second tap reads the cleared history, so the first 100
        // outputs are 0.
        const double expected = n >= kSpacing ? PitchShiftVoiceSignal(n - kSpacing) : 0.0;
        ASSERT_EQ(sample, expected) << n;
    }
}

// An impulse makes each tap visible as one output sample at that tap's delay, with the tap's
// weight as its height.
TEST(PitchShiftVoiceTest, SmoothWithoutShiftHasTapsAtThirdsWeightedFromTheTable)
{
    constexpr int kSpacing = 100;
    CPitchShiftChannelVoice v = MakeVoice(kPitchShiftSmooth, kSpacing);
    ASSERT_EQ(v.voice.extraTaps, 2);
    std::vector<double> out;
    for (int n = 0; n < 400; ++n)
    {
        double sample = n == 0 ? 1.0 : 0.0;
        v.voice.Process(v.channel, sample);
        out.push_back(sample);
    }
    // The first tap sits at delay 0 with weight 0; the others at 1/3 and 2/3 of the window.
    EXPECT_EQ(out[0], 0.0);
    // A smooth sin² window would give sin²(60°) = 0.75 at one third. The table read lands slightly
    // lower, and the EXPECT_NE below pins that difference, so replacing the table by the exact
    // formula would fail here.
    EXPECT_NEAR(out[kSpacing], 0.74993, 1e-5);
    EXPECT_NEAR(out[2 * kSpacing], 0.74993, 1e-5);
    EXPECT_NE(out[kSpacing], 0.75);
    for (int n = 0; n < 400; ++n)
    {
        if (n != kSpacing && n != 2 * kSpacing)
        {
            EXPECT_NEAR(out[n], 0.0, 1e-12) << n;
        }
    }
}

TEST(PitchShiftVoiceTest, OctaveUpFallsOneSamplePerSampleAndWrapsOnTheFirst)
{
    CPitchShiftChannelVoice v = MakeVoice(kPitchShiftFast, 100);
    // Twelve semitones up is a ratio of 2, and the delay changes by 1 - 2 = -1 per sample. The
    // next check needs the rounded 1/12 to give exactly -1.
    v.voice.increment = 1.0 - std::pow(2.0, 12 * 0.08333333333333333);
    EXPECT_EQ(v.voice.increment, -1.0);
    double sample = 0.5;
    v.voice.Process(v.channel, sample);
    // The phase starts at 0, so the first step would reach -1 and wraps by one window length, from
    // -1 to 199. The second step goes on to 198.
    EXPECT_EQ(v.channel.phase, v.voice.length - 1.0);
    v.voice.Process(v.channel, sample);
    EXPECT_EQ(v.channel.phase, v.voice.length - 2.0);
}

// SetMode reports whether the number of taps changed and, if so, rescales the length so that the
// spacing stays the same: 2400 samples over two taps become 3600 over three, still 1200 apart.
TEST(PitchShiftVoiceTest, ModeChangesRescaleTheWindowOnlyWhenTheTapCountChanges)
{
    const struct
    {
        int from;
        int to;
        bool changed;
        double factor;
    } kCases[] = {
        {kPitchShiftRegular, kPitchShiftSmooth, true, 1.5},
        {kPitchShiftSmooth, kPitchShiftFast, true, 2.0 / 3.0},
        {kPitchShiftFast, kPitchShiftRegular, false, 1.0},
        {kPitchShiftRegular, kPitchShiftRegular, false, 1.0},
        {kPitchShiftSmooth, kPitchShiftSmooth, false, 1.0},
        {kPitchShiftSmooth, 7, true, 2.0 / 3.0}, // any other value is Regular
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        CPitchShiftVoice voice;
        voice.SetMode(c.from);
        // The length is set after the first SetMode and before the second, so only the change
        // under test can rescale it.
        voice.length = 1200.0 * (voice.extraTaps + 1);
        const double before = voice.length;
        EXPECT_EQ(voice.SetMode(c.to), c.changed);
        EXPECT_NEAR(voice.length, before * c.factor, 1e-9);
    }
}

// The first tap and the other taps may use different windows. In Regular the two taps at 0.25 and
// 0.75 weigh 0.5 each and sum to 1. Positions outside 0 to 1, and NaN, must read as weight 0
// rather than index past the table.
TEST(PitchShiftVoiceTest, WindowsAtTablePointsAndBeyondTheEnds)
{
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        int mode;
        bool first;
        double x;
        double value;
    } kCases[] = {
        {kPitchShiftFast, true, 0.25, 0.25},   {kPitchShiftFast, true, 0.5, 1.0},
        {kPitchShiftFast, true, 0.75, 0.75}, // the falling side is not the mirror of the rise
        {kPitchShiftFast, false, 0.25, 0.75},  {kPitchShiftFast, false, 0.75, 0.75},
        {kPitchShiftRegular, true, 0.25, 0.5}, {kPitchShiftRegular, false, 0.75, 0.5},
        {kPitchShiftSmooth, true, 0.5, 1.0},   {kPitchShiftSmooth, false, 0.25, 0.5},
        {kPitchShiftFast, true, 1.0, 0.0}, // the guard point
        {kPitchShiftFast, false, 1.0, 0.0},    {kPitchShiftRegular, true, 1.0, 0.0},
        {kPitchShiftSmooth, false, 1.0, 0.0},  {kPitchShiftRegular, true, 1.5, 0.0},
        {kPitchShiftRegular, true, -0.5, 0.0}, {kPitchShiftSmooth, true, kNaN, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.first << " " << c.x);
        CPitchShiftVoice voice;
        voice.SetMode(c.mode);
        const auto& table = c.first ? voice.GetFirstTapWindow() : voice.GetOtherTapsWindow();
        EXPECT_NEAR(table.GetValue(c.x), c.value, 1e-12);
    }
}

// The length is never set here. A steady input of 1.0 with a moving phase must still give exact
// zeros, also after the 64-sample history has been overrun three times.
TEST(PitchShiftVoiceTest, WithoutAWindowLengthTheVoiceIsSilent)
{
    CPitchShiftChannelVoice v;
    v.channel.SetCapacity(64);
    v.channel.Reset();
    v.voice.increment = 0.3;
    for (int n = 0; n < 200; ++n)
    {
        double sample = 1.0;
        v.voice.Process(v.channel, sample);
        ASSERT_EQ(sample, 0.0) << n;
    }
}

TEST(PitchShiftVoiceTest, CapacityRoundsUpToAPowerOfTwo)
{
    const struct
    {
        int requested;
        // The smallest capacity above zero is 2, a power of two stays as it is, and 0 means no
        // storage.
        int capacity;
    } kCases[] = {{21169, 32768}, {1, 2}, {0, 0}, {4096, 4096}, {4097, 8192}};
    for (const auto& c : kCases)
    {
        CPitchShiftChannel channel;
        channel.SetCapacity(c.requested);
        EXPECT_EQ(channel.GetCapacity(), c.capacity) << c.requested;
    }
}

TEST(PitchShiftVoiceTest, PhaseWrapsAtTheBlockEndOnlyWithAWindow)
{
    CPitchShiftChannel channel;
    channel.phase = 250.5;
    channel.WrapPhase(0.0);
    EXPECT_EQ(channel.phase, 250.5);
    // 250.5 lies two whole windows of 100 too far, so one call must take off more than one window
    // and leave 50.5. With a window of 0 there is nothing to wrap by, and the phase is left alone.
    channel.WrapPhase(100.0);
    EXPECT_DOUBLE_EQ(channel.phase, 50.5);
}

TEST(PitchShiftVoiceTest, SharedVoiceKeepsChannelsWhenGrowingAndCopies)
{
    CSharedPitchShiftVoice shared;
    shared.voice.SetMode(kPitchShiftRegular);
    shared.voice.length = 20.0;
    shared.SetChannelCount(1);
    shared.channels[0].SetCapacity(64);
    shared.Reset();
    double sample = 0.5;
    // Fifteen samples leave the 20-sample window partly filled, so the growth and the copy below
    // happen with live history.
    for (int n = 0; n < 15; ++n)
        shared.voice.Process(shared.channels[0], sample);
    shared.SetChannelCount(3);
    ASSERT_EQ(shared.channels.size(), 3u);
    EXPECT_EQ(shared.channels[0].GetCapacity(), 64);
    // Channels added by growing have no history storage until SetCapacity is called on them.
    EXPECT_EQ(shared.channels[2].GetCapacity(), 0);
    // A copy runs on exactly like the original.
    CPitchShiftChannel copy(shared.channels[0]);
    // Both channels are written on every pass, so equal outputs need a copy that carries over the
    // old history and the phase. Thirty samples run past the whole window.
    for (int n = 0; n < 30; ++n)
    {
        double a = PitchShiftVoiceSignal(n);
        double b = PitchShiftVoiceSignal(n);
        shared.voice.Process(shared.channels[0], a);
        shared.voice.Process(copy, b);
        ASSERT_EQ(a, b) << n;
    }
}

// Counts the top-rate steps and passes the samples through.
struct CCountingLeaf
{
    int calls = 0;
    void operator()(int, double&) noexcept { ++calls; }
};

TEST(PitchShiftVoiceTest, OversampledCallMakesTwoToTheLevelStepsPerSample)
{
    for (int level = 0; level <= 2; ++level)
    {
        SCOPED_TRACE(level);
        COversampler oversampler(2, 2);
        oversampler.SetStages(level, 3, 1);
        CCountingLeaf leaf;
        double last = 0.0;
        for (int n = 0; n < 200; ++n)
            last = ProcessOversampled(oversampler, 1.0, 1, level, leaf);
        // Each stage doubles the rate, so the leaf runs 200, 400 and 800 times for levels 0, 1 and
        // 2.
        EXPECT_EQ(leaf.calls, 200 << level);
        // The stages pass DC at unit gain, within their ripple.
        EXPECT_NEAR(last, 1.0, 0.01);
        // Only the named channel's filters ran.
        if (level > 0)
        {
            EXPECT_EQ(oversampler.GetStage(0).decimator.GetChannelState(0).delayed, 0.0);
            EXPECT_NE(oversampler.GetStage(0).decimator.GetChannelState(1).delayed, 0.0);
        }
    }
}

TEST(PitchShiftVoiceTest, OversampledCallIsHeldToTheActiveStages)
{
    COversampler oversampler(1, 2);
    oversampler.SetStages(1, 3, 1);
    CCountingLeaf leaf;
    (void)ProcessOversampled(oversampler, 1.0, 0, 5, leaf);
    // Level 5 would mean 32 steps, but only one stage is active, so the call makes 2^1 = 2.
    EXPECT_EQ(leaf.calls, 2);
}

} // namespace
} // namespace Mirren::Audio::DSP::Algorithm
