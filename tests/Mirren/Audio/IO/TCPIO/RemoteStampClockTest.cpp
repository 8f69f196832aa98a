// A remote sender's stamps on this side's clock: the quickest block sets the offset, a block that
// waited counts its wait, a slower clock is followed at the drift allowance, a faster one at once.
#include "Mirren/Audio/IO/TCPIO/RemoteStampClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace Mirren::Audio::IO::TCPIO
{
namespace
{

// Counts of a nanosecond clock.
constexpr int64_t kMs = 1000000;
// The sender's clock reads this much less than this side's.
constexpr int64_t kOffset = 5000 * kMs;
constexpr int64_t kTransit = 80 * kMs;

TEST(RemoteStampClockTest, ABlockThatWaitedIsPlacedThatMuchEarlier)
{
    CRemoteStampClock clock;
    int64_t placed = 0;
    // Blocks every 5 ms that come in the transit alone: each placed where it was stamped.
    for (int block = 0; block < 10; ++block)
    {
        const int64_t stamped = block * 5 * kMs;
        ASSERT_TRUE(clock.Place(stamped - kOffset, stamped + kTransit, kTransit, placed));
        EXPECT_EQ(placed, stamped);
    }
    // One that waited 700 ms behind a slow link is placed when it was stamped, 700 ms before it
    // would have been placed by its arrival (less what the drift allowance let go meanwhile).
    const int64_t stamped = 50 * kMs;
    ASSERT_TRUE(clock.Place(stamped - kOffset, stamped + kTransit + 700 * kMs, kTransit, placed));
    EXPECT_NEAR(static_cast<double>(placed), static_cast<double>(stamped), 0.2 * kMs);
}

TEST(RemoteStampClockTest, ClocksThatRunApartAreFollowed)
{
    int64_t placed = 0;
    // A sender clock 100 parts per million slower than this side's: its stamps fall behind by
    // 100 us a second, which the allowance follows, so that after 100 s the blocks, all come in
    // the transit alone, are placed within a millisecond of where they were stamped.
    {
        CRemoteStampClock clock;
        for (int block = 0; block <= 20000; ++block)
        {
            const int64_t stamped = block * 5 * kMs;
            const auto senderCount = static_cast<int64_t>(stamped * (1.0 - 100e-6)) - kOffset;
            ASSERT_TRUE(clock.Place(senderCount, stamped + kTransit, kTransit, placed));
        }
        EXPECT_NEAR(static_cast<double>(placed), 100000.0 * kMs, 1.0 * kMs);
    }
    // A faster one: followed at once.
    {
        CRemoteStampClock clock;
        for (int block = 0; block <= 20000; ++block)
        {
            const int64_t stamped = block * 5 * kMs;
            const auto senderCount = static_cast<int64_t>(stamped * (1.0 + 100e-6)) - kOffset;
            ASSERT_TRUE(clock.Place(senderCount, stamped + kTransit, kTransit, placed));
        }
        EXPECT_NEAR(static_cast<double>(placed), 100000.0 * kMs, 0.01 * kMs);
    }
}

TEST(RemoteStampClockTest, StampsThatCannotBeCarriedPlaceNothing)
{
    CRemoteStampClock clock;
    int64_t placed = 0;
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    constexpr int64_t kSmallest = std::numeric_limits<int64_t>::min();
    EXPECT_FALSE(clock.Place(kSmallest, kLargest, 0, placed));
    EXPECT_FALSE(clock.Place(kLargest, -kMs, 0, placed));
    // A stamp as far ahead as a stamp can be sets the least difference as low as it goes; one
    // as far behind then places a moment before the clock's first.
    ASSERT_TRUE(clock.Place(kLargest, 0, 0, placed));
    EXPECT_EQ(placed, 0);
    EXPECT_FALSE(clock.Place(kSmallest + 10, -10, 0, placed));
    // A new connection starts afresh.
    clock.Clear();
    ASSERT_TRUE(clock.Place(0, kTransit, kTransit, placed));
    EXPECT_EQ(placed, 0);
}

// A peer's stamps may lie anywhere in 64 bits: a block far behind the first counts as late as
// can be carried, and the reference, which rises to steady spans of such blocks and falls to one
// far ahead again, moves by as much as can be carried. Before, the differences wrapped, and the
// lateness, the rise or the fall came out negative: a hostile sender's blocks counted early.
TEST(RemoteStampClockTest, StampsFarApartNeverCountEarly)
{
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    constexpr int64_t kSpan = CRemoteStampClock::kSpanCounts;
    struct CStep
    {
        int64_t senderCount;
        int64_t arrivalCount;
    };
    // The first stamp as far ahead as a stamp can be; then blocks as far behind, one in each of
    // the spans the reference learns the link from and the next; then one far ahead again.
    const CStep steps[] = {
        {kLargest, 0},
        {-kLargest, 0},
        {kSpan - kLargest + 10, kSpan},
        {2 * kSpan - kLargest + 10, 2 * kSpan},
        {3 * kSpan - kLargest + 10, 3 * kSpan},
        {4 * kSpan - kLargest + 10, 4 * kSpan},
        {kLargest, 5 * kSpan},
    };
    CRemoteStampClock clock;
    int64_t placed = 0;
    int64_t rise = 0;
    int64_t fall = 0;
    for (const CStep& step : steps)
    {
        SCOPED_TRACE(step.arrivalCount);
        static_cast<void>(clock.Place(step.senderCount, step.arrivalCount, 0, placed));
        EXPECT_GE(clock.GetLateCounts(), 0);
        const int64_t risen = clock.TakeRise();
        const int64_t fallen = clock.TakeFall();
        EXPECT_GE(risen, 0);
        EXPECT_GE(fallen, 0);
        rise = std::max(rise, risen);
        fall = std::max(fall, fallen);
        if (step.senderCount == -kLargest)
        {
            EXPECT_EQ(clock.GetLateCounts(), kLargest);
        }
    }
    EXPECT_EQ(rise, kLargest);
    EXPECT_EQ(fall, kLargest);
}

// Blocks every 5 ms from stamped ms on, each arriving after the transit and what extra gives it,
// until ms; the last block's lateness and everything the playout reference rose by (both less
// what the drift allowance lets go meanwhile).
struct CLinkRun
{
    CRemoteStampClock clock;
    int64_t stampedMs = 0;
    int64_t rise = 0;
    int64_t placed = 0;

    // Every everyBlocks-th block of 5 ms is sent (a sender that leaves the others out), and of
    // those every leftOutEvery-th is left out too (0: none).
    template <typename Extra>
    void Until(int64_t ms, Extra extra, int everyBlocks = 1, int leftOutEvery = 0)
    {
        for (; stampedMs < ms; stampedMs += 5)
        {
            if ((stampedMs / 5) % everyBlocks != 0 ||
                (leftOutEvery > 0 && (stampedMs / 5) % leftOutEvery == 0))
                continue;
            const int64_t stamped = stampedMs * kMs;
            ASSERT_TRUE(clock.Place(stamped - kOffset, stamped + kTransit + extra(stampedMs) * kMs,
                                    kTransit, placed, 5 * kMs));
            rise += clock.TakeRise();
        }
    }
};

// A path that grows longer by 250 ms and stays so is the link the lateness counts from within a
// second and a quarter; its blocks are still placed where they were stamped, so that they play,
// and show, that much later. Before, every block counted 250 ms late against the quickest block
// the connection had, for as long as the path stayed longer.
TEST(RemoteStampClockTest, APathThatGrowsLongerIsFollowedWithinASecondAndAQuarter)
{
    CLinkRun run;
    run.Until(10000, [](int64_t) { return 0; });
    EXPECT_EQ(run.clock.GetLateCounts(), 0);
    run.Until(10250, [](int64_t) { return 250; });
    EXPECT_NEAR(static_cast<double>(run.clock.GetLateCounts()), 250.0 * kMs, 1.5 * kMs);
    EXPECT_EQ(run.rise, 0);
    run.Until(11250, [](int64_t) { return 250; });
    EXPECT_EQ(run.clock.GetLateCounts(), 0);
    EXPECT_NEAR(static_cast<double>(run.rise), 250.0 * kMs, 1.5 * kMs);
    EXPECT_NEAR(static_cast<double>(run.placed), 11245.0 * kMs, 0.5 * kMs);
    // Shorter again: followed at once.
    run.Until(12000, [](int64_t) { return 0; });
    EXPECT_EQ(run.clock.GetLateCounts(), 0);
    EXPECT_NEAR(static_cast<double>(run.rise), 250.0 * kMs, 1.5 * kMs);
}

// A link back from a slow stretch whose congestion control carries nine tenths of the stream
// until it learns the whole rate: the sender leaves the rest out and its queue stays 200 ms long
// for a second and a half, to drain after. That is no longer path: the stamps run ahead of the
// audio by what was left out. Before, nine tenths of the spans' time in audio passed as the whole
// stream, the reference rose 200 ms and the route started again that much later, or, stopped by
// the slow stretch, waited its longest for news of a longer path's pause with its store full.
// The whole stream 200 ms later is a longer path, and so is one with a block left out now and then.
TEST(RemoteStampClockTest, AQueueHeldSteadyByBlocksLeftOutIsNoLongerPath)
{
    struct CCase
    {
        const char* name;
        int leftOutEvery;
        double riseMs;
    };
    const CCase cases[] = {
        {"the whole stream", 0, 200.0},
        {"a block in 200 left out", 200, 200.0},
        {"a block in 20 left out", 20, 0.0},
        {"a block in 10 left out", 10, 0.0},
        {"a block in 4 left out", 4, 0.0},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        CLinkRun run;
        run.Until(10000, [](int64_t) { return 0; });
        run.Until(11500, [](int64_t) { return 200; }, 1, test.leftOutEvery);
        EXPECT_NEAR(static_cast<double>(run.rise), test.riseMs * kMs, 1.5 * kMs);
        EXPECT_NEAR(static_cast<double>(run.clock.GetLateCounts()), (200.0 - test.riseMs) * kMs,
                    1.5 * kMs);
    }
}

// On a slow link whose sender keeps its queue at 600 ms by leaving three blocks in four out, its
// write waits once for 435 ms and the host's blocks of the next 565 ms go out as one packet,
// queued as long. Its audio counts in the span it ends in: with the next two spans' that is more
// than four fifths of their time, at a steady lateness, but the stamps ran on far beyond it.
// Before, the reference rose 600 ms, and the store, all of it on time then, started that much
// later.
TEST(RemoteStampClockTest, ABlocksPacketOnASlowLinkIsNoLongerPath)
{
    CLinkRun run;
    run.Until(10000, [](int64_t) { return 0; });
    run.Until(12000, [](int64_t) { return 600; }, 4);
    run.stampedMs = 12995;
    const int64_t stamped = run.stampedMs * kMs;
    ASSERT_TRUE(run.clock.Place(stamped - kOffset, stamped + kTransit + 600 * kMs, kTransit,
                                run.placed, 565 * kMs));
    run.rise += run.clock.TakeRise();
    run.stampedMs = 13000;
    run.Until(14000, [](int64_t) { return 600; }, 4);
    EXPECT_EQ(run.rise, 0);
    EXPECT_NEAR(static_cast<double>(run.clock.GetLateCounts()), 600.0 * kMs, 5.0 * kMs);
}

// A new connection whose first blocks queued behind its slow start: the first comes 300 ms late,
// and the queue drains, each block 3 ms quicker than the one before, until they come on time.
// Every block is the quickest yet, so none counts late on arrival; the reference fell 300 ms,
// which the blocks before count later by. On a steady link it falls no more. Before, nothing
// told the fall, and a start in the drain played its blocks as on time, up to 300 ms late.
TEST(RemoteStampClockTest, AQueueThatDrainsTellsHowFarTheReferenceFell)
{
    CLinkRun run;
    run.Until(505, [](int64_t ms) { return std::max<int64_t>(300 - ms * 3 / 5, 0); });
    EXPECT_EQ(run.clock.GetLateCounts(), 0);
    EXPECT_NEAR(static_cast<double>(run.clock.TakeFall()), 300.0 * kMs, 3.0 * kMs);
    EXPECT_EQ(run.rise, 0);
    run.Until(1500, [](int64_t) { return 0; });
    EXPECT_LT(run.clock.TakeFall(), kMs);
}

// What never settles on a new link is judged against the one before: a queue that grows (a
// quarter of the rate for 10 s: each block 3 ms later than the one before), one that a sender
// keeps short by leaving blocks out, and a link back from a 6 s outage whose backlog comes in a
// burst before the blocks in time.
TEST(RemoteStampClockTest, AGrowingQueueAndAnOutagesBacklogAreLate)
{
    CLinkRun slow;
    slow.Until(10000, [](int64_t) { return 0; });
    slow.Until(20000, [](int64_t ms) { return (ms - 10000) * 3 / 5; });
    EXPECT_EQ(slow.rise, 0);
    EXPECT_NEAR(static_cast<double>(slow.clock.GetLateCounts()), 5997.0 * kMs, 5.0 * kMs);

    // A slow link whose sender keeps its queue at 600 ms by leaving three blocks in four out: the
    // lateness is steady, but the audio comes at a quarter of its rate.
    CLinkRun bounded;
    bounded.Until(10000, [](int64_t) { return 0; });
    bounded.Until(20000, [](int64_t) { return 600; }, 4);
    EXPECT_EQ(bounded.rise, 0);
    EXPECT_NEAR(static_cast<double>(bounded.clock.GetLateCounts()), 600.0 * kMs, 5.0 * kMs);

    CLinkRun outage;
    outage.Until(10000, [](int64_t) { return 0; });
    // Stamped during the outage, all arriving at its end, then a second in time.
    outage.Until(16000, [](int64_t ms) { return 16000 - ms; });
    outage.Until(17000, [](int64_t) { return 0; });
    EXPECT_EQ(outage.rise, 0);
    EXPECT_EQ(outage.clock.GetLateCounts(), 0);
    outage.Until(17005, [](int64_t) { return 400; });
    EXPECT_NEAR(static_cast<double>(outage.clock.GetLateCounts()), 400.0 * kMs, 1.5 * kMs);
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
