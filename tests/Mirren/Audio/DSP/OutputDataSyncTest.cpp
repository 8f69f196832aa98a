/*
 * Drives a clock that counts samples and tells when output data is due for a refresh. The two
 * rates give a period in samples, added blocks raise a count, and a check is due once the count
 * has reached the period. Each test builds its own clocks, so no count carries over from one to
 * another.
 */
#include "Mirren/Audio/DSP/OutputDataSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Mirren::Audio::DSP
{
namespace
{

TEST(OutputDataSyncTest, NewClockIsAlwaysDue)
{
    COutputDataSync clock;
    EXPECT_EQ(clock.GetPeriodSamples(), 0);
    EXPECT_TRUE(clock.IsSyncRequired());
    // With no rates set the period is 0, so even a count just put back to zero has already reached
    // it.
    clock.ResetCounter();
    EXPECT_TRUE(clock.IsSyncRequired());
}

// 48 kHz at 30 refreshes per second: due right after initialisation, then every fourth block of
// 512 samples (512, 1024, 1536 are short of the 1600-sample period; 2048 is not).
TEST(OutputDataSyncTest, RefreshesEveryFourthBlockAt48kAnd30Hz)
{
    COutputDataSync clock;
    clock.SetRefreshRate(30.0);
    clock.SetSampleRate(48000.0);
    EXPECT_EQ(clock.GetPeriodSamples(), 1600);
    EXPECT_EQ(clock.GetElapsedSamples(), 1600);
    ASSERT_TRUE(clock.IsSyncRequired());
    clock.ResetCounter();

    const struct { int elapsed; bool due; } kBlocks[] = {
        {512, false}, {1024, false}, {1536, false}, {2048, true},
    };
    for (const auto& block : kBlocks)
    {
        SCOPED_TRACE(block.elapsed);
        clock.AddSamples(512);
        EXPECT_EQ(clock.GetElapsedSamples(), block.elapsed);
        EXPECT_EQ(clock.IsSyncRequired(), block.due);
    }
}

TEST(OutputDataSyncTest, PeriodFromRates)
{
    // The period is sample rate over refresh rate: 48000 / 13 = 3692.3 becomes 3692, and 48000 /
    // 1e-300 is far beyond int, so it stops at the int maximum. NaN acts like no refresh rate.
    const struct { double refreshHz; double sampleRate; int period; int elapsed; } kCases[] = {
        {30.0, 44100.0, 1470, 1470},
        {0.0, 44100.0, 0, 0},        // no refresh rate: every check due
        {7.0, 44100.0, 6300, 6300},
        {9.0, 44100.0, 4900, 4900},
        {13.0, 48000.0, 3692, 3692}, // truncated toward zero
        {1e-300, 48000.0, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()},
        {std::nan(""), 48000.0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.refreshHz);
        COutputDataSync clock;
        clock.SetRefreshRate(c.refreshHz);
        clock.SetSampleRate(c.sampleRate);
        EXPECT_EQ(clock.GetPeriodSamples(), c.period);
        EXPECT_EQ(clock.GetElapsedSamples(), c.elapsed);
        EXPECT_TRUE(clock.IsSyncRequired());
    }
}

TEST(OutputDataSyncTest, RefreshRateChangeKeepsTheCount)
{
    COutputDataSync clock;
    clock.SetSampleRate(48000.0);
    clock.SetRefreshRate(10.0);
    EXPECT_EQ(clock.GetPeriodSamples(), 4800);
    clock.ResetCounter();
    clock.AddSamples(3000);
    // The period drops from 4800 to 48000 / 20 = 2400, so the untouched count of 3000, too short
    // before, is now due.
    clock.SetRefreshRate(20.0);
    EXPECT_EQ(clock.GetElapsedSamples(), 3000);
    EXPECT_TRUE(clock.IsSyncRequired());
    EXPECT_EQ(clock.GetRefreshRate(), 20.0);
    clock.SetRefreshRate(0.0);
    EXPECT_TRUE(clock.IsSyncRequired());
}

TEST(OutputDataSyncTest, CountNeverWrapsRound)
{
    COutputDataSync clock;
    clock.SetRefreshRate(1.0);
    clock.SetSampleRate(48000.0);
    // Two maximal additions would overflow int; the count has to stop at the maximum, since a
    // wrapped negative one would look far from due.
    clock.AddSamples(std::numeric_limits<int>::max());
    clock.AddSamples(std::numeric_limits<int>::max());
    EXPECT_EQ(clock.GetElapsedSamples(), std::numeric_limits<int>::max());
    EXPECT_TRUE(clock.IsSyncRequired());
}

} // namespace
} // namespace Mirren::Audio::DSP
