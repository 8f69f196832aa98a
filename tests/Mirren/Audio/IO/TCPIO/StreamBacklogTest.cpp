// The age of a link's backlog: found from the frames written and the bytes still owed.
#include "Mirren/Audio/IO/TCPIO/StreamBacklog.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

TEST(StreamBacklogTest, TheAgeIsSinceTheFrameThatHoldsTheOldestOwedByteWasWritten)
{
    CStreamBacklog backlog;
    backlog.Reserve(8, 1000);
    // A handshake frame of 40 bytes written at 0, then blocks of 100 bytes at 10, 20, ... 50.
    backlog.Add(40, 0);
    for (int block = 1; block <= 5; ++block)
        backlog.Add(100, block * 10);
    struct CCase
    {
        int64_t owed;
        int64_t age;
    };
    // 540 bytes in all, asked at 60: the last block is bytes 440..539, written at 50.
    for (const CCase& testCase : {CCase{0, 0}, CCase{-1, 0}, CCase{1, 10}, CCase{100, 10},
                                  CCase{101, 20}, CCase{500, 50}, CCase{501, 60}, CCase{540, 60},
                                  CCase{541, 60}})
        EXPECT_EQ(backlog.GetAge(testCase.owed, 60), testCase.age) << testCase.owed;
}

TEST(StreamBacklogTest, AByteOlderThanTheFramesKeptIsAgedFromTheOldestKept)
{
    CStreamBacklog backlog;
    backlog.Reserve(4, 1000);
    // Ten frames written at 1 to 10; the four kept were written at 7 to 10.
    for (int frame = 1; frame <= 10; ++frame)
        backlog.Add(100, frame);
    EXPECT_EQ(backlog.GetAge(400, 20), 13);
    EXPECT_EQ(backlog.GetAge(1000, 20), 13);
    backlog.Clear();
    EXPECT_EQ(backlog.GetAge(100, 20), 0);
    backlog.Add(100, 15);
    EXPECT_EQ(backlog.GetAge(100, 20), 5);
}

TEST(StreamBacklogTest, TheExpectedWaitIsWhatIsOwedAtTheRateItWasTaken)
{
    // A clock of 1000 counts a second: the rate is read over half a second.
    CStreamBacklog backlog;
    backlog.Reserve(64, 1000);
    EXPECT_EQ(backlog.GetExpectedWait(1000), -1);
    // 100 bytes written every 10 ms; the peer takes 5 of them each 10 ms (500 bytes a second).
    int64_t acknowledged = 0;
    for (int64_t now = 0; now <= 600; now += 10)
    {
        backlog.Add(100, now);
        acknowledged += 5;
        backlog.TakeAcknowledged(static_cast<int64_t>((now / 10 + 1) * 100) - acknowledged, now);
    }
    const int64_t owed = 61 * 100 - acknowledged;
    // owed / 500 bytes a second, in ms.
    EXPECT_NEAR(static_cast<double>(backlog.GetExpectedWait(owed)), owed * 2.0, owed * 0.1);
    // A peer that takes nothing: the wait has no end.
    CStreamBacklog stalled;
    stalled.Reserve(64, 1000);
    for (int64_t now = 0; now <= 600; now += 10)
    {
        stalled.Add(100, now);
        stalled.TakeAcknowledged((now / 10 + 1) * 100, now);
    }
    EXPECT_EQ(stalled.GetExpectedWait(6100), INT64_MAX);
    EXPECT_EQ(stalled.GetExpectedWait(0), -1);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
