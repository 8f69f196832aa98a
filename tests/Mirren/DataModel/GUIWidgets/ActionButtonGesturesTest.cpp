// The action buttons on the headless desktop: when the left and the right action run, the
// brackets that reach both action controls, and the enabled state that follows the left action.
#include "Mirren/DataModel/GUIWidgets/GUIImageActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleActionButton.h"

#include "Mirren/DataModel/Action.h"
#include "Platform/Keyboard.h"
#include "tests/Support/ButtonWidgetTestSupport.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CCaptureCounter;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRunCounter;
using Platform::Headless::EMouseButton;

// The test points depend on the 40 by 20 size set in SetUp. From (40, 40) the button reaches to
// (80, 60), so its centre is (40 + 20, 40 + 10) = (60, 50). Moving or resizing the button means
// changing the centre as well.
constexpr C2DPoint kActionButtonAt{40, 40};
constexpr C2DPoint kActionButtonCentre{60, 50};
// Off the button but still inside the 200 by 200 harness, so a release here still lands in the
// same window.
constexpr C2DPoint kOutsideActionButton{150, 150};

class ActionButtonGesturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no gesture is tried on a
        // desktop that isn't shown.
        ASSERT_TRUE(harness.IsShown());
        button->SetSize({40, 20});
        // The false leaves the button with its unique_ptr; the picture tests pass true for widgets
        // made with a bare new, which the harness then deletes.
        harness.AddWidget(*button, kActionButtonAt, false);
        // Keeps the first press of the test from being taken as the second half of a double click.
        harness.LetDoubleClickTimePass();
    }
    void TearDown() override
    {
        // The counters were built on the button's own action controls, so they go while the button
        // still exists.
        leftCaptures.reset();
        rightCaptures.reset();
        // Taken out of the harness before it is destroyed, since the harness member outlives the
        // button.
        harness.RemoveWidget(*button);
        button.reset();
    }

    // The counters are never set back within a test, so count is the running total since the
    // fixture was built. Equal begins and ends mean that no bracket is left open, and both
    // controls must agree whichever mouse button was used.
    void ExpectBrackets(int count)
    {
        EXPECT_EQ(leftCaptures->begins, count);
        EXPECT_EQ(leftCaptures->ends, count);
        EXPECT_EQ(rightCaptures->begins, count);
        EXPECT_EQ(rightCaptures->ends, count);
    }
    [[nodiscard]] bool IsPushed() { return button->GetPushableState().GetValue() == 4; }

    CLightWidgetHarness harness{{200, 200}};
    CRunCounter* leftRuns = new CRunCounter;
    CRunCounter* rightRuns = new CRunCounter;
    // The actions are declared ahead of the button, which gets their addresses, so they are also
    // destroyed after it.
    Objects::CAction left{leftRuns, true};
    Objects::CAction right{rightRuns, true};
    std::unique_ptr<CGUIInvisibleActionButton> button =
        std::make_unique<CGUIInvisibleActionButton>(&left, &right);
    std::unique_ptr<CCaptureCounter> leftCaptures =
        std::make_unique<CCaptureCounter>(button->GetLeftActionControl());
    std::unique_ptr<CCaptureCounter> rightCaptures =
        std::make_unique<CCaptureCounter>(button->GetRightActionControl());
};

TEST_F(ActionButtonGesturesTest, AClickRunsTheLeftActionAtTheReleaseOverTheWidget)
{
    harness.MoveTo(kActionButtonCentre);
    harness.Press();
    EXPECT_TRUE(IsPushed());
    EXPECT_EQ(leftRuns->runs, 0);
    harness.Release();
    EXPECT_EQ(leftRuns->runs, 1);
    EXPECT_EQ(rightRuns->runs, 0);
    EXPECT_FALSE(IsPushed());
    // The left click opened and closed a bracket on the right control too, although the right
    // action did not run.
    ExpectBrackets(1);

    harness.LetDoubleClickTimePass();
    harness.Click(kActionButtonCentre, EMouseButton::Right);
    EXPECT_EQ(rightRuns->runs, 1);
    EXPECT_EQ(leftRuns->runs, 1);
    // One bracket from the left click and one from the right click, each reaching both controls.
    ExpectBrackets(2);
}

TEST_F(ActionButtonGesturesTest, WithExecuteOnMouseDownItRunsAtThePressOnly)
{
    button->GetUserControl().SetExecuteOnMouseDown(true);
    harness.MoveTo(kActionButtonCentre);
    harness.Press();
    EXPECT_EQ(leftRuns->runs, 1);
    harness.Release();
    EXPECT_EQ(leftRuns->runs, 1);
    // Running at the press does not change the bracketing: one gesture still gives one pair.
    ExpectBrackets(1);
    // Released outside: nothing more either.
    harness.LetDoubleClickTimePass();
    harness.MoveTo(kActionButtonCentre);
    harness.Press();
    harness.MoveTo(kOutsideActionButton);
    harness.Release();
    // The second run came from the press over the button; the release outside neither cancels nor
    // repeats it.
    EXPECT_EQ(leftRuns->runs, 2);
    ExpectBrackets(2);
}

TEST_F(ActionButtonGesturesTest, DraggingOutRunsNothingAndComingBackRunsOnce)
{
    harness.MoveTo(kActionButtonCentre);
    harness.Press();
    harness.MoveTo(kOutsideActionButton);
    EXPECT_FALSE(IsPushed());
    // Leaving the widget already closes the bracket while the mouse button is still down, so the
    // release outside finds nothing to end.
    ExpectBrackets(1);
    harness.Release();
    EXPECT_EQ(leftRuns->runs, 0);
    ExpectBrackets(1);

    harness.LetDoubleClickTimePass();
    harness.MoveTo(kActionButtonCentre);
    harness.Press();
    harness.MoveTo(kOutsideActionButton);
    harness.MoveTo(kActionButtonCentre);
    EXPECT_TRUE(IsPushed());
    EXPECT_EQ(leftRuns->runs, 0);
    harness.Release();
    EXPECT_EQ(leftRuns->runs, 1);
    // One bracket from the first drag and two from the second: the first of those closed on
    // leaving, the other opened on coming back and closed at the release.
    ExpectBrackets(3);
}

TEST_F(ActionButtonGesturesTest, ARightClickWithoutARightActionOnlyPushes)
{
    button->GetRightActionControl().Connect(nullptr);
    harness.MoveTo(kActionButtonCentre);
    harness.Press(EMouseButton::Right);
    EXPECT_TRUE(IsPushed());
    harness.Release(EMouseButton::Right);
    EXPECT_FALSE(IsPushed());
    EXPECT_EQ(leftRuns->runs, 0);
    EXPECT_EQ(rightRuns->runs, 0);
    // The brackets reach both controls even when the one clicked for has no action connected.
    ExpectBrackets(1);
}

TEST_F(ActionButtonGesturesTest, EnterRunsTheLeftActionAtKeyUp)
{
    // The pointer is parked off the button, so the pushed state below can only come from the key.
    harness.MoveTo(kOutsideActionButton);
    button->SetFocus(true);
    ASSERT_TRUE(button->HasFocus());
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(Platform::Vk::Return);
    Platform::Headless::Key(Platform::Vk::Return, scanCode, true);
    CLightWidgetHarness::Pump();
    EXPECT_TRUE(IsPushed());
    EXPECT_EQ(leftRuns->runs, 0);
    Platform::Headless::Key(Platform::Vk::Return, scanCode, false);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(leftRuns->runs, 1);
    ExpectBrackets(1);
    // Other keys pass, and keys turned off run nothing.
    harness.PressKey(Platform::Vk::Space);
    // Turns off the keys alone; the focus stays, so Return would otherwise run the action a second
    // time.
    button->GetUserControl().GetKeysEnabled().SetEnabled(false);
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(leftRuns->runs, 1);
    ExpectBrackets(1);
}

TEST_F(ActionButtonGesturesTest, TheWidgetFollowsTheLeftActionAndBeginsNothingWhileDisabled)
{
    EXPECT_TRUE(button->IsEnabled());
    left.SetEnabled(false);
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(button->GetPushableState().GetValue(), 0);
    harness.Click(kActionButtonCentre);
    harness.Click(kActionButtonCentre, EMouseButton::Right);
    button->SetFocus(true);
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(leftRuns->runs, 0);
    EXPECT_EQ(rightRuns->runs, 0);
    // Disabled means no bracket either, from mouse or key, not just no run.
    ExpectBrackets(0);
    left.SetEnabled(true);
    EXPECT_TRUE(button->IsEnabled());
    // The right action's state is not looked at.
    right.SetEnabled(false);
    EXPECT_TRUE(button->IsEnabled());
}

TEST(ActionButtonEnabledTest, OnlyARightActionLeavesTheButtonDisabled)
{
    Objects::CAction right(nullptr, false);
    CGUIImageActionButton button(nullptr, nullptr);
    EXPECT_FALSE(button.IsEnabled());
    button.GetRightActionControl().Connect(&right);
    // Connecting a right action alone must not enable the widget, since its state follows the left
    // action.
    EXPECT_FALSE(button.IsEnabled());
    Objects::CAction left(nullptr, false);
    button.GetLeftActionControl().Connect(&left);
    EXPECT_TRUE(button.IsEnabled());
    // left is declared after the button and so is destroyed before it; disconnecting first keeps
    // the button from holding the address of a dead action.
    button.GetLeftActionControl().Connect(nullptr);
    button.GetRightActionControl().Connect(nullptr);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
