// One direction of the delay line: each packet arrives its delay later, jitter stays within its
// bound and keeps the order unless reordering is asked for, and a bottleneck sends at its rate,
// drops what finds its queue full and takes a new rate from then on.
#include "tools/net-delay-line/LinkDirection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Corvex::NetDelayLine
{

namespace
{

constexpr int64_t kMs = 1'000'000;

std::vector<uint8_t> MakePacket(size_t bytes, uint8_t mark)
{
    return std::vector<uint8_t>(bytes, mark);
}

// Pops every packet held, each at its due time: the marks in the order they come out, and the
// times.
void DrainAll(CLinkDirection& link, std::vector<uint8_t>& marks, std::vector<int64_t>& timesNs)
{
    std::vector<uint8_t> packet;
    while (const std::optional<int64_t> dueNs = link.GetNextDueNs())
    {
        ASSERT_FALSE(link.PopDue(*dueNs - 1, packet)) << "a packet came out before its time";
        ASSERT_TRUE(link.PopDue(*dueNs, packet));
        marks.push_back(packet.front());
        timesNs.push_back(*dueNs);
    }
}

} // namespace

TEST(LinkDirectionTest, EachPacketArrivesItsDelayLater)
{
    CDirectionSettings settings;
    settings.delayNs = 80 * kMs;
    CLinkDirection link(settings, 1);
    const std::vector<int64_t> sentNs = {0, 1 * kMs, 1 * kMs, 50 * kMs, 200 * kMs};
    for (size_t index = 0; index < sentNs.size(); ++index)
        ASSERT_TRUE(link.Push(MakePacket(100, static_cast<uint8_t>(index)), sentNs[index]));
    EXPECT_EQ(link.GetHeldBytes(), 500u);
    std::vector<uint8_t> marks;
    std::vector<int64_t> timesNs;
    DrainAll(link, marks, timesNs);
    ASSERT_EQ(marks.size(), sentNs.size());
    for (size_t index = 0; index < sentNs.size(); ++index)
    {
        EXPECT_EQ(marks[index], index);
        EXPECT_EQ(timesNs[index], sentNs[index] + 80 * kMs);
    }
    EXPECT_EQ(link.GetHeldBytes(), 0u);
    EXPECT_EQ(link.GetCounters().packetsTaken, 5u);
    EXPECT_EQ(link.GetCounters().bytesTaken, 500u);
}

// A delay that grows for good delays every packet taken from then on; one that falls again lets
// the packets after it come sooner, never before those taken earlier on the one path.
TEST(LinkDirectionTest, ADelayStepHoldsForWhatComesAfterIt)
{
    CDirectionSettings settings;
    settings.delayNs = 80 * kMs;
    CLinkDirection link(settings, 1);
    ASSERT_TRUE(link.Push(MakePacket(100, 0), 0));
    link.SetDelay(330 * kMs);
    ASSERT_TRUE(link.Push(MakePacket(100, 1), 10 * kMs));
    ASSERT_TRUE(link.Push(MakePacket(100, 2), 20 * kMs));
    link.SetDelay(80 * kMs);
    ASSERT_TRUE(link.Push(MakePacket(100, 3), 30 * kMs));
    ASSERT_TRUE(link.Push(MakePacket(100, 4), 400 * kMs));
    std::vector<uint8_t> marks;
    std::vector<int64_t> timesNs;
    DrainAll(link, marks, timesNs);
    EXPECT_EQ(marks, (std::vector<uint8_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(timesNs, (std::vector<int64_t>{80 * kMs, 340 * kMs, 350 * kMs, 350 * kMs, 480 * kMs}));
}

// Jitter of 5 ms on 20 ms: every packet within [15, 25] ms of its sending, the spread used; in
// order, none overtakes another; reordering, some do.
TEST(LinkDirectionTest, JitterStaysWithinItsBoundAndKeepsTheOrderUnlessAsked)
{
    for (const bool isReordering : {false, true})
    {
        SCOPED_TRACE(isReordering ? "reordering" : "in order");
        CDirectionSettings settings;
        settings.delayNs = 20 * kMs;
        settings.jitterNs = 5 * kMs;
        settings.isReordering = isReordering;
        CLinkDirection link(settings, 7);
        constexpr int kPackets = 500;
        for (int index = 0; index < kPackets; ++index)
            ASSERT_TRUE(link.Push(MakePacket(10, static_cast<uint8_t>(index % 256)), index * kMs));
        std::vector<uint8_t> marks;
        std::vector<int64_t> timesNs;
        DrainAll(link, marks, timesNs);
        ASSERT_EQ(marks.size(), static_cast<size_t>(kPackets));
        int overtaken = 0;
        int64_t shortestNs = INT64_MAX;
        for (size_t index = 1; index < marks.size(); ++index)
            overtaken += marks[index] != static_cast<uint8_t>((marks[index - 1] + 1) % 256);
        EXPECT_EQ(overtaken > 0, isReordering);
        // Each packet's own delay, by its mark (the sending times are its index in ms).
        std::vector<int> seen(256, 0);
        for (size_t index = 0; index < marks.size(); ++index)
        {
            const int sentMs = marks[index] + 256 * seen[marks[index]]++;
            const int64_t delayNs = timesNs[index] - sentMs * kMs;
            shortestNs = std::min(shortestNs, delayNs);
            EXPECT_GE(delayNs, 15 * kMs);
            // In order, a packet may wait for the one before it: never beyond its latest time.
            EXPECT_LE(delayNs, 25 * kMs);
        }
        EXPECT_LT(shortestNs, 17 * kMs) << "the jitter's lower half is never used";
    }
}

// 1000 bytes a second: a 100-byte packet takes 100 ms to send. A queue of 250 ms holds the
// packet being sent and two more; the next is dropped, and one taken once the queue drained a
// packet. A new rate applies to the packets after it, the earlier ones keep their times.
TEST(LinkDirectionTest, BottleneckSendsAtItsRateAndDropsWhatFindsItsQueueFull)
{
    CDirectionSettings settings;
    settings.delayNs = 10 * kMs;
    settings.queueNs = 250 * kMs;
    CLinkDirection link(settings, 1);
    link.SetRate(1000);
    EXPECT_TRUE(link.Push(MakePacket(100, 1), 0));       // sent 0 to 100 ms
    EXPECT_TRUE(link.Push(MakePacket(100, 2), 0));       // 100 to 200 ms
    EXPECT_TRUE(link.Push(MakePacket(50, 3), 0));        // 200 to 250 ms
    EXPECT_FALSE(link.Push(MakePacket(100, 4), 0));      // the queue would hold 350 ms
    EXPECT_TRUE(link.Push(MakePacket(100, 5), 100 * kMs)); // 250 to 350 ms
    EXPECT_EQ(link.GetCounters().queueDrops, 1u);
    link.SetRate(0);
    EXPECT_TRUE(link.Push(MakePacket(100, 6), 110 * kMs)); // after the queue, at once
    link.SetRate(0);
    std::vector<uint8_t> marks;
    std::vector<int64_t> timesNs;
    DrainAll(link, marks, timesNs);
    EXPECT_EQ(marks, (std::vector<uint8_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(timesNs, (std::vector<int64_t>{110 * kMs, 210 * kMs, 260 * kMs, 360 * kMs,
                                             360 * kMs}));
}

// An empty queue takes a packet that alone takes longer to send than the queue holds: a slow
// link is slow, not closed.
TEST(LinkDirectionTest, EmptyQueueTakesAPacketLongerThanItHolds)
{
    CDirectionSettings settings;
    settings.queueNs = 10 * kMs;
    CLinkDirection link(settings, 1);
    link.SetRate(1000);
    EXPECT_TRUE(link.Push(MakePacket(1000, 1), 0));
    EXPECT_FALSE(link.Push(MakePacket(1, 2), 500 * kMs));
    EXPECT_TRUE(link.Push(MakePacket(1, 3), 1000 * kMs));
    EXPECT_EQ(link.GetNextDueNs(), 1000 * kMs);
}

TEST(LinkDirectionTest, HeldLimitDropsBeyondIt)
{
    CDirectionSettings settings;
    settings.delayNs = 1000 * kMs;
    settings.maxHeldBytes = 250;
    CLinkDirection link(settings, 1);
    EXPECT_TRUE(link.Push(MakePacket(100, 1), 0));
    EXPECT_TRUE(link.Push(MakePacket(100, 2), 0));
    EXPECT_FALSE(link.Push(MakePacket(100, 3), 0));
    EXPECT_TRUE(link.Push(MakePacket(50, 4), 0));
    EXPECT_EQ(link.GetCounters().heldDrops, 1u);
    EXPECT_EQ(link.GetHeldBytes(), 250u);
}

// A cut link drops every packet taken while it lasts and keeps those taken before; a lossy one
// loses about its share of them, at random.
TEST(LinkDirectionTest, ACutDropsWhatComesAndALossyLinkLosesItsShare)
{
    CDirectionSettings settings;
    settings.delayNs = 10 * kMs;
    CLinkDirection link(settings, 1);
    ASSERT_TRUE(link.Push(MakePacket(100, 1), 0));
    link.SetCut(true);
    EXPECT_FALSE(link.Push(MakePacket(100, 2), 1 * kMs));
    EXPECT_FALSE(link.Push(MakePacket(100, 3), 2 * kMs));
    link.SetCut(false);
    ASSERT_TRUE(link.Push(MakePacket(100, 4), 3 * kMs));
    std::vector<uint8_t> marks;
    std::vector<int64_t> timesNs;
    DrainAll(link, marks, timesNs);
    EXPECT_EQ(marks, (std::vector<uint8_t>{1, 4}));
    EXPECT_EQ(link.GetCounters().cutDrops, 2u);

    settings.lossPpm = 5000;
    CLinkDirection lossy(settings, 7);
    constexpr int kPackets = 100000;
    for (int index = 0; index < kPackets; ++index)
        (void)lossy.Push(MakePacket(10, 0), index * kMs);
    // 500 expected; 4 standard deviations either way.
    EXPECT_NEAR(static_cast<double>(lossy.GetCounters().lossDrops), 500.0, 90.0);
    EXPECT_EQ(lossy.GetCounters().packetsTaken + lossy.GetCounters().lossDrops,
              static_cast<uint64_t>(kPackets));
}

} // namespace Corvex::NetDelayLine
