// The manual-reset event: immediate and timed waits, waits without limit released by another
// thread, every waiter released by one Set, and an event destroyed right after its wait.
#include "Mirren/System/Event.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Mirren::System::CEvent;
using Mirren::System::Testing::LetWaiterBlock;

// Far longer than any test runs: a wait with it ends only by a Set.
constexpr int kUnreachedTimeoutMs = 60'000;

// What a table case does to the event between its construction and the two zero waits. The paired
// actions run in the order of their names, so the last call decides the expected state.
enum class EAction
{
    kNone,
    kSet,
    kReset,
    kSetThenReset,
    kResetThenSet,
};

TEST(EventTest, ZeroTimeoutAnswersTheStateAndLeavesItAsItIs)
{
    const struct
    {
        const char* name;
        bool isInitiallySet;
        EAction action;
        bool isSet;
    } kCases[] = {
        {"built unset", false, EAction::kNone, false},
        {"built set", true, EAction::kNone, true},
        {"set", false, EAction::kSet, true},
        {"set twice", true, EAction::kSet, true},
        {"reset", true, EAction::kReset, false},
        {"set then reset", false, EAction::kSetThenReset, false},
        {"reset then set", true, EAction::kResetThenSet, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CEvent event(c.isInitiallySet);
        switch (c.action)
        {
        case EAction::kNone:
            break;
        case EAction::kSet:
            // The "set twice" case starts with a set event, so Set must also report success when
            // there is nothing to change.
            EXPECT_TRUE(event.Set());
            break;
        case EAction::kReset:
            EXPECT_TRUE(event.Reset());
            break;
        case EAction::kSetThenReset:
            EXPECT_TRUE(event.Set());
            EXPECT_TRUE(event.Reset());
            break;
        case EAction::kResetThenSet:
            EXPECT_TRUE(event.Reset());
            EXPECT_TRUE(event.Set());
            break;
        }
        // A second waiter sees the same: waiting never clears a manual-reset event.
        EXPECT_EQ(event.Wait(0), c.isSet);
        EXPECT_EQ(event.Wait(0), c.isSet);
    }
}

TEST(EventTest, TimedWaitOnUnsetEventEndsAfterTheTimeoutWithFalse)
{
    constexpr int kTimeoutMs = 30;
    CEvent event(false);
    // Taken before the wait, so the measured span covers all of it and a wait that ends before 30
    // ms fails the test.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.Wait(kTimeoutMs));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kTimeoutMs));
}

TEST(EventTest, NegativeTimeoutWaitsUntilSetFromAnotherThread)
{
    // Every negative value has to mean no limit, not just -1. INT_MIN is the extreme case, as its
    // negation does not fit in an int.
    for (const int timeoutMs : {-1, -1000, INT_MIN})
    {
        SCOPED_TRACE(timeoutMs);
        CEvent event(false);
        CEvent isAboutToWait(false);
        // Atomic because the test reads it while the waiter may still be running; result can be a
        // plain bool because it is read only after the join.
        std::atomic<bool> hasReturned{false};
        bool result = false;
        std::thread waiter([&] {
            isAboutToWait.Set();
            result = event.Wait(timeoutMs);
            hasReturned = true;
        });
        // This proves only that the thread has started: it signals before it enters its own wait,
        // hence the extra LetWaiterBlock before the check.
        EXPECT_TRUE(isAboutToWait.Wait(-1));
        LetWaiterBlock();
        // A non-fatal check on purpose of order: leaving the test here would destroy a thread that
        // is still joinable, which terminates the process.
        EXPECT_FALSE(hasReturned);
        // Must come before the join, since the waiter has no time limit and the join would
        // otherwise never return.
        event.Set();
        waiter.join();
        EXPECT_TRUE(result);
        EXPECT_TRUE(event.Wait(0));
    }
}

TEST(EventTest, TimedWaitReturnsTrueWhenSetInTime)
{
    CEvent event(false);
    CEvent isAboutToWait(false);
    bool result = false;
    std::thread waiter([&] {
        isAboutToWait.Set();
        // If the Set were missed, this wait would end with false after 60 seconds, so the test
        // would fail rather than hang.
        result = event.Wait(kUnreachedTimeoutMs);
    });
    EXPECT_TRUE(isAboutToWait.Wait(-1));
    LetWaiterBlock();
    event.Set();
    waiter.join();
    EXPECT_TRUE(result);
}

TEST(EventTest, OneSetReleasesEveryWaiter)
{
    constexpr int kWaiters = 3;
    CEvent event(false);
    std::atomic<int> released{0};
    // Each event is allocated on its own so that its address stays the same when the vector grows;
    // the running threads keep raw pointers to them.
    std::vector<std::unique_ptr<CEvent>> aboutToWait;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i)
    {
        CEvent* const isAboutToWait =
            aboutToWait.emplace_back(std::make_unique<CEvent>(false)).get();
        // The pointer is captured by value because the loop variable is gone after each pass. The
        // event and the counter are captured by reference and outlive the threads, which are
        // joined below.
        waiters.emplace_back([&event, &released, isAboutToWait] {
            isAboutToWait->Set();
            if (event.Wait(-1))
                ++released;
        });
    }
    for (const auto& isAboutToWait : aboutToWait)
        EXPECT_TRUE(isAboutToWait->Wait(-1));
    LetWaiterBlock();
    EXPECT_EQ(released, 0);
    event.Set();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_EQ(released, kWaiters);
}

TEST(EventTest, WaiterMayDestroyItsEventAsSoonAsTheWaitReturns)
{
    // The setter must be done with the event when the waiter gets past its Wait; the sanitizers
    // report any access after the event is gone.
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round)
    {
        // Declared outside the inner block so that the event is destroyed before the join. Joining
        // inside the block would let Set finish first, and the overlap under test could never
        // occur.
        std::thread setter;
        {
            CEvent done(false);
            setter = std::thread([&done] { done.Set(); });
            EXPECT_TRUE(done.Wait(-1));
        }
        setter.join();
    }
}

} // namespace
