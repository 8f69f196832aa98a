// The offline host's measurements: the lag at which a signal reappears, found among echoes,
// noise and silence, and the peak levels its reports print.
#include "tools/vst3-host/SignalAnalysis.h"

#include <gtest/gtest.h>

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
