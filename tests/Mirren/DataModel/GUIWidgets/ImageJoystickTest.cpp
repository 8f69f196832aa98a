// The image joystick on the headless desktop: where the thumb sits for the positions of x and y,
// the thumb following a drag one to one, the redraw of a move, the thumb box and an image of
// another size, a state without image, and reference images per state and position.
#include "Mirren/DataModel/GUIWidgets/GUIImageParamJoystick.h"

#include "Mirren/Core/ArgEventProvider.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/SharedImageResource.h"
#include "tests/Support/CaptureOrderLog.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"
#include "tests/Support/RecordingParam.h"

#include <cairo.h>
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
using Core::C2DRectangle;
using Core::C2DSize;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::CRecordingParam;
using Platform::Headless::EMouseButton;
using Strings = std::vector<std::string>;

// The window is 140 x 100, so a joystick of 100 x 60 placed here leaves 20 pixels free on each
// side. Window coordinates are the drawer's coordinates plus this offset.
constexpr C2DPoint kJoystickAt{20, 20};
constexpr C2DSize kJoystickSize{100, 60};
// Indexed by the state number and used in the reference file names, so the order has to match the
// state values and there has to be one name for each of the drawer's kStateCount states.
constexpr const char* kJoystickStateNames[] = {"disabled", "normal", "focus", "hover", "pushed"};

// A plain square of a colour per state: red 0.2 per state index, full green.
class CThumbSquareImage final : public Graphics::ISharedImageResource
{
public:
    CThumbSquareImage(int side, int stateIndex) : side(side), stateIndex(stateIndex) {}

    void Draw(Graphics::IDrawSurface& surface) override
    {
        // The red share only tells the states apart in the reference images, for example 0.6 for
        // state 3. Green is full in each state, which lets ShowsThumb recognise the thumb whatever
        // state is drawn.
        surface.GetSource().SetRGB(0.2 * stateIndex, 1.0, 0.0);
        surface.GetPath().Clear();
        surface.GetPath().Rectangle(0.0, 0.0, side, side);
        surface.FillPath();
    }
    [[nodiscard]] bool HitTest(const C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return true; }
    [[nodiscard]] C2DSize GetSize() const override { return {side, side}; }
    [[nodiscard]] Graphics::ISharedBitmap* GetBitmapForScale(double) override { return nullptr; }
    [[nodiscard]] bool HasTransparency() override { return false; }
    void SetPadEdges(bool) override {}
    [[nodiscard]] const void* GetNativeImage() const override { return this; }

private:
    int side;
    int stateIndex;
};

// Collects the redraw areas in the order they are sent. The listener is bound to this object's
// address, so a recorder must stay where it was built and be removed from the event before it goes
// out of scope.
class CRedrawRecorder
{
public:
    void OnRedraw(const C2DRectangle& area) { areas.push_back(area); }
    std::vector<C2DRectangle> areas;
    Core::TArgCommand<CRedrawRecorder, const C2DRectangle&> listener{
        this, &CRedrawRecorder::OnRedraw};
};

class ImageJoystickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal check: without a shown window neither input nor captures would mean anything, so
        // the test stops before a joystick is built.
        ASSERT_TRUE(harness.IsShown());
        captures.Watch(x.Get(), "x");
        captures.Watch(y.Get(), "y");
        captures.Watch(z.Get(), "z");
        MakeJoystick(0x1F);
    }
    // Takes the widget out of the harness while both still exist; the members are destroyed only
    // after this.
    void TearDown() override { DropJoystick(); }

    // Images of the given side for the states given (bit i: state i).
    void MakeJoystick(unsigned stateMask, int imageSide = 20, int thumbWidth = 20)
    {
        // SetUp has already built a joystick when a test calls this again with other images, so
        // the old one has to leave the window first.
        DropJoystick();
        joystick = std::make_unique<CGUIImageParamJoystick>(
            &x.Get(), &y.Get(), &z.Get(), &harness.GetTimerProvider());
        CImageJoystickGraphics& drawer = joystick->GetDrawer();
        for (int state = 0; state < CImageJoystickGraphics::kStateCount; ++state)
        {
            if ((stateMask >> state) & 1u)
            {
                EXPECT_TRUE(drawer.SetThumbImage(state, new CThumbSquareImage(imageSide, state)));
            }
        }
        // Box, margins and widget size together fix the travel. With 100 x 60 and margins of 10,
        // the thumb's centre runs over 80 pixels across and 40 down, so the default box has its
        // left edge at 80 * x and its top at 40 * (1 - y).
        drawer.SetThumbSize(thumbWidth, 20);
        drawer.SetHorizontalMargin(10);
        drawer.SetVerticalMargin(10);
        joystick->SetSize(kJoystickSize);
        harness.AddWidget(*joystick, kJoystickAt, false);
        // Parks the pointer outside the widget so that a new joystick does not start hovered, then
        // lets the double click time run out so that a test's first press is not paired with a
        // press made on the joystick before it.
        harness.MoveTo({0, 0});
        harness.LetDoubleClickTimePass();
    }
    void DropJoystick()
    {
        if (!joystick)
            return;
        harness.RemoveWidget(*joystick);
        joystick.reset();
    }
    // The thumb's centre in the window.
    [[nodiscard]] C2DPoint ThumbCentre() const
    {
        const C2DPoint topLeft = joystick->GetDrawer().GetThumbTopLeft();
        // The 10 is half of the default 20 x 20 box. For the 30 wide box this would not be the
        // centre, and the test using that box works from the top left corner instead.
        return {kJoystickAt.x + topLeft.x + 10, kJoystickAt.y + topLeft.y + 10};
    }
    // Whether a pixel of the window shows a thumb image (full green).
    [[nodiscard]] static bool ShowsThumb(cairo_surface_t* image, int px, int py)
    {
        // Green is the second lowest byte of the pixel word. Only the full value 0xFF counts, so a
        // pixel blended with the background is not taken for the thumb.
        return ((Corvex::Testing::ReadImageWord(image, px, py) >> 8) & 0xFF) == 0xFF;
    }

    // Members are destroyed in reverse order: the joystick, declared last, goes before the
    // parameters it was given pointers to and before the window. Keep it last.
    CLightWidgetHarness harness{{140, 100}};
    // The last two numbers are the starting value and the default. They differ for x and y, so a
    // reset to the defaults can be told from a thumb that never moved.
    CRecordingParam x{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.25};
    CRecordingParam y{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.75};
    CRecordingParam z{Objects::kParamTypeReal, 0.0, 1.0, 0.5, 0.5};
    Corvex::Testing::CCaptureOrderLog captures;
    std::unique_ptr<CGUIImageParamJoystick> joystick;
};

TEST_F(ImageJoystickTest, TheThumbBoxTravelsInsideTheMargins)
{
    struct Case
    {
        double x, y;
        int left, top;
    };
    // y grows upwards while pixels grow downwards: y = 1 puts the box at top 0, and y = 0 puts it
    // at 40. An axis at 0.5 gives half its travel, 40 across or 20 down.
    const Case cases[] = {
        {0.0, 0.5, 0, 20},
        {1.0, 0.5, 80, 20},
        {0.5, 1.0, 40, 0},
        {0.5, 0.0, 40, 40},
    };
    for (const Case& row : cases)
    {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        x->SetValue(row.x);
        y->SetValue(row.y);
        EXPECT_EQ(joystick->GetDrawer().GetThumbTopLeft(), (C2DPoint{row.left, row.top}));
        const Corvex::Testing::CCapturedImage image = harness.Capture();
        const int left = kJoystickAt.x + row.left;
        const int top = kJoystickAt.y + row.top;
        // The first and the last pixel of the 20 x 20 box are checked, then the pixels just beyond
        // its edges, so a shift by a single pixel fails.
        EXPECT_TRUE(ShowsThumb(image.get(), left, top));
        EXPECT_TRUE(ShowsThumb(image.get(), left + 19, top + 19));
        // With the box at left 0 the pixel before it is already outside the joystick, so it is
        // checked only when the thumb has room on that side. The same holds for the top.
        if (row.left > 0)
        {
            EXPECT_FALSE(ShowsThumb(image.get(), left - 1, top));
        }
        EXPECT_FALSE(ShowsThumb(image.get(), left + 20, top));
        if (row.top > 0)
        {
            EXPECT_FALSE(ShowsThumb(image.get(), left, top - 1));
        }
        EXPECT_FALSE(ShowsThumb(image.get(), left, top + 20));
    }
}

TEST_F(ImageJoystickTest, TheThumbFollowsADragOneToOneAndStaysAfterTheRelease)
{
    // The pixel range is the widget's size less both margins: 100 - 20 and 60 - 20. The mouse
    // control has to divide by the same travel the drawer uses, or the thumb would drift away from
    // the pointer.
    EXPECT_DOUBLE_EQ(joystick->GetMouseControl().GetXPixelRange(), 80.0);
    EXPECT_DOUBLE_EQ(joystick->GetMouseControl().GetYPixelRange(), 40.0);
    const C2DPoint from = ThumbCentre();
    const C2DPoint topLeft = joystick->GetDrawer().GetThumbTopLeft();
    harness.MoveTo(from);
    harness.Press();
    harness.MoveTo({from.x + 8, from.y});
    // 8 pixels of an 80 pixel range add 0.1 to the starting 0.5. The tolerance allows for rounding
    // in that division.
    EXPECT_NEAR(x->GetValue(), 0.6, 1e-9);
    EXPECT_EQ(joystick->GetDrawer().GetThumbTopLeft(), (C2DPoint{topLeft.x + 8, topLeft.y}));
    harness.Release();
    EXPECT_NEAR(x->GetValue(), 0.6, 1e-9);
    EXPECT_EQ(joystick->GetDrawer().GetThumbTopLeft(), (C2DPoint{topLeft.x + 8, topLeft.y}));
    // A left drag brackets x and y together even though only x moved, and leaves z alone. Take
    // also empties the log, so the later check sees just the right click.
    EXPECT_EQ(captures.Take(), (Strings{"x begin", "y begin", "x end", "y end"}));

    // The right button on the thumb sends it to the defaults.
    harness.LetDoubleClickTimePass();
    harness.MoveTo(ThumbCentre());
    harness.Press(EMouseButton::Right);
    harness.Release(EMouseButton::Right);
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(y->GetValue(), 0.75);
    // The defaults 0.25 and 0.75 give left 80 * 0.25 = 20 and top 40 * 0.25 = 10.
    EXPECT_EQ(joystick->GetDrawer().GetThumbTopLeft(), (C2DPoint{20, 10}));
    EXPECT_EQ(captures.Take(),
        (Strings{"x begin", "y begin", "z begin", "x end", "y end", "z end"}));
}

TEST_F(ImageJoystickTest, OnlyTheThumbTakesThePointer)
{
    // This point lies in the widget's corner, while the thumb covers 40 to 59 across and 20 to 39
    // down. A drag starting here must change no value and open no capture.
    harness.MoveTo({kJoystickAt.x + 2, kJoystickAt.y + 2});
    harness.Press();
    harness.MoveTo({kJoystickAt.x + 30, kJoystickAt.y + 2});
    harness.Release();
    EXPECT_DOUBLE_EQ(x->GetValue(), 0.5);
    EXPECT_TRUE(captures.Take().empty());
}

TEST_F(ImageJoystickTest, AMoveRedrawsTheOldAndTheNewThumbOnly)
{
    CRedrawRecorder recorder;
    joystick->GetDrawer().GetRedrawEvents().AddListener(recorder.listener);
    x->SetValue(0.6);
    // The recorder is a local and dies before the fixture's joystick, so its listener has to be
    // taken off here.
    joystick->GetDrawer().GetRedrawEvents().RemoveListener(recorder.listener);
    // Old box first, then the new one, as two separate areas: x going from 0.5 to 0.6 moves the
    // left edge from 40 to 48.
    EXPECT_EQ(recorder.areas,
        (std::vector<C2DRectangle>{{40, 20, 20, 20}, {48, 20, 20, 20}}));
}

TEST_F(ImageJoystickTest, AnImageSmallerThanTheThumbBoxSitsInItsBottomRightCorner)
{
    // A thumb box 30 wide around an image 20 wide: the image goes 10 pixels right.
    MakeJoystick(0x1F, 20, 30);
    const C2DPoint topLeft = joystick->GetDrawer().GetThumbTopLeft();
    // The centre stays at 10 + 80 * 0.5 = 50, so a box 30 wide starts at 50 - 15 = 35.
    EXPECT_EQ(topLeft, (C2DPoint{35, 20}));
    const Corvex::Testing::CCapturedImage image = harness.Capture();
    const int left = kJoystickAt.x + topLeft.x;
    const int top = kJoystickAt.y + topLeft.y;
    EXPECT_FALSE(ShowsThumb(image.get(), left + 9, top + 5));
    EXPECT_TRUE(ShowsThumb(image.get(), left + 10, top + 5));
    EXPECT_TRUE(ShowsThumb(image.get(), left + 29, top + 5));
    EXPECT_FALSE(ShowsThumb(image.get(), left + 30, top + 5));
}

TEST_F(ImageJoystickTest, EveryStatesImageIsClippedToTheNormalImage)
{
    // A hover image larger than the normal one shows only the normal image's 20 x 20.
    EXPECT_TRUE(joystick->GetDrawer().SetThumbImage(3, new CThumbSquareImage(30, 3)));
    const C2DPoint topLeft = joystick->GetDrawer().GetThumbTopLeft();
    harness.MoveTo(ThumbCentre());
    // Without this check the test could pass for the wrong reason: the normal image is itself 20 x
    // 20 and would meet all the pixel checks below.
    ASSERT_EQ(joystick->GetPushableState().GetValue(), PushableWidget::kHover);
    const Corvex::Testing::CCapturedImage image = harness.Capture();
    const int left = kJoystickAt.x + topLeft.x;
    const int top = kJoystickAt.y + topLeft.y;
    EXPECT_TRUE(ShowsThumb(image.get(), left + 19, top + 19));
    EXPECT_FALSE(ShowsThumb(image.get(), left + 20, top + 5));
    EXPECT_FALSE(ShowsThumb(image.get(), left + 5, top + 20));
    // The larger image must not spill out on the left either, wherever it is placed relative to
    // the box.
    EXPECT_FALSE(ShowsThumb(image.get(), left - 5, top + 5));
    EXPECT_TRUE(ShowsThumb(image.get(), left, top));
}

TEST_F(ImageJoystickTest, AStateWithoutImageHidesTheThumb)
{
    // No pushed image: the thumb disappears during a drag and comes back after it.
    MakeJoystick(0x0F);
    const C2DPoint centre = ThumbCentre();
    harness.MoveTo(centre);
    harness.Press();
    Corvex::Testing::CCapturedImage image = harness.Capture();
    EXPECT_FALSE(ShowsThumb(image.get(), centre.x, centre.y));
    harness.Release();
    image = harness.Capture();
    // The pointer never left the thumb, so the release returns to a state that has an image, at
    // the same place.
    EXPECT_TRUE(ShowsThumb(image.get(), centre.x, centre.y));
}

TEST_F(ImageJoystickTest, LooksPerStateAndPosition)
{
    const double positions[][2] = {{0.0, 0.0}, {0.5, 0.5}, {1.0, 1.0}};
    for (int state = 0; state < CImageJoystickGraphics::kStateCount; ++state)
    {
        for (int n = 0; n < 3; ++n)
        {
            const std::string name = std::string("pads/joystick-") + kJoystickStateNames[state] +
                "-" + std::to_string(n) + ".png";
            SCOPED_TRACE(name);
            // A new joystick for each picture, so that the disabled state, focus or hover of the
            // previous round does not carry over.
            MakeJoystick(0x1F);
            x->SetValue(positions[n][0]);
            y->SetValue(positions[n][1]);
            // Taken after both values are set, since the pointer has to land on the thumb's new
            // place for the hover and pushed states.
            const C2DPoint centre = ThumbCentre();
            if (state == 0)
                joystick->SetEnabled(false);
            else if (state == 2)
                joystick->SetFocus(true);
            else if (state == 3)
                harness.MoveTo(centre);
            else if (state == 4)
            {
                harness.MoveTo(centre);
                harness.Press();
            }
            // Confirms that the steps above reached the intended state before the picture is
            // compared. State 1 needs no step, as the pointer is parked outside.
            EXPECT_EQ(static_cast<int>(joystick->GetPushableState().GetValue()), state);
            const Corvex::Testing::CCapturedImage image = harness.Capture();
            EXPECT_TRUE(Corvex::Testing::MatchesReference(
                image.get(), "gui/param-widgets/" + name));
            // The button must be up before the next round removes this joystick and builds
            // another.
            if (state == 4)
                harness.Release();
        }
    }
}

} // namespace
} // namespace Mirren::DataModel::GUIWidgets
