// The image knob on the headless desktop: the frame it shows for a position, the strip it shows
// for a state, its size fitted to a strip, and the knob gestures moving it frame by frame.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamKnob.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Mirren/DataModel/GUIWidgets/WidgetTestImages.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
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

// The knob covers 40..59 in both directions, so its centre is (50, 50) and the point (5, 5), used
// to move the mouse away, lies outside it.
constexpr C2DPoint kImageKnobAt{40, 40};
constexpr int kFrameSide = 20;

struct CShownFrame
{
    // -1 when the background shows.
    int frame = -1;
    int stateIndex = -1;
};

// The knob holds pointers to the parameter and the harness's timers. Both are declared above it,
// and TearDown drops it while they still exist.
class GUIImageParamKnobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropImageKnob(); }

    // A knob of frames per strip, with strips for the states given (bit i: state i).
    void MakeImageKnob(int frames, unsigned stateMask = 0x1F, bool isVertical = true)
    {
        // Lets a test call this repeatedly, as the loops over cases do; the earlier knob must
        // leave the harness before it is replaced.
        DropImageKnob();
        knob = std::make_unique<CGUIImageParamKnob>(&param.Get(), &harness.GetTimerProvider());
        CParamKnobGraphics& drawer = knob->GetDrawer();
        // The count and the orientation are set before FitToImages, which needs them to know what
        // part of a strip is one frame.
        drawer.SetImagesCount(frames);
        drawer.SetVertical(isVertical);
        for (int state = 0; state < CParamKnobGraphics::kStateCount; ++state)
        {
            // 0x1F fills states 0 to 4; 0x1E leaves out state 0, the disabled one.
            if ((stateMask >> state) & 1u)
            {
                // Green 0.2 s for the strip of state s.
                EXPECT_TRUE(drawer.SetImage(state,
                    new WidgetTesting::CStripTestImage(frames, kFrameSide, 51 * state, isVertical)));
            }
        }
        drawer.FitToImages();
        harness.AddWidget(*knob, kImageKnobAt, false);
    }
    void DropImageKnob()
    {
        // TearDown comes here even when a test made no knob, so an empty pointer is fine.
        if (!knob)
            return;
        // Removed first, because the harness would otherwise still refer to a destroyed widget.
        harness.RemoveWidget(*knob);
        knob.reset();
    }
    [[nodiscard]] C2DPoint KnobCentre() const
    {
        return {kImageKnobAt.x + kFrameSide / 2, kImageKnobAt.y + kFrameSide / 2};
    }
    // Decodes the pixel at the knob's centre.
    [[nodiscard]] CShownFrame Shown(int frames)
    {
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        // Cairo asks for a flush before the pixels of a surface are read directly.
        cairo_surface_flush(image.get());
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        const int stride = cairo_image_surface_get_stride(image.get());
        const C2DPoint at = KnobCentre();
        std::uint32_t pixel = 0;
        // Copies one native-endian 32-bit pixel, so red, green and blue can be taken out by
        // shifting on any byte order.
        std::memcpy(&pixel, data + at.y * stride + at.x * 4, sizeof pixel);
        const int red = (pixel >> 16) & 0xFF;
        const int green = (pixel >> 8) & 0xFF;
        const int blue = pixel & 0xFF;
        // Strip pixels have full blue, which tells them from the background.
        if (blue != 255)
            return {};
        // Red rises evenly from 0 at the first frame to 255 at the last, and green goes up by 51
        // per state. With 5 frames, red 191 gives 191 / 255 × 4 = 2.996, so frame 3; green 102 is
        // state 2.
        return {static_cast<int>(std::lround(red / 255.0 * (frames - 1))),
            static_cast<int>(std::lround(green / 51.0))};
    }

    CLightWidgetHarness harness{{120, 120}};
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.5};
    std::unique_ptr<CGUIImageParamKnob> knob;
};

TEST_F(GUIImageParamKnobTest, TheFrameFollowsThePositionByHalfFrames)
{
    struct Case
    {
        int frames;
        double value;
        int frame;
    };
    // The frame is value × (frames - 1), with halves going up: 0.13 × 4 = 0.52 gives frame 1, 0.1
    // × 4 = 0.4 gives frame 0, and 0.5 × 127 = 63.5 gives frame 64.
    const Case cases[] = {
        {2, 0.0, 0}, {2, 0.49, 0}, {2, 0.5, 1}, {2, 1.0, 1},
        {5, 0.1, 0}, {5, 0.13, 1}, {5, 0.5, 2}, {5, 0.9, 4},
        {128, 0.5, 64}, {128, 1.0, 127},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(::testing::Message() << row.frames << " frames at " << row.value);
        MakeImageKnob(row.frames);
        param->SetValue(row.value);
        const CShownFrame shown = Shown(row.frames);
        EXPECT_EQ(shown.frame, row.frame);
        EXPECT_EQ(shown.stateIndex, PushableWidget::kNormal);
    }
}

TEST_F(GUIImageParamKnobTest, TheImagesCountGivesTheBindingItsPositions)
{
    MakeImageKnob(128);
    param->SetValue(0.5);
    // 128 frames make 128 positions, 1/127 apart. 0.5 falls between two of them and the binding
    // answers the upper one, 64/127.
    EXPECT_DOUBLE_EQ(knob->GetBinding().GetPosition(), 64.0 / 127);
    // A pixel of a range as long as the strip, and a notch, move one frame.
    knob->SetPixelRange(127);
    harness.MoveTo(KnobCentre());
    harness.Press();
    // Dragging up raises the value: one pixel of 127 is one position, from frame 64 to 65.
    harness.MoveTo({KnobCentre().x, KnobCentre().y - 1});
    harness.Release();
    EXPECT_EQ(Shown(128).frame, 65);
    harness.Wheel(1);
    EXPECT_EQ(Shown(128).frame, 66);
    harness.Wheel(-1);
    EXPECT_EQ(Shown(128).frame, 65);
}

TEST_F(GUIImageParamKnobTest, AHorizontalStripFitsToOneFrame)
{
    MakeImageKnob(10, 0x1F, false);
    // The strip is 200 pixels wide; the knob takes the width of one frame.
    EXPECT_EQ(knob->GetSize().width, kFrameSide);
    EXPECT_EQ(knob->GetSize().height, kFrameSide);
    param->SetValue(1.0);
    EXPECT_EQ(Shown(10).frame, 9);
}

TEST_F(GUIImageParamKnobTest, TheStateChoosesTheStripAtTheSameFrame)
{
    MakeImageKnob(5);
    // 0.75 × 4 = 3, the frame that must stay the same through the state changes below.
    param->SetValue(0.75);
    EXPECT_EQ(Shown(5).stateIndex, PushableWidget::kNormal);
    harness.MoveTo(KnobCentre());
    EXPECT_EQ(Shown(5).stateIndex, PushableWidget::kHover);
    harness.Press();
    CShownFrame shown = Shown(5);
    EXPECT_EQ(shown.stateIndex, PushableWidget::kPushed);
    EXPECT_EQ(shown.frame, 3);
    harness.Release();
    // The press left the focus on the knob, so moving the mouse away shows the focused strip, not
    // the normal one.
    harness.MoveTo({5, 5});
    EXPECT_EQ(Shown(5).stateIndex, PushableWidget::kFocused);
    knob->SetEnabled(false);
    shown = Shown(5);
    EXPECT_EQ(shown.stateIndex, PushableWidget::kDisabled);
    EXPECT_EQ(shown.frame, 3);
}

TEST_F(GUIImageParamKnobTest, AnEmptyStateSlotDrawsNothing)
{
    // No strip for the disabled state.
    MakeImageKnob(5, 0x1E);
    param->SetValue(0.75);
    EXPECT_EQ(Shown(5).frame, 3);
    knob->SetEnabled(false);
    // The knob does not fall back on another state's strip; the background shows through.
    EXPECT_EQ(Shown(5).frame, -1);
}

TEST_F(GUIImageParamKnobTest, EachStateMatchesItsReferenceAtThreePositions)
{
    const double positions[] = {0.0, 0.5, 1.0};
    for (int positionIndex = 0; positionIndex < 3; ++positionIndex)
    {
        SCOPED_TRACE(::testing::Message() << "at " << positions[positionIndex]);
        // A new knob for each position, since the last one ended up focused and disabled.
        MakeImageKnob(5);
        param->SetValue(positions[positionIndex]);
        // Far enough from the last press that this one is not a double click.
        harness.AdvanceClock(1000);
        // Builds the reference name from state and position, as in image-knob-hover-1.png for the
        // value 0.5. The states below are reached in sequence: the focus comes from the press, and
        // disabling comes last.
        const auto matches = [&](const char* state) {
            const auto image = harness.Capture();
            return Corvex::Testing::MatchesReference(image.get(),
                "gui/param-widgets/image-knob-" + std::string(state) + "-" +
                    std::to_string(positionIndex) + ".png");
        };
        EXPECT_TRUE(matches("normal"));
        harness.MoveTo(KnobCentre());
        EXPECT_TRUE(matches("hover"));
        harness.Press();
        EXPECT_TRUE(matches("pushed"));
        harness.Release();
        harness.MoveTo({5, 5});
        EXPECT_TRUE(matches("focus"));
        knob->SetEnabled(false);
        EXPECT_TRUE(matches("disabled"));
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
