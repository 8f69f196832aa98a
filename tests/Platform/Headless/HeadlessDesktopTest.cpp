// The headless desktop: Reset, the virtual clock, Pump, idle steps, spies and the stall check.
#include "Platform/Headless/Desktop.h"
#include "Platform/Headless/MessageSpy.h"

#include "Platform/Backend.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Module.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"

#include "Mirren/System/PerformanceCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace Platform;

// Drives the headless desktop through posted messages, timers and idle steps, then compares the
// ids a message spy recorded. The fixture's window answers Msg::User by posting Msg::User + 1,
// which shows whether a pump also takes what handlers post while it runs. Windows, classes, queue
// and clock outlive a single test, so each test begins and ends with a reset. Time moves through
// AdvanceClock, so timers fall due without waiting.
TEST(HeadlessDesktopTest, ResetDestroysWindowsClassesAndClock)
{
    Headless::Reset();
    CWindowClass plain;
    plain.procedure = &DefWindowProc;
    plain.name = "ResetClass";
    ASSERT_TRUE(RegisterClass(plain));
    const WindowHandle window =
        CreateWindowEx(0, "ResetClass", "", 0, 0, 0, 10, 10, kNoWindow, 0, nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window));
    Headless::AdvanceClock(250);
    EXPECT_EQ(GetClockMs(), 250);
    // Made before the second reset, so it records the two messages that destroying the window
    // causes. It is read after the window is gone.
    Headless::CMessageSpy spy(window);

    Headless::Reset();

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(spy.GetIds(), (std::vector<MessageId>{Msg::Destroy, Msg::NcDestroy}));
    EXPECT_EQ(GetClockMs(), 0);
    EXPECT_TRUE(RegisterClass(plain)) << "the class was dropped";
    Headless::Reset();
}

// Counts what reaches it and answers the test messages.
LResult CountingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    // The answer is posted, not sent, so it reaches the window only when the queue is read again.
    // Its id does not match this condition, so the chain ends after one step.
    if (id == Msg::User)
        PostMessage(window, Msg::User + 1, wParam, 0);
    return DefWindowProc(window, id, wParam, lParam);
}

class HeadlessDesktopFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Headless::Reset();
        CWindowClass counting;
        counting.procedure = &CountingProcedure;
        counting.name = "Counting";
        ASSERT_TRUE(RegisterClass(counting));
        window = CreateWindowEx(0, "Counting", "", 0, 0, 0, 10, 10, kNoWindow, 0, nullptr,
            nullptr);
        ASSERT_TRUE(IsWindow(window));
    }
    void TearDown() override { Headless::Reset(); }

    WindowHandle window = kNoWindow;
};

TEST_F(HeadlessDesktopFixture, PumpDispatchesUntilIdleIncludingWhatHandlersPostAndDueTimers)
{
    Headless::CMessageSpy spy(window);
    PostMessage(window, Msg::User, 5, 0);
    SetTimer(window, 1, 50);
    // The timer is due at exactly 50 ms, before the pump starts. Still, both Msg::User and the
    // message its handler posts are expected ahead of Msg::Timer.
    Headless::AdvanceClock(50);
    Headless::Pump();
    EXPECT_EQ(spy.GetIds(), (std::vector<MessageId>{Msg::User, Msg::User + 1, Msg::Timer}));
    CMessage message;
    EXPECT_FALSE(PeekMessage(message, kNoWindow, 0, 0, Peek::NoRemove));
}

TEST_F(HeadlessDesktopFixture, PumpLeavesAQuitRequestInTheQueue)
{
    Headless::CMessageSpy spy(window);
    PostMessage(window, Msg::User, 0, 0);
    PostQuitMessage(4);
    Headless::Pump();
    // What the handler posted after the quit request still comes before it.
    EXPECT_EQ(spy.GetIds(), (std::vector<MessageId>{Msg::User, Msg::User + 1}));
    CMessage message;
    // GetMessage answers 0 for a quit request, and the exit code 4 arrives in wParam.
    ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 0);
    EXPECT_EQ(message.wParam, 4u);
}

TEST_F(HeadlessDesktopFixture, IdleStepsRunInOrderOnlyWhenTheGuiThreadWouldBlock)
{
    std::vector<int> steps;
    Headless::WhenIdle([&] { steps.push_back(1); });
    Headless::WhenIdle(
        [&]
        {
            steps.push_back(2);
            PostQuitMessage(0);
        });
    PostMessage(window, Msg::User, 0, 0);
    Headless::Pump();
    EXPECT_TRUE(steps.empty()) << "pumping never blocks";
    std::vector<MessageId> seen;
    CMessage message;
    // The queue is empty at the first call, so step 1 runs. It posts nothing, the wait would still
    // block, and step 2 runs. Its quit request makes GetMessage return 0 and ends the loop.
    while (GetMessage(message, kNoWindow, 0, 0) > 0)
        seen.push_back(message.id);
    EXPECT_EQ(steps, (std::vector<int>{1, 2}));
    EXPECT_TRUE(seen.empty()) << "the pump took the messages before";
}

TEST_F(HeadlessDesktopFixture, TheClockIsAPerformanceCounterThatMovesOnlyWhenTold)
{
    const Mirren::System::IPerformanceCounter& clock = GetClock();
    const std::int64_t start = clock.GetCount();
    EXPECT_EQ(clock.GetCount(), start);
    Headless::AdvanceClock(3);
    // Multiplying before dividing keeps the integer result exact when the counts per second are
    // not a multiple of 1000.
    EXPECT_EQ(clock.GetCount() - start, 3 * Mirren::System::kPerformanceCountsPerSecond / 1000);
    EXPECT_TRUE(GetBackend().IsClockVirtual());
}

TEST_F(HeadlessDesktopFixture, ASpyOnOneWindowSeesOnlyItAndStopsWithItsLife)
{
    const WindowHandle other =
        CreateWindowEx(0, "Counting", "", 0, 0, 0, 1, 1, kNoWindow, 0, nullptr, nullptr);
    std::vector<MessageId> seen;
    {
        Headless::CMessageSpy spy(other);
        SendMessage(window, Msg::Null, 0, 0);
        SendMessage(other, Msg::User + 7, 0, 0);
        seen = spy.GetIds();
    }
    EXPECT_EQ(seen, (std::vector<MessageId>{Msg::User + 7}));
}

using HeadlessDesktopDeathTest = HeadlessDesktopFixture;

TEST_F(HeadlessDesktopDeathTest, AWaitThatNothingCanEndStopsTheProcessLoudly)
{
    // This style runs the test binary again for the child process, so SetUp is repeated there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The stall limit is set inside the statement, so it applies to the child alone.
    EXPECT_DEATH(
        {
            Headless::SetStallLimitMs(50);
            CMessage message;
            GetMessage(message, kNoWindow, 0, 0);
        },
        "GetMessage and nothing can end the wait");
}

} // namespace
