// The time link between parameters: straight-line movements stepped by a timer on a clock set by
// hand, goals replaced midway, gestures held back until the target arrives (also when it cannot
// arrive exactly), and the link disabled, paused, disconnected or destroyed during a movement.
#include "Mirren/DataModel/CaptureParamTimeLink.h"

#include "CaptureProbes.h"
#include "TimeLinkProbes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using Mirren::DataModel::Objects::CCaptureParam;
using Mirren::DataModel::Objects::CCaptureParamTimeLink;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CManualClock;
using Mirren::DataModel::Testing::CManualTimerProvider;
using Mirren::DataModel::Testing::CWholeNumberParam;
using Mirren::DataModel::Testing::SetUpParam;

// The expected values below fix how this relates to the default duration: five ticks make one full
// movement of 250 ms, so a tick is 50 ms, a fifth of the way.
constexpr int kTimeLinkTickMs = CCaptureParamTimeLink::kDefaultRefreshTimeMs;

// The tests build the link as a local, so it goes before the clock, timers and parameters it
// points to, which the fixture holds until the test is over.
class TimeLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A range of 0 to 100 on both sides lets a value be read as the percentage of a full
        // movement.
        SetUpParam(source, 0.0, 100.0, 0.0);
        SetUpParam(target, 0.0, 100.0, 0.0);
    }

    // Enabled, between source and target.
    std::unique_ptr<CCaptureParamTimeLink> MakeLink()
    {
        auto link = std::make_unique<CCaptureParamTimeLink>(&timers, &source, &target, clock);
        // A link starts disabled and would write nothing without this.
        link->SetEnabled(true);
        return link;
    }

    // Must stay above timers, which is built on a reference to it.
    CManualClock clock;
    CManualTimerProvider timers{clock};
    CCaptureParam source;
    CCaptureParam target;
};

TEST_F(TimeLinkTest, NewLinkRegistersItsTickAndWritesNothingUntilEnabled)
{
    // Set before the link exists, so the movement below can come only from enabling, not from a
    // change the link heard.
    source.SetValue(40.0);
    CCaptureParamTimeLink link(&timers, &source, &target, clock);
    EXPECT_EQ(timers.GetPeriodMs(), kTimeLinkTickMs);
    EXPECT_FALSE(link.IsEnabled());
    // Four times the default duration, long enough for a movement to show if a disabled link made
    // one.
    timers.AdvanceMs(1000);
    EXPECT_EQ(target.GetValue(), 0.0);

    link.SetEnabled(true);
    EXPECT_TRUE(link.IsMoving());
    // The movement counts from the moment of enabling: the clock already stands at 1000 ms, yet a
    // full 250 ms is still needed.
    timers.AdvanceMs(250);
    EXPECT_EQ(target.GetValue(), 40.0);
}

TEST_F(TimeLinkTest, TargetMovesInStraightLineAtEachTickAndArrivesAtTheDuration)
{
    const auto link = MakeLink();
    source.SetValue(100.0);
    // Not in the call that changed the source: the first step comes with the first tick.
    EXPECT_EQ(target.GetValue(), 0.0);
    EXPECT_TRUE(link->IsMoving());

    // Each tick adds 50 / 250 of the way from 0 to 100, that is 20.
    const std::vector<double> expected{20.0, 40.0, 60.0, 80.0, 100.0};
    for (size_t tick = 0; tick < expected.size(); ++tick)
    {
        SCOPED_TRACE(tick);
        timers.AdvanceMs(kTimeLinkTickMs);
        EXPECT_NEAR(target.GetValue(), expected[tick], 1e-9);
    }
    EXPECT_FALSE(link->IsMoving());
}

// The position follows the clock, not the number of ticks: one tick at 120 ms gives 120 / 250 *
// 100 = 48, where a fixed step per tick would give 20.
TEST_F(TimeLinkTest, LateTickTakesTheElapsedFraction)
{
    const auto link = MakeLink();
    source.SetValue(100.0);
    clock.SetMs(120);
    timers.RunAllNow();
    EXPECT_NEAR(target.GetValue(), 48.0, 1e-9);
    // Beyond the duration the fraction stops at 1: the target lands exactly on 100 and not on 160.
    clock.SetMs(400);
    timers.RunAllNow();
    EXPECT_EQ(target.GetValue(), 100.0);
    EXPECT_FALSE(link->IsMoving());
}

TEST_F(TimeLinkTest, DurationOfZeroOrLessMovesWithinTheChange)
{
    for (const int durationMs : {0, -10})
    {
        SCOPED_TRACE(durationMs);
        const auto link = MakeLink();
        link->SetDuration(durationMs);
        // A relative step, since the source keeps its value between rounds: it goes from 0 to 30
        // and then to 60, so the second round also has a change to pass on.
        source.SetValue(source.GetValue() + 30.0);
        // No tick has run since the change, so the move was made inside SetValue.
        EXPECT_EQ(target.GetValue(), source.GetValue());
        EXPECT_FALSE(link->IsMoving());
    }
}

// A new goal takes the target's present value as its start and gets the whole duration again. From
// 40 towards 0, one tick covers a fifth of 40, which gives 32, and the other four ticks bring it
// to 0.
TEST_F(TimeLinkTest, NewGoalMidwayStartsFromWhereTheTargetIs)
{
    const auto link = MakeLink();
    source.SetValue(100.0);
    timers.AdvanceMs(2 * kTimeLinkTickMs);
    ASSERT_NEAR(target.GetValue(), 40.0, 1e-9);

    source.SetValue(0.0);
    // Compared exactly, because the start is the value the target holds and not a computed
    // position.
    EXPECT_EQ(link->GetStartValue(), target.GetValue());
    timers.AdvanceMs(kTimeLinkTickMs);
    EXPECT_NEAR(target.GetValue(), 32.0, 1e-9);
    timers.AdvanceMs(4 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 0.0);
    EXPECT_FALSE(link->IsMoving());
}

TEST_F(TimeLinkTest, SourceValueThatTheTargetHoldsStartsNothing)
{
    const auto link = MakeLink();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    ASSERT_NEAR(target.GetValue(), 20.0, 1e-9);

    // The source asks for the 20 the target has reached, which replaces the old goal of 100; the
    // movement is dropped instead of running on.
    source.SetValue(target.GetValue());
    EXPECT_FALSE(link->IsMoving());
    timers.AdvanceMs(10 * kTimeLinkTickMs);
    EXPECT_NEAR(target.GetValue(), 20.0, 1e-9);
}

TEST_F(TimeLinkTest, GestureEndsOnTheTargetWhenTheMovementArrives)
{
    const auto link = MakeLink();
    const CEventCounter targetEnds(target.GetEndCaptureEvent());
    source.BeginCapture();
    EXPECT_TRUE(target.IsCaptured());
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    source.EndCapture();
    // The movement stands at 20 of 100, so the end is kept as pending and the target stays
    // captured until the arrival.
    EXPECT_TRUE(target.IsCaptured());
    EXPECT_TRUE(link->IsEndPending());

    // A new gesture before the arrival is not passed on, nor is its end.
    source.BeginCapture();
    // Four ticks in all, so the target is at 80 and still under way; the fifth tick below arrives
    // and releases the end.
    timers.AdvanceMs(3 * kTimeLinkTickMs);
    EXPECT_TRUE(target.IsCaptured());
    timers.AdvanceMs(kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 100.0);
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_EQ(targetEnds.GetCount(), 1);
    // This ends the second gesture, whose begin never reached the target, so the count must stay
    // at one.
    source.EndCapture();
    EXPECT_EQ(targetEnds.GetCount(), 1);
    EXPECT_FALSE(link->IsEndPending());
}

TEST_F(TimeLinkTest, GestureWithoutMovementEndsAtOnce)
{
    const auto link = MakeLink();
    source.BeginCapture();
    // No value changed between begin and end, so there is no movement to wait for and the end goes
    // straight through.
    source.EndCapture();
    EXPECT_FALSE(target.IsCaptured());

    // A change to the value the target holds releases a pending end at once.
    source.BeginCapture();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    source.EndCapture();
    // Makes sure an end is really being held, without which the release below would prove nothing.
    ASSERT_TRUE(target.IsCaptured());
    // Sets the goal to the 20 already reached, which drops the movement and with it the reason to
    // hold the end.
    source.SetValue(target.GetValue());
    EXPECT_FALSE(target.IsCaptured());
}

// Targets that cannot take the goal exactly: the movement still ends when its time is up, and the
// gesture held back for it ends with it.
TEST_F(TimeLinkTest, TargetThatCannotReachTheGoalEndsMovementAndGestureAtTheDuration)
{
    // One target that cannot hold its goal: isWholeNumbers picks the kind of parameter, and
    // arrival is what it keeps when goal is written to it. A maximum of 50 turns 80 into 50, and
    // whole numbers turn 2.5 into 3.
    struct SCase
    {
        const char* name;
        bool isWholeNumbers;
        double targetMax;
        double goal;
        double arrival;
    };
    const SCase cases[] = {
        {"range below the goal", false, 50.0, 80.0, 50.0},
        {"whole numbers", true, 100.0, 2.5, 3.0},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        // Both targets are made anew in each round and declared before the link, so that the link,
        // which points to one of them, is destroyed first.
        CCaptureParam plainTarget;
        CWholeNumberParam wholeTarget;
        CCaptureParam& stepped = testCase.isWholeNumbers ? wholeTarget : plainTarget;
        SetUpParam(stepped, 0.0, testCase.targetMax, 0.0);
        // Puts the source back to 0 after the goal of the round before; done before the link is
        // made, so it starts no movement.
        SetUpParam(source, 0.0, 100.0, 0.0);
        // Built by hand because MakeLink ties the link to the fixture's target.
        CCaptureParamTimeLink link(&timers, &source, &stepped, clock);
        link.SetEnabled(true);
        const CEventCounter targetEnds(stepped.GetEndCaptureEvent());

        source.BeginCapture();
        source.SetValue(testCase.goal);
        timers.AdvanceMs(kTimeLinkTickMs);
        source.EndCapture();
        EXPECT_TRUE(stepped.IsCaptured());
        // With the tick above this makes the full 250 ms. Arrival has to be judged by time:
        // waiting for the target to equal 80 would never end when it stops at 50, and the gesture
        // would stay open.
        timers.AdvanceMs(4 * kTimeLinkTickMs);
        EXPECT_EQ(stepped.GetValue(), testCase.arrival);
        EXPECT_FALSE(link.IsMoving());
        EXPECT_FALSE(link.IsEndPending());
        EXPECT_FALSE(stepped.IsCaptured());
        EXPECT_EQ(targetEnds.GetCount(), 1);

        // Nothing moves any more until the source changes again.
        stepped.SetValue(0.0);
        // A movement still alive would write the arrival value over this 0 at the next tick.
        timers.AdvanceMs(4 * kTimeLinkTickMs);
        EXPECT_EQ(stepped.GetValue(), 0.0);
    }
}

TEST_F(TimeLinkTest, GestureEndsWhenAnImmediateMoveCannotReachTheGoal)
{
    SetUpParam(target, 0.0, 50.0, 0.0);
    const auto link = MakeLink();
    link->SetDuration(0);
    source.BeginCapture();
    source.SetValue(80.0);
    EXPECT_EQ(target.GetValue(), 50.0);
    // The move was over within SetValue although the target took 50 instead of 80, so nothing
    // holds this end back.
    source.EndCapture();
    EXPECT_FALSE(target.IsCaptured());
}

TEST_F(TimeLinkTest, ArrivalThatSendsTheSourceElsewhereStartsTheNextMovement)
{
    const auto link = MakeLink();
    // When the target arrives, something else sends the source back halfway.
    const CEventCounter targetChanges(target.GetValueChangedEvent(),
                                      [this]
                                      {
                                          // True on the arrival at 100 and not on the way back to
                                          // 50, so the source is redirected once.
                                          if (target.GetValue() == 100.0)
                                              source.SetValue(50.0);
                                      });
    source.SetValue(100.0);
    timers.AdvanceMs(5 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 100.0);
    // The new goal came from inside the very tick that finished the first movement; finishing must
    // not wipe out the movement started meanwhile.
    EXPECT_TRUE(link->IsMoving());
    timers.AdvanceMs(5 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 50.0);
    EXPECT_FALSE(link->IsMoving());
}

TEST_F(TimeLinkTest, DisablingDuringMovementLetsItArriveAndEndsTheGestureOnce)
{
    const auto link = MakeLink();
    const CEventCounter targetEnds(target.GetEndCaptureEvent());
    source.BeginCapture();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    source.EndCapture();

    // Disabling passes the held end on at once, without waiting for the arrival, but lets the
    // movement run its last four ticks.
    link->SetEnabled(false);
    EXPECT_FALSE(target.IsCaptured());
    timers.AdvanceMs(4 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 100.0);
    // The arrival must not send a second end for the gesture that disabling has already closed.
    EXPECT_EQ(targetEnds.GetCount(), 1);
    source.SetValue(0.0);
    timers.AdvanceMs(5 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 100.0);
}

TEST_F(TimeLinkTest, PausedLinkFinishesItsMovementAndEndsTheHeldGestureOnArrival)
{
    const auto link = MakeLink();
    CEventCounter targetEnds(target.GetEndCaptureEvent());
    source.BeginCapture();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    source.EndCapture();
    // Unlike disabling, a pause keeps the held end waiting for the arrival.
    link->Pause(true);
    // Paused: going to an immediate duration does not jump.
    link->SetDuration(0);
    EXPECT_NEAR(target.GetValue(), 20.0, 1e-9);
    EXPECT_TRUE(target.IsCaptured()) << "the end waits for the movement";
    // The movement keeps its 250 ms despite the duration of 0 set during the pause: one tick
    // before and four here.
    timers.AdvanceMs(4 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), 100.0);
    EXPECT_FALSE(target.IsCaptured()) << "the pending end is passed on when the movement arrives";
    link->Pause(false);
    EXPECT_FALSE(target.IsCaptured());
    EXPECT_EQ(targetEnds.GetCount(), 1);
}

TEST_F(TimeLinkTest, DurationChanges)
{
    const auto link = MakeLink();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    link->SetDuration(250);
    EXPECT_TRUE(link->IsMoving());
    EXPECT_NEAR(target.GetValue(), 20.0, 1e-9);

    // The movement keeps its start time and start value under a new duration. At the next tick 100
    // ms have passed, and 100 / 500 of the way is again 20; a restart from 20 would give 28.
    link->SetDuration(500);
    timers.AdvanceMs(kTimeLinkTickMs);
    EXPECT_NEAR(target.GetValue(), 20.0, 1e-9);
    // Without a pause, a duration of 0 finishes the running movement inside the call.
    link->SetDuration(0);
    EXPECT_EQ(target.GetValue(), 100.0);
    EXPECT_FALSE(link->IsMoving());
}

TEST_F(TimeLinkTest, RefreshTimeRegistersTheTickAgainOnlyWhenItChanges)
{
    const auto link = MakeLink();
    const int adds = timers.GetAddCount();
    link->SetRefreshTime(kTimeLinkTickMs);
    EXPECT_EQ(timers.GetAddCount(), adds);

    link->SetRefreshTime(20);
    EXPECT_EQ(link->GetRefreshTime(), 20);
    EXPECT_EQ(timers.GetPeriodMs(), 20);
    // The old tick was removed, not left running beside the new one.
    EXPECT_EQ(timers.GetTimerCount(), 1);
    source.SetValue(100.0);
    timers.AdvanceMs(20);
    // 20 ms of the 250 ms duration is 8 percent of the way.
    EXPECT_NEAR(target.GetValue(), 8.0, 1e-9);
}

TEST_F(TimeLinkTest, DisconnectDuringMovementEndsTheHeldGestureAndLeavesTheTarget)
{
    const auto link = MakeLink();
    source.BeginCapture();
    source.SetValue(100.0);
    timers.AdvanceMs(kTimeLinkTickMs);
    source.EndCapture();

    // Disconnecting gives up the movement where it stands, while disabling lets it arrive; the
    // held end is passed on in both cases.
    link->Disconnect();
    EXPECT_FALSE(target.IsCaptured());
    const double left = target.GetValue();
    // Twice the default duration, so a movement that survived would have reached its goal.
    timers.AdvanceMs(10 * kTimeLinkTickMs);
    source.SetValue(0.0);
    timers.AdvanceMs(10 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), left);
    EXPECT_FALSE(link->IsMoving());
    EXPECT_FALSE(link->IsEndPending());
}

TEST_F(TimeLinkTest, DestroyedLinkLeavesTimerProviderAndValuesUntouched)
{
    {
        // Lives only in this block, so it is destroyed in mid-movement with an end still held.
        const auto link = MakeLink();
        source.BeginCapture();
        source.SetValue(100.0);
        timers.AdvanceMs(kTimeLinkTickMs);
        source.EndCapture();
    }
    EXPECT_EQ(timers.GetTimerCount(), 0);
    // The link takes its tick off the provider without asking the provider to delete it.
    EXPECT_EQ(timers.GetDestroyCount(), 0);
    EXPECT_FALSE(target.IsCaptured());
    const double left = target.GetValue();
    source.SetValue(0.0);
    // Neither the new value nor the new gesture may reach the target once the link has gone.
    source.BeginCapture();
    timers.AdvanceMs(10 * kTimeLinkTickMs);
    EXPECT_EQ(target.GetValue(), left);
    EXPECT_FALSE(target.IsCaptured());
}

} // namespace
