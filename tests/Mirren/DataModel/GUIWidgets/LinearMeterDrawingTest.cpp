// The linear meter: the bands of the bar lit for a position, the fill rectangle, the redraws of
// a move, the thumb's place along the bar, the disabled images, and the looks of meters with
// and without a thumb in both orientations.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/DataModel/GUIWidgets/WidgetTestImages.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using WidgetTesting::CSolidTestImage;

// Each image has its own flat colour, so one exact pixel comparison tells which part is showing
// and in which state.
constexpr CColor kUnlitBar{0, 60, 200};
constexpr CColor kLitBar{230, 120, 0};
constexpr CColor kUnlitBarDisabled{70, 70, 90};
constexpr CColor kLitBarDisabled{150, 110, 90};
constexpr CColor kMeterThumb{250, 250, 250};
constexpr CColor kMeterThumbDisabled{160, 160, 160};

// With the default sizes the travel is 120 - 10 - 10 = 100 pixels, so a value of 0.51 is 51 pixels
// along it and the expected numbers can be read off directly.
struct CLinearMeterShape
{
    bool isHorizontal = true;
    C2DSize bar{120, 10};
    int marginBefore = 10;
    int marginAfter = 10;
    // (0, 0): no thumb.
    C2DSize thumb{0, 0};
};

// A meter bound to param with plain bars (and thumb) for the normal and the disabled state, fitted
// and sized to its preferred size as its builder does.
std::unique_ptr<CGUIImageParamLinearMeter> MakeLinearMeter(const CLinearMeterShape& shape,
    Objects::CCaptureParam* param)
{
    auto meter = std::make_unique<CGUIImageParamLinearMeter>();
    // The meter is connected to a parameter it does not own. In these tests the parameter is a
    // fixture member and the meters are locals, so the parameter outlives them.
    meter->GetViewer().Connect(param);
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
    CMultiBitmapLinearDrawer& bar = drawer.GetBar();
    bar.SetHorizontal(shape.isHorizontal);
    bar.SetMarginBefore(shape.marginBefore);
    bar.SetMarginAfter(shape.marginAfter);
    // Index 1 is the normal state and index 0 the disabled one, in the bar's two catalogs and in
    // the thumb's. The normal images are the unlit bar, the selected images the lit one.
    EXPECT_TRUE(bar.GetNormalImages().SetImage(1, new CSolidTestImage(shape.bar, kUnlitBar), nullptr));
    EXPECT_TRUE(bar.GetNormalImages().SetImage(0,
        new CSolidTestImage(shape.bar, kUnlitBarDisabled), nullptr));
    EXPECT_TRUE(bar.GetSelectedImages().SetImage(1, new CSolidTestImage(shape.bar, kLitBar), nullptr));
    EXPECT_TRUE(bar.GetSelectedImages().SetImage(0,
        new CSolidTestImage(shape.bar, kLitBarDisabled), nullptr));
    // Only the width decides whether there is a thumb; without one its catalog stays empty.
    if (shape.thumb.width > 0)
    {
        Graphics::CDynamicImageCatalog& thumbs = drawer.GetThumb().GetImages();
        EXPECT_TRUE(thumbs.SetImage(1, new CSolidTestImage(shape.thumb, kMeterThumb), nullptr));
        EXPECT_TRUE(thumbs.SetImage(0,
            new CSolidTestImage(shape.thumb, kMeterThumbDisabled), nullptr));
    }
    // The order matters: the bar and the thumb take their sizes from their images first, because
    // the preferred size is worked out from both, including how far the thumb overhangs the bar.
    bar.FitToImages();
    drawer.GetThumb().FitSizeToImages();
    drawer.SetSize(drawer.GetPreferredSize());
    return meter;
}

class LinearMeterDrawingTest : public ::testing::Test
{
protected:
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.5};
};

// ---- the bar ----

TEST_F(LinearMeterDrawingTest, TheBandsLitFollowThePosition)
{
    // A stretch of pixels along the bar, counted from its left or top end; start is included and
    // end is not.
    struct CLitBand
    {
        int start;
        int end;
        bool isLit;
    };
    struct Case
    {
        const char* name;
        bool isHorizontal;
        bool isReversed;
        double value;
        std::vector<CLitBand> bands;
        C2DRectangle fill;
    };
    // The margin at the starting end lights up with the fill as soon as the position is above 0,
    // and the far margin only at 1. So 0.51 fills 10 + 51 = 61 pixels, 0 fills none and 1 fills
    // all 120. A vertical bar fills from the bottom, which puts the edge at 120 - 61 = 59.
    const Case cases[] = {
        {"horizontal at 0.51", true, false, 0.51,
            {{0, 10, true}, {10, 61, true}, {61, 110, false}, {110, 120, false}},
            {0, 0, 61, 10}},
        {"horizontal at 0", true, false, 0.0, {{0, 120, false}}, {0, 0, 0, 10}},
        {"horizontal at 1", true, false, 1.0, {{0, 120, true}}, {0, 0, 120, 10}},
        {"vertical at 0.51", false, false, 0.51,
            {{0, 10, false}, {10, 59, false}, {59, 110, true}, {110, 120, true}},
            {0, 59, 10, 61}},
        // The value 0.7 reversed: the top margin and the top 100 - 30 pixels of the travel.
        {"vertical reversed at 0.3", false, true, 0.7,
            {{0, 10, true}, {10, 80, true}, {80, 120, false}}, {0, 0, 10, 80}},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        // Window and meter are new for each row, but the parameter is shared and keeps the
        // previous row's value until it is set below.
        CLightWidgetHarness harness{{140, 140}};
        ASSERT_TRUE(harness.IsShown());
        CLinearMeterShape shape;
        shape.isHorizontal = row.isHorizontal;
        shape.bar = row.isHorizontal ? C2DSize{120, 10} : C2DSize{10, 120};
        auto meter = MakeLinearMeter(shape, &param.Get());
        meter->GetViewer().SetReverse(row.isReversed);
        param->SetValue(row.value);
        const C2DPoint at{10, 10};
        harness.AddWidget(*meter, at, false);
        // The fill rectangle is in the bar's own coordinates, so the widget's place in the window
        // does not enter into it.
        EXPECT_EQ(meter->GetDrawer().GetBar().GetFillRect(), row.fill);
        const auto image = harness.Capture();
        for (const CLitBand& band : row.bands)
        {
            for (int along = band.start; along < band.end; ++along)
            {
                // Reads along the middle of the bar's 10 pixel thickness.
                const C2DPoint pixel = row.isHorizontal ? C2DPoint{at.x + along, at.y + 5}
                                                        : C2DPoint{at.x + 5, at.y + along};
                const CColor colour = WidgetTesting::ReadTestPixel(image.get(), pixel.x, pixel.y);
                // Both comparisons are needed: a pixel that is neither lit nor unlit, such as bare
                // background, would pass one of them but fails the other.
                ASSERT_EQ(colour == kLitBar, band.isLit) << "at " << along;
                ASSERT_EQ(colour == kUnlitBar, !band.isLit) << "at " << along;
            }
        }
        harness.RemoveWidget(*meter);
    }
}

TEST_F(LinearMeterDrawingTest, ANaNPositionIsNeverStored)
{
    CMultiBitmapLinearDrawer bar;
    bar.SetSize({100, 10});
    bar.SetPosition(0.25F);
    // NaN compares unequal to everything, itself included, so once stored it would defeat any
    // later test for a changed position. The bar keeps 0.25 instead, and the next ordinary value
    // is still accepted.
    bar.SetPosition(std::nanf(""));
    EXPECT_EQ(bar.GetPosition(), 0.25F);
    bar.SetPosition(0.5F);
    EXPECT_EQ(bar.GetPosition(), 0.5F);
}

TEST_F(LinearMeterDrawingTest, TheBarTakesTheLargestImageOfBothCatalogs)
{
    CMultiBitmapLinearDrawer bar;
    // Both catalogs need two entries before the lit image can go in at index 1.
    bar.GetNormalImages().SetCount(2);
    bar.GetSelectedImages().SetCount(2);
    ASSERT_TRUE(bar.GetNormalImages().SetImage(0, new CSolidTestImage({80, 12}, kUnlitBar), nullptr));
    ASSERT_TRUE(bar.GetSelectedImages().SetImage(1, new CSolidTestImage({90, 8}, kLitBar), nullptr));
    bar.FitToImages();
    // Width and height are taken separately: 90 comes from the lit image and 12 from the normal
    // one, so the result matches neither image. Images at indices other than the current one count
    // too.
    EXPECT_EQ(bar.GetSize(), C2DSize(90, 12));
    // The current index (0) has no lit image: the bar does not cover its area.
    EXPECT_TRUE(bar.IsTransparent());
}

// ---- redraws ----

TEST_F(LinearMeterDrawingTest, AMoveRedrawsTheBandBetweenTheBoundariesAndBothThumbs)
{
    CLinearMeterShape shape;
    shape.thumb = {21, 10};
    auto meter = MakeLinearMeter(shape, &param.Get());
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
    // The thumb's centre (10) sits on the first travel pixel: no overhang, the bar at (0, 0).
    ASSERT_EQ(drawer.GetBarOrigin(), C2DPoint(0, 0));
    // Set before the recorder is attached, so the move from 0 to 0.2 is not among the recorded
    // areas.
    param->SetValue(0.2);
    WidgetTesting::CRedrawRecorder redraws(drawer.GetRedrawEvents());
    param->SetValue(0.4);
    // Thumbs at 10 + round(99 x pos) - 10; fills 10 + 20 and 10 + 40 wide.
    const std::vector<C2DRectangle> expected = {{20, 0, 21, 10}, {40, 0, 21, 10}, {30, 0, 20, 10}};
    EXPECT_EQ(redraws.Take(), expected);
    param->SetValue(0.2);
    // Going back swaps the two thumb areas, but the band is again 30 to 50: it spans the two fill
    // edges whichever way the value moves.
    const std::vector<C2DRectangle> back = {{40, 0, 21, 10}, {20, 0, 21, 10}, {30, 0, 20, 10}};
    EXPECT_EQ(redraws.Take(), back);
}

TEST_F(LinearMeterDrawingTest, SwitchingReverseRedrawsTheWholeBar)
{
    CLinearMeterShape shape;
    auto meter = MakeLinearMeter(shape, &param.Get());
    param->SetValue(0.4);
    WidgetTesting::CRedrawRecorder redraws(meter->GetDrawer().GetRedrawEvents());
    // Reversing changes which end of the bar is lit as well as the position, so redrawing just the
    // band between the old and new edges would leave stale pixels.
    meter->GetViewer().SetReverse(true);
    const std::vector<C2DRectangle> requests = redraws.Take();
    ASSERT_FALSE(requests.empty());
    // The full bar only has to be among the requests; further areas are allowed.
    EXPECT_NE(std::find(requests.begin(), requests.end(), C2DRectangle(0, 0, 120, 10)),
        requests.end());
    EXPECT_TRUE(meter->GetDrawer().GetBar().IsReversed());
}

// ---- the thumb ----

TEST_F(LinearMeterDrawingTest, TheThumbRunsOverTheTravelAndOverhangsTheBar)
{
    // A 21-pixel thumb, centre 10, on a bar W wide without margins.
    for (const int width : {50, 100})
    {
        SCOPED_TRACE(::testing::Message() << "W " << width);
        CLinearMeterShape shape;
        shape.bar = {width, 10};
        shape.marginBefore = 0;
        shape.marginAfter = 0;
        shape.thumb = {21, 10};
        auto meter = MakeLinearMeter(shape, &param.Get());
        CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
        // The thumb's centre has to reach the first and the last pixel of the bar. With no margin
        // to absorb it, 10 pixels stick out before the bar and 21 - 10 - 1 = 10 after it, which
        // makes the meter 20 wider than the bar.
        EXPECT_EQ(drawer.GetBarOrigin().x, 10);
        EXPECT_EQ(drawer.GetPreferredSize().width, width + 20);
        EXPECT_EQ(drawer.GetSize().width, width + 20);
        param->SetValue(0.0);
        EXPECT_EQ(drawer.GetThumbPosition().x, 0);
        param->SetValue(1.0);
        // The travel has width - 1 steps, as the centre ends on the last pixel and not one past
        // it. For a width of 50 the thumb's left edge is at 49 and its right edge at 70, exactly
        // the preferred width.
        EXPECT_EQ(drawer.GetThumbPosition().x, width - 1);
        EXPECT_EQ(drawer.GetThumbPosition().x + 21, drawer.GetPreferredSize().width);
        // A new size gives the bar what the thumb's overhang leaves.
        drawer.SetSize({width + 50, 10});
        EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(width + 30, 10));
        // A size smaller than the overhang of 20 gives a bar of width 0, never a negative one.
        drawer.SetSize({10, 10});
        EXPECT_EQ(drawer.GetBar().GetSize(), C2DSize(0, 10));
    }
}

TEST_F(LinearMeterDrawingTest, AVerticalThumbRunsFromTheBottomToTheTop)
{
    CLinearMeterShape shape;
    shape.isHorizontal = false;
    shape.bar = {10, 100};
    shape.marginBefore = 0;
    shape.marginAfter = 0;
    shape.thumb = {10, 21};
    auto meter = MakeLinearMeter(shape, &param.Get());
    CGUIImageParamLinearMeterGraphics& drawer = meter->GetDrawer();
    EXPECT_EQ(drawer.GetBarOrigin(), C2DPoint(0, 10));
    EXPECT_EQ(drawer.GetPreferredSize(), C2DSize(10, 120));
    param->SetValue(0.0);
    // At 0 the centre sits on the bar's lowest pixel, 10 + 99 = 109 down, so the thumb's top is at
    // 99. At 1 the centre is on the bar's first pixel, at 10, and the top is at 0.
    EXPECT_EQ(drawer.GetThumbPosition(), C2DPoint(0, 99));
    param->SetValue(1.0);
    EXPECT_EQ(drawer.GetThumbPosition(), C2DPoint(0, 0));
}

TEST_F(LinearMeterDrawingTest, DisablingShowsTheDisabledImages)
{
    CLightWidgetHarness harness{{140, 60}};
    ASSERT_TRUE(harness.IsShown());
    CLinearMeterShape shape;
    shape.thumb = {9, 10};
    auto meter = MakeLinearMeter(shape, &param.Get());
    param->SetValue(0.25);
    harness.AddWidget(*meter, {10, 10}, false);
    // The meter only displays its value and does not take the mouse.
    EXPECT_FALSE(meter->IsMouseSensitive());
    meter->SetEnabled(false);
    // The state number serves directly as the image index, which is why the disabled images were
    // stored at 0.
    EXPECT_EQ(meter->GetDrawer().GetBar().GetImageIndex(), InactiveWidget::kDisabled);
    auto image = harness.Capture();
    // Lit at 15, unlit at 100; the thumb's centre on 10 + round(99 x 0.25).
    EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), 10 + 15, 15), kLitBarDisabled);
    EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), 10 + 100, 15), kUnlitBarDisabled);
    EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), 10 + 35, 15), kMeterThumbDisabled);
    // Enabling again has to bring back the normal images of the bar and of the thumb.
    meter->SetEnabled(true);
    image = harness.Capture();
    EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), 10 + 15, 15), kLitBar);
    EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), 10 + 35, 15), kMeterThumb);
    harness.RemoveWidget(*meter);
}

TEST_F(LinearMeterDrawingTest, MetersMatchTheirReferencesLitAndDisabled)
{
    CLightWidgetHarness harness{{200, 160}};
    ASSERT_TRUE(harness.IsShown());
    std::vector<std::unique_ptr<CGUIImageParamLinearMeter>> meters;
    // The shape is passed by value, so it can be changed and reused for the next meter without
    // affecting one already built.
    const auto add = [&](CLinearMeterShape shape, C2DPoint at) {
        meters.push_back(MakeLinearMeter(shape, &param.Get()));
        harness.AddWidget(*meters.back(), at, false);
    };
    CLinearMeterShape horizontal;
    // The places keep the meters apart: the horizontal ones end at 130, the vertical ones start at
    // 150 and 170. In each orientation the first has no thumb and the second has one.
    add(horizontal, {10, 10});
    horizontal.thumb = {21, 16};
    add(horizontal, {10, 30});
    CLinearMeterShape vertical;
    vertical.isHorizontal = false;
    vertical.bar = {10, 120};
    add(vertical, {150, 10});
    vertical.thumb = {16, 21};
    add(vertical, {170, 10});
    // One parameter drives all four meters, so a single change sets them all to 0.6.
    param->SetValue(0.6);
    auto image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
        "gui/param-widgets/linear-meters.png"));
    for (auto& meter : meters)
        meter->SetEnabled(false);
    image = harness.Capture();
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
        "gui/param-widgets/linear-meters-disabled.png"));
    // The meters are declared after the window and so are destroyed before it; they have to be
    // taken out of it first.
    for (auto& meter : meters)
        harness.RemoveWidget(*meter);
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
