// The XY zoom selector on the headless desktop: the selection frame of a drag, the zooms and
// offsets it sets on release (clamped to the ranges and to the zoom parameters' limits), the
// resets, a widget too small to zoom, and which parameters are captured when.
#include "Mirren/DataModel/GUIWidgets/GUIXYZoomSelector.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "tests/Support/CaptureOrderLog.h"
#include "tests/Support/ImageCompare.h"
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
using Core::C2DRectangle;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Platform::Headless::EMouseButton;
using Strings = std::vector<std::string>;

// Drives a zoom selector with simulated mouse and keyboard input and checks what reaches six
// recording parameters. The fixture owns the harness, the parameters and a log of capture begins
// and ends, while the selector works on pointers to those parameters. A test drags in widget
// coordinates, then reads the parameters, the drawer's frame and the log. Taking the log empties
// it, so a check sees just the events since the last take. Expected offsets follow (z * c - 0.5) /
// (z - 1), with z the zoom and c the frame's centre as a fraction of the axis, counted upwards for
// y.
constexpr C2DPoint kSelectorAt{20, 20};
// The order matters, since the log is compared as a whole. x and y are watched too but missing
// here, so a capture of either would fail the comparison.
const Strings kFourBegin{"xz begin", "yz begin", "xo begin", "yo begin"};
const Strings kFourEnd{"xz end", "yz end", "xo end", "yo end"};

class XYZoomSelectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(harness.IsShown());
        captures.Watch(x.Get(), "x");
        captures.Watch(y.Get(), "y");
        captures.Watch(xZoom.Get(), "xz");
        captures.Watch(yZoom.Get(), "yz");
        captures.Watch(xOffset.Get(), "xo");
        captures.Watch(yOffset.Get(), "yo");
        MakeSelector({201, 101});
    }
    void TearDown() override { DropSelector(); }

    void MakeSelector(Core::C2DSize size)
    {
        // The old widget has to leave the harness before its replacement is assigned, because the
        // assignment destroys it.
        DropSelector();
        selector = std::make_unique<CGUIXYZoomSelector>(&x.Get(), &y.Get(), &xZoom.Get(),
            &xOffset.Get(), &yZoom.Get(), &yOffset.Get());
        selector->SetSize(size);
        harness.AddWidget(*selector, kSelectorAt, false);
        // Without the wait, a press soon after the previous one could count as a double click.
        harness.LetDoubleClickTimePass();
        (void)captures.Take();
    }
    void DropSelector()
    {
        if (!selector)
            return;
        harness.RemoveWidget(*selector);
        selector.reset();
    }
    [[nodiscard]] static C2DPoint At(int px, int py)
    {
        return {kSelectorAt.x + px, kSelectorAt.y + py};
    }
    // A left drag between two points of the widget, in a few steps.
    void SelectionDrag(C2DPoint from, C2DPoint to, bool isReleased = true)
    {
        harness.MoveTo(At(from.x, from.y));
        harness.Press();
        // Multiplying before dividing makes the fourth step land exactly on the end point: from 50
        // to 149 the columns are 74, 99, 124 and 149.
        for (int i = 1; i <= 4; ++i)
            harness.MoveTo(At(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4));
        if (isReleased)
            harness.Release();
    }

    CLightWidgetHarness harness{{260, 160}};
    CRecordingParam x{Objects::kParamTypeReal, 0.0, 1.0, 0.0};
    CRecordingParam y{Objects::kParamTypeReal, 0.0, 1.0, 0.0};
    CRecordingParam xZoom{Objects::kParamTypeReal, 1.0, 100.0, 1.0, 1.0};
    CRecordingParam yZoom{Objects::kParamTypeReal, 1.0, 100.0, 1.0, 1.0};
    CRecordingParam xOffset{Objects::kParamTypeReal, -10.0, 10.0, 0.0, 0.0};
    CRecordingParam yOffset{Objects::kParamTypeReal, -10.0, 10.0, 0.0, 0.0};
    Corvex::Testing::CCaptureOrderLog captures;
    // Declared last, so it is destroyed before the parameters it points to even if TearDown has
    // not dropped it.
    std::unique_ptr<CGUIXYZoomSelector> selector;
};

TEST_F(XYZoomSelectorTest, ADragZoomsIntoItsFrame)
{
    struct Case
    {
        const char* name;
        C2DPoint from, to;
        double xZoom, yZoom, xOffset, yOffset;
    };
    // Both end pixels count in a forward drag: columns 50 to 149 are 100 wide, so the zoom is 201
    // / 100 = 2.01. The centre is 50 + 100 / 2 = 100, or 0.5 of the 200 steps between the first
    // and last column. Dragged backwards the width is 50 - 149 + 1 = -98, hence 201 / 98.
    const Case cases[] = {
        {"centre", {50, 25}, {149, 74}, 2.01, 2.02, 0.5, 0.5},
        {"top left", {0, 0}, {99, 49}, 2.01, 2.02, 0.0025 / 1.01, 1.015 / 1.02},
        {"backwards", {149, 74}, {50, 25}, 201.0 / 98, 101.0 / 48,
            (201.0 / 98 * 100.0 / 200 - 0.5) / (201.0 / 98 - 1),
            (101.0 / 48 * (1 - 50.0 / 100) - 0.5) / (101.0 / 48 - 1)},
        // Past the edge: the corner is clamped to the last column and row, (200, 100).
        {"past the edge", {150, 50}, {230, 130}, 201.0 / 51, 101.0 / 51,
            (201.0 / 51 * (175.5 / 200) - 0.5) / (201.0 / 51 - 1),
            (101.0 / 51 * (1 - 75.5 / 100) - 0.5) / (101.0 / 51 - 1)},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        MakeSelector({201, 101});
        SelectionDrag(row.from, row.to);
        EXPECT_NEAR(xZoom->GetValue(), row.xZoom, 1e-9);
        EXPECT_NEAR(yZoom->GetValue(), row.yZoom, 1e-9);
        EXPECT_NEAR(xOffset->GetValue(), row.xOffset, 1e-9);
        EXPECT_NEAR(yOffset->GetValue(), row.yOffset, 1e-9);
        Strings expected = kFourBegin;
        expected.insert(expected.end(), kFourEnd.begin(), kFourEnd.end());
        EXPECT_EQ(captures.Take(), expected);
        // The frame is gone after the release.
        EXPECT_EQ(selector->GetDrawer().GetSelection().width, 0);
        // The parameters outlive the selector made for each row. Left zoomed, they would shift the
        // next row's offsets, because pixels are converted through the current view.
        xZoom->SetValue(1.0);
        yZoom->SetValue(1.0);
        xOffset->SetValue(0.0);
        yOffset->SetValue(0.0);
    }
}

TEST_F(XYZoomSelectorTest, TheFrameFollowsTheDrag)
{
    SelectionDrag({50, 25}, {149, 74}, false);
    EXPECT_EQ(selector->GetDrawer().GetSelection(), (C2DRectangle{50, 25, 100, 50}));
    const Corvex::Testing::CCapturedImage image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(
        image.get(), "gui/param-widgets/pads/zoom-selector-frame.png"));
    // Only the four zoom and offset parameters are held; x and y follow the pointer unheld.
    EXPECT_EQ(captures.Take(), kFourBegin);
    EXPECT_NEAR(x->GetValue(), 149.0 / 200, 1e-9);
    // Rows count downwards but y grows upwards, so row 74 of 0 to 100 gives (100 - 74) / 100.
    EXPECT_NEAR(y->GetValue(), 26.0 / 100, 1e-9);
    harness.Release();
    EXPECT_EQ(captures.Take(), kFourEnd);
}

TEST_F(XYZoomSelectorTest, AZoomParameterKeepsItsLimitAndTheOffsetUsesIt)
{
    xZoom->GetWritableInfo().SetMax(4.0);
    // 25 columns ask for 201 / 25 = 8.04.
    SelectionDrag({50, 25}, {74, 74});
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 4.0);
    // The offset must use the zoom that was stored, not the 8.04 asked for: the centre is 50 + 25
    // / 2 = 62.5, and (4 * 0.3125 - 0.5) / 3 = 0.25.
    EXPECT_NEAR(xOffset->GetValue(), (4.0 * (62.5 / 200) - 0.5) / 3.0, 1e-9);
    EXPECT_NEAR(yZoom->GetValue(), 2.02, 1e-9);
}

TEST_F(XYZoomSelectorTest, TheResetPressAndTheRightButtonResetTheFourWithoutAFrame)
{
    // Pass 0 resets with the default key, pass 1 with a changed key and pass 2 with the right
    // button.
    for (const int way : {0, 1, 2})
    {
        SCOPED_TRACE(way);
        MakeSelector({201, 101});
        if (way == 1)
            selector->GetMouseControl().SetResetModifierKey(3);
        xZoom->SetValue(3.0);
        yZoom->SetValue(3.0);
        xOffset->SetValue(0.4);
        yOffset->SetValue(0.4);
        (void)captures.Take();
        harness.MoveTo(At(60, 30));
        if (way == 2)
        {
            harness.Press(EMouseButton::Right);
            // The right button holds the four from press to release, whereas the reset press below
            // begins and ends them at once.
            EXPECT_EQ(captures.Take(), kFourBegin);
            harness.MoveTo(At(90, 60));
            harness.Release(EMouseButton::Right);
            EXPECT_EQ(captures.Take(), kFourEnd);
        }
        else
        {
            const unsigned modifier = way == 1 ? Platform::Vk::Control : Platform::Vk::Menu;
            harness.HoldKey(modifier, true);
            harness.Press();
            // The key is let go before the move, so the press alone must have ruled out a frame.
            harness.HoldKey(modifier, false);
            Strings expected = kFourBegin;
            expected.insert(expected.end(), kFourEnd.begin(), kFourEnd.end());
            EXPECT_EQ(captures.Take(), expected);
            harness.MoveTo(At(90, 60));
            EXPECT_EQ(selector->GetDrawer().GetSelection().width, 0);
            harness.Release();
            EXPECT_TRUE(captures.Take().empty());
        }
        EXPECT_EQ(selector->GetDrawer().GetSelection().width, 0);
        EXPECT_DOUBLE_EQ(xZoom->GetValue(), 1.0);
        EXPECT_DOUBLE_EQ(yZoom->GetValue(), 1.0);
        EXPECT_DOUBLE_EQ(xOffset->GetValue(), 0.0);
        EXPECT_DOUBLE_EQ(yOffset->GetValue(), 0.0);
        harness.LetDoubleClickTimePass();
    }
}

TEST_F(XYZoomSelectorTest, AWidgetOnePixelHighZoomsNothingAndStillEndsTheFour)
{
    // Rows are scaled by the height less one, which is 0 here. The x axis stays unzoomed as well,
    // though 71 columns would ask for 201 / 71.
    MakeSelector({201, 1});
    SelectionDrag({50, 0}, {120, 0});
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(yZoom->GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(xOffset->GetValue(), 0.0);
    Strings expected = kFourBegin;
    expected.insert(expected.end(), kFourEnd.begin(), kFourEnd.end());
    EXPECT_EQ(captures.Take(), expected);
}

TEST_F(XYZoomSelectorTest, AClickOnAZoomedViewKeepsTheZoomAndRecentres)
{
    // The view already shows the right half of x.
    selector->GetXBinding().SetZoom(2.0);
    selector->GetXBinding().SetOffset(1.0);
    // Every step stays on one pixel. Taken as a frame, a single column would ask for a zoom of
    // 201.
    SelectionDrag({100, 50}, {100, 50});
    EXPECT_DOUBLE_EQ(xZoom->GetValue(), 2.0);
    // Column 100 shows (0.5 + 1) / 2 = 0.75; centred: (2 * 0.75 - 0.5) / 1 = 1.
    EXPECT_NEAR(xOffset->GetValue(), (2.0 * ((100.5 / 200 + 1.0) / 2.0) - 0.5), 1e-9);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
