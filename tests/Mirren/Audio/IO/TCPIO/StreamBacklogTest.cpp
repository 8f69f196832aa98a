// The age of a link's backlog: found from the frames written and the bytes still owed.
#include "Mirren/Audio/IO/TCPIO/StreamBacklog.h"

#include <gtest/gtest.h>

#include <cmath>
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
    for (const CCase& testCase :
         {CCase{0, 0}, CCase{-1, 0}, CCase{1, 10}, CCase{100, 10}, CCase{101, 20}, CCase{500, 50},
          CCase{501, 60}, CCase{540, 60}, CCase{541, 60}})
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

// How long the peer has answered nothing while owed: from its last acknowledgement, or from the
// first write after it had acknowledged everything; never while nothing is owed.
TEST(StreamBacklogTest, TheUnansweredTimeRunsFromTheLastAcknowledgementWhileBytesAreOwed)
{
    CStreamBacklog backlog;
    backlog.Reserve(8, 1000);
    backlog.Add(100, 10);
    EXPECT_EQ(backlog.GetUnansweredTime(100, 30), 20);
    backlog.Add(100, 40);
    backlog.TakeAcknowledged(150, 50);
    // 50 bytes acknowledged at 50: the time runs from there, whatever is written after.
    backlog.Add(100, 60);
    EXPECT_EQ(backlog.GetUnansweredTime(250, 70), 20);
    backlog.TakeAcknowledged(250, 2050);
    EXPECT_EQ(backlog.GetUnansweredTime(250, 2050), 2000);
    // Everything acknowledged: nothing runs, and the next write starts it afresh.
    backlog.TakeAcknowledged(0, 2100);
    EXPECT_EQ(backlog.GetUnansweredTime(0, 2200), 0);
    backlog.Add(100, 3000);
    EXPECT_EQ(backlog.GetUnansweredTime(100, 3500), 500);
    backlog.Clear();
    backlog.Add(100, 4000);
    EXPECT_EQ(backlog.GetUnansweredTime(100, 4100), 100);
}

// 100 bytes written every 10 ms up to end (a clock of 1000 counts a second), the peer taking
// taken(now) bytes by then; what is owed at the end.
template<class Taken>
int64_t Stream(CStreamBacklog& backlog, int64_t end, Taken&& taken)
{
    int64_t owed = 0;
    for (int64_t now = 0; now <= end; now += 10)
    {
        backlog.Add(100, now);
        owed = (now / 10 + 1) * 100 - taken(now);
        backlog.TakeAcknowledged(owed, now);
    }
    return owed;
}

TEST(StreamBacklogTest, TheExpectedWaitIsWhatIsOwedAtTheRateItWasTaken)
{
    CStreamBacklog backlog;
    backlog.Reserve(256, 1000);
    EXPECT_EQ(backlog.GetExpectedWait(1000), -1);
    // The peer takes 500 bytes a second: the wait is what is owed at that rate, in ms.
    const int64_t owed = Stream(backlog, 1200, [](int64_t now) { return now / 2; });
    EXPECT_NEAR(static_cast<double>(backlog.GetExpectedWait(owed)), owed * 2.0, owed * 0.1);
    // A peer that takes nothing: the wait has no end.
    CStreamBacklog stalled;
    stalled.Reserve(256, 1000);
    EXPECT_EQ(stalled.GetExpectedWait(Stream(stalled, 1200, [](int64_t) { return 0; })), INT64_MAX);
    EXPECT_EQ(stalled.GetExpectedWait(0), -1);
    // A peer whose rate doubles every 200 ms, as in a slow start: no rate to go by yet.
    CStreamBacklog starting;
    starting.Reserve(256, 1000);
    const int64_t startOwed = Stream(
        starting, 1200, [](int64_t now) { return static_cast<int64_t>(std::exp2(now / 200.0)); });
    EXPECT_EQ(starting.GetExpectedWait(startOwed), -1);
    // Too short a history: none either.
    CStreamBacklog young;
    young.Reserve(256, 1000);
    EXPECT_EQ(young.GetExpectedWait(Stream(young, 300, [](int64_t now) { return now / 2; })), -1);
}

// When the peer acknowledges the block written at written (ms), 80 ms each way.
using AnswerAt = int64_t (*)(int64_t written);

// The moment the links below change, past a whole window of a steady stream.
constexpr int64_t kChange = 1500;

// A path 250 ms longer each way from kChange on: the acknowledgements on their way then come
// 250 ms later, and those of the blocks that crossed the longer path 500 ms later.
int64_t LongerFromTheChange(int64_t written)
{
    if (written + 80 < kChange)
        return written + 160;
    return written < kChange ? written + 410 : written + 660;
}

// The block written at kChange lost and sent again: the peer acknowledges it and those written
// in the 200 ms after it together, once the copy came.
int64_t LossAtTheChange(int64_t written)
{
    return written >= kChange && written < kChange + 200 ? kChange + 360 : written + 160;
}

// Nothing answered from kChange on.
int64_t CutAtTheChange(int64_t written)
{
    return written + 160 < kChange ? written + 160 : INT64_MAX;
}

// 100 bytes written every 10 ms; at each moment until until, the wait expected for a byte
// written then and what is owed then. Calls judge(now, expected, owed).
template<class Judge>
void WalkStream(AnswerAt answerAt, int64_t until, Judge&& judge)
{
    CStreamBacklog backlog;
    backlog.Reserve(512, 1000);
    for (int64_t now = 0; now <= until; now += 10)
    {
        backlog.Add(100, now);
        int64_t answered = 0;
        for (int64_t written = 0; written <= now; written += 10)
            if (answerAt(written) <= now)
                answered += 100;
        const int64_t owed = (now / 10 + 1) * 100 - answered;
        backlog.TakeAcknowledged(owed, now);
        judge(now, backlog.GetExpectedWait(owed), owed);
    }
}

// A silence in the acknowledgements of a link that carries the stream (a path that grew longer,
// a loss's recovery) tells nothing of its rate: the wait expected is what is owed at the
// stream's rate, where counting the silence as a slower rate made it up to 1.7 times as long
// after the longer path (1.2 after the loss).
// A link that stops answering waits longer with every moment still.
TEST(StreamBacklogTest, ASilenceOfALinkThatCarriesTheStreamIsNoSlowerRate)
{
    // 100 bytes every 10 ms.
    constexpr double kBytesPerMs = 10.0;
    const struct
    {
        const char* name;
        AnswerAt answerAt;
    } links[] = {{"a path 250 ms longer", &LongerFromTheChange},
                 {"a loss", &LossAtTheChange}};
    constexpr int64_t kEnd = kChange + 2000;
    for (const auto& link : links)
        WalkStream(link.answerAt, kEnd,
                   [&](int64_t now, int64_t expected, int64_t owed)
                   {
                       // Not known (the age alone judges) for a moment at most: known again
                       // once the link answers steadily.
                       if (expected >= 0)
                       {
                           EXPECT_LE(expected, owed / kBytesPerMs * 1.15 + 20)
                               << link.name << " at " << now;
                       }
                       else
                       {
                           EXPECT_LT(now, kEnd - 500) << link.name << " at " << now;
                       }
                   });
    WalkStream(&CutAtTheChange, kChange + 800,
               [](int64_t now, int64_t expected, int64_t)
               {
                   // What was owed at the cut and all written since wait at least as long as
                   // the silence has lasted, or there is no rate to tell.
                   if (now > kChange)
                   {
                       EXPECT_TRUE(expected == -1 || expected >= now - kChange + 120)
                           << "a cut link at " << now << ": " << expected;
                   }
               });
}

} // namespace
} // namespace Mirren::Audio::IO::TCPIO
