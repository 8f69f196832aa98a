// The mouse coordinates pad on the headless desktop: pointer moves over it set x and y from 0 at
// the left and bottom edges to 1 at the right and top edges; nothing else changes them and no
// gesture is ever opened.
#include "Mirren/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/GUI/Events.h"
#include "Platform/Keyboard.h"
#include "tests/Support/CaptureOrderLog.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <cstdint>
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
using Platform::Headless::EMouseButton;

// Top left corner of the pad in the host. It is off the origin so that a mix-up of host and widget
// coordinates shows as wrong values. The pad then covers columns 30 to 130 and rows 20 to 70 of
// the 200 x 120 host.
constexpr C2DPoint kCoordinatesAt{30, 20};

// A pointer event at a point of the widget, without a native message.
class CCoordinatesPointerEvent final : public GUI::IMouseEvent, public GUI::IMouseWheelEvent
{
public:
    explicit CCoordinatesPointerEvent(C2DPoint position) : position(position) {}

    [[nodiscard]] GUI::INativeEvent* GetNativeEvent() const override { return nullptr; }
    [[nodiscard]] C2DPoint GetPosition() const override { return position; }
    [[nodiscard]] bool IsModifierDown(GUI::ModifierKey) const override { return false; }
    // Reports the buttons as held for moves too, so the control test also shows that a move sets
    // the positions with a button down.
    [[nodiscard]] bool IsButtonDown(GUI::MouseButton) const override { return true; }
    [[nodiscard]] bool IsAnyButtonDown() const override { return true; }
    [[nodiscard]] std::int32_t GetWheelSteps() const override { return 1; }

private:
    C2DPoint position;
};

// The next target: records what was passed on.
class CCoordinatesPassLog final : public GUI::CMouseTarget
{
public:
    // Ends the chain: there is no further target, and the overrides below log without calling the
    // base.
    CCoordinatesPassLog() : CMouseTarget(nullptr) {}

    void OnLeftButtonDown(const GUI::IMouseEvent&) override { calls.emplace_back("down"); }
    void OnLeftButtonUp(const GUI::IMouseEvent&) override { calls.emplace_back("up"); }
    void OnLeftDoubleClick(const GUI::IMouseEvent&) override { calls.emplace_back("double"); }
    void OnRightButtonDown(const GUI::IMouseEvent&) override { calls.emplace_back("right down"); }
    void OnRightButtonUp(const GUI::IMouseEvent&) override { calls.emplace_back("right up"); }
    void OnMouseMove(const GUI::IMouseEvent&) override { calls.emplace_back("move"); }
    // The true result is what the test expects back from the control's own OnMouseDrag, which
    // shows that the answer is handed through.
    bool OnMouseDrag(const GUI::IMouseEvent&) override
    {
        calls.emplace_back("drag");
        return true;
    }
    void OnMouseWheel(const GUI::IMouseWheelEvent&) override { calls.emplace_back("wheel"); }

    std::vector<std::string> calls;
};

// Hosts the pad between two recorded parameters. The pad is declared last because it is built from
// x and y, and so it is destroyed before them.
class ParamMouseCoordinatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        captures.Watch(x.Get(), "x");
        captures.Watch(y.Get(), "y");
        // 101 x 51 makes the last column 100 and the last row 50, so one pixel is worth 0.01 in x
        // and 0.02 in y.
        pad.SetSize({101, 51});
        harness.AddWidget(pad, kCoordinatesAt, false);
    }
    // The pad is a member of the fixture, so it has to leave the harness before the members are
    // destroyed.
    void TearDown() override { harness.RemoveWidget(pad); }

    // Turns a pixel of the pad into a host point: (25, 10) becomes (55, 30).
    [[nodiscard]] static C2DPoint At(int px, int py)
    {
        return {kCoordinatesAt.x + px, kCoordinatesAt.y + py};
    }

    CLightWidgetHarness harness{{200, 120}};
    // Starts at 0.25, which the later tests read as the sign that nothing has set the value.
    CRecordingParam x{Objects::kParamTypeReal, 0.0, 1.0, 0.25};
    CRecordingParam y{Objects::kParamTypeReal, 0.0, 1.0, 0.25};
    Corvex::Testing::CCaptureOrderLog captures;
    CGUIParamMouseCoordinates pad{&x.Get(), &y.Get()};
};

TEST_F(ParamMouseCoordinatesTest, APointerMoveSetsThePositionsOfItsPlace)
{
    struct Case
    {
        int px, py;
        double x, y;
    };
    // x is px / 100 and y is 1 - py / 50, as rows count downwards: (25, 10) gives 0.25 and 1 - 0.2
    // = 0.8.
    const Case cases[] = {
        {50, 25, 0.5, 0.5},
        {100, 0, 1.0, 1.0},
        {0, 50, 0.0, 0.0},
        {25, 10, 0.25, 0.8},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.px << ", " << row.py);
        harness.MoveTo(At(row.px, row.py));
        EXPECT_NEAR(x->GetValue(), row.x, 1e-9);
        EXPECT_NEAR(y->GetValue(), row.y, 1e-9);
    }
    EXPECT_TRUE(captures.Take().empty());
}

TEST_F(ParamMouseCoordinatesTest, APointJustPastTheRightEdgeChangesNothing)
{
    // Puts both values at 0.5 first; the logs are then emptied so that they hold just what the
    // next move does.
    harness.MoveTo(At(50, 25));
    (void)x.TakeLog();
    (void)y.TakeLog();
    // Columns run from 0 to 100, so 101 is the first one outside. Row 25 is still within the
    // height, yet y must stay unset too.
    harness.MoveTo(At(101, 25));
    EXPECT_TRUE(x.TakeLog().empty());
    EXPECT_TRUE(y.TakeLog().empty());
}

// The host also reports each move of a drag as a move, which sets the positions as any move does;
// the buttons, the wheel and the keys themselves set nothing.
TEST_F(ParamMouseCoordinatesTest, ClicksTheWheelAndKeysOnlyPassOn)
{
    harness.MoveTo(At(50, 25));
    (void)x.TakeLog();
    (void)y.TakeLog();
    // Moves the values away from the 0.5 of the pointer's place, so a handler that set the
    // position again would make a real change and show in the logs.
    x->SetValue(0.1);
    y->SetValue(0.1);
    (void)x.TakeLog();
    (void)y.TakeLog();
    harness.Press();
    harness.Release();
    // Keeps the left click and the right click apart, so the second press is not taken for part of
    // a double click.
    harness.LetDoubleClickTimePass();
    harness.Press(EMouseButton::Right);
    harness.Release(EMouseButton::Right);
    pad.SetFocus(true);
    harness.Wheel(2);
    harness.PressKey(Platform::Vk::Up);
    EXPECT_TRUE(x.TakeLog().empty());
    EXPECT_TRUE(y.TakeLog().empty());
    EXPECT_TRUE(captures.Take().empty());
}

// Calls the control directly, because through the host a drag also arrives as a move and would set
// the positions.
TEST(MouseCoordinatesMouseControlTest, ButtonsDragsAndTheWheelOnlyPassOn)
{
    CRecordingParam x{Objects::kParamTypeReal, 0.0, 1.0, 0.25};
    CRecordingParam y{Objects::kParamTypeReal, 0.0, 1.0, 0.25};
    Controls::CParamControl xBinding(&x.Get());
    Controls::CParamControl yBinding(&y.Get());
    Graphics::C2DEmptyGraphics area(true, true);
    area.SetSize({101, 51});
    CCoordinatesPassLog next;
    CMouseCoordinatesMouseControl control(&next, area, xBinding, yBinding);
    const CCoordinatesPointerEvent event({50, 25});
    control.OnLeftButtonDown(event);
    EXPECT_TRUE(control.OnMouseDrag(event));
    control.OnLeftButtonUp(event);
    control.OnLeftDoubleClick(event);
    control.OnRightButtonDown(event);
    control.OnRightButtonUp(event);
    control.OnMouseWheel(event);
    EXPECT_EQ(next.calls, (std::vector<std::string>{"down", "drag", "up", "double", "right down",
                              "right up", "wheel"}));
    // The events lay at (50, 25), which would have given 0.5, so 0.25 shows that none of them set
    // a value.
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.25);
    // The move passes on first, then sets.
    control.OnMouseMove(event);
    EXPECT_EQ(next.calls.back(), "move");
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.5);
    // Counts the gestures begun on both parameters: the move changed the values without opening
    // one.
    EXPECT_EQ(x.GetBeginCount() + y.GetBeginCount(), 0);
}

TEST_F(ParamMouseCoordinatesTest, AnAxisOnePixelLongIsNeverSet)
{
    // With a width of 1 the divisor, width - 1, is 0, so x has no position to take and keeps 0.25.
    // The height is still 51, so row 0 sets y to 1.
    pad.SetSize({1, 51});
    harness.MoveTo(At(0, 0));
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(y->GetValue(), 1.0);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
