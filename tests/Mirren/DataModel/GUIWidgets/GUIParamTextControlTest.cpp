// The parameter text control on the headless desktop: the text colour of each state, a colour
// change of another state waiting for that state, the fit to the text, and the knob gestures.
#include "Mirren/DataModel/GUIWidgets/GUIParamTextControl.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::CColor;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;

// Drives one text control with injected pointer input and judges it by captured pixels, its size
// and the gestures its recorded parameter counts. MakeTextControl puts a control bound to the
// fixture's parameter into the harness, and DropTextControl takes it out again before destroying
// it. The colour tests give the states different text colours, so the state being drawn can be
// read back from the picture through ShownState and ShowsColor. Mouse steps build on one another:
// the focused look, for example, needs the press that came before.
constexpr C2DPoint kTextControlAt{20, 20};
// The index is the state number handed to SetStateTextColor, and ShownState returns it for
// comparison with the PushableWidget constants. The colours must stay distinct from one another,
// or one picture would match two states.
constexpr CColor kStateColors[] = {
    {200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}};

class GUIParamTextControlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropTextControl(); }

    void MakeTextControl(bool fitsText)
    {
        // A test may call this twice. Assigning over the old pointer would destroy a control the
        // harness still holds.
        DropTextControl();
        control = std::make_unique<CGUIParamTextControl>(&param.Get(),
            &harness.GetTimerProvider(), false, fitsText);
        if (!fitsText)
            control->SetSize({80, 24});
        // The false leaves ownership with the unique_ptr; with true the harness would delete the
        // control as well.
        harness.AddWidget(*control, kTextControlAt, false);
    }
    void DropTextControl()
    {
        if (!control)
            return;
        harness.RemoveWidget(*control);
        control.reset();
    }
    [[nodiscard]] C2DPoint Inside() const { return {kTextControlAt.x + 4, kTextControlAt.y + 4}; }
    // Whether a pixel of the widget's area shows the colour (text anti-aliasing leaves some
    // pixels in full colour at this size).
    [[nodiscard]] bool ShowsColor(const CColor& color)
    {
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        cairo_surface_flush(image.get());
        const unsigned char* data = cairo_image_surface_get_data(image.get());
        const int stride = cairo_image_surface_get_stride(image.get());
        const Core::C2DSize size = control->GetSize();
        // The scan expects the widget to lie inside the capture: at 80 by 24 it covers x 20 to 99
        // and y 20 to 43 of a 160 by 80 picture.
        for (int y = kTextControlAt.y; y < kTextControlAt.y + size.height; ++y)
        {
            for (int x = kTextControlAt.x; x < kTextControlAt.x + size.width; ++x)
            {
                std::uint32_t pixel = 0;
                std::memcpy(&pixel, data + y * stride + x * 4, sizeof pixel);
                // A cairo 32-bit pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0
                // to 7, so {250, 100, 0} reads as 0xFA6400 below the top byte.
                if (static_cast<int>((pixel >> 16) & 0xFF) == color.red &&
                    static_cast<int>((pixel >> 8) & 0xFF) == color.green &&
                    static_cast<int>(pixel & 0xFF) == color.blue)
                    return true;
            }
        }
        return false;
    }
    // Which of the state colours the text shows; -1 for none.
    [[nodiscard]] int ShownState()
    {
        int shown = -1;
        for (int state = 0; state < 5; ++state)
        {
            if (ShowsColor(kStateColors[state]))
            {
                EXPECT_EQ(shown, -1) << "two state colours at once";
                shown = state;
            }
        }
        return shown;
    }

    CLightWidgetHarness harness{{160, 80}};
    // The range is 0 to 1 and the start value 0.5; a right click resets to the last number, 0.3.
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.3};
    std::unique_ptr<CGUIParamTextControl> control;
};

TEST_F(GUIParamTextControlTest, TheTextColourFollowsTheState)
{
    MakeTextControl(false);
    for (int state = 0; state < 5; ++state)
        control->GetDrawer().SetStateTextColor(state, kStateColors[state]);
    EXPECT_EQ(ShownState(), PushableWidget::kNormal);
    harness.MoveTo(Inside());
    EXPECT_EQ(ShownState(), PushableWidget::kHover);
    harness.Press();
    EXPECT_EQ(ShownState(), PushableWidget::kPushed);
    harness.Release();
    EXPECT_EQ(ShownState(), PushableWidget::kHover);
    // Outside the control, which ends at x 100 and y 44. The earlier press left it the focus, so
    // it does not fall back to the normal colour.
    harness.MoveTo({150, 70});
    EXPECT_EQ(ShownState(), PushableWidget::kFocused);
    control->SetEnabled(false);
    EXPECT_EQ(ShownState(), PushableWidget::kDisabled);
}

TEST_F(GUIParamTextControlTest, AnotherStatesColourWaitsForThatState)
{
    MakeTextControl(false);
    // With one colour for the five states, moving into hover changes the text colour only through
    // the colour set below.
    for (int state = 0; state < 5; ++state)
        control->GetDrawer().SetStateTextColor(state, kStateColors[1]);
    (void)harness.Capture();
    const CColor newHover{250, 100, 0};
    control->GetDrawer().SetStateTextColor(PushableWidget::kHover, newHover);
    // The capture above painted what was pending, so an area here could come only from the colour
    // change.
    EXPECT_EQ(harness.GetInvalidArea(), (Platform::CRect{}));
    EXPECT_FALSE(ShowsColor(newHover));
    harness.MoveTo(Inside());
    EXPECT_TRUE(ShowsColor(newHover));
    // The current state's colour shows at once.
    const CColor newerHover{0, 100, 250};
    control->GetDrawer().SetStateTextColor(PushableWidget::kHover, newerHover);
    EXPECT_TRUE(ShowsColor(newerHover));
}

TEST_F(GUIParamTextControlTest, TheFitFlagDecidesWhetherTheTextSizesTheWidget)
{
    // Raised from 1 so that 12345.5 stays in range and gives a longer text.
    param->GetWritableInfo().SetMax(100000.0);
    param->SetValue(1.0);
    MakeTextControl(true);
    const int shortWidth = control->GetSize().width;
    EXPECT_GT(shortWidth, 0);
    param->SetValue(12345.5);
    EXPECT_GT(control->GetSize().width, shortWidth);
    // A size given from outside stays until the text changes; the text's size then returns.
    control->SetSize({200, 40});
    EXPECT_EQ(control->GetSize().width, 200);
    param->SetValue(1.0);
    EXPECT_EQ(control->GetSize().width, shortWidth);

    MakeTextControl(false);
    param->SetValue(1.0);
    param->SetValue(12345.5);
    EXPECT_EQ(control->GetSize().width, 80);
    EXPECT_EQ(control->GetSize().height, 24);
}

TEST_F(GUIParamTextControlTest, TheKnobGesturesMoveItsParameter)
{
    MakeTextControl(false);
    param->SetValue(0.2);
    const int begins = param.GetBeginCount();
    const int ends = param.GetEndCount();
    harness.MoveTo(Inside());
    harness.Press();
    // Thirty pixels up from y 24 is y -6, above the control, so the drag has to carry on outside
    // it; the value rises by 0.5, from 0.2 to 0.7.
    harness.MoveTo({Inside().x, Inside().y - 30});
    harness.Release();
    EXPECT_NEAR(param->GetValue(), 0.7, 1e-9);
    harness.MoveTo(Inside());
    harness.Press(Platform::Headless::EMouseButton::Right);
    harness.Release(Platform::Headless::EMouseButton::Right);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.3);
    EXPECT_EQ(param.GetBeginCount() - begins, 2);
    EXPECT_EQ(param.GetEndCount() - ends, 2);
}

TEST_F(GUIParamTextControlTest, EachStateMatchesItsReference)
{
    MakeTextControl(false);
    for (int state = 0; state < 5; ++state)
        control->GetDrawer().SetStateTextColor(state, kStateColors[state]);
    const auto matches = [&](const char* state) {
        const auto image = harness.Capture();
        return Corvex::Testing::MatchesReference(image.get(),
            "gui/param-widgets/text-control-" + std::string(state) + ".png", {8, 0.002});
    };
    EXPECT_TRUE(matches("normal"));
    harness.MoveTo(Inside());
    EXPECT_TRUE(matches("hover"));
    harness.Press();
    EXPECT_TRUE(matches("pushed"));
    harness.Release();
    harness.MoveTo({150, 70});
    EXPECT_TRUE(matches("focus"));
    control->SetEnabled(false);
    EXPECT_TRUE(matches("disabled"));
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
