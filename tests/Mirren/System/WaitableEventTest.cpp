// The auto-reset event: each Set is consumed by one successful Wait, whole and fractional
// timeouts, and the timeouts that wait without limit.
#include "Mirren/System/WaitableEvent.h"

#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

namespace
{

using Mirren::System::CWaitableEvent;
using Mirren::System::Testing::LetWaiterBlock;

// Far longer than any test runs: a wait with it ends only by a Set.
constexpr int kWaitableEventUnreachedTimeoutMs = 60'000;

// A zero timeout only polls, so these checks never block. The integer and the fractional overload
// act on the same state: either can consume a Set, and the event can be set again afterwards.
TEST(WaitableEventTest, SuccessfulWaitConsumesTheSet)
{
    CWaitableEvent builtSet(true);
    EXPECT_TRUE(builtSet.Wait(0));
    EXPECT_FALSE(builtSet.Wait(0));

    // Several Sets before a Wait count as one.
    CWaitableEvent event(false);
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0));

    EXPECT_TRUE(event.Set());
    EXPECT_TRUE(event.Wait(0.0));
    EXPECT_FALSE(event.Wait(0.0));
}

// The cases choose the overload by the type of the literal. For 2.5 ms the bound is 2500
// microseconds, so a timeout cut down to 2 whole milliseconds could end too early and fail.
TEST(WaitableEventTest, TimedWaitsOnUnsetEventEndAfterTheTimeoutWithFalse)
{
    const struct
    {
        const char* name;
        bool (*wait)(CWaitableEvent& event);
        std::chrono::nanoseconds timeout;
    } kCases[] = {
        {"0 ms", [](CWaitableEvent& e) { return e.Wait(0); }, std::chrono::nanoseconds(0)},
        {"30 ms", [](CWaitableEvent& e) { return e.Wait(30); }, std::chrono::milliseconds(30)},
        {"0.0 ms", [](CWaitableEvent& e) { return e.Wait(0.0); }, std::chrono::nanoseconds(0)},
        {"0.4 ns rounds to nothing", [](CWaitableEvent& e) { return e.Wait(0.4e-6); },
         std::chrono::nanoseconds(0)},
        {"2.5 ms", [](CWaitableEvent& e) { return e.Wait(2.5); },
         std::chrono::microseconds(2500)},
        {"30.0 ms", [](CWaitableEvent& e) { return e.Wait(30.0); },
         std::chrono::milliseconds(30)},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CWaitableEvent event(false);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(c.wait(event));
        // Only a lower bound: a loaded system may wake the thread any time later.
        EXPECT_GE(std::chrono::steady_clock::now() - start, c.timeout);
    }
}

// Zero is the border: 0 polls, while any value below it, even -0.001, waits without limit, as do
// NaN and values too large to express.
TEST(WaitableEventTest, TimeoutsWithoutLimitWaitUntilSetAndConsumeIt)
{
    const struct
    {
        const char* name;
        bool (*wait)(CWaitableEvent& event);
    } kCases[] = {
        {"-1", [](CWaitableEvent& e) { return e.Wait(-1); }},
        {"-5000", [](CWaitableEvent& e) { return e.Wait(-5000); }},
        {"-1.0", [](CWaitableEvent& e) { return e.Wait(-1.0); }},
        {"-0.001", [](CWaitableEvent& e) { return e.Wait(-0.001); }},
        {"NaN", [](CWaitableEvent& e) { return e.Wait(std::numeric_limits<double>::quiet_NaN()); }},
        {"-infinity",
         [](CWaitableEvent& e) { return e.Wait(-std::numeric_limits<double>::infinity()); }},
        {"infinity",
         [](CWaitableEvent& e) { return e.Wait(std::numeric_limits<double>::infinity()); }},
        {"beyond any count of nanoseconds", [](CWaitableEvent& e) { return e.Wait(1e300); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CWaitableEvent event(false);
        CWaitableEvent isAboutToWait(false);
        // Atomic because the test reads it while the waiter may be writing it. The plain result is
        // read only after join, which orders the two accesses.
        std::atomic<bool> hasReturned{false};
        bool result = false;
        std::thread waiter([&] {
            // Tells only that the thread has got this far, not that it is blocked, which is why
            // LetWaiterBlock follows on the other side.
            isAboutToWait.Set();
            result = c.wait(event);
            hasReturned = true;
        });
        EXPECT_TRUE(isAboutToWait.Wait(-1));
        LetWaiterBlock();
        // Not fatal on purpose: leaving the test here would destroy a joinable std::thread, which
        // terminates the program.
        EXPECT_FALSE(hasReturned);
        event.Set();
        waiter.join();
        EXPECT_TRUE(result);
        EXPECT_FALSE(event.Wait(0));
    }
}

// The true result is what separates a Set from a timeout. Adding 0.5 turns the second timeout into
// a double and so selects the fractional overload.
TEST(WaitableEventTest, TimedWaitsReturnTrueWhenSetInTime)
{
    const struct
    {
        const char* name;
        bool (*wait)(CWaitableEvent& event);
    } kCases[] = {
        {"whole", [](CWaitableEvent& e) { return e.Wait(kWaitableEventUnreachedTimeoutMs); }},
        {"fractional",
         [](CWaitableEvent& e) { return e.Wait(kWaitableEventUnreachedTimeoutMs + 0.5); }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CWaitableEvent event(false);
        CWaitableEvent isAboutToWait(false);
        bool result = false;
        std::thread waiter([&] {
            isAboutToWait.Set();
            result = c.wait(event);
        });
        EXPECT_TRUE(isAboutToWait.Wait(-1));
        LetWaiterBlock();
        event.Set();
        waiter.join();
        EXPECT_TRUE(result);
        EXPECT_FALSE(event.Wait(0));
    }
}

// Two threads block on one event and two Sets release them one at a time. An event that woke both
// on the first Set would bring released to 2 too early.
TEST(WaitableEventTest, EachSetReleasesOneWaiter)
{
    constexpr int kWaiters = 2;
    CWaitableEvent event(false);
    CWaitableEvent oneReleased(false);
    std::atomic<int> aboutToWait{0};
    CWaitableEvent allAboutToWait(false);
    std::atomic<int> released{0};
    const auto wait = [&] {
        // The increment returns the new count, so only the second thread to arrive signals.
        if (++aboutToWait == kWaiters)
            allAboutToWait.Set();
        if (event.Wait(-1))
            ++released;
        // Comes after the increment, so once the test has seen this event released is at least 1.
        oneReleased.Set();
    };
    std::thread first(wait);
    std::thread second(wait);
    EXPECT_TRUE(allAboutToWait.Wait(-1));
    LetWaiterBlock();

    event.Set();
    EXPECT_TRUE(oneReleased.Wait(-1));
    // The other waiter must stay blocked: the Set was consumed.
    LetWaiterBlock();
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(event.Wait(0));

    // Needed for the joins below, since the thread still blocked waits without limit.
    event.Set();
    first.join();
    second.join();
    EXPECT_EQ(released, kWaiters);
}

} // namespace
