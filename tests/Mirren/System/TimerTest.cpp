// The timer building blocks over any provider, ticked by hand: the serializer's 10 ms grid and
// base period, the coalescing command adapter, the synchronised timers that skip while a call is
// in flight, and the threaded timer that runs its commands on a given thread.
#include "Mirren/System/ThreadedTimer.h"
#include "Mirren/System/TimerCommandAdapter.h"
#include "Mirren/System/TimerSerializer.h"
#include "Mirren/System/TimerWithThreadSynchronization.h"

#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"

#include "InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CEvent;
using Mirren::System::CMessageLoopThread;
using Mirren::System::CThreadedTimer;
using Mirren::System::CTimerCommandAdapter;
using Mirren::System::CTimerSerializer;
using Mirren::System::CTimerWithThreadSynchronization;
using Mirren::System::kWaitInfinite;
using Mirren::System::Testing::CCountingInvoker;
using Mirren::System::Testing::CCountSignal;
using Mirren::System::Testing::CFunctionCommand;
using Mirren::System::Testing::CManualTimerProvider;
using Mirren::System::Testing::CQueueInvoker;
using Mirren::System::Testing::kEventTimeoutMs;

// Counts its runs.
class CTimerCountingCommand : public ICommand
{
public:
    // The counter is not atomic, so a test may read it only when no other thread can be running
    // the command.
    void Execute() override { ++runs; }
    int runs = 0;
};

TEST(TimerSerializerTest, PeriodsAreRoundedUpOntoTheGrid)
{
    const struct
    {
        int periodMs;
        // Periods go up to the next multiple of 10 and never below 10: 11 becomes 20, 20 stays 20,
        // and 0 or -5 becomes 10.
        int roundedMs;
    } kCases[] = {
        {-5, 10}, {0, 10}, {1, 10}, {7, 10}, {10, 10}, {11, 20}, {15, 20}, {20, 20}, {25, 30},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.periodMs);
        CManualTimerProvider provider;
        // With a single timer the base period equals that timer's rounded period, so the
        // provider's registration shows the rounding directly.
        CTimerSerializer serializer(&provider, true);
        CTimerCountingCommand command;
        ASSERT_TRUE(serializer.AddTimer(c.periodMs, &command));
        EXPECT_EQ(provider.GetPeriodMs(&serializer), c.roundedMs);
    }
}

TEST(TimerSerializerTest, BasePeriodIsTheGreatestCommonDivisorOfThePeriods)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CTimerCountingCommand every20;
    CTimerCountingCommand every30;
    CTimerCountingCommand every10;

    // 15 is rounded to 20, and a lone timer sets the base, so the provider ticks every 20 ms.
    ASSERT_TRUE(serializer.AddTimer(15, &every20));
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 20);
    // 25 is rounded to 30. The greatest common divisor of 20 and 30 is 10, a period that neither
    // timer has itself.
    ASSERT_TRUE(serializer.AddTimer(25, &every30));
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 10);
    ASSERT_TRUE(serializer.AddTimer(7, &every10));
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 10);

    constexpr int kTicks = 6;
    // Six ticks of 10 ms make 60 ms, which gives 60/10 = 6, 60/20 = 3 and 60/30 = 2 runs.
    for (int tick = 0; tick < kTicks; ++tick)
        provider.TickAll();
    EXPECT_EQ(every10.runs, 6);
    EXPECT_EQ(every20.runs, 3);
    EXPECT_EQ(every30.runs, 2);

    // The base stays at 10, since 20 and 30 still need it. It rises to 20 once the 30 is gone, and
    // with the last timer the registration itself goes, which the provider reports as -1.
    serializer.RemoveTimer(&every10, false);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 10);
    serializer.RemoveTimer(&every30, false);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 20);
    serializer.RemoveTimer(&every20, false);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), -1);
}

TEST(TimerSerializerTest, BaseChangeReArmsTheUnderlyingTimerThroughTheEnabledState)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CTimerCountingCommand first;
    CTimerCountingCommand second;
    std::vector<bool> states;
    // Records the state at the moment of each notification, so the order of the changes can be
    // checked and not just the final state.
    CFunctionCommand listener([&] { states.push_back(serializer.IsEnabled()); });
    serializer.GetEnabledChangedEvent().AddListener(listener);

    // The first timer brings the base from nothing to 20. The change shows up as a switch off
    // followed by a switch on, although the serializer was enabled all along.
    ASSERT_TRUE(serializer.AddTimer(20, &first));
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    // Same base: nothing to re-arm.
    ASSERT_TRUE(serializer.AddTimer(40, &second));
    EXPECT_EQ(states.size(), 2u);
    // The listener is destroyed before the serializer, being declared later, so it has to be taken
    // off the event first.
    serializer.GetEnabledChangedEvent().RemoveListener(listener);
}

TEST(TimerSerializerTest, RegisteredExactlyWhileEnabledWithTimers)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, false);
    CTimerCountingCommand command;
    // The timer is accepted while the serializer is disabled, but the provider hears nothing of it
    // until SetEnabled(true).
    ASSERT_TRUE(serializer.AddTimer(30, &command));
    EXPECT_EQ(provider.GetPeriodMs(&serializer), -1);

    serializer.SetEnabled(true);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 30);

    CManualTimerProvider other;
    // Changing providers moves the live registration: the old provider loses it and the new one
    // gets it with the same 30 ms period.
    serializer.SetTimerProvider(&other);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), -1);
    EXPECT_EQ(other.GetPeriodMs(&serializer), 30);

    serializer.SetEnabled(false);
    EXPECT_EQ(other.GetPeriodMs(&serializer), -1);
    serializer.SetEnabled(true);
    // Still enabled but without timers, the serializer must leave the provider. This also matters
    // for lifetime, as other is destroyed before the serializer.
    serializer.RemoveTimer(&command, false);
    EXPECT_EQ(other.GetPeriodMs(&serializer), -1);
}

TEST(TimerSerializerTest, CommandsMayRemoveEntriesDuringATick)
{
    const struct
    {
        const char* name;
        // Which entry the middle command removes: 0, 1 (itself) or 2.
        int removedIndex;
        // Runs after one tick. An entry that already ran keeps its run when removed, and the entry
        // behind it must not be skipped; an entry removed before its turn must not run at all.
        std::vector<int> expectedRuns;
    } kCases[] = {
        {"itself", 1, {1, 1, 1}},
        {"the one before it", 0, {1, 1, 1}},
        {"the next one", 2, {1, 1, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CManualTimerProvider provider;
        CTimerSerializer serializer(&provider, true);
        std::vector<int> runs(3, 0);
        std::vector<std::unique_ptr<CFunctionCommand>> commands;
        for (int i = 0; i < 3; ++i)
        {
            // The index is captured by value because the loop variable changes. The commands
            // vector is captured by reference and read during the tick, when all three entries
            // exist.
            commands.push_back(std::make_unique<CFunctionCommand>(
                [&, i]
                {
                    ++runs[i];
                    if (i == 1)
                        serializer.RemoveTimer(commands[c.removedIndex].get(), false);
                }));
            ASSERT_TRUE(serializer.AddTimer(10, commands.back().get()));
        }
        provider.TickAll();
        EXPECT_EQ(runs, c.expectedRuns);
        // The commands are destroyed before the serializer, so none may stay registered. One of
        // them was already removed during the tick, and removing it again does no harm.
        for (const auto& command : commands)
            serializer.RemoveTimer(command.get(), false);
    }
}

TEST(TimerSerializerTest, RemoveWithDestroyDeletesTheCommandEvenWhenItIsNoTimer)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    std::atomic<int> deletions{0};
    // The serializer never saw this command, yet the destroy flag still hands over ownership, so
    // it is deleted here.
    serializer.RemoveTimer(new CFunctionCommand(nullptr, &deletions), true);
    EXPECT_EQ(deletions, 1);

    auto* const timerCommand = new CFunctionCommand(nullptr, &deletions);
    ASSERT_TRUE(serializer.AddTimer(10, timerCommand));
    // A null command matches no entry and there is nothing to delete, so the real timer stays
    // registered at 10 ms.
    serializer.RemoveTimer(nullptr, true);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), 10);
    serializer.RemoveTimer(timerCommand, true);
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(provider.GetPeriodMs(&serializer), -1);
}

TEST(TimerSerializerTest, ResetPhasesCountsEveryPeriodFromTheNextTick)
{
    CManualTimerProvider provider;
    CTimerSerializer serializer(&provider, true);
    CTimerCountingCommand every30;
    CTimerCountingCommand every10;
    ASSERT_TRUE(serializer.AddTimer(30, &every30));
    ASSERT_TRUE(serializer.AddTimer(10, &every10));
    provider.TickAll();
    provider.TickAll();
    // The 30 ms timer has 20 ms behind it and would run on the next tick. After the reset it needs
    // three whole ticks again, so it runs on the fifth tick and not on the third. The 10 ms timer
    // still runs on all five.
    serializer.ResetPhases();
    provider.TickAll();
    provider.TickAll();
    EXPECT_EQ(every30.runs, 0);
    provider.TickAll();
    EXPECT_EQ(every30.runs, 1);
    EXPECT_EQ(every10.runs, 5);
    serializer.SetEnabled(false);
}

TEST(TimerCommandAdapterTest, ExecutionsBetweenTwoTicksRunTheTargetOnce)
{
    CManualTimerProvider provider;
    CTimerCountingCommand target;
    // The last argument leaves ownership of the target with the test, which keeps it on the stack.
    // The adapter registers with the provider as soon as it is constructed.
    CTimerCommandAdapter adapter(&provider, &target, false);
    EXPECT_EQ(adapter.GetRefreshTime(), CTimerCommandAdapter::kDefaultRefreshTimeMs);
    EXPECT_EQ(provider.GetOnlyPeriodMs(), CTimerCommandAdapter::kDefaultRefreshTimeMs);

    provider.TickAll();
    EXPECT_EQ(target.runs, 0);
    // Each Execute only notes that a run is due. The five requests collapse into one run on the
    // next tick, and the tick after that finds nothing due.
    for (int i = 0; i < 5; ++i)
        adapter.Execute();
    EXPECT_EQ(target.runs, 0);
    provider.TickAll();
    EXPECT_EQ(target.runs, 1);
    provider.TickAll();
    EXPECT_EQ(target.runs, 1);
}

TEST(TimerCommandAdapterTest, RefreshTimeReRegistersAndTheDestructorCleansUp)
{
    CManualTimerProvider provider;
    std::atomic<int> targetDeletions{0};
    {
        CTimerCommandAdapter adapter(&provider, new CFunctionCommand(nullptr, &targetDeletions),
                                     true);
        // The new period takes the place of the default one, so the provider still holds a single
        // registration.
        adapter.SetRefreshTime(100);
        EXPECT_EQ(adapter.GetRefreshTime(), 100);
        EXPECT_EQ(provider.GetOnlyPeriodMs(), 100);
    }
    // The destructor has to leave the provider, which outlives the adapter and would otherwise go
    // on ticking a deleted object. It also deletes the target, as ownership was passed in.
    EXPECT_TRUE(provider.timers.empty());
    EXPECT_EQ(targetDeletions, 1);
}

TEST(TimerWithThreadSynchronizationTest, TicksAreSkippedWhileACallIsInFlight)
{
    constexpr int kTicks = 20;
    CManualTimerProvider provider;
    // Queues posted calls until RunAll, which stands for a target thread that is busy.
    CQueueInvoker invoker;
    CTimerWithThreadSynchronization timers(&provider, &invoker);
    CTimerCountingCommand command;
    ASSERT_TRUE(timers.AddTimer(25, &command));
    EXPECT_EQ(provider.GetOnlyPeriodMs(), 25);

    // The target thread is blocked: tick 1 posts, ticks 2 to 17 are skipped, tick 18 posts.
    std::vector<int> postsAfterTick;
    for (int tick = 0; tick < kTicks; ++tick)
    {
        provider.TickAll();
        postsAfterTick.push_back(invoker.numPosts);
    }
    // Indices are one less than tick numbers: entry 16 is tick 17, the last of sixteen skipped
    // ticks, and entry 17 is tick 18, which posts again although the first call has not arrived.
    EXPECT_EQ(postsAfterTick[0], 1);
    EXPECT_EQ(postsAfterTick[16], 1);
    EXPECT_EQ(postsAfterTick[17], 2);
    EXPECT_EQ(postsAfterTick[19], 2);

    // Both queued calls arrive, from ticks 1 and 18, so twenty ticks cost the target two runs.
    invoker.RunAll();
    EXPECT_EQ(command.runs, 2);
    // The call has arrived: the next tick posts at once.
    provider.TickAll();
    EXPECT_EQ(invoker.numPosts, 3);
    invoker.RunAll();
    EXPECT_EQ(command.runs, 3);
    timers.RemoveTimer(&command, false);
}

TEST(TimerWithThreadSynchronizationTest, CallsQueuedForARemovedTimerRunNothing)
{
    for (const bool isDestroyed : {false, true})
    {
        SCOPED_TRACE(isDestroyed ? "synchronised timer destroyed" : "timer removed");
        CManualTimerProvider provider;
        CQueueInvoker invoker;
        CTimerCountingCommand command;
        auto timers = std::make_unique<CTimerWithThreadSynchronization>(&provider, &invoker);
        ASSERT_TRUE(timers->AddTimer(10, &command));
        // Leaves one call in the queue. It is this call, outliving its timer, that must later do
        // nothing.
        provider.TickAll();
        EXPECT_EQ(invoker.numPosts, 1);

        if (isDestroyed)
        {
            // The provider must no longer tick the adapters the destructor deletes.
            provider.timers.clear();
            timers.reset();
        }
        else
        {
            timers->RemoveTimer(&command, false);
            EXPECT_TRUE(provider.timers.empty());
        }
        // The queued call still arrives after its timer, or the whole synchronised timer, is gone.
        // It has to notice that without touching deleted objects and must not run the command.
        invoker.RunAll();
        EXPECT_EQ(command.runs, 0);
    }
}

TEST(TimerWithThreadSynchronizationTest, AddingAgainReRegistersTheOneAdapterAndNullIsRefused)
{
    CManualTimerProvider provider;
    CQueueInvoker invoker;
    CTimerWithThreadSynchronization timers(&provider, &invoker);
    CTimerCountingCommand command;
    // Refused with a false result, without registering anything at the provider.
    EXPECT_FALSE(timers.AddTimer(10, nullptr));
    ASSERT_TRUE(timers.AddTimer(10, &command));
    // The same command again replaces its period, 10 by 40, and does not add a second registration
    // that would run it twice as often or more.
    ASSERT_TRUE(timers.AddTimer(40, &command));
    EXPECT_EQ(provider.GetOnlyPeriodMs(), 40);

    std::atomic<int> deletions{0};
    // As with the serializer, a command that was never added is still deleted when the destroy
    // flag is set.
    timers.RemoveTimer(new CFunctionCommand(nullptr, &deletions), true);
    EXPECT_EQ(deletions, 1);
    timers.RemoveTimer(&command, false);
    EXPECT_TRUE(provider.timers.empty());
}

TEST(ThreadedTimerTest, RunsItsThreadOnlyWhileEnabledAndCommandsOnTheInvokersThread)
{
    constexpr int kPeriodMs = 1;
    CMessageLoopThread target;
    // Declared after the target, so the timer is destroyed first, while the thread it posts to
    // still exists.
    CThreadedTimer timer(&target, false);
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_FALSE(timer.IsThreadRunning());
    std::vector<bool> states;
    CFunctionCommand listener([&] { states.push_back(timer.IsEnabled()); });
    timer.GetEnabledChangedEvent().AddListener(listener);

    CCountSignal runs;
    // Starts true and can only be cleared, so a single run on a wrong thread is enough to fail the
    // check, whichever run it was.
    std::atomic<bool> isAlwaysOnTarget{true};
    CFunctionCommand command(
        [&]
        {
            if (!target.IsInvokerThread())
                isAlwaysOnTarget = false;
            runs.Increment();
        });
    // Adding a timer while disabled starts no thread and sends no notification, so the first
    // recorded state is the true from SetEnabled.
    ASSERT_TRUE(timer.AddTimer(kPeriodMs, &command));

    timer.SetEnabled(true);
    EXPECT_TRUE(timer.IsThreadRunning());
    // Waits for real ticks instead of sleeping for a fixed time, so a slow machine delays the test
    // but does not fail it.
    ASSERT_TRUE(runs.WaitFor(3));
    EXPECT_TRUE(isAlwaysOnTarget);

    // Disabled from another thread, it returns once the ticking thread has ended.
    std::atomic<bool> wasRunningAfterDisable{true};
    std::thread disabler(
        [&]
        {
            timer.SetEnabled(false);
            wasRunningAfterDisable = timer.IsThreadRunning();
        });
    disabler.join();
    EXPECT_FALSE(wasRunningAfterDisable);
    // Read after the disabler has been joined, so no other thread can still be adding to the
    // vector.
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    timer.RemoveTimer(&command, false);
    timer.GetEnabledChangedEvent().RemoveListener(listener);
}

TEST(ThreadedTimerTest, CallsQueuedInTheTargetWhenTheTimerIsDestroyedRunNothing)
{
    CMessageLoopThread target;
    // Passes calls on to the target and counts them, which lets the test know that the timer has
    // posted a call the target cannot run yet.
    CCountingInvoker invoker(target);
    CEvent release(false);
    CCountSignal isBlocking;
    // Keeps the target's thread busy until release is set, so whatever the timer posts stays in
    // the queue. The target owns this command and deletes it.
    ASSERT_TRUE(target.Post(new CFunctionCommand(
                                [&]
                                {
                                    isBlocking.Increment();
                                    static_cast<void>(release.Wait(kWaitInfinite));
                                }),
                            true));
    // The blocking command must be running before the timer exists, or a timer call could get
    // ahead of it and run.
    ASSERT_TRUE(isBlocking.WaitFor(1));

    CTimerCountingCommand command;
    {
        // Destroyed at the end of this block while the target is still blocked. The destructor
        // therefore must not wait for the queued call, as release is set only afterwards.
        CThreadedTimer timer(&invoker, true);
        EXPECT_TRUE(timer.IsThreadRunning());
        ASSERT_TRUE(timer.AddTimer(1, &command));
        // A call waits behind the blocking command.
        ASSERT_TRUE(invoker.posts.WaitFor(1));
    }
    release.Set();
    CFunctionCommand noop(nullptr);
    // Queued behind the timer's calls, so when it has run they have been dealt with too. Without
    // it, a count of 0 could merely mean that they had not arrived yet.
    ASSERT_TRUE(target.InvokeAndWait(&noop, false));
    EXPECT_EQ(command.runs, 0);
}

TEST(ThreadedTimerTest, RegistrationNeverWaitsForACommandThatWaitsForTheRegisteringThread)
{
    constexpr int kPeriodMs = 1;
    CMessageLoopThread target;
    CThreadedTimer timer(&target, true);
    // The lock that the registering thread holds and the running command needs, as a model's
    // lock would be.
    std::mutex modelLock;
    // Held from before the timer is added, so the command is sure to block on the target's thread
    // at its first run.
    std::unique_lock heldByRegistrar(modelLock);
    CEvent commandStarted(false);
    CFunctionCommand needsTheLock(
        [&]
        {
            commandStarted.Set();
            const std::lock_guard guard(modelLock);
        });
    ASSERT_TRUE(timer.AddTimer(kPeriodMs, &needsTheLock));
    // The event is set just before the command asks for the lock, so from here on the target's
    // thread is stuck in the command or about to be.
    ASSERT_TRUE(commandStarted.Wait(kEventTimeoutMs));

    // With the command waiting for the lock, timers of other commands come and go.
    CTimerCountingCommand other;
    CEvent registered(false);
    // Registers from a thread of its own, so that a registration that blocks shows up as a timeout
    // below and not as a hang of the test.
    std::thread registrar(
        [&]
        {
            EXPECT_TRUE(timer.AddTimer(kPeriodMs, &other));
            timer.RemoveTimer(&other, false);
            registered.Set();
        });
    EXPECT_TRUE(registered.Wait(kEventTimeoutMs));
    // Released whatever happened, so that a failure ends instead of hanging.
    heldByRegistrar.unlock();
    // Joined after the unlock, because a registrar stuck behind the command could end only once
    // the command has the lock.
    registrar.join();
    // The command is destroyed before the timer, being declared later, so it must be taken off
    // while both exist.
    timer.RemoveTimer(&needsTheLock, false);
    timer.SetEnabled(false);
}

} // namespace
