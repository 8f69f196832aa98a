// The pushable state by every combination of enabled, pushed, pointer over and focus on a widget
// hosted on the headless desktop, with the pointer and the focus moved as a user moves them.
#include "PushWidgetProbe.h"

#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Corvex::Testing::CLightWidgetHarness;

TEST(PushableWidgetStateTest, DisabledWinsThenPushedPointerOverAndFocus)
{
    // Each row: the flags, the state, and the state once the widget is enabled again.
    const struct
    {
        bool isEnabled, isPushed, isOver, hasFocus;
        int state;
        int enabledState;
    } kCases[] = {
        {false, false, false, false, 0, 1},
        {false, true, true, true, 0, 4},
        {false, true, false, false, 0, 4},
        {false, false, true, false, 0, 3},
        {false, false, true, true, 0, 3},
        {false, false, false, true, 0, 2},
        {true, true, true, true, 4, 4},
        {true, true, false, false, 4, 4},
        {true, true, false, true, 4, 4},
        {true, false, true, true, 3, 3},
        {true, false, true, false, 3, 3},
        {true, false, false, true, 2, 2},
        {true, false, false, false, 1, 1},
    };
    CLightWidgetHarness harness({100, 60});
    ASSERT_TRUE(harness.IsShown());
    Testing::CPartLog teardown;
    Testing::CPushProbeWidget widget(nullptr, teardown);
    harness.AddWidget(widget, {20, 20}, false);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "enabled " << c.isEnabled << " pushed " << c.isPushed
                                        << " over " << c.isOver << " focus " << c.hasFocus);
        widget.SetEnabled(true);
        harness.MoveTo(c.isOver ? C2DPoint(30, 25) : C2DPoint(90, 5));
        widget.SetFocus(c.hasFocus);
        widget.state.GetPushedFlag() = c.isPushed;
        widget.state.Update();
        widget.SetEnabled(c.isEnabled);
        ASSERT_EQ(widget.IsMouseOver(), c.isOver);
        ASSERT_EQ(widget.HasFocus(), c.hasFocus);
        EXPECT_EQ(widget.state.GetValue(), c.state);
        widget.SetEnabled(true);
        EXPECT_EQ(widget.state.GetValue(), c.enabledState);
    }
    harness.RemoveWidget(widget);
}

// Counts the notifications of the state.
class CStateChangeCounter final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

TEST(PushableWidgetStateTest, NotifiesRealChangesOnly)
{
    Testing::CPartLog teardown;
    Testing::CPushProbeWidget widget(nullptr, teardown);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::kNormal);
    CStateChangeCounter changes;
    widget.state.GetValueChangedEvent().AddListener(changes);

    widget.state.Update();
    EXPECT_EQ(changes.count, 0);
    widget.SetEnabled(false);
    EXPECT_EQ(changes.count, 1);
    // Pushed while disabled stays disabled: nothing to tell.
    widget.state.GetPushedFlag() = true;
    widget.state.Update();
    EXPECT_EQ(changes.count, 1);
    widget.SetEnabled(true);
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(widget.state.GetValue(), PushableWidget::kPushed);
    widget.state.GetValueChangedEvent().RemoveListener(changes);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
