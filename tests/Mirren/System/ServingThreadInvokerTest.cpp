// The serving invoker: a thread that waits for a synchronous call of its own still runs the calls
// addressed to it, calls that the target refuses or discards come back unrun, and commands are
// deleted exactly when ownership was handed over and the call ran.
#include "Mirren/System/ServingThreadInvoker.h"

#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MessageLoopThread.h"

#include "InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::System::CMessageLoop;
using Mirren::System::CMessageLoopThread;
using Mirren::System::CServingThreadInvoker;
using Mirren::System::IThreadInvoker;
using Mirren::System::Testing::CCountingInvoker;
using Mirren::System::Testing::CCountSignal;
using Mirren::System::Testing::CFunctionCommand;
using Mirren::System::Testing::kEventTimeout;

constexpr float kServingThreadInvokerDefaultPriority = -1.0f;

// A message-loop thread reached through a serving invoker.
struct SServedLoop
{
    // Declared before the invoker, which keeps its address. Members are destroyed in reverse
    // order, so the invoker goes first and never outlives its target.
    CMessageLoopThread loop;
    CServingThreadInvoker invoker{&loop};

    [[nodiscard]] std::thread::id GetThreadId()
    {
        std::thread::id id;
        // The command can live on the stack because the call waits for it and does not take
        // ownership. It goes straight to the loop, so the id does not depend on the serving
        // invoker under test.
        CFunctionCommand read([&id] { id = std::this_thread::get_id(); });
        EXPECT_TRUE(loop.InvokeAndWait(&read, false));
        return id;
    }
};

// Posts the function to the loop and waits, with a time limit, until it has returned: a
// deadlock shows as a failure instead of a hung test run.
[[nodiscard]] bool RunPostedAndWait(IThreadInvoker& invoker, std::function<void()> function)
{
    // Shared with the command, because after a timeout this function returns while the command may
    // still be queued or running, and set_value must then find a living promise.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    const bool isPosted = invoker.Post(new CFunctionCommand([function, done] {
                                           function();
                                           done->set_value();
                                       }),
                                       true);
    // A refused post answers false at once, without waiting for a promise that nobody would
    // fulfil.
    return isPosted && finished.wait_for(kEventTimeout) == std::future_status::ready;
}

TEST(ServingThreadInvokerTest, NestedCallsBackToAWaitingThreadAreServedDuringTheWait)
{
    struct Case
    {
        const char* name;
        // The threads the call passes through, the first being where it starts.
        std::vector<int> route;
    };
    // With the route {0, 1, 0}, loop 0 waits for loop 1, whose step calls loop 0 again. That call
    // can finish only if loop 0 runs it inside its own wait; otherwise both would wait for ever.
    const Case cases[] = {
        {"A calls B, which calls back A", {0, 1, 0}},
        {"B calls A, which calls back B", {1, 0, 1}},
        {"A, B, A, B: two waits on each side at once", {0, 1, 0, 1}},
    };
    SServedLoop loops[2];
    const std::thread::id ids[2] = {loops[0].GetThreadId(), loops[1].GetThreadId()};

    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::vector<std::thread::id> ranOn(test.route.size());
        std::vector<bool> answers;
        // Each step notes its thread, then sends the next step to the next loop on the route and
        // waits for it. Only the innermost step is active at a time while the others wait, so the
        // shared vectors need no lock.
        std::function<void(std::size_t)> step = [&](std::size_t index) {
            ranOn[index] = std::this_thread::get_id();
            if (index + 1 == test.route.size())
                return;
            CFunctionCommand next([&step, index] { step(index + 1); });
            // The answer is added once the nested call has returned, so the innermost comes first.
            // A route of four steps makes three calls and so three answers.
            answers.push_back(loops[test.route[index + 1]].invoker.InvokeAndWait(&next, false));
        };

        // Posted, so that step 0 runs on the route's first loop and not on the test's thread, and
        // so that the time limit applies.
        ASSERT_TRUE(RunPostedAndWait(loops[test.route[0]].invoker, [&step] { step(0); }));

        for (std::size_t i = 0; i < test.route.size(); ++i)
            EXPECT_EQ(ranOn[i], ids[test.route[i]]) << "step " << i;
        EXPECT_EQ(answers, std::vector<bool>(test.route.size() - 1, true));
    }
}

TEST(ServingThreadInvokerTest, TwoThreadsCallingEachOtherAtOnceServeEachOther)
{
    SServedLoop loops[2];
    // Holds each loop inside its command until the other has arrived. Without it one call could
    // finish before the other began, and the two waits would never overlap.
    std::latch bothReady(2);
    std::atomic<int> served{0};
    std::promise<bool> answers[2];
    std::future<bool> results[2] = {answers[0].get_future(), answers[1].get_future()};
    for (int side = 0; side < 2; ++side)
    {
        // The pointers are computed now and copied into the lambda, because "side" changes before
        // the posted command may run.
        const auto callOther = [&bothReady, &served, other = &loops[1 - side],
                                answer = &answers[side]] {
            // Neither loop can reach a queued command until its own call has returned.
            bothReady.arrive_and_wait();
            CFunctionCommand call([&served] { ++served; });
            answer->set_value(other->invoker.InvokeAndWait(&call, false));
        };
        ASSERT_TRUE(loops[side].invoker.Post(new CFunctionCommand(callOther), true));
    }

    for (std::future<bool>& result : results)
    {
        // Checking for readiness first makes a deadlock fail after the time limit, where get alone
        // would block without end.
        ASSERT_EQ(result.wait_for(kEventTimeout), std::future_status::ready);
        EXPECT_TRUE(result.get());
    }
    EXPECT_EQ(served.load(), 2);
}

TEST(ServingThreadInvokerTest, CommandsAreDeletedOnlyWhenOwnedAndRun)
{
    struct Case
    {
        const char* name;
        bool isOwned;
        bool isCalledOnTheTargetThread;
    };
    const Case cases[] = {
        {"owned, from another thread", true, false},
        {"borrowed, from another thread", false, false},
        {"owned, on the target's thread", true, true},
        {"borrowed, on the target's thread", false, true},
    };
    SServedLoop target;
    const std::thread::id targetId = target.GetThreadId();

    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        std::atomic<int> deletions{0};
        std::thread::id ranOn;
        // The counter is given to the command so that its deletion can be seen from outside.
        auto* const command =
            new CFunctionCommand([&ranOn] { ranOn = std::this_thread::get_id(); }, &deletions);
        bool isAnswered = false;
        // Stays at -1 if the call never returns, which no real count can equal.
        int deletionsOnReturn = -1;
        const auto call = [&] {
            isAnswered = target.invoker.InvokeAndWait(command, test.isOwned);
            // Read as soon as the call returns, because an owned command must already be gone by
            // then, not at some later time.
            deletionsOnReturn = deletions.load();
        };
        // A call made on the target's own thread cannot wait for that thread to fetch it from a
        // queue, so it has to be run in another way and still obey the same ownership rule.
        if (test.isCalledOnTheTargetThread)
            ASSERT_TRUE(RunPostedAndWait(target.invoker, call));
        else
            call();

        EXPECT_TRUE(isAnswered);
        EXPECT_EQ(ranOn, targetId);
        EXPECT_EQ(deletionsOnReturn, test.isOwned ? 1 : 0);
        // A borrowed command is still the caller's after it has run, so the test deletes it. Both
        // paths must end with exactly one deletion.
        if (!test.isOwned)
            delete command;
        EXPECT_EQ(deletions.load(), 1);
    }
}

TEST(ServingThreadInvokerTest, PostHandsTheCommandToTheTarget)
{
    SServedLoop target;
    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    ASSERT_TRUE(target.invoker.Post(new CFunctionCommand([&runs] { ++runs; }, &deletions), true));
    // Posted after the first, so it runs after it.
    ASSERT_TRUE(RunPostedAndWait(target.invoker, [] {}));
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(deletions.load(), 1);
    // Asked from the test's thread, which is not the loop's thread.
    EXPECT_FALSE(target.invoker.IsInvokerThread());
}

// A target that refuses every command, as an invoker that is closing does.
class CRefusingInvoker : public IThreadInvoker
{
public:
    bool InvokeAndWait(Mirren::Core::ICommand*, bool) override { return false; }
    bool Post(Mirren::Core::ICommand*, bool) override { return false; }
    [[nodiscard]] bool IsInvokerThread() const override { return false; }
};

TEST(ServingThreadInvokerTest, RefusedCallsRunNothingAndLeaveTheCommandWithTheCaller)
{
    CRefusingInvoker refusing;
    CServingThreadInvoker toRefusing(&refusing);
    // An invoker without a target must behave just like one whose target refuses everything.
    CServingThreadInvoker withoutTarget(nullptr);
    for (CServingThreadInvoker* invoker : {&toRefusing, &withoutTarget})
    {
        std::atomic<int> deletions{0};
        std::atomic<int> runs{0};
        // The command lives on the stack, although ownership is offered below. Ownership passes
        // only when a call succeeds, so a refusing invoker must not delete it.
        CFunctionCommand command([&runs] { ++runs; }, &deletions);
        EXPECT_FALSE(invoker->InvokeAndWait(&command, true));
        EXPECT_FALSE(invoker->Post(&command, true));
        EXPECT_EQ(runs.load(), 0);
        EXPECT_EQ(deletions.load(), 0);
    }
    EXPECT_FALSE(withoutTarget.IsInvokerThread());
}

// A stopped loop keeps the serving work item queued: the caller waits until the loop runs again.
TEST(ServingThreadInvokerTest, CallToAStoppedLoopIsServedWhenItRunsAgain)
{
    CMessageLoop loop;
    ASSERT_TRUE(loop.Start(kServingThreadInvokerDefaultPriority));
    // The loop still accepts posts after this, but no thread runs them, so the call below has to
    // wait.
    loop.Stop();
    // Passes calls on to the loop and counts the posts, so the test can wait until the work item
    // is queued instead of sleeping for a guessed time.
    CCountingInvoker counting(loop);
    CServingThreadInvoker invoker(&counting);

    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    auto* const command = new CFunctionCommand([&runs] { ++runs; }, &deletions);
    std::promise<bool> answer;
    std::future<bool> result = answer.get_future();
    // The call blocks until the loop runs again, so it needs a thread other than the one that
    // restarts the loop.
    std::thread caller([&] { answer.set_value(invoker.InvokeAndWait(command, true)); });
    // The serving work item is in the stopped loop's queue.
    EXPECT_TRUE(counting.posts.WaitFor(1));
    EXPECT_EQ(runs.load(), 0);

    EXPECT_TRUE(loop.Start(kServingThreadInvokerDefaultPriority));
    const bool isAnswered = result.wait_for(kEventTimeout) == std::future_status::ready;
    // The join comes before the assertion: a failed ASSERT leaves the test at once, and destroying
    // a thread that is still joinable ends the program.
    caller.join();
    ASSERT_TRUE(isAnswered);
    EXPECT_TRUE(result.get());
    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(deletions.load(), 1);
}

// A target that keeps what is posted until the test discards it, as a loop does when its queue
// is destroyed; no thread is its thread.
class CDiscardingInvoker : public IThreadInvoker
{
public:
    bool InvokeAndWait(Mirren::Core::ICommand*, bool) override { return false; }

    bool Post(Mirren::Core::ICommand* command, bool takeOwnership) override
    {
        {
            const std::lock_guard lock(mutex);
            queue.emplace_back(command, takeOwnership);
        }
        // Raised only after the entry is in the queue and the lock is released, so whoever wakes
        // from WaitFor finds the entry there.
        posts.Increment();
        return true;
    }

    [[nodiscard]] bool IsInvokerThread() const override { return false; }

    void DiscardAll()
    {
        std::vector<std::pair<Mirren::Core::ICommand*, bool>> discarded;
        {
            const std::lock_guard lock(mutex);
            // The entries are moved out under the lock and deleted after it. Deleting a work item
            // runs its destructor, which wakes a waiting caller, and a post made from there would
            // block on this mutex if it were still held.
            discarded.swap(queue);
        }
        for (const auto& [command, isOwned] : discarded)
            if (isOwned)
                delete command;
    }

    // Releases owned entries that are still queued, so that a caller waiting on one of them is not
    // left behind.
    ~CDiscardingInvoker() override { DiscardAll(); }

    CCountSignal posts;

private:
    std::mutex mutex;
    std::vector<std::pair<Mirren::Core::ICommand*, bool>> queue;
};

TEST(ServingThreadInvokerTest, CallWhoseWorkItemIsDiscardedComesBackUnrunWithItsCommand)
{
    CDiscardingInvoker target;
    CServingThreadInvoker invoker(&target);
    std::atomic<int> deletions{0};
    std::atomic<int> runs{0};
    CFunctionCommand command([&runs] { ++runs; }, &deletions);
    std::promise<bool> answer;
    std::future<bool> result = answer.get_future();
    std::thread caller([&] { answer.set_value(invoker.InvokeAndWait(&command, true)); });
    EXPECT_TRUE(target.posts.WaitFor(1));

    // Deletes the queued work item without running it. Its destruction is the only sign the
    // waiting call gets, and it must turn that into a false answer.
    target.DiscardAll();
    const bool isAnswered = result.wait_for(kEventTimeout) == std::future_status::ready;
    caller.join();
    ASSERT_TRUE(isAnswered);
    EXPECT_FALSE(result.get());
    EXPECT_EQ(runs.load(), 0);
    // Still the caller's, although ownership was offered.
    EXPECT_EQ(deletions.load(), 0);
}

TEST(ServingThreadInvokerTest, DestroyedInvokerReleasesTheCallsInItsInbox)
{
    // Never started here, so the posted work item stays queued and the call stays in the invoker's
    // inbox.
    CMessageLoop loop;
    CCountingInvoker counting(loop);
    auto invoker = std::make_unique<CServingThreadInvoker>(&counting);
    std::atomic<int> runs{0};
    CFunctionCommand command([&runs] { ++runs; });
    std::promise<bool> answer;
    std::future<bool> result = answer.get_future();
    std::thread caller([&] { answer.set_value(invoker->InvokeAndWait(&command, false)); });
    // The post also proves that the caller has already read the unique_ptr, so the reset below
    // does not race with that read.
    ASSERT_TRUE(counting.posts.WaitFor(1));

    // The caller is still waiting inside this invoker, so the destructor has to release it with a
    // false answer, although the loop has not run.
    invoker.reset();
    ASSERT_EQ(result.wait_for(kEventTimeout), std::future_status::ready);
    caller.join();
    EXPECT_FALSE(result.get());

    // The work item left in the loop finds an empty inbox.
    ASSERT_TRUE(loop.Start(kServingThreadInvokerDefaultPriority));
    // The loop runs its queue in order, so once this call returns, the older work item has run
    // too. It must cope with its invoker being gone and leave the command unrun.
    CFunctionCommand barrier(nullptr);
    ASSERT_TRUE(loop.InvokeAndWait(&barrier, false));
    EXPECT_EQ(runs.load(), 0);
}

} // namespace
