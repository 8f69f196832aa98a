// The stepping button and the momentary switch on the headless desktop, bound to a recording
// parameter: what each gesture writes, and the gesture brackets that reach the parameter.
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamButton.h"
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamToggleSwitch.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "tests/Support/CharacterKeyTyping.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Platform::Headless::EMouseButton;

// Plays mouse and key gestures on a stepping button and on a switch that holds its end value while
// pressed, then checks written values, begin and end counts and the pushed state. MakeButton
// creates a new parameter with each button, so ParamButtonGesturesTest can compare its counts with
// absolute numbers. ToggleSwitchGesturesTest keeps one parameter for the whole test and therefore
// compares with counts taken earlier wherever it repeats a gesture. Both fixtures place their
// widget at this point and share the two pointer positions below.
constexpr C2DPoint kButtonAt{40, 40};
// The middle of a 40 x 20 widget placed at (40, 40): 40 + 20 and 40 + 10. It has to move along
// with the size set in the fixtures.
constexpr C2DPoint kButtonCentre{60, 50};
// Beyond the widget, which ends at (80, 60), but still within the 200 x 200 window.
constexpr C2DPoint kOutsideButton{150, 150};

// No button exists until a test calls MakeButton; Value, ExpectBrackets and IsPushed read through
// pointers that are null before that.
class ParamButtonGesturesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropButton(); }

    // A 40 x 20 button on a new parameter at value.
    CGUIInvisibleParamButton& MakeButton(Objects::ParamType type, double min, double max,
        double value, double defaultValue = 0.0)
    {
        // The old button is bound to the old parameter, so it has to go before the next line
        // replaces that parameter.
        DropButton();
        param = std::make_unique<CRecordingParam>(type, min, max, value, defaultValue);
        button = std::make_unique<CGUIInvisibleParamButton>(&param->Get());
        button->SetSize({40, 20});
        harness.AddWidget(*button, kButtonAt, false);
        // The button reuses the place of the one before it. The pause keeps a first click here
        // from being taken as the second half of a double click.
        harness.LetDoubleClickTimePass();
        return *button;
    }
    void DropButton()
    {
        // TearDown calls this as well, possibly when no button was made.
        if (!button)
            return;
        harness.RemoveWidget(*button);
        button.reset();
    }
    // The pause after the click makes repeated calls separate single clicks.
    void Click()
    {
        harness.Click(kButtonCentre);
        harness.LetDoubleClickTimePass();
    }
    [[nodiscard]] double Value() { return (*param)->GetValue(); }
    // The counts are totals since MakeButton, so a test with several gestures passes a growing
    // number.
    void ExpectBrackets(int count)
    {
        EXPECT_EQ(param->GetBeginCount(), count);
        EXPECT_EQ(param->GetEndCount(), count);
    }
    [[nodiscard]] bool IsPushed() { return button->GetPushableState().GetValue() == 4; }

    CLightWidgetHarness harness{{200, 200}};
    // Declared ahead of the button, which is bound to it, so the button is destroyed first.
    std::unique_ptr<CRecordingParam> param;
    std::unique_ptr<CGUIInvisibleParamButton> button;
};

// Looping is on without being set. With it off, a click at the last position leaves the value at 1
// and is still a complete gesture, hence two brackets for one change.
TEST_F(ParamButtonGesturesTest, ABoolButtonTogglesWithLoopAndSticksWithout)
{
    MakeButton(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    EXPECT_TRUE(button->GetLoop());
    Click();
    EXPECT_EQ(Value(), 1.0);
    ExpectBrackets(1);
    Click();
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(2);

    MakeButton(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    button->SetLoop(false);
    EXPECT_FALSE(button->GetLoop());
    Click();
    EXPECT_EQ(Value(), 1.0);
    Click();
    EXPECT_EQ(Value(), 1.0);
    ExpectBrackets(2);
}

TEST_F(ParamButtonGesturesTest, AnIntegerButtonWalksItsPositionsAndWraps)
{
    MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0);
    for (const double expected : {1.0, 2.0, 3.0, 4.0, 0.0})
    {
        Click();
        EXPECT_EQ(Value(), expected);
    }
    ExpectBrackets(5);
    // A value between positions goes to the next one above its nearest.
    MakeButton(Objects::kParamTypeReal, 0.0, 1.0, 0.3);
    // Five positions on 0 to 1 lie 0.25 apart. The value 0.3 is nearest to 0.25, and the step goes
    // from there to 0.5, not to 0.55.
    button->GetBinding().SetPositionsCount(5);
    Click();
    EXPECT_DOUBLE_EQ(Value(), 0.5);
}

// A real parameter without a positions count has no next position to go to. The empty list of
// values shows that the old value is not even written again.
TEST_F(ParamButtonGesturesTest, AClickOnAContinuousParameterOnlyBracketsAGesture)
{
    MakeButton(Objects::kParamTypeReal, 0.0, 1.0, 0.3);
    Click();
    EXPECT_EQ(Value(), 0.3);
    ExpectBrackets(1);
    EXPECT_TRUE(param->GetValues().empty());
}

// The step is made at the release, so going out and back costs a second bracket but writes one
// value.
TEST_F(ParamButtonGesturesTest, LeavingWhileHeldEndsTheGestureAndComingBackBeginsAnother)
{
    MakeButton(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    harness.MoveTo(kButtonCentre);
    harness.Press();
    EXPECT_TRUE(IsPushed());
    harness.MoveTo(kOutsideButton);
    EXPECT_FALSE(IsPushed());
    // The gesture has ended on leaving, with the mouse button still down.
    EXPECT_EQ(param->GetEndCount(), 1);
    harness.MoveTo(kButtonCentre);
    EXPECT_TRUE(IsPushed());
    EXPECT_EQ(param->GetBeginCount(), 2);
    harness.Release();
    EXPECT_EQ(Value(), 1.0);
    EXPECT_EQ(param->GetValues().size(), 1u);
    ExpectBrackets(2);
}

// The bracket was closed when the pointer left, so the release finds nothing to end and writes no
// value.
TEST_F(ParamButtonGesturesTest, ReleasingOutsideDoesNotStep)
{
    MakeButton(Objects::kParamTypeBoolean, 0.0, 1.0, 0.0);
    harness.MoveTo(kButtonCentre);
    harness.Press();
    harness.MoveTo(kOutsideButton);
    ExpectBrackets(1);
    harness.Release();
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(1);
    // Coming back after the release pushes nothing.
    harness.MoveTo(kButtonCentre);
    EXPECT_FALSE(IsPushed());
    ExpectBrackets(1);
}

// From 3 the default is 1 and a step would give 4, so the two outcomes cannot be confused. The
// bracket is already complete after the press, and the release must add nothing.
TEST_F(ParamButtonGesturesTest, TheResetModifierResetsWithoutPushing)
{
    for (const bool isCtrl : {false, true})
    {
        SCOPED_TRACE(isCtrl);
        MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 3.0, 1.0);
        if (isCtrl)
            button->GetUserControl().SetResetModifierKey(3);
        const unsigned modifier = isCtrl ? Platform::Vk::Control : Platform::Vk::Menu;
        harness.MoveTo(kButtonCentre);
        harness.HoldKey(modifier, true);
        harness.Press();
        harness.HoldKey(modifier, false);
        EXPECT_EQ(Value(), 1.0);
        EXPECT_FALSE(IsPushed());
        ExpectBrackets(1);
        harness.Release();
        EXPECT_EQ(Value(), 1.0);
        ExpectBrackets(1);
    }
}

// Unlike the reset with a modifier, this one writes at the press but keeps its gesture open until
// the right button comes up.
TEST_F(ParamButtonGesturesTest, TheRightButtonResetsAsOneGesture)
{
    MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 3.0, 1.0);
    harness.MoveTo(kButtonCentre);
    harness.Press(EMouseButton::Right);
    EXPECT_EQ(Value(), 1.0);
    EXPECT_EQ(param->GetEndCount(), 0);
    harness.Release(EMouseButton::Right);
    ExpectBrackets(1);
}

// The second press of a double click counts as a press of its own: 0 to 1 to 2, with a bracket for
// each.
TEST_F(ParamButtonGesturesTest, ADoubleClickStepsTwice)
{
    MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0);
    harness.DoubleClick(kButtonCentre);
    EXPECT_EQ(Value(), 2.0);
    ExpectBrackets(2);
    EXPECT_FALSE(IsPushed());
}

// Shift divides the step by ten where the parameter can hold the result: a step of 1/4 becomes
// 1/40. Boolean and integer parameters keep their whole step of 1.
TEST_F(ParamButtonGesturesTest, ShiftAtTheReleaseStepsFinerOnlyOnARealParameter)
{
    struct Case
    {
        const char* name;
        Objects::ParamType type;
        double max;
        // Zero leaves the binding's own count in place.
        int positionsCount;
        double expected;
    };
    const Case cases[] = {
        {"real, 5 positions", Objects::kParamTypeReal, 1.0, 5, 1.0 / 40},
        {"bool", Objects::kParamTypeBoolean, 1.0, 0, 1.0},
        {"integer 0 to 4", Objects::kParamTypeInteger, 4.0, 0, 1.0},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        MakeButton(row.type, 0.0, row.max, 0.0);
        if (row.positionsCount > 0)
            button->GetBinding().SetPositionsCount(row.positionsCount);
        harness.MoveTo(kButtonCentre);
        harness.Press();
        // Shift goes down after the press, so a finer step can only come from its state at the
        // release.
        harness.HoldKey(Platform::Vk::Shift, true);
        harness.Release();
        harness.HoldKey(Platform::Vk::Shift, false);
        EXPECT_NEAR(Value(), row.expected, 1e-6);
        ExpectBrackets(1);
    }
}

// Enter behaves as the mouse does: key down pushes, key up steps. The pointer is outside, so the
// keys must reach the button through the focus.
TEST_F(ParamButtonGesturesTest, EnterStepsWhereverThePointerIsAndDResets)
{
    MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0, 3.0);
    harness.MoveTo(kOutsideButton);
    button->SetFocus(true);
    ASSERT_TRUE(button->HasFocus());
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(Platform::Vk::Return);
    // Key down and key up are sent apart, to allow a look at the pushed state before the step is
    // made.
    Platform::Headless::Key(Platform::Vk::Return, scanCode, true);
    CLightWidgetHarness::Pump();
    EXPECT_TRUE(IsPushed());
    EXPECT_EQ(Value(), 0.0);
    Platform::Headless::Key(Platform::Vk::Return, scanCode, false);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(Value(), 1.0);
    ExpectBrackets(1);
    for (const unsigned key : {Platform::Vk::Up, Platform::Vk::Down, Platform::Vk::Left,
             Platform::Vk::Right, Platform::Vk::Prior, Platform::Vk::Next})
        harness.PressKey(key);
    // Six forward steps from 1 on five positions: 2, 3, 4, 0, 1, 2. The keys that point down or
    // left step forward too, and each one is a bracket of its own.
    EXPECT_EQ(Value(), 2.0);
    ExpectBrackets(7);

    Corvex::Testing::TypeCharacterKey('D', 'd');
    EXPECT_EQ(Value(), 3.0);
    ExpectBrackets(8);
    // The button does not take "D": it goes on to the window.
    (*param)->SetValue(0.0);
    // The value was set to 0 just before, so a reset to the default of 3 would be seen.
    Corvex::Testing::TypeCharacterKey('D', 'D');
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(8);

    // With the keys off, neither Enter nor the lower case d changes the value or opens a gesture.
    button->GetUserControl().GetKeysEnabled().SetEnabled(false);
    harness.PressKey(Platform::Vk::Return);
    Corvex::Testing::TypeCharacterKey('D', 'd');
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(8);
}

// A disabled button takes neither mouse buttons nor Enter, even when it has been given the focus.
TEST_F(ParamButtonGesturesTest, ADisabledButtonBeginsNothing)
{
    MakeButton(Objects::kParamTypeInteger, 0.0, 4.0, 0.0, 3.0);
    button->SetEnabled(false);
    harness.Click(kButtonCentre);
    harness.Click(kButtonCentre, EMouseButton::Right);
    button->SetFocus(true);
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(Value(), 0.0);
    ExpectBrackets(0);
    EXPECT_FALSE(button->GetPushableState().IsPushed());
    // Disabled while held: the release still ends the gesture.
    button->SetEnabled(true);
    harness.LetDoubleClickTimePass();
    harness.MoveTo(kButtonCentre);
    harness.Press();
    // Disabling in the middle of a press must not leave the parameter with an open gesture;
    // exactly one begin and one end are expected afterwards.
    button->SetEnabled(false);
    harness.Release();
    ExpectBrackets(1);
    EXPECT_FALSE(button->GetPushableState().IsPushed());
}

// The switch is created along with the fixture, so its size and place are set in SetUp.
class ToggleSwitchGesturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        toggle->SetSize({40, 20});
        harness.AddWidget(*toggle, kButtonAt, false);
    }
    void TearDown() override { harness.RemoveWidget(*toggle); }

    CLightWidgetHarness harness{{200, 200}};
    CRecordingParam param{Objects::kParamTypeInteger, 0.0, 6.0, 0.0};
    // Built from the address of param, so it has to stay declared after it.
    std::unique_ptr<CGUIInvisibleParamToggleSwitch> toggle =
        std::make_unique<CGUIInvisibleParamToggleSwitch>(&param.Get());
};

// Press writes the held end, leaving writes the rest value, coming back and releasing do the same
// again: 6, 0, 6, 0. Reversed, the ends change places. Going out and back makes two gestures.
TEST_F(ToggleSwitchGesturesTest, HeldItSitsAtTheEndAndLeavingLetsItGo)
{
    for (const bool isReversed : {false, true})
    {
        SCOPED_TRACE(isReversed);
        toggle->GetBinding().SetReverse(isReversed);
        // The switch has to start at its rest end, which is 6 when reversed.
        param->SetValue(isReversed ? 6.0 : 0.0);
        (void)param.TakeLog();
        // Taken after the starting value was set, so that the comparison covers just the values
        // written by the gesture.
        const std::size_t valuesBefore = param.GetValues().size();
        const int beginsBefore = param.GetBeginCount();
        harness.LetDoubleClickTimePass();
        harness.MoveTo(kButtonCentre);
        harness.Press();
        EXPECT_EQ(toggle->GetPushableState().GetValue(), 4);
        harness.MoveTo(kOutsideButton);
        harness.MoveTo(kButtonCentre);
        harness.Release();
        // Copies the part of the list that was added since valuesBefore; earlier entries belong to
        // the setup or to the first pass of the loop.
        const std::vector<double> written(param.GetValues().begin() + valuesBefore,
            param.GetValues().end());
        const std::vector<double> expected = isReversed
            ? std::vector<double>{0.0, 6.0, 0.0, 6.0}
            : std::vector<double>{6.0, 0.0, 6.0, 0.0};
        EXPECT_EQ(written, expected);
        EXPECT_EQ(param.GetBeginCount() - beginsBefore, 2);
        EXPECT_EQ(param.GetEndCount(), param.GetBeginCount());
        EXPECT_NE(toggle->GetPushableState().GetValue(), 4);
    }
}

// Key down holds the far end and key up returns to 0, both within one bracket. Once disabled, a
// click and Enter leave value and counts as they were.
TEST_F(ToggleSwitchGesturesTest, KeysHoldItAndDisabledItBeginsNothing)
{
    toggle->SetFocus(true);
    const unsigned scanCode = Platform::MapVirtualKeyToScanCode(Platform::Vk::Return);
    Platform::Headless::Key(Platform::Vk::Return, scanCode, true);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(param->GetValue(), 6.0);
    Platform::Headless::Key(Platform::Vk::Return, scanCode, false);
    CLightWidgetHarness::Pump();
    EXPECT_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(param.GetBeginCount(), 1);
    EXPECT_EQ(param.GetEndCount(), 1);

    toggle->SetEnabled(false);
    harness.Click(kButtonCentre);
    harness.PressKey(Platform::Vk::Return);
    EXPECT_EQ(param->GetValue(), 0.0);
    EXPECT_EQ(param.GetBeginCount(), 1);
    EXPECT_EQ(param.GetEndCount(), 1);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
