// The parameter animation: what is set on it glides to the animated parameter on a clock set by
// hand, what happens to the parameter elsewhere is taken at once, gestures end on the parameter
// once it has arrived, and connecting, disconnecting and destroying leave nothing behind.
#include "Mirren/DataModel/CaptureParamAnimation.h"

#include "CaptureProbes.h"
#include "TimeLinkProbes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::DataModel::Objects::CCaptureParam;
using Mirren::DataModel::Objects::CCaptureParamAnimation;
using Mirren::DataModel::Objects::kParamTypeInteger;
using Mirren::DataModel::Objects::kParamTypeReal;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CManualClock;
using Mirren::DataModel::Testing::CManualTimerProvider;
using Mirren::DataModel::Testing::CWholeNumberParam;
using Mirren::DataModel::Testing::SetUpParam;

// The refresh time an animation starts with, so advancing the clock by it makes one step. The
// expected values below also rest on the starting duration of 250 ms, or five ticks: a glide from
// 0 to 100 covers 20 per tick.
constexpr int kTickMs = 50;

class ParamAnimationTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpParam(param, 0.0, 100.0, 0.0); }

    CManualClock clock;
    // Built on the clock declared above it, so the two must stay in this order. Animations are
    // locals of the tests and are gone before the clock, the timers and the parameter.
    CManualTimerProvider timers{clock};
    CCaptureParam param;
};

TEST_F(ParamAnimationTest, ConnectTakesDescriptionAndValueWithoutMovingTheParameter)
{
    param.GetWritableInfo().SetName("Gain");
    param.GetWritableInfo().SetUnit("dB");
    SetUpParam(param, -60.0, 12.0, -6.0);
    // Counting starts after the set-up, so any event seen is one that the animation caused.
    const CEventCounter paramChanges(param.GetValueChangedEvent());

    CCaptureParamAnimation animation(&timers, nullptr, clock);
    EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeReal);
    EXPECT_EQ(animation.GetRefreshTime(), kTickMs);
    EXPECT_TRUE(animation.IsEnabled());
    // Set before connecting, to show that taking over the parameter's description does not wipe
    // out the override.
    animation.SetTypeOverride(kParamTypeInteger);
    animation.Connect(&param);

    EXPECT_EQ(animation.GetParameter(), &param);
    EXPECT_STREQ(animation.GetInfo().GetName(), "Gain");
    EXPECT_STREQ(animation.GetInfo().GetUnit(), "dB");
    EXPECT_EQ(animation.GetInfo().GetMin(), -60.0);
    EXPECT_EQ(animation.GetInfo().GetMax(), 12.0);
    EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeInteger);
    EXPECT_EQ(animation.GetValue(), -6.0);
    // The text comes back as an array that the caller owns, hence the array form of unique_ptr.
    const std::unique_ptr<const char[]> animationText(animation.GetValueAsText());
    const std::unique_ptr<const char[]> paramText(param.GetValueAsText());
    EXPECT_STREQ(animationText.get(), paramText.get());

    // Ten ticks are twice the starting duration, long enough for a movement started by mistake to
    // show.
    timers.AdvanceMs(10 * kTickMs);
    EXPECT_EQ(paramChanges.GetCount(), 0);

    // A later change of the parameter's description is copied again, with the override.
    param.GetWritableInfo().SetMax(24.0);
    EXPECT_EQ(animation.GetInfo().GetMax(), 24.0);
    EXPECT_EQ(animation.GetInfo().GetType(), kParamTypeInteger);
}

TEST_F(ParamAnimationTest, SetValueGlidesTheParameterAndFollowsANewGoal)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    const CEventCounter animationChanges(animation.GetValueChangedEvent());
    // The animation holds the goal at once, while the parameter stays put until the first tick.
    animation.SetValue(100.0);
    EXPECT_EQ(animation.GetValue(), 100.0);
    EXPECT_EQ(param.GetValue(), 0.0);
    timers.AdvanceMs(2 * kTickMs);
    EXPECT_NEAR(param.GetValue(), 40.0, 1e-9);

    // A new goal starts a fresh glide of the full duration from where the parameter is now. From
    // 40 down to 0 in five ticks is 8 per tick, so one tick leaves 32 and four more reach 0.
    animation.SetValue(0.0);
    timers.AdvanceMs(kTickMs);
    EXPECT_NEAR(param.GetValue(), 32.0, 1e-9);
    timers.AdvanceMs(4 * kTickMs);
    EXPECT_EQ(param.GetValue(), 0.0);
    // The link's own steps are not taken back into the animation.
    EXPECT_EQ(animationChanges.GetCount(), 2);
    EXPECT_EQ(animation.GetValue(), 0.0);

    // The stored value again: no event, no movement.
    const CEventCounter paramChanges(param.GetValueChangedEvent());
    animation.SetValue(0.0);
    timers.AdvanceMs(5 * kTickMs);
    EXPECT_EQ(animationChanges.GetCount(), 2);
    EXPECT_EQ(paramChanges.GetCount(), 0);
}

TEST_F(ParamAnimationTest, ParameterChangedElsewhereIsTakenAtOnceAndAbandonsTheMovement)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    animation.SetValue(100.0);
    timers.AdvanceMs(kTickMs);

    // The parameter stands at 20 on its way to 100. A change from outside wins: the animation
    // takes 70 as its own value and drops the old goal, which would otherwise pull the parameter
    // on during the next ten ticks.
    param.SetValue(70.0);
    EXPECT_EQ(animation.GetValue(), 70.0);
    timers.AdvanceMs(10 * kTickMs);
    EXPECT_EQ(param.GetValue(), 70.0);
}

TEST_F(ParamAnimationTest, DisabledAnimationMovesAtOnce)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    const CEventCounter enabledChanges(animation.GetEnabledChangedEvent());
    animation.SetValue(100.0);
    timers.AdvanceMs(kTickMs);

    // Switching off completes the movement under way.
    animation.SetEnabled(false);
    EXPECT_EQ(param.GetValue(), 100.0);
    // Repeating the current state raises no event, so the count stays at 1.
    animation.SetEnabled(false);
    EXPECT_EQ(enabledChanges.GetCount(), 1);
    animation.SetValue(50.0);
    EXPECT_EQ(param.GetValue(), 50.0);

    // The duration set meanwhile applies once switched on again.
    animation.SetDuration(100);
    animation.SetEnabled(true);
    EXPECT_EQ(enabledChanges.GetCount(), 2);
    animation.SetValue(0.0);
    EXPECT_EQ(param.GetValue(), 50.0);
    // 100 ms are two ticks, so the way from 50 to 0 takes steps of 25.
    timers.AdvanceMs(kTickMs);
    EXPECT_NEAR(param.GetValue(), 25.0, 1e-9);
    timers.AdvanceMs(kTickMs);
    EXPECT_EQ(param.GetValue(), 0.0);
}

TEST_F(ParamAnimationTest, DurationOfZeroCompletesTheMovementUnlessPaused)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    animation.SetValue(100.0);
    timers.AdvanceMs(kTickMs);
    animation.Pause(true);
    // A zero duration normally finishes the movement inside this call. Paused, it leaves the
    // parameter at the 20 reached after one tick.
    animation.SetDuration(0);
    EXPECT_NEAR(param.GetValue(), 20.0, 1e-9);
    // Paused, the movement still ends, at the next tick.
    timers.AdvanceMs(kTickMs);
    EXPECT_EQ(param.GetValue(), 100.0);

    animation.Pause(false);
    animation.SetDuration(250);
    animation.SetValue(0.0);
    timers.AdvanceMs(kTickMs);
    // One tick has brought the parameter from 100 to 80. Not paused, the call itself completes the
    // rest, with no further tick.
    animation.SetDuration(0);
    EXPECT_EQ(param.GetValue(), 0.0);
}

// The gesture on the animation ends on the parameter when the movement ends, also when the
// parameter cannot take the animation's value exactly.
TEST_F(ParamAnimationTest, GestureEndsOnTheParameterWhenTheMovementEnds)
{
    struct SCase
    {
        const char* name;
        bool isWholeNumbers;
        double goal;
        // Where the parameter ends up, which may differ from the goal: 20 is cut to the maximum of
        // 10, and 2.5 becomes 3 in whole numbers. The end of a movement therefore cannot be told
        // by comparing the parameter with the goal.
        double arrival;
    };
    const SCase cases[] = {
        {"exact goal", false, 8.0, 8.0},
        {"goal beyond the range", false, 20.0, 10.0},
        {"whole numbers", true, 2.5, 3.0},
    };
    for (const SCase& testCase : cases)
    {
        SCOPED_TRACE(testCase.name);
        CCaptureParam plainParam;
        CWholeNumberParam wholeParam;
        // Both parameters are made anew for each case and before the animation, so no gesture or
        // value carries over and the animation is destroyed first.
        CCaptureParam& animated = testCase.isWholeNumbers ? wholeParam : plainParam;
        SetUpParam(animated, 0.0, 10.0, 0.0);
        CCaptureParamAnimation animation(&timers, &animated, clock);
        const CEventCounter paramEnds(animated.GetEndCaptureEvent());

        animation.BeginCapture();
        EXPECT_TRUE(animation.IsCaptured());
        EXPECT_TRUE(animated.IsCaptured());
        animation.SetValue(testCase.goal);
        timers.AdvanceMs(kTickMs);
        // Released after one of five ticks. The animation is free at once, but the parameter's
        // gesture has to cover the whole movement, so it stays captured for the other four.
        animation.EndCapture();
        EXPECT_FALSE(animation.IsCaptured());
        EXPECT_TRUE(animated.IsCaptured());

        timers.AdvanceMs(4 * kTickMs);
        EXPECT_EQ(animated.GetValue(), testCase.arrival);
        EXPECT_FALSE(animated.IsCaptured());
        EXPECT_EQ(paramEnds.GetCount(), 1);
        // The animation keeps the value it was given. Taking the parameter's arrival back would
        // turn 20 into 10 in the second case.
        EXPECT_EQ(animation.GetValue(), testCase.goal);
    }
}

TEST_F(ParamAnimationTest, ConnectingAnotherParameterReleasesTheFirst)
{
    CCaptureParam second;
    SetUpParam(second, 0.0, 10.0, 4.0);
    CCaptureParamAnimation animation(&timers, &param, clock);
    animation.Connect(&second);
    EXPECT_EQ(animation.GetValue(), 4.0);
    EXPECT_EQ(animation.GetInfo().GetMax(), 10.0);

    // Neither the value nor the description of the first parameter may reach the animation any
    // more, so both are changed here.
    param.SetValue(60.0);
    param.GetWritableInfo().SetMax(80.0);
    EXPECT_EQ(animation.GetValue(), 4.0);
    EXPECT_EQ(animation.GetInfo().GetMax(), 10.0);
    animation.SetValue(9.0);
    timers.AdvanceMs(5 * kTickMs);
    EXPECT_EQ(second.GetValue(), 9.0);
    EXPECT_EQ(param.GetValue(), 60.0);
}

TEST_F(ParamAnimationTest, DisconnectedAnimationKeepsItsStateAndReachesNothing)
{
    param.SetValue(30.0);
    CCaptureParamAnimation animation(&timers, &param, clock);
    animation.SetValue(100.0);
    timers.AdvanceMs(kTickMs);
    animation.Disconnect();
    EXPECT_EQ(animation.GetParameter(), nullptr);
    // One tick from 30 towards 100 covers 14. The value is read after disconnecting and serves as
    // the mark that nothing may move from then on.
    const double left = param.GetValue();

    timers.AdvanceMs(10 * kTickMs);
    animation.SetValue(0.0);
    timers.AdvanceMs(10 * kTickMs);
    EXPECT_EQ(param.GetValue(), left);
    param.SetValue(5.0);
    // The last value set while disconnected stays, and so does the description copied earlier: the
    // animation remains usable without a parameter.
    EXPECT_EQ(animation.GetValue(), 0.0);
    EXPECT_EQ(animation.GetInfo().GetMax(), 100.0);
}

TEST_F(ParamAnimationTest, TextIsReadWithinTheRange)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    // Without a duration the parameter follows inside the call, so no ticks are needed.
    animation.SetDuration(0);
    // Text is limited to the range before it is stored, so 250 becomes 100. SetValue differs here:
    // it keeps a goal beyond the range as given.
    animation.SetValueFromText("250");
    EXPECT_EQ(animation.GetValue(), 100.0);
    EXPECT_EQ(param.GetValue(), 100.0);
    animation.SetValueFromText("loud");
    EXPECT_EQ(animation.GetValue(), 100.0);
}

TEST_F(ParamAnimationTest, RefreshTimeIsTheInnerLinks)
{
    CCaptureParamAnimation animation(&timers, &param, clock);
    animation.SetRefreshTime(20);
    EXPECT_EQ(animation.GetRefreshTime(), 20);
    // Asking the timer provider shows that the new time reached the running timer and not just the
    // getter.
    EXPECT_EQ(timers.GetPeriodMs(), 20);
}

TEST_F(ParamAnimationTest, DestroyedAnimationEndsItsGestureAndLeavesTheParameter)
{
    {
        CCaptureParamAnimation animation(&timers, &param, clock);
        animation.BeginCapture();
        animation.SetValue(100.0);
        timers.AdvanceMs(kTickMs);
        animation.EndCapture();
        // Makes sure that the end of the gesture is still waiting for the movement, since only
        // then does the destructor have something to end.
        ASSERT_TRUE(param.IsCaptured());
    }
    EXPECT_FALSE(param.IsCaptured());
    EXPECT_EQ(timers.GetTimerCount(), 0);
    const double left = param.GetValue();
    timers.AdvanceMs(10 * kTickMs);
    EXPECT_EQ(param.GetValue(), left);
    // Changes of value and description would both call into the destroyed animation if it had left
    // a listener on the parameter.
    param.SetValue(5.0);
    param.GetWritableInfo().SetMax(50.0);
    EXPECT_EQ(param.GetValue(), 5.0);
}

} // namespace
