// Window timers on the virtual clock: periods, killing, one message after a stall, their place
// after posted messages, and waits that jump the clock to the next timer.
#include "WindowTestSupport.h"

#include "Platform/Backend.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"

#include <vector>

namespace
{

using namespace Platform;

// Tests window timers against a clock that moves only when a test advances it or a wait jumps it,
// so due times are exact to the millisecond. TakeTimers drains the timer messages that are due and
// gives their ids; most tests alternate it with AdvanceClock. The last two use GetMessage instead,
// which moves the clock itself. They compare absolute times, so they rely on the clock starting at
// 0.
class TimerTest : public Testing::CWindowTest
{
protected:
    // The timer ids retrieved now, in order.
    static std::vector<WParam> TakeTimers(WindowHandle window)
    {
        std::vector<WParam> ids;
        CMessage message;
        // The filter leaves other messages in the queue. The loop ends because a retrieved timer
        // is not due again until the clock moves on.
        while (PeekMessage(message, window, Msg::Timer, Msg::Timer, Peek::Remove))
            ids.push_back(message.wParam);
        return ids;
    }
};

TEST_F(TimerTest, TimersFallDueByPeriodAndStopWhenKilled)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    ASSERT_EQ(SetTimer(window, 7, 100), 7u);
    ASSERT_EQ(SetTimer(window, 8, 250), 8u);
    EXPECT_TRUE(TakeTimers(window).empty());
    Headless::AdvanceClock(99);
    EXPECT_TRUE(TakeTimers(window).empty());
    Headless::AdvanceClock(1);
    // The clock stands at 100 here, then at 200 and 250 below: timer 7 falls due at the first two,
    // timer 8 at the third.
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{7}));
    Headless::AdvanceClock(100);
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{7}));
    Headless::AdvanceClock(50);
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{8}));
    EXPECT_TRUE(KillTimer(window, 7));
    EXPECT_FALSE(KillTimer(window, 7));
    Headless::AdvanceClock(1000);
    // Four periods of timer 8 have passed, yet it gives one message; timer 7 is killed and gives
    // none.
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{8}));
}

TEST_F(TimerTest, AStallGivesOneMessageAndTheNextPeriodCountsFromIt)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetTimer(window, 1, 100);
    Headless::AdvanceClock(1050);
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{1}));
    Headless::AdvanceClock(99);
    EXPECT_TRUE(TakeTimers(window).empty());
    // The message was taken at 1050, so the next is due at 1150. Counting from the original start
    // would have made one due at 1100 and failed the check above.
    Headless::AdvanceClock(1);
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{1}));
}

TEST_F(TimerTest, TimersComeAfterPostedMessagesAndTheQuitRequest)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetTimer(window, 1, 10);
    Headless::AdvanceClock(10);
    PostMessage(window, Msg::User, 0, 0);
    PostQuitMessage(0);
    std::vector<MessageId> order;
    CMessage message;
    // PeekMessage hands out Quit like any other message and answers true, so the loop runs on to
    // the timer behind it, although that was due first.
    while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
        order.push_back(message.id);
    EXPECT_EQ(order, (std::vector<MessageId>{Msg::User, Msg::Quit, Msg::Timer}));
}

TEST_F(TimerTest, PeriodsBelowTheMinimumAreRaisedAndBadTimersRefused)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    ASSERT_EQ(SetTimer(window, 2, 1), 2u);
    // The requested period of 1 ms becomes 10: nothing at 9, one message at 10.
    Headless::AdvanceClock(9);
    EXPECT_TRUE(TakeTimers(window).empty());
    Headless::AdvanceClock(1);
    EXPECT_EQ(TakeTimers(window), (std::vector<WParam>{2}));
    // Id 0 and an unknown window are both refused with 0, which is why 0 cannot serve as a timer
    // id.
    EXPECT_EQ(SetTimer(window, 0, 100), 0u);
    EXPECT_EQ(SetTimer(WindowHandle{4242}, 3, 100), 0u);
    DestroyWindow(window);
    EXPECT_FALSE(KillTimer(window, 2)) << "timers go with their window";
}

TEST_F(TimerTest, AWaitWithNothingElseToDoJumpsTheClockToTheNextTimer)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetTimer(window, 5, 300);
    std::vector<std::int64_t> times;
    CMessage message;
    // The size is tested first, so no fourth wait begins. Nothing here advances the clock; each
    // wait does so by 300.
    while (times.size() < 3 && GetMessage(message, kNoWindow, 0, 0) > 0)
        times.push_back(GetClockMs());
    EXPECT_EQ(times, (std::vector<std::int64_t>{300, 600, 900}));
}

TEST_F(TimerTest, IdleStepsRunBeforeTheClockJumps)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetTimer(window, 5, 300);
    Headless::WhenIdle([window] { PostMessage(window, Msg::User, 1, 0); });
    CMessage message;
    ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 1);
    EXPECT_EQ(message.id, Msg::User);
    // The idle step supplied a message, so the wait ended without a jump. Only the second wait,
    // with nothing posted, moves on to the timer.
    EXPECT_EQ(GetClockMs(), 0);
    ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 1);
    EXPECT_EQ(message.id, Msg::Timer);
}

} // namespace
