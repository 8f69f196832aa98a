// The parameter check box and the action button on the headless desktop: the gestures their
// clicks send, the mark following the parameter, and the action's label, state and runs.
#include "Mirren/DataModel/GUIWidgets/GUISysActionButton.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamCheckBox.h"

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/Action.h"
#include "Platform/Keyboard.h"
#include "Platform/Window.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/LogLineCommand.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CLogLineCommand;
using Corvex::Testing::CRecordingParam;
using SysButtonLog = std::vector<std::string>;

// Checks a check box and an action button by what their clicks do to the model. The check box
// turns a click or the space key into a begin, value, end sequence on its parameter, jumping to
// one end of the range, while a value set on the parameter moves the mark without a gesture. The
// action button takes label and enabled state from its action and runs it inside a capture
// gesture. CreateInParent has to come before the injected input. The shared point lies inside the
// check boxes' area, x 10 to 70 and y 10 to 30.
constexpr Core::C2DPoint kSysButtonInside{20, 15};

class GUISysParamCheckBoxTest : public ::testing::Test
{
protected:
    GUISysParamCheckBoxTest()
    {
        box.SetPosition({10, 10});
        box.SetSize({60, 20});
        box.GetClickedEvent().AddListener(clicked);
    }
    // The listener is declared after the box and so is destroyed before it; without this line the
    // box would keep a listener that is gone.
    ~GUISysParamCheckBoxTest() override { box.GetClickedEvent().RemoveListener(clicked); }

    CLightWidgetHarness harness{{200, 100}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 10.0, 2.0};
    CGUISysParamCheckBox box{&param.Get()};
    SysButtonLog clicks;
    CLogLineCommand clicked{clicks, "clicked"};
};

TEST_F(GUISysParamCheckBoxTest, EachClickIsOneGestureToTheEndOfTheTravel)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
    EXPECT_FALSE(box.IsChecked());

    harness.Click(kSysButtonInside);
    EXPECT_TRUE(box.IsChecked());
    // TakeLog also empties the log, so later checks see just the lines since this one. The click
    // takes the value from 2 straight to the maximum, 10.
    EXPECT_EQ(param.TakeLog(), (SysButtonLog{"begin", "value 10", "end"}));

    // A double click: the second press toggles nothing and writes nothing.
    harness.AdvanceClock(1000);
    harness.DoubleClick(kSysButtonInside);
    EXPECT_FALSE(box.IsChecked());
    EXPECT_EQ(param.TakeLog(), (SysButtonLog{"begin", "value 0", "end"}));

    harness.PressKey(Platform::Vk::Space);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(param.TakeLog(), (SysButtonLog{"begin", "value 10", "end"}));
    // One from the single click, one from the double click and one from the space key.
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(GUISysParamCheckBoxTest, TheMarkFollowsTheParameterWithoutAClick)
{
    ASSERT_TRUE(harness.IsShown());
    ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
    struct Case
    {
        double value;
        bool checked;
    };
    // The mark needs a value above the middle of the range: 5.0 of 0 to 10 is still unchecked,
    // 5.01 is checked.
    for (const Case& c : {Case{6.0, true}, Case{5.0, false}, Case{5.01, true}, Case{10.0, true},
             Case{0.0, false}})
    {
        param->SetValue(c.value);
        harness.Paint();
        EXPECT_EQ(box.IsChecked(), c.checked) << c.value;
    }
    EXPECT_EQ(param.GetBeginCount(), 0);
    EXPECT_EQ(param.GetEndCount(), 0);
    EXPECT_TRUE(clicks.empty());

    // A new window shows the parameter's state at once.
    param->SetValue(9.0);
    ASSERT_TRUE(box.CreateInParent(&harness.GetAdapter()));
    EXPECT_TRUE(box.IsChecked());
}

TEST_F(GUISysParamCheckBoxTest, WithoutAParameterAClickOnlyTogglesTheMark)
{
    ASSERT_TRUE(harness.IsShown());
    CGUISysParamCheckBox unbound;
    unbound.SetPosition({10, 10});
    unbound.SetSize({60, 20});
    ASSERT_TRUE(unbound.CreateInParent(&harness.GetAdapter()));
    harness.Click(kSysButtonInside);
    EXPECT_TRUE(unbound.IsChecked());
    // Without this pause the second click could count as the second press of a double click, which
    // toggles nothing.
    harness.AdvanceClock(1000);
    harness.Click(kSysButtonInside);
    EXPECT_FALSE(unbound.IsChecked());
}

// An action whose command records the state of the button's gesture at each run.
class CGestureProbeCommand final : public Core::ICommand
{
public:
    void Execute() override
    {
        runs.push_back(control != nullptr && control->IsCaptured() ? "run in gesture" : "run");
    }
    // Set after construction, because the button needs the action and the action needs this
    // command first. While it is null, a run is logged as plain "run".
    Controls::CActionControl* control = nullptr;
    SysButtonLog runs;
};

TEST(GUISysActionButtonTest, LabelledAndEnabledWithItsAction)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    Objects::CAction action(nullptr, false);
    action.GetWritableInfo().SetName("Load");

    CGUISysActionButton unbound;
    EXPECT_FALSE(unbound.IsEnabled());

    CGUISysActionButton button(&action);
    EXPECT_EQ(button.GetLabel(), "Load");
    EXPECT_TRUE(button.IsEnabled());
    action.GetWritableInfo().SetName("Renamed");
    ASSERT_TRUE(button.CreateInParent(&harness.GetAdapter()));
    // The label was taken when the action was connected, so the later rename does not reach the
    // window. The enabled state, in contrast, follows the action live.
    EXPECT_EQ(Platform::GetWindowText(button.GetNativeHandle()), "Load");
    action.SetEnabled(false);
    EXPECT_FALSE(button.IsEnabled());
    action.SetEnabled(true);
    EXPECT_TRUE(button.IsEnabled());

    unbound.GetActionControl().Connect(&action);
    EXPECT_EQ(unbound.GetLabel(), "Renamed");
    EXPECT_TRUE(unbound.IsEnabled());
}

TEST(GUISysActionButtonTest, AClickRunsTheActionOnceInsideOneGesture)
{
    CLightWidgetHarness harness({200, 100});
    ASSERT_TRUE(harness.IsShown());
    CGestureProbeCommand command;
    Objects::CAction action(&command, false);
    CGUISysActionButton button(&action);
    command.control = &button.GetActionControl();
    SysButtonLog gestures;
    CLogLineCommand begin{gestures, "begin"};
    CLogLineCommand end{gestures, "end"};
    button.GetActionControl().GetBeginCaptureEvent().AddListener(begin);
    button.GetActionControl().GetEndCaptureEvent().AddListener(end);
    button.SetPosition({10, 10});
    ASSERT_TRUE(button.CreateInParent(&harness.GetAdapter()));

    harness.Click(kSysButtonInside);
    EXPECT_EQ(command.runs, SysButtonLog{"run in gesture"});
    EXPECT_EQ(gestures, (SysButtonLog{"begin", "end"}));

    action.SetEnabled(false);
    // With the action disabled the call neither runs the command nor opens a gesture, so the
    // counts stay at 1 and 2.
    button.Click();
    harness.Paint();
    EXPECT_EQ(command.runs.size(), 1u);
    EXPECT_EQ(gestures.size(), 2u);
    button.GetActionControl().GetBeginCaptureEvent().RemoveListener(begin);
    button.GetActionControl().GetEndCaptureEvent().RemoveListener(end);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
