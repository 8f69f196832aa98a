// The message loop as a thread invoker: order of work, commands posted from the loop itself,
// synchronous calls on and off the loop thread, stopping from a command, and callers that the
// loop can no longer serve.
#include "Mirren/System/MessageLoop.h"

#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/Thread.h"

#include "InvokerTestSupport.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Mirren::System::CEvent;
using Mirren::System::CMessageLoop;
using Mirren::System::CMessageLoopThread;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::kWaitInfinite;
using Mirren::System::WaitForThreadExit;
using Mirren::System::Testing::CCountSignal;
using Mirren::System::Testing::CFunctionCommand;
using Mirren::System::Testing::LetWaiterBlock;

// Each test drives a message loop from the test thread and checks what its commands recorded in
// local variables captured by reference. Several of those variables are neither atomic nor locked,
// so a test reads them only after a synchronous call, a signal or a wait for the thread's end
// shows that the writes are over. Tests about the time before a start, or about starting again,
// use CMessageLoop and call Start themselves. The others post to a CMessageLoopThread without
// starting it. The second argument of Post and InvokeAndWait decides who deletes an accepted
// command: the loop for true, the caller for false.
constexpr float kDefaultPriority = -1.0f;

// Returns once the loop has run everything queued before it.
void Synchronize(CMessageLoop& loop)
{
    // The command lives on this stack frame, so it is passed with false. The wait keeps the frame
    // alive until the loop is done with the call.
    CFunctionCommand noop(nullptr);
    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on after
    // the call.
    ASSERT_TRUE(loop.InvokeAndWait(&noop, false));
}

TEST(MessageLoopTest, CommandsPostedBeforeStartRunInOrderOnTheLoopThreadAfterIt)
{
    constexpr int kNumCommands = 10;
    CMessageLoop loop;
    std::vector<int> order;
    std::atomic<int> deletions{0};
    bool isAlwaysOnLoopThread = true;
    for (int i = 0; i < kNumCommands; ++i)
    {
        // The index is captured by value because the commands run long after this loop variable is
        // gone.
        auto* const command = new CFunctionCommand(
            [&, i]
            {
                order.push_back(i);
                isAlwaysOnLoopThread = isAlwaysOnLoopThread && loop.IsInvokerThread();
            },
            &deletions);
        ASSERT_TRUE(loop.Post(command, true));
    }
    EXPECT_FALSE(loop.IsRunning());

    ASSERT_TRUE(loop.Start(kDefaultPriority));
    EXPECT_TRUE(loop.IsRunning());
    // A second start is refused while the loop runs, and the first run carries on, as the
    // synchronous call below needs it to.
    EXPECT_FALSE(loop.Start(kDefaultPriority));
    Synchronize(loop);

    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(isAlwaysOnLoopThread);
    EXPECT_FALSE(loop.IsInvokerThread());
    // The no-op was queued behind all ten commands, and each owned command is deleted before the
    // next one runs, so the count is already complete.
    EXPECT_EQ(deletions, kNumCommands);
}

TEST(MessageLoopTest, CommandPostedFromTheLoopRunsAfterTheCurrentOneHasReturned)
{
    CMessageLoopThread loop;
    std::vector<std::string> events;
    CCountSignal secondHasRun;
    auto* const second = new CFunctionCommand(
        [&]
        {
            events.push_back("second");
            secondHasRun.Increment();
        });
    auto* const first = new CFunctionCommand(
        [&]
        {
            events.push_back("first begins");
            // Post only queues, even on the loop thread. If it ran the command at once, "second"
            // would appear between "first begins" and "posted".
            events.push_back(loop.Post(second, true) ? "posted" : "refused");
            events.push_back("first ends");
        });

    ASSERT_TRUE(loop.Post(first, true));
    ASSERT_TRUE(secondHasRun.WaitFor(1));
    EXPECT_EQ(events, (std::vector<std::string>{"first begins", "posted", "first ends", "second"}));
}

TEST(MessageLoopTest, InvokeAndWaitOnTheLoopThreadRunsAtOnce)
{
    CMessageLoopThread loop;
    std::vector<std::string> events;
    std::atomic<int> deletions{0};
    CFunctionCommand outer(
        [&]
        {
            // The loop thread is busy with the outer command, so queueing the inner one and
            // waiting would never end. It has to run inside the call, and its deletion is also
            // over when the call returns.
            auto* const inner =
                new CFunctionCommand([&] { events.push_back("inner"); }, &deletions);
            const bool hasRun = loop.InvokeAndWait(inner, true);
            events.push_back(hasRun ? "returned true" : "returned false");
            events.push_back(deletions == 1 ? "inner deleted" : "inner kept");
        });

    ASSERT_TRUE(loop.InvokeAndWait(&outer, false));
    EXPECT_EQ(events, (std::vector<std::string>{"inner", "returned true", "inner deleted"}));
}

TEST(MessageLoopTest, InvokeAndWaitFromAnotherThreadReturnsOnceTheLoopHasRunTheCommand)
{
    CMessageLoopThread loop;
    std::atomic<int> deletions{0};
    unsigned ranOnThread = 0;
    auto* const command =
        new CFunctionCommand([&] { ranOnThread = GetCurrentThreadId(); }, &deletions);

    ASSERT_TRUE(loop.InvokeAndWait(command, true));
    // Zero means the command never stored an id. The comparison with this thread's id alone would
    // let that pass.
    EXPECT_NE(ranOnThread, 0u);
    EXPECT_NE(ranOnThread, GetCurrentThreadId());
    // The owned command is deleted after the caller is released, before the next command runs.
    Synchronize(loop);
    EXPECT_EQ(deletions, 1);
}

TEST(MessageLoopTest, StopFromACommandEndsTheLoopBeforeTheNextQueuedCommand)
{
    CMessageLoop loop;
    std::vector<std::string> events;
    unsigned loopThreadId = 0;
    CCountSignal hasStopped;
    // Both commands are queued before the start, so the second is certainly waiting when the first
    // one calls Stop.
    ASSERT_TRUE(loop.Post(new CFunctionCommand(
                              [&]
                              {
                                  loopThreadId = GetCurrentThreadId();
                                  loop.Stop();
                                  events.push_back("stop returned");
                                  hasStopped.Increment();
                              }),
                          true));
    ASSERT_TRUE(loop.Post(new CFunctionCommand([&] { events.push_back("queued behind"); }), true));

    ASSERT_TRUE(loop.Start(kDefaultPriority));
    ASSERT_TRUE(hasStopped.WaitFor(1));
    // The signal shows only that the command got past Stop, with the loop thread possibly still
    // running. Once that thread has ended, nothing can add to the events while they are compared.
    WaitForThreadExit(loopThreadId);
    EXPECT_FALSE(loop.IsRunning());
    EXPECT_EQ(events, (std::vector<std::string>{"stop returned"}));

    // The command left in the queue waits for the next start.
    ASSERT_TRUE(loop.Start(kDefaultPriority));
    Synchronize(loop);
    EXPECT_EQ(events, (std::vector<std::string>{"stop returned", "queued behind"}));
}

TEST(MessageLoopTest, DestructorDeletesOwnedQueuedCommandsWithoutRunningThem)
{
    std::atomic<int> runs{0};
    std::atomic<int> ownedDeletions{0};
    std::atomic<int> borrowedDeletions{0};
    // Declared outside the block so that it outlives the loop. Its own destruction comes after the
    // checks and cannot be mistaken for a deletion by the loop.
    CFunctionCommand borrowed([&] { ++runs; }, &borrowedDeletions);
    {
        CMessageLoop loop;
        ASSERT_TRUE(loop.Post(new CFunctionCommand([&] { ++runs; }, &ownedDeletions), true));
        ASSERT_TRUE(loop.Post(&borrowed, false));
    }
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(ownedDeletions, 1);
    EXPECT_EQ(borrowedDeletions, 0);
}

TEST(MessageLoopTest, InvokeAndWaitOnALoopThatDoesNotRunReturnsFalseAndLeavesTheCommand)
{
    CMessageLoop neverStarted;
    CMessageLoop stopped;
    ASSERT_TRUE(stopped.Start(kDefaultPriority));
    stopped.Stop();
    CMessageLoop* const kLoops[] = {&neverStarted, &stopped};
    for (CMessageLoop* const loop : kLoops)
    {
        SCOPED_TRACE(loop == &stopped ? "stopped" : "never started");
        std::atomic<int> runs{0};
        std::atomic<int> deletions{0};
        // A refused call leaves ownership with the caller even though true is passed, so the
        // unique_ptr must keep the command and delete it after the checks.
        auto command = std::make_unique<CFunctionCommand>([&] { ++runs; }, &deletions);
        EXPECT_FALSE(loop->InvokeAndWait(command.get(), true));
        EXPECT_EQ(runs, 0);
        EXPECT_EQ(deletions, 0);
    }
}

TEST(MessageLoopTest, CallerWaitingWhenTheLoopStopsIsReleasedWithFalse)
{
    CMessageLoopThread loop;
    CEvent release(false);
    CCountSignal isBlocking;
    ASSERT_TRUE(loop.Post(new CFunctionCommand(
                              [&]
                              {
                                  isBlocking.Increment();
                                  static_cast<void>(release.Wait(kWaitInfinite));
                                  loop.Stop();
                              }),
                          true));
    // From here on the loop is inside the blocking command and cannot serve another call before it
    // stops.
    ASSERT_TRUE(isBlocking.WaitFor(1));

    std::atomic<int> runs{0};
    CFunctionCommand command([&] { ++runs; });
    // Starts as true, so a false at the end can only come from the call.
    std::atomic<bool> result{true};
    std::thread caller([&] { result = loop.InvokeAndWait(&command, false); });
    // The caller queues its call behind the blocking command, or finds the loop stopped: either
    // way it must come back with false.
    LetWaiterBlock();
    // Must come before the join: the caller may be waiting on the loop, which is itself waiting
    // for this event.
    release.Set();
    caller.join();

    EXPECT_FALSE(result);
    EXPECT_EQ(runs, 0);
}

TEST(MessageLoopTest, PostsAndCallsFromManyThreadsRunOneAtATimeInEachThreadsOrder)
{
    constexpr int kNumThreads = 4;
    constexpr int kNumCallsPerThread = 200;
    CMessageLoopThread loop;
    // Written by loop commands only: exact only if they never overlap.
    int total = 0;
    // Sized up front, one list per calling thread, so commands only append to an inner list.
    std::vector<std::vector<int>> orders(kNumThreads);
    std::vector<std::thread> callers;
    for (int t = 0; t < kNumThreads; ++t)
    {
        callers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNumCallsPerThread; ++i)
                {
                    auto* const command = new CFunctionCommand(
                        [&, t, i]
                        {
                            ++total;
                            orders[t].push_back(i);
                        });
                    // Even calls are posted and odd ones wait, so both kinds mix in one sequence:
                    // when call 1 returns, 0 and 1 have run, and only then is 2 posted.
                    const bool isAccepted =
                        i % 2 == 0 ? loop.Post(command, true) : loop.InvokeAndWait(command, true);
                    EXPECT_TRUE(isAccepted);
                }
            });
    }
    for (std::thread& caller : callers)
        caller.join();
    // Covers calls that were only posted. With 200 calls the last is number 199, which waits, but
    // an odd count would end on a post.
    Synchronize(loop);

    EXPECT_EQ(total, kNumThreads * kNumCallsPerThread);
    std::vector<int> expectedOrder(kNumCallsPerThread);
    for (int i = 0; i < kNumCallsPerThread; ++i)
        expectedOrder[i] = i;
    // Calls of different threads may interleave in any way, so each thread's list is compared by
    // itself with 0 to 199.
    for (const std::vector<int>& order : orders)
        EXPECT_EQ(order, expectedOrder);
}

} // namespace
