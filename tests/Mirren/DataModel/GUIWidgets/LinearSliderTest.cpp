// The linear sliders on the headless desktop: the jump of a press beside the thumb, the drag that
// the thumb follows, the knob gestures they share, the pixel range from the geometry, and the
// images of the widget states.
#include "Mirren/DataModel/GUIWidgets/GUIInvisibleParamLinearSlider.h"
#include "Mirren/DataModel/GUIWidgets/GUISysParamFineEditDialog.h"
#include "Mirren/DataModel/GUIWidgets/SkinLinearParamSlider.h"

#include "Mirren/DataModel/ParamInfo.h"
#include "Platform/Keyboard.h"
#include "tests/Mirren/DataModel/GUIWidgets/WidgetTestImages.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::GUIWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using WidgetTesting::CSolidTestImage;
using Platform::Headless::EMouseButton;

// Drives two linear sliders with simulated mouse and keyboard input and checks the values that
// reach one recording parameter. A test builds a slider with MakeSlider or MakeInvisibleSlider,
// calls Start to set a value and store the current gesture counts, then plays a gesture and reads
// the parameter back. ExpectOneBracket compares with the counts that Start stored, so it needs a
// Start before each gesture it judges. Pointer positions go through OnSlider, which shifts slider
// coordinates by this origin into the window.
constexpr C2DPoint kSliderAt{20, 20};

// Green tells the state: 40 + 50 x state for the bar, 20 + 50 x state for the thumb.
CColor SliderBarColour(int state, bool isLit)
{
    // With states 0 to 3 green runs from 40 to 190, so it fits the unsigned char. Red alone
    // separates the lit part from the unlit one: 220 against 0.
    return {static_cast<unsigned char>(isLit ? 220 : 0), static_cast<unsigned char>(40 + 50 * state),
        200};
}
CColor SliderThumbColour(int state)
{
    // Red and blue at 250 keep the thumb apart from both bar colours, so a pixel read tells which
    // part was drawn there as well as its state. State 3 gives green 170.
    return {250, static_cast<unsigned char>(20 + 50 * state), 250};
}

// The defaults give a travel of 180 - 10 - 10 = 160 pixels, the divisor in most expected values
// below. A vertical slider needs bar and thumb swapped by the test, since isHorizontal turns
// neither size.
struct CSliderShape
{
    bool isHorizontal = true;
    C2DSize bar{180, 10};
    int marginBefore = 10;
    int marginAfter = 10;
    // (0, 0): no thumb.
    C2DSize thumb{9, 10};
};

// The default value of the parameter is 0.5, which the reset tests expect. Widgets are taken off
// the harness in TearDown, while harness and parameter still exist.
class LinearSliderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(harness.IsShown()); }
    void TearDown() override { DropSliders(); }

    // Built and configured in its builder's order, on the desktop at kSliderAt.
    void MakeSlider(const CSliderShape& shape)
    {
        // A test may build several sliders in a row, so the previous one leaves the window before
        // its pointer is overwritten.
        DropSliders();
        slider = std::make_unique<CSkinLinearParamSlider>(&param.Get(),
            &harness.GetTimerProvider());
        slider->SetHorizontal(shape.isHorizontal);
        CSkinParamLinearSliderGraphics& drawer = slider->GetDrawer();
        CMultiBitmapLinearDrawer& bar = drawer.GetBar();
        bar.SetMarginBefore(shape.marginBefore);
        bar.SetMarginAfter(shape.marginAfter);
        // Every state gets its own image under indices 0 to 3, so an image taken from the wrong
        // state shows as a wrong colour.
        for (int state = 0; state < 4; ++state)
        {
            EXPECT_TRUE(bar.GetNormalImages().SetImage(state,
                new CSolidTestImage(shape.bar, SliderBarColour(state, false)), nullptr));
            EXPECT_TRUE(bar.GetSelectedImages().SetImage(state,
                new CSolidTestImage(shape.bar, SliderBarColour(state, true)), nullptr));
            // With a thumb width of 0 no thumb image is set at all, which gives a slider with a
            // bar alone.
            if (shape.thumb.width > 0)
            {
                EXPECT_TRUE(drawer.GetThumb().GetImages().SetImage(state,
                    new CSolidTestImage(shape.thumb, SliderThumbColour(state)), nullptr));
            }
        }
        // The sizes come from the images, so this follows the loop that sets them. The drawer's
        // preferred size is asked for last, once bar and thumb have theirs.
        bar.FitToImages();
        drawer.GetThumb().FitSizeToImages();
        drawer.SetSize(drawer.GetPreferredSize());
        harness.AddWidget(*slider, kSliderAt, false);
    }
    void MakeInvisibleSlider(C2DSize size)
    {
        DropSliders();
        invisible = std::make_unique<CGUIInvisibleParamLinearSlider>(&param.Get(),
            &harness.GetTimerProvider());
        invisible->SetSize(size);
        harness.AddWidget(*invisible, kSliderAt, false);
    }
    // Handles either slider, both or none, so it can run before the first build and again in
    // TearDown. Each widget is removed from the harness before it is destroyed, because the
    // harness was given a reference to it.
    void DropSliders()
    {
        if (slider)
            harness.RemoveWidget(*slider);
        if (invisible)
            harness.RemoveWidget(*invisible);
        slider.reset();
        invisible.reset();
    }
    // Sets the value outside any gesture and forgets what the parameter recorded.
    void Start(double value)
    {
        // Keeps the next press from pairing with an earlier click as a double click, which would
        // open the fine edit dialog instead of testing a plain press.
        harness.LetDoubleClickTimePass();
        param->SetValue(value);
        (void)param.TakeLog();
        // The counts run on through the whole test, so later checks use the difference from these
        // two.
        beginsBefore = param.GetBeginCount();
        endsBefore = param.GetEndCount();
    }
    void ExpectOneBracket()
    {
        // Begin and end are compared separately: a gesture left open shows as 1 and 0, a doubled
        // one as 2 and 2.
        EXPECT_EQ(param.GetBeginCount() - beginsBefore, 1);
        EXPECT_EQ(param.GetEndCount() - endsBefore, 1);
    }
    // A point of the slider in the window.
    [[nodiscard]] static C2DPoint OnSlider(int x, int y)
    {
        return {kSliderAt.x + x, kSliderAt.y + y};
    }

    CLightWidgetHarness harness{{240, 220}};
    // Declared before the sliders, which hold its address, so it is destroyed after them.
    CRecordingParam param{Objects::kParamTypeReal, 0.0, 1.0, 0.0, 0.5};
    std::unique_ptr<CSkinLinearParamSlider> slider;
    std::unique_ptr<CGUIInvisibleParamLinearSlider> invisible;
    int beginsBefore = 0;
    int endsBefore = 0;
};

// ---- the press and the drag ----

TEST_F(LinearSliderTest, APressBesideTheThumbJumpsAndTheDragGoesOnFromThere)
{
    MakeSlider({});
    ASSERT_EQ(slider->GetDrawer().GetBarOrigin(), C2DPoint(0, 0));
    Start(0.0);
    harness.MoveTo(OnSlider(90, 5));
    harness.Press();
    // (90 - 10) / 160
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    // The drag adds 40 pixels of 160 to the jumped value: 0.5 + 0.25.
    harness.MoveTo(OnSlider(130, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.75);
    harness.Release();
    ExpectOneBracket();
}

// The thumb is 9 pixels wide and starts at 46, so a press at 50 hits it. A press there leaves the
// value at 0.25, and the drag adds the distance moved, 40 / 160, to reach 0.5.
TEST_F(LinearSliderTest, APressOnTheThumbDoesNotJumpAndItsDragFollowsThePointer)
{
    MakeSlider({});
    Start(0.25);
    // The thumb's centre on 10 + round(159 x 0.25) = 50.
    const C2DPoint thumb = slider->GetDrawer().GetThumbPosition();
    ASSERT_EQ(thumb.x, 46);
    harness.MoveTo(OnSlider(50, 5));
    harness.Press();
    // The single log entry is the begin of the gesture: the press has written no value yet.
    EXPECT_TRUE(param.TakeLog().size() == 1u);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.25);
    harness.MoveTo(OnSlider(70, 5));
    harness.MoveTo(OnSlider(90, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    harness.Release();
    ExpectOneBracket();
}

// Up is the greater value, so the position is measured from the top margin and taken from 1. At y
// = 12 that gives 0.9875. At y = 175 the click lies past the travel's end at 170, and the result
// is held at 0.
TEST_F(LinearSliderTest, AVerticalSliderJumpsNearOneAtTheTopAndToZeroOnTheBottomMargin)
{
    CSliderShape shape;
    shape.isHorizontal = false;
    shape.bar = {10, 180};
    shape.thumb = {10, 9};
    MakeSlider(shape);
    Start(0.5);
    harness.Click(OnSlider(5, 12));
    // 1 - (12 - 10) / 160
    EXPECT_DOUBLE_EQ(param->GetValue(), 1.0 - 2.0 / 160);
    ExpectOneBracket();
    Start(param->GetValue());
    harness.Click(OnSlider(5, 175));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    ExpectOneBracket();
}

// A jump at x = 150 would give (150 - 10) / 160 = 0.875, so 0.5 can come from the reset alone. The
// later motion to 170 shows that the reset press starts no drag.
TEST_F(LinearSliderTest, TheResetModifierResetsWithoutAJump)
{
    for (const bool isCtrl : {false, true})
    {
        SCOPED_TRACE(isCtrl);
        MakeSlider({});
        if (isCtrl)
            slider->GetMouseControl().SetResetModifierKey(3);
        const unsigned modifier = isCtrl ? Platform::Vk::Control : Platform::Vk::Menu;
        Start(0.1);
        harness.MoveTo(OnSlider(150, 5));
        harness.HoldKey(modifier, true);
        harness.Press();
        // The modifier is let go while the mouse button is still down, so it counts at the press
        // and not afterwards.
        harness.HoldKey(modifier, false);
        EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
        harness.MoveTo(OnSlider(170, 5));
        harness.Release();
        EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
        ExpectOneBracket();
    }
}

// A 20-pixel bar with two margins of 10 leaves a travel of 0. The position cannot be had by
// dividing by it, and the value goes to 0 within an ordinary bracket.
TEST_F(LinearSliderTest, ABarNoLongerThanItsMarginsJumpsToZero)
{
    CSliderShape shape;
    shape.bar = {20, 10};
    shape.thumb = {0, 0};
    MakeSlider(shape);
    Start(0.7);
    harness.Click(OnSlider(15, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.0);
    ExpectOneBracket();
}

// There are no margins here: a click at y = 25 of 100 gives 1 - 0.25 = 0.75.
TEST_F(LinearSliderTest, TheInvisibleSliderHasItsWholeLengthAsTravel)
{
    MakeInvisibleSlider({20, 100});
    Start(0.0);
    harness.Click(OnSlider(10, 25));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.75);
    ExpectOneBracket();
    // From 0.5 at the middle, 25 pixels up and then 100 down cover the range.
    Start(0.0);
    harness.MoveTo(OnSlider(10, 50));
    harness.Press();
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    harness.MoveTo(OnSlider(10, 25));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.75);
    // Down 35 pixels of 100: 0.75 - 0.35 = 0.4.
    harness.MoveTo(OnSlider(10, 60));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.4);
    harness.Release();
    ExpectOneBracket();
    // Horizontal, after a size change: x / width.
    invisible->SetHorizontal(true);
    // The travel follows the new width, so x = 20 of 80 gives a quarter. With the old length of
    // 100 it would be 0.2.
    invisible->SetSize({80, 20});
    Start(0.0);
    harness.Click(OnSlider(20, 10));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.25);
}

TEST_F(LinearSliderTest, WheelKeysRightClickAndDoubleClickAreTheKnobs)
{
    MakeSlider({});
    // A 160-pixel travel: a notch or an arrow moves 1/160.
    Start(0.5);
    harness.MoveTo(OnSlider(150, 5));
    // Keys go to the focused widget, so the arrow press further down depends on this. The pointer
    // rests on the slider for the wheel.
    slider->SetFocus(true);
    harness.Wheel(1);
    EXPECT_NEAR(param->GetValue(), 0.5 + 1.0 / 160, 1e-9);
    // The wheel's gesture ends after its quiet period.
    harness.AdvanceClock(450);
    ExpectOneBracket();
    Start(0.5);
    harness.PressKey(Platform::Vk::Up);
    EXPECT_NEAR(param->GetValue(), 0.5 + 1.0 / 160, 1e-9);
    ExpectOneBracket();
    // Starts away from the default of 0.5, so that the right click has something to reset.
    Start(0.2);
    harness.Press(EMouseButton::Right);
    harness.Release(EMouseButton::Right);
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    ExpectOneBracket();
    harness.DoubleClick(OnSlider(170, 5));
    EXPECT_NE(slider->GetMouseControl().GetFineEditDialog(), nullptr);
}

// ---- geometry and states ----

TEST_F(LinearSliderTest, TheBarsTravelIsThePixelRangeUntilTheGeometryChanges)
{
    MakeSlider({});
    // The skin's pixel range holds until the bar changes: 20 pixels of 80 are a quarter.
    slider->SetPixelRange(80);
    Start(0.25);
    harness.MoveTo(OnSlider(50, 5));
    harness.Press();
    harness.MoveTo(OnSlider(70, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), 0.5);
    harness.Release();
    // A longer bar: its travel of 220 becomes the range of both controls.
    slider->GetDrawer().SetSize({240, 10});
    ASSERT_EQ(slider->GetDrawer().GetBar().GetSize().width, 240);
    Start(0.5);
    // At 0.5 the thumb's centre is near 10 + 110 = 120 on the longer bar. One arrow step of 1/220
    // does not carry the thumb away from there, so the press below still hits it.
    harness.MoveTo(OnSlider(10 + 110, 5));
    slider->SetFocus(true);
    harness.PressKey(Platform::Vk::Up);
    EXPECT_NEAR(param->GetValue(), 0.5 + 1.0 / 220, 1e-9);
    harness.LetDoubleClickTimePass();
    const double pressed = param->GetValue();
    harness.Press();
    // 55 of 220 pixels are a quarter of the range.
    harness.MoveTo(OnSlider(10 + 110 + 55, 5));
    EXPECT_DOUBLE_EQ(param->GetValue(), pressed + 0.25);
    harness.Release();
}

// The value stays at 0.5 throughout, since the press lands on the thumb. The three sampled pixels
// therefore keep their meaning in every state.
TEST_F(LinearSliderTest, TheStatesSwitchBarAndThumbImagesButAPressDoesNot)
{
    MakeSlider({});
    Start(0.5);
    const auto expectImages = [&](int state, const char* name) {
        SCOPED_TRACE(name);
        EXPECT_EQ(slider->GetDrawer().GetBar().GetImageIndex(), state);
        const auto image = harness.Capture();
        // Lit at 20, unlit at 150, the thumb's centre at 10 + 80.
        EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), kSliderAt.x + 20, kSliderAt.y + 5),
            SliderBarColour(state, true));
        EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), kSliderAt.x + 150, kSliderAt.y + 5),
            SliderBarColour(state, false));
        EXPECT_EQ(WidgetTesting::ReadTestPixel(image.get(), kSliderAt.x + 90, kSliderAt.y + 5),
            SliderThumbColour(state));
        EXPECT_TRUE(Corvex::Testing::MatchesReference(image.get(),
            std::string("gui/param-widgets/linear-slider-") + name + ".png"));
    };
    expectImages(1, "normal");
    harness.MoveTo(OnSlider(90, 5));
    expectImages(3, "hover");
    harness.Press();
    // Same index as hover: holding the button does not choose another image.
    expectImages(3, "pushed");
    harness.Release();
    harness.MoveTo({5, 200});
    // The press has left the focus on the slider, so with the pointer away it shows image 2 and
    // does not return to 1.
    expectImages(2, "focus");
    slider->SetEnabled(false);
    expectImages(0, "disabled");
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
