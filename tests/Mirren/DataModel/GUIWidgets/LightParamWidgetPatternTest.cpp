// A widget built by the light parameter widget pattern, hosted on the headless desktop: the
// adapter's input reaches its controls through the widget's handlers, each state change redraws
// the drawer's area once, a gesture reaches the parameter as one bracket, and destruction goes in
// its order and leaves nothing on a parameter that outlives the widget.
#include "PushWidgetProbe.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Log = std::vector<std::string>;

constexpr C2DPoint kWidgetAt{20, 20};
// The whole area of the probe's drawer, in the widget's coordinates.
constexpr Core::C2DRectangle kDrawerArea{0, 0, 40, 20};

// Records the areas a widget asks its window to repaint.
class CPatternRedrawRecorder final : public Core::TIArgCommand<const Core::C2DRectangle&>
{
public:
    void Execute(const Core::C2DRectangle& area) override { areas.push_back(area); }
    std::vector<Core::C2DRectangle> areas;
};
constexpr C2DPoint kInside{30, 25};
constexpr C2DPoint kOutside{90, 5};

class LightParamWidgetPatternTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        widget = std::make_unique<Testing::CPushProbeWidget>(&param.Get(), teardown);
        harness.AddWidget(*widget, kWidgetAt, false);
        harness.Paint();
        widget->drawer.drawnStates.clear();
        widget->GetRedrawRectEvent().AddListener(redraws);
    }
    void TearDown() override
    {
        if (!widget)
            return;
        widget->GetRedrawRectEvent().RemoveListener(redraws);
        harness.RemoveWidget(*widget);
    }

    // After one step: the widget asked once for its drawer's whole area, and painting drew the
    // drawer once, showing the state.
    void ExpectOneRedraw(int state)
    {
        SCOPED_TRACE(state);
        ASSERT_EQ(redraws.areas.size(), 1u);
        EXPECT_TRUE(redraws.areas[0] == kDrawerArea);
        harness.Paint();
        EXPECT_EQ(widget->drawer.drawnStates, std::vector<int>{state});
        EXPECT_EQ(widget->state.GetValue(), state);
        widget->drawer.drawnStates.clear();
        redraws.areas.clear();
    }

    CLightWidgetHarness harness{{100, 60}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.5};
    Testing::CPartLog teardown;
    std::unique_ptr<Testing::CPushProbeWidget> widget;
    CPatternRedrawRecorder redraws;
};

TEST_F(LightParamWidgetPatternTest, EachStateChangeRedrawsTheDrawerOnce)
{
    harness.MoveTo(kInside);
    ExpectOneRedraw(PushableWidget::kHover);
    harness.Press();
    ExpectOneRedraw(PushableWidget::kPushed);
    harness.Release();
    ExpectOneRedraw(PushableWidget::kHover);
    harness.MoveTo(kOutside);
    // The press gave the widget the focus.
    ExpectOneRedraw(PushableWidget::kFocused);
    widget->SetFocus(false);
    ExpectOneRedraw(PushableWidget::kNormal);
    widget->SetEnabled(false);
    ExpectOneRedraw(PushableWidget::kDisabled);
    // Nothing changes state while disabled: nothing is redrawn.
    harness.MoveTo(kInside);
    harness.MoveTo(kOutside);
    harness.Paint();
    EXPECT_TRUE(redraws.areas.empty());
    EXPECT_TRUE(widget->drawer.drawnStates.empty());
    widget->SetEnabled(true);
    ExpectOneRedraw(PushableWidget::kNormal);
}

TEST_F(LightParamWidgetPatternTest, AReleaseOutsideShowsFocusedOrNormal)
{
    for (const bool acceptsFocus : {true, false})
    {
        SCOPED_TRACE(acceptsFocus);
        widget->SetAcceptFocus(acceptsFocus);
        harness.MoveTo(kInside);
        harness.Press();
        EXPECT_EQ(widget->state.GetValue(), PushableWidget::kPushed);
        // The widget keeps the mouse while the button is held.
        harness.MoveTo(kOutside);
        EXPECT_EQ(widget->state.GetValue(), PushableWidget::kPushed);
        harness.Release();
        EXPECT_EQ(widget->state.GetValue(),
            acceptsFocus ? PushableWidget::kFocused : PushableWidget::kNormal);
        widget->SetFocus(false);
        harness.LetDoubleClickTimePass();
    }
}

TEST_F(LightParamWidgetPatternTest, TheAdaptersInputReachesTheControls)
{
    harness.MoveTo(kInside);
    harness.HoldKey(Platform::Vk::Shift, true);
    harness.Press();
    harness.Release();
    harness.HoldKey(Platform::Vk::Shift, false);
    harness.DoubleClick(kInside);
    harness.Wheel(2);
    harness.Wheel(-1);
    harness.MoveTo(kOutside);
    EXPECT_EQ(widget->mouseControl.events,
        (Log{"enter", "left down shift", "left up shift", "left down", "left up",
            "double click", "left up", "wheel 2", "wheel -1", "leave"}));

    // Keys reach the focused widget's keyboard control, with their repeat counts.
    ASSERT_TRUE(widget->HasFocus());
    harness.PressKey(Platform::Vk::Up, 3);
    EXPECT_EQ(widget->keyboardControl.events, (Log{"key 9 x1", "key 9 x2"}));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.8);
}

TEST_F(LightParamWidgetPatternTest, APressAndReleaseIsOneBracketOnTheParameter)
{
    (void)param.TakeLog();
    harness.Click(kInside);
    EXPECT_EQ(param.TakeLog(), (Log{"begin", "end"}));
    // The auto-focus of the pattern: entering again gives the focus back.
    widget->SetFocus(false);
    harness.MoveTo(kOutside);
    harness.MoveTo(kInside);
    EXPECT_TRUE(widget->HasFocus());
}

TEST_F(LightParamWidgetPatternTest, TeardownGoesInOrderAndLeavesNothingOnTheParameter)
{
    harness.MoveTo(kInside);
    harness.RemoveWidget(*widget);
    widget.reset();
    EXPECT_EQ(teardown, (Log{"graphics disconnected", "keyboard control", "mouse control",
        "drawer", "state", "binding"}));
    // The parameter outlives the widget: its events reach no listener of the widget (the address
    // checker would catch one).
    param->SetValue(0.25);
    param->BeginCapture();
    param->EndCapture();
    param->GetWritableInfo().SetMax(2.0);
    EXPECT_EQ(param.TakeLog().back(), "end");
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
