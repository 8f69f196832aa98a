// The invokers layered over others: the mutex invoker that runs at once, the cancellable invoker
// whose pending commands are flushed and cut off, and the serializer that delivers in batches.
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/MutexThreadInvoker.h"
#include "Mirren/System/ThreadInvokerSerializer.h"

#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MessageLoopThread.h"

#include "InvokerTestSupport.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::Core::CScopedLock;
using Mirren::System::CCancellableThreadInvoker;
using Mirren::System::CEvent;
using Mirren::System::CMessageLoop;
using Mirren::System::CMessageLoopThread;
using Mirren::System::CMutexThreadInvoker;
using Mirren::System::CThreadInvokerSerializer;
using Mirren::System::ITimerProvider;
using Mirren::System::kWaitInfinite;
using Mirren::System::Testing::CCountingInvoker;
using Mirren::System::Testing::CCountSignal;
using Mirren::System::Testing::CFunctionCommand;
using Mirren::System::Testing::CManualTimerProvider;
using Mirren::System::Testing::CQueueInvoker;
using Mirren::System::Testing::LetWaiterBlock;

// Posts small commands that record their runs and deletions through three invokers, to show what
// runs, in which order, and who frees it. Where timing must not matter, the target is a queue
// emptied by hand or a loop that has not been started; the concurrent tests use real loops and
// hold their thread on an event. The bool passed with a command hands over ownership: an accepted
// command is then deleted for the caller, while a refused one stays with the caller. Commands
// capture locals by reference, so they must have run or been dropped before those locals go.
constexpr float kThreadInvokerDefaultPriority = -1.0f;

// Waits for an empty command to pass through the loop. Commands run in the order they were posted,
// so everything posted earlier has finished by then and its results can be read without a lock.
// The command may live on the stack because the call returns only after running it.
void ThreadInvokerSynchronize(CMessageLoop& loop)
{
    CFunctionCommand noop(nullptr);
    ASSERT_TRUE(loop.InvokeAndWait(&noop, false));
}

TEST(MutexThreadInvokerTest, PostHasRunTheCommandWhenItReturns)
{
    CMutexThreadInvoker invoker;
    for (const bool isPost : {false, true})
    {
        SCOPED_TRACE(isPost ? "Post" : "InvokeAndWait");
        // A plain int is enough, as both calls run the command before they return.
        int runs = 0;
        std::atomic<int> deletions{0};
        // Ownership passes with the call below, so only the outside counters may be looked at
        // afterwards, never the command.
        auto* const command = new CFunctionCommand([&] { ++runs; }, &deletions);
        EXPECT_TRUE(isPost ? invoker.Post(command, true) : invoker.InvokeAndWait(command, true));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(deletions, 1);
    }
    // Commands run in whichever thread calls, so the test's own thread counts as the invoker's.
    EXPECT_TRUE(invoker.IsInvokerThread());
}

TEST(MutexThreadInvokerTest, CommandsFromManyThreadsRunOneAtATimeAndMayInvokeAgain)
{
    constexpr int kNumThreads = 4;
    constexpr int kNumCallsPerThread = 500;
    CMutexThreadInvoker invoker;
    // Not atomic: only serialised commands keep it exact.
    int total = 0;
    std::vector<std::thread> callers;
    for (int t = 0; t < kNumThreads; ++t)
    {
        callers.emplace_back(
            [&]
            {
                for (int i = 0; i < kNumCallsPerThread; ++i)
                {
                    // Both commands live on this thread's stack and are passed with false; that
                    // works only because each call has finished with its command when it returns.
                    CFunctionCommand inner([&] { ++total; });
                    // The lock is recursive: the command invokes through the same invoker.
                    CFunctionCommand outer([&] { EXPECT_TRUE(invoker.Post(&inner, false)); });
                    EXPECT_TRUE(invoker.InvokeAndWait(&outer, false));
                    // The owner guards its own data with the same lock.
                    const CScopedLock guard(&invoker.GetLock());
                    ++total;
                }
            });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Each round adds one in the inner command and one under the guard: 2 * 4 * 500 = 4000. A lost
    // update would leave the total short.
    EXPECT_EQ(total, 2 * kNumThreads * kNumCallsPerThread);
}

TEST(CancellableThreadInvokerTest, FlushRunsPendingCommandsOnceAndTheTargetRunsNothingLater)
{
    constexpr int kNumCommands = 3;
    CMessageLoop target;
    // Declared after the target and so destroyed before it, while the pointer it was given is
    // still valid.
    CCancellableThreadInvoker invoker(&target);
    std::vector<int> order;
    std::atomic<int> deletions{0};
    for (int i = 0; i < kNumCommands; ++i)
        ASSERT_TRUE(
            invoker.Post(new CFunctionCommand([&, i] { order.push_back(i); }, &deletions), true));

    // Accepting ends before the flush, so no other post can slip in behind the commands being
    // flushed.
    invoker.SetAccepting(false);
    // The target does not run yet, so this thread stands in for its thread.
    invoker.FlushPendingCommands();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    std::atomic<int> refusedDeletions{0};
    // The unique_ptr keeps ownership because the post is expected to be refused; an accepted
    // command would be deleted twice.
    auto refused =
        std::make_unique<CFunctionCommand>([&] { order.push_back(-1); }, &refusedDeletions);
    EXPECT_FALSE(invoker.Post(refused.get(), true));
    EXPECT_EQ(refusedDeletions, 0);

    ASSERT_TRUE(target.Start(kThreadInvokerDefaultPriority));
    // Lets the target work through whatever the three posts left with it, which must not run the
    // commands a second time.
    ThreadInvokerSynchronize(target);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    // Counted only now, so the test does not fix whether the flush or the target frees a command,
    // just that each is freed once.
    EXPECT_EQ(deletions, kNumCommands);
}

TEST(CancellableThreadInvokerTest, DestroyedInvokerCancelsPendingCommandsWithoutRunningThem)
{
    CMessageLoop target;
    std::atomic<int> runs{0};
    std::atomic<int> deletions{0};
    // Lives outside the block because a borrowed command has to outlast the invoker that holds it.
    // Cancelling must leave it undeleted.
    CFunctionCommand borrowed([&] { ++runs; });
    {
        CCancellableThreadInvoker invoker(&target);
        ASSERT_TRUE(invoker.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
        ASSERT_TRUE(invoker.Post(&borrowed, false));
    }
    // The loop starts only after the invoker is gone, so it meets requests whose invoker no longer
    // exists.
    ASSERT_TRUE(target.Start(kThreadInvokerDefaultPriority));
    ThreadInvokerSynchronize(target);
    EXPECT_EQ(runs, 0);
    // Only the owned command has a deletion counter; the borrowed one was given none.
    EXPECT_EQ(deletions, 1);
}

TEST(CancellableThreadInvokerTest, DestructorWaitsForACommandRunningOnTheTarget)
{
    CMessageLoopThread target;
    // Held by pointer so that another thread can destroy it at a chosen moment.
    auto invoker = std::make_unique<CCancellableThreadInvoker>(&target);
    CEvent release(false);
    CCountSignal isRunning;
    std::atomic<bool> hasFinished{false};
    ASSERT_TRUE(invoker->Post(new CFunctionCommand(
                                  [&]
                                  {
                                      isRunning.Increment();
                                      static_cast<void>(release.Wait(kWaitInfinite));
                                      hasFinished = true;
                                  }),
                              true));
    // The command must already be running: one still pending would be cancelled, and the
    // destructor would have nothing to wait for.
    ASSERT_TRUE(isRunning.WaitFor(1));

    std::atomic<bool> hadFinishedWhenDestroyed{false};
    std::thread destroyer(
        [&]
        {
            // This has to block until the command ends; the flag is copied straight afterwards to
            // record whether it did.
            invoker.reset();
            hadFinishedWhenDestroyed = hasFinished.load();
        });
    // Gives the destroyer time to reach its wait. If it is slower than that, the test still passes
    // but shows less, as the command may have finished already.
    LetWaiterBlock();
    release.Set();
    destroyer.join();
    EXPECT_TRUE(hadFinishedWhenDestroyed);
}

TEST(CancellableThreadInvokerTest, CommandRefusedByTheTargetStaysWithTheCaller)
{
    CQueueInvoker target;
    target.isRefusing = true;
    CCancellableThreadInvoker invoker(&target);
    std::atomic<int> deletions{0};
    auto command = std::make_unique<CFunctionCommand>(nullptr, &deletions);

    // The true offers ownership, but a refusal by the target has to travel back and leave the
    // command undeleted.
    EXPECT_FALSE(invoker.Post(command.get(), true));
    EXPECT_EQ(deletions, 0);
    // Nothing is left pending: a flush runs nothing.
    invoker.FlushPendingCommands();
    // Freed only after the flush, so that a command wrongly kept pending would have run while
    // still valid. The count then goes from 0 to 1, by this deletion alone.
    command.reset();
    EXPECT_EQ(deletions, 1);
}

TEST(ThreadInvokerSerializerTest, BurstOfPostsCostsTheTargetOnePostAndRunsInOrder)
{
    constexpr int kNumCommands = 5;
    CQueueInvoker target;
    // With no timer provider and a refresh time of 0 the serializer is untimed: posts reach the
    // target as a request to flush.
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.StartDelivery();
    std::vector<int> order;
    for (int i = 0; i < kNumCommands; ++i)
        ASSERT_TRUE(serializer.Post(new CFunctionCommand([&, i] { order.push_back(i); }), true));
    // The first post finds the queue empty and asks the target for a flush; the other four join
    // the queue behind that request.
    EXPECT_EQ(target.numPosts, 1);
    EXPECT_TRUE(order.empty());

    target.RunAll();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));

    // An emptied queue asks again.
    ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { order.push_back(5); }), true));
    // This command stays queued at the end. The serializer drops it unrun when destroyed, which
    // matters because order is destroyed first.
    EXPECT_EQ(target.numPosts, 2);
}

TEST(ThreadInvokerSerializerTest, BurstFromAnotherThreadWhileTheTargetIsBusyIsOneBatch)
{
    constexpr int kNumCommands = 5;
    CMessageLoopThread loop;
    CCountingInvoker target(loop);
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.StartDelivery();
    CEvent release(false);
    // Posted to the loop directly, not through the counting target, so it blocks the loop's thread
    // without adding to the count.
    ASSERT_TRUE(loop.Post(
        new CFunctionCommand([&] { static_cast<void>(release.Wait(kWaitInfinite)); }), true));

    std::vector<int> order;
    std::thread poster(
        [&]
        {
            for (int i = 0; i < kNumCommands; ++i)
                EXPECT_TRUE(
                    serializer.Post(new CFunctionCommand([&, i] { order.push_back(i); }), true));
        });
    // All five posts must be in before the loop is released. Otherwise it could empty the queue
    // between two of them and a second request would be needed.
    poster.join();
    release.Set();
    // The flush request was posted before this command, so the batch has run when the call returns
    // and order may be read here.
    ThreadInvokerSynchronize(loop);

    EXPECT_EQ(target.posts.Get(), 1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(ThreadInvokerSerializerTest, InactiveSerializerKeepsPostsUntilStartOrClear)
{
    for (const bool isCleared : {false, true})
    {
        SCOPED_TRACE(isCleared ? "cleared" : "started");
        CQueueInvoker target;
        CThreadInvokerSerializer serializer(&target, nullptr, 0);
        int runs = 0;
        std::atomic<int> deletions{0};
        // An inactive serializer still accepts the command and takes ownership of it.
        ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
        ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
        target.RunAll();
        EXPECT_EQ(runs, 0);

        if (isCleared)
            serializer.ClearPending();
        else
            serializer.StartDelivery();
        // Starting has to request a flush for what is already queued, since no further post comes
        // to trigger one.
        target.RunAll();
        EXPECT_EQ(runs, isCleared ? 0 : 2);
        // Either way both commands are freed: started gives 2 runs and 2 deletions, cleared gives
        // 0 runs and 2 deletions.
        EXPECT_EQ(deletions, 2);
    }
}

TEST(ThreadInvokerSerializerTest, TimedSerializerDeliversOnItsTimerWithoutPostingToTheTarget)
{
    constexpr int kRefreshTimeMs = 30;
    constexpr int kNewRefreshTimeMs = 40;
    CQueueInvoker target;
    CManualTimerProvider timers;
    CThreadInvokerSerializer serializer(&target, &timers, kRefreshTimeMs);
    int runs = 0;
    ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }), true));
    // The serializer itself is the command registered with the provider; -1 here shows that it has
    // no timer before delivery starts.
    EXPECT_EQ(timers.GetPeriodMs(&serializer), -1);

    serializer.StartDelivery();
    EXPECT_EQ(timers.GetPeriodMs(&serializer), kRefreshTimeMs);
    ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }), true));
    EXPECT_EQ(target.numPosts, 0);
    // One tick delivers the whole queue, both the command posted before the start and the one
    // posted after it.
    timers.TickAll();
    EXPECT_EQ(runs, 2);

    serializer.SetRefreshTime(kNewRefreshTimeMs);
    EXPECT_EQ(serializer.GetRefreshTime(), kNewRefreshTimeMs);
    // A change during delivery has to reach the registered timer too, not just the stored value.
    EXPECT_EQ(timers.GetPeriodMs(&serializer), kNewRefreshTimeMs);

    // Untimed from now on: the timer goes, and a post asks the target for a flush.
    serializer.SetRefreshTime(0);
    EXPECT_EQ(timers.GetPeriodMs(&serializer), -1);
    ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }), true));
    target.RunAll();
    // Two runs came from the tick and the third from the flush that the target ran.
    EXPECT_EQ(runs, 3);

    serializer.StopDelivery();
}

TEST(ThreadInvokerSerializerTest, FlushPendingRunsTheQueueAndRefusesPostsMeanwhile)
{
    CQueueInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    serializer.StartDelivery();
    std::vector<std::string> events;
    std::atomic<int> refusedDeletions{0};
    auto refused = std::make_unique<CFunctionCommand>(nullptr, &refusedDeletions);
    ASSERT_TRUE(serializer.Post(new CFunctionCommand(
                                    [&]
                                    {
                                        // This runs inside the flush, on the thread that called
                                        // it. If posts were accepted here, a command that posts
                                        // itself again could keep the flush going.
                                        const bool isAccepted =
                                            serializer.Post(refused.get(), true);
                                        events.push_back(isAccepted ? "accepted" : "refused");
                                    }),
                                true));

    // Runs the queue on this thread at once; the request already lying in the target is not
    // needed.
    serializer.FlushPending();
    EXPECT_EQ(events, (std::vector<std::string>{"refused"}));
    EXPECT_EQ(refusedDeletions, 0);
    // Accepting again afterwards.
    EXPECT_TRUE(serializer.Post(new CFunctionCommand(nullptr), true));
}

TEST(ThreadInvokerSerializerTest, FlushRequestLeftInTheTargetAfterDestructionRunsNothing)
{
    CQueueInvoker target;
    int runs = 0;
    std::atomic<int> deletions{0};
    {
        CThreadInvokerSerializer serializer(&target, nullptr, 0);
        serializer.StartDelivery();
        ASSERT_TRUE(serializer.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
        EXPECT_EQ(target.numPosts, 1);
    }
    // The destructor frees the queued command without running it.
    EXPECT_EQ(deletions, 1);
    // The request outlived its serializer and now runs, so it must notice that the serializer is
    // gone instead of reaching into it.
    target.RunAll();
    EXPECT_EQ(runs, 0);
}

TEST(ThreadInvokerSerializerTest, InvokeAndWaitBypassesTheQueue)
{
    CQueueInvoker target;
    CThreadInvokerSerializer serializer(&target, nullptr, 0);
    int runs = 0;
    CFunctionCommand command([&] { ++runs; });
    // Delivery was never started, yet the command runs: the call goes straight to the target.
    EXPECT_TRUE(serializer.InvokeAndWait(&command, false));
    EXPECT_EQ(runs, 1);

    CThreadInvokerSerializer withoutTarget(nullptr, nullptr, 0);
    // Without a target there is nowhere to run the command, so the call fails at once instead of
    // waiting, and runs stays at 1.
    EXPECT_FALSE(withoutTarget.InvokeAndWait(&command, false));
    EXPECT_FALSE(withoutTarget.IsInvokerThread());
    EXPECT_EQ(runs, 1);
}

// Passes registrations on to a real provider after a pause, which widens the span in which a
// registering caller and a tick starting on the provider's thread overlap.
class CPausingTimerProvider : public ITimerProvider
{
public:
    explicit CPausingTimerProvider(ITimerProvider& target) : target(target) {}

    bool AddTimer(int periodMs, Mirren::Core::ICommand* command) override
    {
        // Pausing before the call stretches the time during which the caller keeps any lock it
        // holds around the registration.
        Pause();
        return target.AddTimer(periodMs, command);
    }

    void RemoveTimer(Mirren::Core::ICommand* command, bool destroy) override
    {
        Pause();
        target.RemoveTimer(command, destroy);
    }

private:
    static void Pause()
    {
        // Spins with yields up to a deadline, since a sleep this short can overrun by a good part
        // of its length.
        constexpr auto kPause = std::chrono::microseconds(150);
        const auto end = std::chrono::steady_clock::now() + kPause;
        while (std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
    }

    ITimerProvider& target;
};

// Changes the refresh time of a serializer on a real loop again and again, each change after a
// pause that lets a tick fall due near it. Returns the commands that the ticks ran.
int ChangeRefreshTimesAcrossTicks()
{
    // The pauses average about 1.4 ms, so 600 changes take around a second, far below the alarm of
    // the test that calls this.
    constexpr int kChanges = 600;
    constexpr int kPeriodsMs[] = {1, 2};
    // Pauses of 0.3 to 2.5 ms, so that changes meet ticks at every phase.
    constexpr int kMinPauseUs = 300;
    constexpr int kPauseStepUs = 37;
    constexpr int kPauseSteps = 60;
    CMessageLoopThread loop;
    CPausingTimerProvider provider(loop);
    // There is no target to post to, so commands can run only on ticks and the returned count
    // proves that ticks took place.
    CThreadInvokerSerializer serializer(nullptr, &provider, kPeriodsMs[0]);
    serializer.StartDelivery();
    std::atomic<int> runs{0};
    for (int change = 0; change < kChanges; ++change)
    {
        static_cast<void>(serializer.Post(new CFunctionCommand([&] { ++runs; }), true));
        // 7 and 60 share no factor, so every 60 changes visit each step once in scattered order:
        // steps 0, 7 and 14 give 300, 559 and 818 microseconds, and step 59 gives the longest
        // pause, 2483.
        const auto pause = std::chrono::microseconds(
            kMinPauseUs + (change * 7 % kPauseSteps) * kPauseStepUs);
        const auto end = std::chrono::steady_clock::now() + pause;
        while (std::chrono::steady_clock::now() < end)
            std::this_thread::yield();
        // Change 0 sets the 1 ms already in force; after that the period alternates between 2 and
        // 1.
        serializer.SetRefreshTime(kPeriodsMs[change % 2]);
    }
    // The counter is declared after the serializer and is destroyed before it, so delivery has to
    // stop before the function returns.
    serializer.StopDelivery();
    return runs.load();
}

TEST(ThreadInvokerSerializerTest, RefreshTimeChangesNearTicksOfARealLoopNeverDeadlock)
{
    // A deadlock cannot be undone in-process: the child is ended by an alarm and the test fails.
    constexpr unsigned kDeadlockAlarmSeconds = 30;
    // Distinguishes a run in which no tick delivered anything from success; a deadlocked child
    // dies from the alarm signal and so has no exit code.
    constexpr int kNoTickRanExitCode = 3;
    // In this style the child starts the test program afresh instead of continuing from a bare
    // fork, which would carry over locks but not the threads holding them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(kDeadlockAlarmSeconds);
            std::_Exit(ChangeRefreshTimesAcrossTicks() > 0 ? EXIT_SUCCESS : kNoTickRanExitCode);
        },
        testing::ExitedWithCode(EXIT_SUCCESS), "");
}

} // namespace
