// The message loop's precise timers, driven by a clock set by hand: periods count from the start
// of each run, a late timer runs once, adding again restarts, non-positive periods are clamped,
// and timers may be removed from their own command or from another thread while they run.
#include "Mirren/System/MessageLoop.h"

#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/Thread.h"

#include "InvokerTestSupport.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CEvent;
using Mirren::System::CMessageLoop;
using Mirren::System::CMessageLoopThread;
using Mirren::System::kWaitInfinite;
using Mirren::System::Testing::CCountSignal;
using Mirren::System::Testing::CFunctionCommand;
using Mirren::System::Testing::CManualPerformanceCounter;
using Mirren::System::Testing::kEventTimeoutMs;
using Mirren::System::Testing::LetWaiterBlock;

constexpr float kMessageLoopTimerDefaultPriority = -1.0f;
// The clock is set in whole or exactly representable milliseconds: readings compare exactly.
constexpr double kClockToleranceMs = 1e-6;

// A timer command that records the clock at each run, then does its extra work.
class CRecordingTimer : public ICommand
{
public:
    explicit CRecordingTimer(const CManualPerformanceCounter& clock,
                             std::function<void()> extra = nullptr)
        : clock(clock), extra(std::move(extra))
    {
    }

    void Execute() override
    {
        {
            const std::lock_guard lock(mutex);
            runsMs.push_back(clock.GetMs());
        }
        if (extra)
            extra();
        runs.Increment();
    }

    // False when the runs did not come.
    [[nodiscard]] bool WaitForRuns(int count) { return runs.WaitFor(count); }

    [[nodiscard]] std::vector<double> GetRunsMs()
    {
        const std::lock_guard lock(mutex);
        return runsMs;
    }

private:
    const CManualPerformanceCounter& clock;
    std::function<void()> extra;
    std::mutex mutex;
    std::vector<double> runsMs;
    CCountSignal runs;
};

void ExpectRunsAt(const std::vector<double>& runsMs, const std::vector<double>& expectedMs)
{
    ASSERT_EQ(runsMs.size(), expectedMs.size());
    for (size_t i = 0; i < runsMs.size(); ++i)
        EXPECT_NEAR(runsMs[i], expectedMs[i], kClockToleranceMs) << "run " << i;
}

class MessageLoopTimerTest : public ::testing::Test
{
protected:
    // Moves the clock and wakes the loop, so that it looks at its timers at that time.
    void SetClockMs(double ms) { SetClockMs(loop, ms); }

    void SetClockMs(CMessageLoop& someLoop, double ms)
    {
        clock.SetMs(ms);
        EXPECT_TRUE(someLoop.Post(new CFunctionCommand(nullptr), true));
    }

    // Moves the clock to a time at which no timer is due and gives the loop time to look at its
    // timers then. No result depends on it: a loop that is right runs nothing at that time, and
    // one that would run a timer too early gets its chance to show it.
    void SetClockToNotYetDueMs(double ms)
    {
        SetClockMs(ms);
        LetWaiterBlock();
    }

    CManualPerformanceCounter clock;
    CMessageLoopThread loop{clock};
};

TEST_F(MessageLoopTimerTest, PeriodCountsFromTheStartOfEachRun)
{
    // The command takes 30 ms; the next run is still due 100 ms after this one started.
    CRecordingTimer timer(clock, [this] { clock.AdvanceMs(30.0); });
    ASSERT_TRUE(loop.AddTimer(100, &timer));

    SetClockToNotYetDueMs(99.0);
    SetClockMs(100.0);
    ASSERT_TRUE(timer.WaitForRuns(1));
    SetClockToNotYetDueMs(199.0);
    SetClockMs(200.0);
    ASSERT_TRUE(timer.WaitForRuns(2));
    SetClockMs(300.0);
    ASSERT_TRUE(timer.WaitForRuns(3));

    ExpectRunsAt(timer.GetRunsMs(), {100.0, 200.0, 300.0});
    loop.RemoveTimer(&timer, false);
}

TEST_F(MessageLoopTimerTest, TimerThatFellDueDuringAStallRunsOnceWithoutCatchingUp)
{
    CRecordingTimer timer(clock);
    ASSERT_TRUE(loop.AddTimer(100, &timer));

    // A queued command keeps the loop busy for 350 ms: three periods pass unserved.
    CFunctionCommand stall([this] { clock.SetMs(350.0); });
    ASSERT_TRUE(loop.InvokeAndWait(&stall, false));
    ASSERT_TRUE(timer.WaitForRuns(1));
    SetClockToNotYetDueMs(449.0);
    SetClockMs(450.0);
    ASSERT_TRUE(timer.WaitForRuns(2));

    ExpectRunsAt(timer.GetRunsMs(), {350.0, 450.0});
    loop.RemoveTimer(&timer, false);
}

TEST_F(MessageLoopTimerTest, AddingATimerAgainChangesItsPeriodAndRestartsIt)
{
    CRecordingTimer timer(clock);
    ASSERT_TRUE(loop.AddTimer(100, &timer));
    SetClockMs(50.0);
    ASSERT_TRUE(loop.AddTimer(200, &timer));

    // The old period would have run it at 100 and 150.
    SetClockToNotYetDueMs(100.0);
    SetClockToNotYetDueMs(150.0);
    SetClockToNotYetDueMs(249.0);
    SetClockMs(250.0);
    ASSERT_TRUE(timer.WaitForRuns(1));
    SetClockMs(450.0);
    ASSERT_TRUE(timer.WaitForRuns(2));

    // One record: one run per due time.
    ExpectRunsAt(timer.GetRunsMs(), {250.0, 450.0});
    loop.RemoveTimer(&timer, false);
}

TEST_F(MessageLoopTimerTest, PeriodsOfZeroOrLessAreClampedToOneMillisecond)
{
    const struct
    {
        const char* name;
        std::function<bool(CMessageLoop&, ICommand*)> add;
        double firstRunAfterMs;
    } kCases[] = {
        {"int 0", [](CMessageLoop& l, ICommand* c) { return l.AddTimer(0, c); }, 1.0},
        {"int -5", [](CMessageLoop& l, ICommand* c) { return l.AddTimer(-5, c); }, 1.0},
        {"double 0", [](CMessageLoop& l, ICommand* c) { return l.AddTimer(0.0, c); }, 1.0},
        {"double -0.5", [](CMessageLoop& l, ICommand* c) { return l.AddTimer(-0.5, c); }, 1.0},
        {"not a number",
         [](CMessageLoop& l, ICommand* c)
         { return l.AddTimer(std::numeric_limits<double>::quiet_NaN(), c); },
         1.0},
        {"fractional 2.5 kept", [](CMessageLoop& l, ICommand* c) { return l.AddTimer(2.5, c); },
         2.5},
    };
    double startMs = 0.0;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        startMs += 10.0;
        SetClockMs(startMs);
        CRecordingTimer timer(clock);
        ASSERT_TRUE(c.add(loop, &timer));
        SetClockToNotYetDueMs(startMs + c.firstRunAfterMs - 0.25);
        SetClockMs(startMs + c.firstRunAfterMs);
        ASSERT_TRUE(timer.WaitForRuns(1));
        loop.RemoveTimer(&timer, false);
        ExpectRunsAt(timer.GetRunsMs(), {startMs + c.firstRunAfterMs});
    }
}

TEST_F(MessageLoopTimerTest, NullCommandIsNoTimer)
{
    EXPECT_FALSE(loop.AddTimer(10, nullptr));
    EXPECT_FALSE(loop.AddTimer(10.0, nullptr));
    loop.RemoveTimer(nullptr, true);
}

TEST_F(MessageLoopTimerTest, TimerRemovedFromItsOwnCommandIsNotRunAgain)
{
    for (const bool destroy : {false, true})
    {
        SCOPED_TRACE(destroy ? "destroyed" : "kept");
        const double startMs = clock.GetMs();
        std::atomic<int> runs{0};
        std::atomic<int> deletions{0};
        ICommand* self = nullptr;
        auto* const removing = new CFunctionCommand(
            [&]
            {
                ++runs;
                loop.RemoveTimer(self, destroy);
            },
            &deletions);
        self = removing;
        CRecordingTimer other(clock);
        ASSERT_TRUE(loop.AddTimer(10, removing));
        ASSERT_TRUE(loop.AddTimer(10, &other));

        SetClockMs(startMs + 10.0);
        ASSERT_TRUE(other.WaitForRuns(1));
        // Both fell due in the same look at the timers, so both ran before the next one.
        SetClockMs(startMs + 20.0);
        ASSERT_TRUE(other.WaitForRuns(2));
        loop.RemoveTimer(&other, false);

        EXPECT_EQ(runs, 1);
        EXPECT_EQ(deletions, destroy ? 1 : 0);
        if (!destroy)
            delete removing;
    }
}

TEST_F(MessageLoopTimerTest, RemoveTimerWithDestroyOfACommandThatIsNoTimerOnlyDeletesIt)
{
    CRecordingTimer timer(clock);
    ASSERT_TRUE(loop.AddTimer(100, &timer));
    std::atomic<int> deletions{0};
    loop.RemoveTimer(new CFunctionCommand(nullptr, &deletions), true);
    EXPECT_EQ(deletions, 1);

    SetClockMs(100.0);
    ASSERT_TRUE(timer.WaitForRuns(1));
    ExpectRunsAt(timer.GetRunsMs(), {100.0});
    loop.RemoveTimer(&timer, false);
}

TEST_F(MessageLoopTimerTest, RemoveTimerFromAnotherThreadReturnsAfterTheRunningCommand)
{
    CEvent release(false);
    std::atomic<bool> hasFinished{false};
    CRecordingTimer timer(clock,
                          [&]
                          {
                              static_cast<void>(release.Wait(kWaitInfinite));
                              hasFinished = true;
                          });
    CCountSignal isRunning;
    CFunctionCommand blocking(
        [&]
        {
            isRunning.Increment();
            timer.Execute();
        });
    ASSERT_TRUE(loop.AddTimer(100, &blocking));
    SetClockMs(100.0);
    ASSERT_TRUE(isRunning.WaitFor(1));

    std::atomic<bool> hadFinishedWhenRemoved{false};
    std::thread remover(
        [&]
        {
            loop.RemoveTimer(&blocking, false);
            hadFinishedWhenRemoved = hasFinished.load();
        });
    LetWaiterBlock();
    release.Set();
    remover.join();

    EXPECT_TRUE(hadFinishedWhenRemoved);
}

TEST_F(MessageLoopTimerTest, ChangingThePeriodNeverWaitsForTheRunningCommand)
{
    // The lock that the changing thread holds and the running command needs.
    std::mutex modelLock;
    std::unique_lock heldByChanger(modelLock);
    CCountSignal isRunning;
    CFunctionCommand needsTheLock(
        [&]
        {
            isRunning.Increment();
            const std::lock_guard guard(modelLock);
        });
    ASSERT_TRUE(loop.AddTimer(100, &needsTheLock));
    SetClockMs(100.0);
    ASSERT_TRUE(isRunning.WaitFor(1));

    CEvent changed(false);
    std::thread changer(
        [&]
        {
            EXPECT_TRUE(loop.AddTimer(200, &needsTheLock));
            changed.Set();
        });
    EXPECT_TRUE(changed.Wait(kEventTimeoutMs));
    // Released whatever happened, so that a failure ends instead of hanging.
    heldByChanger.unlock();
    changer.join();
    loop.RemoveTimer(&needsTheLock, false);
}

TEST_F(MessageLoopTimerTest, TimersKeepTheirRecordsWhileTheLoopIsStopped)
{
    CMessageLoop stoppedLoop(clock);
    CRecordingTimer timer(clock);
    ASSERT_TRUE(stoppedLoop.AddTimer(100, &timer));

    ASSERT_TRUE(stoppedLoop.Start(kMessageLoopTimerDefaultPriority));
    SetClockMs(stoppedLoop, 100.0);
    ASSERT_TRUE(timer.WaitForRuns(1));
    stoppedLoop.Stop();
    SetClockMs(stoppedLoop, 200.0);
    ASSERT_TRUE(stoppedLoop.Start(kMessageLoopTimerDefaultPriority));
    ASSERT_TRUE(timer.WaitForRuns(2));

    ExpectRunsAt(timer.GetRunsMs(), {100.0, 200.0});
    stoppedLoop.RemoveTimer(&timer, false);
}

TEST_F(MessageLoopTimerTest, TimersOfTheLoopsSerializerRunOnTheLoopOnTheirGrid)
{
    CRecordingTimer timer(clock);
    // The serializer belongs to the loop thread; 15 ms runs on the 10 ms grid as 20 ms.
    CFunctionCommand add([&] { loop.GetTimerSerializer().AddTimer(15, &timer); });
    ASSERT_TRUE(loop.InvokeAndWait(&add, false));

    SetClockToNotYetDueMs(19.0);
    SetClockMs(20.0);
    ASSERT_TRUE(timer.WaitForRuns(1));
    SetClockToNotYetDueMs(30.0);
    SetClockMs(40.0);
    ASSERT_TRUE(timer.WaitForRuns(2));

    ExpectRunsAt(timer.GetRunsMs(), {20.0, 40.0});
    CFunctionCommand remove([&] { loop.GetTimerSerializer().RemoveTimer(&timer, false); });
    ASSERT_TRUE(loop.InvokeAndWait(&remove, false));
}

TEST(MessageLoopTimerStressTest, TimersChangedFromTheirCommandsAndOtherThreadsMeanwhile)
{
    constexpr int kNumTimers = 8;
    constexpr int kNumChangesPerThread = 2000;
    constexpr int kNumChangingThreads = 2;
    constexpr double kShortPeriodMs = 0.5;
    CCountSignal runs;
    std::vector<std::unique_ptr<ICommand>> timers;
    // Declared after the commands, so that it stops before they go.
    CMessageLoopThread loop;
    for (int i = 0; i < kNumTimers; ++i)
    {
        timers.push_back(std::make_unique<CFunctionCommand>(
            [&, i]
            {
                runs.Increment();
                // A timer command changes another timer while holding its own record.
                ICommand* const next = timers[(i + 1) % kNumTimers].get();
                loop.RemoveTimer(next, false);
                loop.AddTimer(kShortPeriodMs * (1 + i % 3), next);
                if (i % 3 == 0)
                    loop.RemoveTimer(timers[i].get(), false);
            }));
    }
    for (const auto& timer : timers)
        ASSERT_TRUE(loop.AddTimer(kShortPeriodMs, timer.get()));

    std::vector<std::thread> changers;
    for (int t = 0; t < kNumChangingThreads; ++t)
    {
        changers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNumChangesPerThread; ++i)
                {
                    ICommand* const timer = timers[(i * (t + 1)) % kNumTimers].get();
                    if (i % 2 == 0)
                        loop.AddTimer(kShortPeriodMs, timer);
                    else
                        loop.RemoveTimer(timer, false);
                }
            });
    }
    for (std::thread& changer : changers)
        changer.join();

    for (const auto& timer : timers)
        ASSERT_TRUE(loop.AddTimer(kShortPeriodMs, timer.get()));
    const int runsSoFar = runs.Get();
    EXPECT_TRUE(runs.WaitFor(runsSoFar + kNumTimers));
    for (const auto& timer : timers)
        loop.RemoveTimer(timer.get(), false);
}

} // namespace
