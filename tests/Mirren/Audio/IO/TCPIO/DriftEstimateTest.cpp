// The drift estimate fed the fill of a buffer behind a long link whose sender's transport pauses
// the stream every ten seconds to probe its round trip, then sends what it held in a burst.
#include "Mirren/Audio/IO/TCPIO/DriftEstimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <random>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

constexpr double kRate = 48000.0;
constexpr int kPull = 128;
constexpr int kPacket = 256;
constexpr double kTransitSeconds = 0.080;
// The probe: every ten seconds nothing crosses for 200 ms and a round trip, then a burst.
constexpr double kProbeEverySeconds = 10.0;
constexpr double kProbePauseSeconds = 0.200 + 2.0 * kTransitSeconds;
// The store the buffer starts with: the pause and as much again.
constexpr double kStartFill = 0.74 * kRate;

struct CLinkCase
{
    double driftPpm;
    bool isCompensated;
};

struct CLinkResult
{
    double driftPpm = 0.0;
    // The fill's highest in the last second against the second's (once the link delivers), in ms.
    double lagMoveMs = 0.0;
    double lowestFill = 0.0;
};

// Minutes of a sender whose clock runs driftPpm fast, over the link, into a buffer that a pull
// of kPull samples empties every kPull samples of this side's clock; the resampler makes the
// factor the estimate asks of each packet when compensated.
CLinkResult RunLink(const CLinkCase& link, double minutes)
{
    CDriftEstimate estimate;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.004);
    const double packetSeconds = kPacket / (kRate * (1.0 + link.driftPpm * 1e-6));
    std::deque<double> arrivals;
    double nextSent = 0.0;
    double lastArrival = 0.0;
    double fill = kStartFill;
    double firstHighest = 0.0;
    double lastHighest = 0.0;
    double secondHighest = 0.0;
    CLinkResult result;
    result.lowestFill = fill;
    const auto pulls = static_cast<int64_t>(minutes * 60.0 * kRate / kPull);
    const int64_t pullsPerSecond = static_cast<int64_t>(kRate) / kPull;
    for (int64_t pull = 0; pull < pulls; ++pull)
    {
        const double now = static_cast<double>(pull) * kPull / kRate;
        // Packets sent up to now, each leaving after the probe's pause if it falls in one, in
        // order as TCP delivers them.
        while (nextSent <= now)
        {
            double arrival = nextSent + kTransitSeconds + jitter(random);
            const double probeStart =
                std::floor(nextSent / kProbeEverySeconds) * kProbeEverySeconds + 5.0;
            if (nextSent >= probeStart && nextSent < probeStart + kProbePauseSeconds)
                arrival = std::max(arrival, probeStart + kProbePauseSeconds + kTransitSeconds);
            arrival = std::max(arrival, lastArrival);
            lastArrival = arrival;
            arrivals.push_back(arrival);
            nextSent += packetSeconds;
        }
        const double factor = link.isCompensated ? 1.0 - estimate.GetDrift() : 1.0;
        while (!arrivals.empty() && arrivals.front() <= now)
        {
            fill += kPacket * factor;
            arrivals.pop_front();
        }
        estimate.TakePull(fill, kPull, kRate, 2.0 * kPacket,
                          link.isCompensated ? 1.0 - factor : 0.0);
        secondHighest = pull % pullsPerSecond == 0 ? fill : std::max(secondHighest, fill);
        if (pull == 2 * pullsPerSecond - 1)
            firstHighest = secondHighest;
        lastHighest = secondHighest;
        result.lowestFill = std::min(result.lowestFill, fill);
        fill -= kPull;
    }
    result.driftPpm = estimate.GetDrift() * 1e6;
    result.lagMoveMs = (lastHighest - firstHighest) / kRate * 1000.0;
    return result;
}

class DriftEstimateLinkTest : public ::testing::TestWithParam<CLinkCase>
{
};

TEST_P(DriftEstimateLinkTest, ReadsTheClocksAndNotTheProbesPauses)
{
    const CLinkCase link = GetParam();
    const CLinkResult result = RunLink(link, 10.0);
    EXPECT_NEAR(result.driftPpm, link.driftPpm, 5.0);
    if (link.isCompensated)
    {
        // The store keeps the probe's pause: the lag holds within 20 ms over the ten minutes.
        EXPECT_NEAR(result.lagMoveMs, 0.0, 20.0);
        EXPECT_GT(result.lowestFill, 0.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, DriftEstimateLinkTest,
                         ::testing::Values(CLinkCase{0.0, true}, CLinkCase{0.0, false},
                                           CLinkCase{60.0, true}, CLinkCase{-60.0, true},
                                           CLinkCase{60.0, false}));

TEST(DriftEstimateTest, ReadsNothingBeforeTwentySecondsAndHoldsItAcrossAJump)
{
    CDriftEstimate estimate;
    double fill = 10000.0;
    // 100 ppm of fill rise: 4.8 samples a second.
    const int pullsPerSecond = static_cast<int>(kRate) / kPull;
    const auto play = [&](int seconds, double settlingPerSecond = 0.0)
    {
        for (int pull = 0; pull < seconds * pullsPerSecond; ++pull)
        {
            fill += kPull * 100e-6 + settlingPerSecond / pullsPerSecond;
            estimate.TakePull(fill, kPull, kRate, 2.0 * kPull, 0.0);
        }
    };
    // The fill of the first ten seconds settles, falling 250 samples a second (a store that finds
    // its level after a start): no drift.
    play(10, -250.0);
    play(9);
    EXPECT_EQ(estimate.GetDrift(), 0.0);
    play(20);
    EXPECT_NEAR(estimate.GetDrift() * 1e6, 100.0, 2.0);
    const double measured = estimate.GetDrift();

    // 2000 samples at once, then 19 s: the line starts again and the estimate holds meanwhile.
    fill += 2000.0;
    play(19);
    EXPECT_EQ(estimate.GetDrift(), measured);
    play(12);
    EXPECT_NEAR(estimate.GetDrift() * 1e6, 100.0, 2.0);

    estimate.Clear();
    EXPECT_EQ(estimate.GetDrift(), 0.0);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
