// The offline host's measurements: the lag at which a signal reappears, found among echoes,
// noise and silence, and the peak levels its reports print.
#include "tools/vst3-host/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace Corvex::VST3Host
{
namespace
{
std::vector<float> Noise(size_t frames, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> distribution(-0.5f, 0.5f);
    std::vector<float> samples(frames);
    for (float& sample : samples)
        sample = distribution(generator);
    return samples;
}

// reference delayed by lag, scaled, over frames frames.
std::vector<float> Delayed(const std::vector<float>& reference, size_t lag, float gain,
                           size_t frames)
{
    std::vector<float> output(frames, 0.0f);
    for (size_t frame = 0; frame < reference.size() && frame + lag < frames; ++frame)
        output[frame + lag] = gain * reference[frame];
    return output;
}

TEST(SignalAnalysisTest, LagOfADelayedCopy)
{
    const std::vector<float> reference = Noise(20000, 1);
    const struct
    {
        size_t lag;
        float gain;
        int64_t maxLag;
    } kCases[] = {
        {0, 1.0f, 4800},     {1, 1.0f, 4800},
        {1234, 0.25f, 4800}, {4800, 1.0f, 4800}, // the longest lag searched
        {777, -1.0f, 4800}, // an inverted copy is no match: the lag must not be 777
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.lag);
        const std::vector<float> output =
            Delayed(reference, c.lag, c.gain, reference.size() + 4800);
        const std::optional<int64_t> lag = FindLag(reference, output, c.maxLag);
        ASSERT_TRUE(lag.has_value());
        if (c.gain > 0.0f)
            EXPECT_EQ(*lag, static_cast<int64_t>(c.lag));
        else
            EXPECT_NE(*lag, static_cast<int64_t>(c.lag));
    }
}

// A route heard with noise on top, and a weaker echo of another route, still shows its own lag.
// An output that starts inside the reference (its sender began before it did) has a lag below 0,
// found only where the search reaches below 0.
TEST(SignalAnalysisTest, OutputStartingInsideTheReference)
{
    const std::vector<float> reference = Noise(20000, 3);
    const std::vector<float> output(reference.begin() + 3000, reference.end());
    EXPECT_EQ(FindLag(reference, output, 4800, -10000), std::optional<int64_t>(-3000));
    EXPECT_NE(FindLag(reference, output, 4800), std::optional<int64_t>(-3000));
    // A copy delayed as before still shows its lag with the wider search.
    EXPECT_EQ(FindLag(reference, Delayed(reference, 1234, 1.0f, 24800), 4800, -10000),
              std::optional<int64_t>(1234));
    // An empty range finds nothing.
    EXPECT_FALSE(FindLag(reference, output, 5, 10).has_value());
}

TEST(SignalAnalysisTest, LagAmongNoiseAndAWeakerEcho)
{
    const std::vector<float> reference = Noise(48000, 2);
    std::vector<float> output = Delayed(reference, 2400, 1.0f, 60000);
    const std::vector<float> echo = Delayed(reference, 9000, 0.3f, 60000);
    const std::vector<float> noise = Noise(60000, 3);
    for (size_t frame = 0; frame < output.size(); ++frame)
        output[frame] += echo[frame] + 0.5f * noise[frame];
    EXPECT_EQ(FindLag(reference, output, 12000), std::optional<int64_t>(2400));
    // A lag beyond the search is not reported as found at its true value.
    EXPECT_NE(FindLag(reference, Delayed(reference, 3000, 1.0f, 60000), 2000),
              std::optional<int64_t>(3000));
}

// A 440 Hz tone at 48 kHz, whose period of 109.09 samples comes round to a whole sample every
// 11 periods (1200 samples), fading in over its first 4800 samples as a file may.
std::vector<float> FadingInTone(size_t frames)
{
    constexpr double kPi = 3.14159265358979323846;
    std::vector<float> samples(frames);
    for (size_t frame = 0; frame < frames; ++frame)
        samples[frame] = static_cast<float>(std::min(1.0, static_cast<double>(frame) / 4800.0) *
                                            0.5 * std::sin(2.0 * kPi * 440.0 *
                                                           static_cast<double>(frame) / 48000.0));
    return samples;
}

// What a route delivers of reference delayed by lag: nothing of its first startLost frames (the
// route was still connecting), and the capture ends endCut frames before the route's last frame.
std::vector<float> Route(const std::vector<float>& reference, size_t lag, size_t startLost,
                         size_t endCut)
{
    std::vector<float> output = Delayed(reference, lag, 1.0f, lag + reference.size() - endCut);
    std::fill_n(output.begin(), lag + startLost, 0.0f);
    return output;
}

// A tone matches itself whole periods away about as well as at its lag: where the route's start
// is lost and the tone fades in, an earlier period even matches best, and the lag the route
// reports is the one to take. Noise, and a route late by part of a period, match only at their
// own lag, whatever was expected.
TEST(SignalAnalysisTest, ExpectedLagAmongEqualPeaks)
{
    constexpr size_t kLag = 8192;
    const std::vector<float> tone = FadingInTone(48000);
    const std::vector<float> toneHeard = Route(tone, kLag, 2400, 1200);
    // The fault the expected lag mends: the highest peak is another period's.
    ASSERT_NE(FindLag(tone, toneHeard, 12000), std::optional<int64_t>(kLag));

    const std::vector<float> noise = Noise(48000, 6);
    const struct
    {
        const char* name;
        const std::vector<float>& reference;
        std::vector<float> output;
        int64_t expectedLag;
        int64_t lag;
    } kCases[] = {
        {"tone on time", tone, toneHeard, kLag, kLag},
        {"tone a quarter period late", tone, Route(tone, kLag + 27, 2400, 1200), kLag, kLag + 27},
        {"tone half a period late", tone, Route(tone, kLag + 55, 2400, 1200), kLag, kLag + 55},
        {"noise on time", noise, Route(noise, kLag, 2400, 1200), kLag, kLag},
        {"noise a sample late", noise, Route(noise, kLag + 1, 2400, 1200), kLag, kLag + 1},
        {"noise a tone's whole periods late", noise, Route(noise, kLag + 1200, 2400, 1200), kLag,
         kLag + 1200},
        {"noise, the expected lag beyond the search", noise, Route(noise, kLag, 2400, 1200),
         20000, kLag},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::optional<int64_t> lag = FindLagNear(c.reference, c.output, 12000, c.expectedLag);
        ASSERT_TRUE(lag.has_value());
        // Any of the tone's equal peaks is its lag; the late ones must not come out on time.
        if (&c.reference == &tone && c.lag != kLag)
            EXPECT_NE(*lag, kLag);
        else
            EXPECT_EQ(*lag, c.lag);
    }
    EXPECT_FALSE(FindLagNear(noise, std::vector<float>(60000, 0.0f), 12000, kLag).has_value());
}

TEST(SignalAnalysisTest, NoLagWithoutSignal)
{
    const std::vector<float> reference = Noise(1000, 4);
    const std::vector<float> silence(2000, 0.0f);
    EXPECT_FALSE(FindLag(reference, silence, 500).has_value());
    EXPECT_FALSE(FindLag(silence, reference, 500).has_value());
    EXPECT_FALSE(FindLag(reference, reference, -1).has_value());
    EXPECT_FALSE(FindLag({}, reference, 10).has_value());
}

// Files longer than the correlated stretch still give the lag, from their beginning.
TEST(SignalAnalysisTest, LongSignalsAreCorrelatedOverTheirBeginning)
{
    const std::vector<float> reference = Noise(static_cast<size_t>(kMaxCorrelatedFrames) + 5000, 5);
    const std::vector<float> output = Delayed(reference, 321, 1.0f, reference.size() + 1000);
    EXPECT_EQ(FindLag(reference, output, 1000), std::optional<int64_t>(321));
}

TEST(SignalAnalysisTest, PeakAndDecibels)
{
    const std::vector<float> samples = {0.1f, -0.5f, 0.25f};
    EXPECT_EQ(GetPeak(samples), 0.5f);
    EXPECT_EQ(GetPeak({}), 0.0f);
    EXPECT_NEAR(ToDecibels(0.5f), -6.0206, 1e-4);
    EXPECT_NEAR(ToDecibels(1.0f), 0.0, 1e-12);
    EXPECT_TRUE(std::isinf(ToDecibels(0.0f)));
    EXPECT_LT(ToDecibels(0.0f), 0.0);
}

} // namespace
} // namespace Corvex::VST3Host
