// The image meter on the headless desktop: the frame it shows for a position, the disabled strip,
// its size fitted to a frame and following the layout, and its looks.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamMeter.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/DataModel/GUIWidgets/WidgetTestImages.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using WidgetTesting::CStripTestImage;

// A meter of 64 pixels placed here ends at 103, still inside the 120-pixel window.
constexpr C2DPoint kImageMeterAt{40, 40};
constexpr int kMeterFrameSide = 20;
// The two strips differ in green alone; ShownAt compares it for equality, so the values must stay
// distinct.
constexpr int kNormalStripGreen = 200;
constexpr int kDisabledStripGreen = 60;

struct CMeterFrameShown
{
    // -1 when the background shows.
    int frame = -1;
    bool isDisabledStrip = false;
};

// The meter can be connected to the parameter and added to the harness, so it is declared after
// both and dropped in TearDown.
class GUIImageParamMeterTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropImageMeter(); }

    void MakeImageMeter(int frames, bool isBound = true, bool isVertical = true,
        int side = kMeterFrameSide)
    {
        DropImageMeter();
        meter = std::make_unique<CGUIImageParamMeter>();
        // Connecting comes before the images count is set, the order that the test of a new count
        // relies on.
        if (isBound)
            meter->GetViewer().Connect(&param.Get());
        CGUIImageParamMeterGraphics& drawer = meter->GetDrawer();
        drawer.SetImagesCount(frames);
        drawer.SetVertical(isVertical);
        // The count goes to the drawer unchanged, even 0, but the test strip needs at least one
        // frame.
        const int imageFrames = frames > 1 ? frames : 1;
        EXPECT_TRUE(drawer.SetImage(InactiveWidget::kNormal,
            new CStripTestImage(imageFrames, side, kNormalStripGreen, isVertical)));
        EXPECT_TRUE(drawer.SetImage(InactiveWidget::kDisabled,
            new CStripTestImage(imageFrames, side, kDisabledStripGreen, isVertical)));
        drawer.FitToImages();
        harness.AddWidget(*meter, kImageMeterAt, false);
    }
    void DropImageMeter()
    {
        // Nothing to do when no meter was made or it is already gone; TearDown calls this in any
        // case.
        if (!meter)
            return;
        // The harness must let go of the widget before it is destroyed.
        harness.RemoveWidget(*meter);
        meter.reset();
    }
    // Decodes the pixel at a point of the meter.
    [[nodiscard]] CMeterFrameShown ShownAt(int frames, C2DPoint inMeter = {10, 10})
    {
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        const Core::CColor pixel = WidgetTesting::ReadTestPixel(image.get(),
            kImageMeterAt.x + inMeter.x, kImageMeterAt.y + inMeter.y);
        // Full blue marks a strip pixel; anything else is background and gives the default, frame
        // -1.
        if (pixel.blue != 255)
            return {};
        // Red encodes the frame as in an even ramp: with 5 frames, 255 is frame 4 and 128 is frame
        // 2. A single frame has no ramp, so the answer is 0 without looking at red.
        return {frames > 1 ? static_cast<int>(std::lround(pixel.red / 255.0 * (frames - 1))) : 0,
            pixel.green == kDisabledStripGreen};
    }

    CLightWidgetHarness harness{{120, 120}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.5};
    std::unique_ptr<CGUIImageParamMeter> meter;
};

TEST_F(GUIImageParamMeterTest, TheFrameFollowsThePositionByHalfFrames)
{
    struct Case
    {
        int frames;
        double value;
        int frame;
    };
    // The frame is value × (frames - 1), with halves going up: 0.49 on two frames stays at 0, 0.5
    // reaches 1, and on 64 frames 0.5 × 63 = 31.5 gives 32.
    const Case cases[] = {
        {2, 0.0, 0}, {2, 0.49, 0}, {2, 0.5, 1}, {2, 1.0, 1},
        {64, 0.0, 0}, {64, 0.5, 32}, {64, 1.0, 63},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(::testing::Message() << row.frames << " frames at " << row.value);
        MakeImageMeter(row.frames);
        param->SetValue(row.value);
        // The index and the captured picture are checked separately, so a right index with a stale
        // picture still fails.
        EXPECT_EQ(meter->GetDrawer().GetFrameIndex(), row.frame);
        const CMeterFrameShown shown = ShownAt(row.frames);
        EXPECT_EQ(shown.frame, row.frame);
        EXPECT_FALSE(shown.isDisabledStrip);
    }
}

TEST_F(GUIImageParamMeterTest, ANewImagesCountShowsTheFrameOfThePositionAtOnce)
{
    // Bound first, as its builder does: 0.5 stays 0.5 on five positions, so the viewer tells
    // nothing, and the frame must still follow the new count.
    MakeImageMeter(2);
    param->SetValue(0.5);
    // On two frames 0.5 × 1 rounds up to 1; on five, 0.5 × 4 gives 2. An index refreshed by value
    // changes alone would still be 1 after the new count.
    ASSERT_EQ(meter->GetDrawer().GetFrameIndex(), 1);
    meter->GetDrawer().SetImagesCount(5);
    EXPECT_EQ(meter->GetDrawer().GetFrameIndex(), 2);
    EXPECT_EQ(meter->GetViewer().GetPositionsCount(), 5);
}

TEST_F(GUIImageParamMeterTest, UnboundItShowsTheFirstFrame)
{
    // Set while no meter is connected, so frame 0 below shows that an unbound meter ignores the
    // parameter.
    param->SetValue(1.0);
    MakeImageMeter(5, false);
    EXPECT_EQ(ShownAt(5).frame, 0);
    // Connecting picks up the current value at once, with no further change of the parameter: 1.0
    // is frame 4.
    meter->GetViewer().Connect(&param.Get());
    EXPECT_EQ(ShownAt(5).frame, 4);
    // Disconnecting keeps the last frame; the change to 0.0 no longer reaches the meter.
    meter->GetViewer().Disconnect();
    param->SetValue(0.0);
    EXPECT_EQ(ShownAt(5).frame, 4);
}

TEST_F(GUIImageParamMeterTest, DisablingShowsTheDisabledStripAtTheSameFrame)
{
    MakeImageMeter(5);
    param->SetValue(0.75);
    EXPECT_FALSE(ShownAt(5).isDisabledStrip);
    // Attached after the first capture, so it records what disabling asks for. Take also empties
    // the record, which lets the later check see the second call alone.
    WidgetTesting::CRedrawRecorder redraws(meter->GetDrawer().GetRedrawEvents());
    meter->SetEnabled(false);
    EXPECT_EQ(meter->GetInactiveState().GetValue(), InactiveWidget::kDisabled);
    // Exactly one redraw: the state change must not ask twice.
    EXPECT_EQ(redraws.Take().size(), 1u);
    CMeterFrameShown shown = ShownAt(5);
    EXPECT_TRUE(shown.isDisabledStrip);
    // 0.75 × 4 = 3, on the disabled strip as on the normal one.
    EXPECT_EQ(shown.frame, 3);
    // The same flag again changes nothing and asks for nothing.
    meter->SetEnabled(false);
    EXPECT_TRUE(redraws.Take().empty());
    EXPECT_EQ(harness.GetInvalidArea().GetWidth(), 0);
    meter->SetEnabled(true);
    shown = ShownAt(5);
    EXPECT_FALSE(shown.isDisabledStrip);
    EXPECT_EQ(shown.frame, 3);
}

TEST_F(GUIImageParamMeterTest, AHorizontalStripFitsToOneFrame)
{
    // 10 frames of 64 pixels: a strip 640 wide.
    MakeImageMeter(10, true, false, 64);
    // The fit divides the strip's 640 pixels of width by the 10 frames and keeps its height of 64.
    EXPECT_EQ(meter->GetSize(), C2DSize(64, 64));
    param->SetValue(1.0);
    // The point (60, 60) is near the far corner, so it also shows that the frame fills the meter
    // to its edge.
    EXPECT_EQ(ShownAt(10, {60, 60}).frame, 9);
}

TEST_F(GUIImageParamMeterTest, ResizingTheMeterResizesItsFilmStrip)
{
    MakeImageMeter(5);
    ASSERT_EQ(meter->GetSize(), C2DSize(kMeterFrameSide, kMeterFrameSide));
    // Beyond the first frame the strip shows the next one, once the strip is that large.
    EXPECT_EQ(ShownAt(5, {10, 25}).frame, -1);
    // The new size is passed on to the drawer. At 30 pixels high the meter uncovers rows 20 to 29
    // of the strip, which belong to the second frame, so row 25 reads as frame 1.
    meter->SetSize(C2DSize(kMeterFrameSide, 30));
    EXPECT_EQ(meter->GetDrawer().GetSize(), C2DSize(kMeterFrameSide, 30));
    EXPECT_EQ(ShownAt(5, {10, 25}).frame, 1);
}

TEST_F(GUIImageParamMeterTest, AnImagesCountBelowOneIsOneFrame)
{
    // The drawer raises a count of 0 to 1. The position times (1 - 1) is then 0, so even the full
    // value shows frame 0.
    MakeImageMeter(0);
    EXPECT_EQ(meter->GetDrawer().GetImagesCount(), 1);
    param->SetValue(1.0);
    EXPECT_EQ(meter->GetDrawer().GetFrameIndex(), 0);
    EXPECT_EQ(ShownAt(1).frame, 0);
}

TEST_F(GUIImageParamMeterTest, ItIsNeverAMouseTarget)
{
    MakeImageMeter(5);
    EXPECT_FALSE(meter->IsMouseSensitive());
}

TEST_F(GUIImageParamMeterTest, NormalAndDisabledMatchTheirReferences)
{
    const double positions[] = {0.0, 0.5, 1.0};
    for (int positionIndex = 0; positionIndex < 3; ++positionIndex)
    {
        SCOPED_TRACE(::testing::Message() << "at " << positions[positionIndex]);
        // A new meter for each position, because the last one was left disabled.
        MakeImageMeter(5);
        param->SetValue(positions[positionIndex]);
        // Builds the reference name from state and position, as in image-meter-disabled-2.png for
        // the value 1.0.
        const auto matches = [&](const char* state) {
            const auto image = harness.Capture();
            return Corvex::Testing::MatchesReference(image.get(),
                "gui/param-widgets/image-meter-" + std::string(state) + "-" +
                    std::to_string(positionIndex) + ".png");
        };
        EXPECT_TRUE(matches("normal"));
        meter->SetEnabled(false);
        EXPECT_TRUE(matches("disabled"));
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
