// The graphics base and the simple drawers: size and redraw notifications, the opaque-area cut
// of the clip, the calls each drawer makes, and their pixels against reference pictures.
#include "Mirren/Graphics/2DGraphicsBase.h"

#include "GraphicsListener.h"
#include "GraphicsTestSupport.h"
#include "RecordingDrawSurface.h"
#include "Mirren/Graphics/2DRectangleGraphics.h"
#include "Mirren/Graphics/ColorDrawer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Mirren::Graphics
{
namespace
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Testing::CGraphicsListener;
using Testing::CImageTarget;
using Testing::CRecordingDrawSurface;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The steps run in order on one drawer, so each row starts from the size the row before left
// behind. The third step passes exactly the stored (0, 10) and is the first to count nothing. The
// fourth differs in both dimensions and is stored as (30, 0), so repeating (30, 0) is again no
// change.
TEST(SimpleDrawersTest, SetSizeClampsAfterComparingAndNotifiesEveryEffectiveCall)
{
    const struct
    {
        C2DSize given;
        C2DSize stored;
        // A running total over all steps, not a count per step: inserting or moving a row shifts
        // the numbers of every row after it.
        int notificationsSoFar;
    } kSteps[] = {
        {{-5, 10}, {0, 10}, 1},
        // Compared with the stored (0, 10) before the clamp: different, so stored and notified.
        {{-5, 10}, {0, 10}, 2},
        {{0, 10}, {0, 10}, 2},
        {{30, -1}, {30, 0}, 3},
        {{30, 0}, {30, 0}, 3},
    };
    CColorDrawer drawer(CColor(1, 2, 3), false);
    CGraphicsListener listener(drawer);
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(::testing::Message() << step.given.width << " x " << step.given.height);
        drawer.SetSize(step.given);
        EXPECT_EQ(drawer.GetSize(), step.stored);
        EXPECT_EQ(listener.sizeNotifications, step.notificationsSoFar);
    }
    // A size change never asks for a redraw by itself.
    EXPECT_THAT(listener.redraws, IsEmpty());
}

// Both drawers get the same treatment, with different sizes so that each recorded rectangle shows
// whose area was asked for. The rectangles start at (0, 0) because they are in the object's own
// coordinates.
TEST(SimpleDrawersTest, ColourChangesRedrawTheWholeAreaOnlyWhenRedGreenOrBlueDiffer)
{
    CColorDrawer fill(CColor(10, 20, 30), true);
    C2DRectangleGraphics frame;
    fill.SetSize({40, 30});
    frame.SetSize({7, 9});
    CGraphicsListener fillListener(fill);
    CGraphicsListener frameListener(frame);

    // Differs from the constructor's colour in the fourth component only, which the comparison
    // leaves out.
    fill.SetColor(CColor(10, 20, 30, 0));
    // This relies on a new frame being white: with any other starting colour the call would ask
    // for a redraw.
    frame.SetColor(CColor(255, 255, 255, 7));
    EXPECT_THAT(fillListener.redraws, IsEmpty());
    EXPECT_THAT(frameListener.redraws, IsEmpty());

    fill.SetColor(CColor(10, 20, 31));
    frame.SetColor(CColor(255, 254, 255));
    EXPECT_THAT(fillListener.redraws, ElementsAre(C2DRectangle(0, 0, 40, 30)));
    EXPECT_THAT(frameListener.redraws, ElementsAre(C2DRectangle(0, 0, 7, 9)));
    EXPECT_EQ(fill.GetColor(), CColor(10, 20, 31));

    // Opacity is left to the caller to redraw.
    EXPECT_TRUE(fill.SetOpacity(0.25));
    EXPECT_TRUE(frame.SetOpacity(0.25));
    // Still the one redraw from the colour change above: the opacity was accepted without adding
    // another.
    EXPECT_EQ(fillListener.redraws.size(), 1u);
    EXPECT_EQ(frameListener.redraws.size(), 1u);
}

// The object covers x 10 to 110 and y 10 to 60. With the area (0, 0, 40, 40) it shares x 10 to 40
// and y 10 to 40, which is the 30 x 30 cut. That part is traced from its right edge with width
// -30, against the direction of the clip's rectangle, so the windings cancel there and the part
// drops out of the clip.
TEST(SimpleDrawersTest, ExcludeOpaqueAreaCutsTheCoveredPartOutOfTheClip)
{
    const struct
    {
        const char* name;
        double opacity;
        // In the coordinates of the object's position (10, 10), not relative to the object. That
        // is why x 110, which is 10 + 100, only touches it.
        C2DRectangle area;
        // An empty list means the surface is not touched at all, so neither its fill rule nor its
        // current path changes.
        std::vector<std::string> calls;
    } kCases[] = {
        {"overlap",
         1.0,
         {0, 0, 40, 40},
         {"SetFillRule(0)", "Clear", "GetClipExtents", "Rectangle(0, 0, 100, 100)",
          "Rectangle(40, 10, -30, 30)", "ClipWithPath"}},
        // Half transparent is still opaque for the clip.
        {"translucent",
         0.5,
         {0, 0, 40, 40},
         {"SetFillRule(0)", "Clear", "GetClipExtents", "Rectangle(0, 0, 100, 100)",
          "Rectangle(40, 10, -30, 30)", "ClipWithPath"}},
        {"far away", 1.0, {200, 200, 10, 10}, {}},
        // Touching the object's edge only: nothing in common.
        {"touching", 1.0, {110, 10, 5, 5}, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CColorDrawer drawer(CColor(0, 0, 0), false);
        drawer.SetSize({100, 50});
        drawer.SetOpacity(c.opacity);
        EXPECT_FALSE(drawer.IsTransparent());
        CRecordingDrawSurface surface;
        // The drawer knows its size only, so its position on the surface has to be passed in.
        drawer.ExcludeOpaqueArea(surface, C2DPoint(10, 10), c.area);
        EXPECT_EQ(surface.calls, c.calls);
    }
}

TEST(SimpleDrawersTest, ExcludedAreaIsNotPaintedOnARealSurface)
{
    CImageTarget target(64, 64);
    CColorDrawer drawer(CColor(0, 0, 0), false);
    drawer.SetSize({100, 50});
    drawer.ExcludeOpaqueArea(*target.surface, C2DPoint(10, 10), C2DRectangle(0, 0, 40, 40));
    target.surface->GetSource().SetRGB(1.0, 0.0, 0.0);
    // Paint floods the whole clip, so a pixel still 0 afterwards was cut out of it.
    target.surface->Paint();
    EXPECT_EQ(target.Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(10, 10), 0u);
    EXPECT_EQ(target.Pixel(39, 39), 0u);
    // Inside the object but just right of the given area, which ends at x 40. Only the common part
    // is cut, and the next check shows the same below it.
    EXPECT_EQ(target.Pixel(40, 20), 0xFFFF0000u);
    EXPECT_EQ(target.Pixel(20, 40), 0xFFFF0000u);
}

TEST(SimpleDrawersTest, TransparentObjectsCutNothing)
{
    C2DRectangleGraphics frame;
    frame.SetSize({100, 50});
    CRecordingDrawSurface surface;
    frame.ExcludeOpaqueArea(surface, C2DPoint(0, 0), C2DRectangle(0, 0, 40, 40));
    EXPECT_THAT(surface.calls, IsEmpty());
}

// Opacity 1 goes through SetRGB and anything less through SetRGBA. A frame's path runs through
// pixel centres: for 20 x 10 it is (0.5, 0.5, 19, 9), and a line one wide around it reaches
// exactly from 0 to 20 and from 0 to 10.
TEST(SimpleDrawersTest, DrawingCalls)
{
    const struct
    {
        const char* name;
        bool isFrame;
        C2DSize size;
        double opacity;
        std::vector<std::string> calls;
    } kCases[] = {
        {"fill",
         false,
         {20, 10},
         1.0,
         {"SetRGB(1, 0, 0)", "Clear", "Rectangle(0, 0, 20, 10)", "FillPath"}},
        {"translucent fill",
         false,
         {20, 10},
         0.5,
         {"SetRGBA(1, 0, 0, 0.5)", "Clear", "Rectangle(0, 0, 20, 10)", "FillPath"}},
        {"frame",
         true,
         {20, 10},
         1.0,
         {"SetRGB(1, 0, 0)", "SetLineWidth(1)", "Clear", "Rectangle(0.5, 0.5, 19, 9)",
          "StrokePath"}},
        {"one-pixel frame",
         true,
         {1, 1},
         1.0,
         {"SetRGB(1, 0, 0)", "SetLineWidth(1)", "Clear", "Rectangle(0.5, 0.5, 0, 0)",
          "StrokePath"}},
        // Colour and line width are set, but there is nothing to stroke.
        {"frame without width", true, {0, 5}, 1.0, {"SetRGB(1, 0, 0)", "SetLineWidth(1)"}},
        {"frame without area", true, {0, 0}, 1.0, {}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CColorDrawer fill(CColor(255, 0, 0), false);
        C2DRectangleGraphics frame;
        frame.SetColor(CColor(255, 0, 0));
        // The cast gives both branches a common type, without which the conditional would not
        // compile. The result is a reference, so the calls below reach the real object.
        C2DGraphicsBase& drawer = c.isFrame ? static_cast<C2DGraphicsBase&>(frame) : fill;
        drawer.SetSize(c.size);
        drawer.SetOpacity(c.opacity);
        CRecordingDrawSurface surface;
        drawer.Draw(surface);
        EXPECT_EQ(surface.calls, c.calls);
    }
}

TEST(SimpleDrawersTest, HitTestsAndTransparency)
{
    CColorDrawer hitting(CColor(0, 0, 0), true);
    CColorDrawer missing(CColor(0, 0, 0), false);
    C2DRectangleGraphics frame;
    hitting.SetSize({10, 10});
    frame.SetSize({10, 10});
    // Every point, inside the area or not.
    EXPECT_TRUE(hitting.HitTest(C2DPoint(5, 5)));
    EXPECT_TRUE(hitting.HitTest(C2DPoint(-50, 500)));
    EXPECT_FALSE(missing.HitTest(C2DPoint(5, 5)));
    // The point lies on the frame's own drawn corner, yet a frame is not hit even there.
    EXPECT_FALSE(frame.HitTest(C2DPoint(0, 0)));
    EXPECT_TRUE(frame.IsTransparent());
}

TEST(SimpleDrawersTest, PicturesMatchTheirReferences)
{
    CImageTarget target(48, 32);
    // A grey backdrop, a half-transparent blue fill over part of it, and two frames: an opaque
    // red one and a half-transparent green one inside the fill.
    CColorDrawer backdrop(CColor(128, 128, 128), false);
    backdrop.SetSize({48, 32});
    backdrop.Draw(*target.surface);
    CColorDrawer fill(CColor(0, 0, 255), false);
    fill.SetSize({24, 20});
    fill.SetOpacity(0.5);
    // Translations add up: the fill and the red frame start at (4, 4), and the later (6, 6) puts
    // the green frame at (10, 10).
    target.surface->GetTransform().Translate(4, 4);
    fill.Draw(*target.surface);
    C2DRectangleGraphics red;
    red.SetColor(CColor(255, 0, 0));
    red.SetSize({40, 24});
    red.Draw(*target.surface);
    C2DRectangleGraphics green;
    green.SetColor(CColor(0, 255, 0));
    green.SetOpacity(0.5);
    green.SetSize({10, 6});
    target.surface->GetTransform().Translate(6, 6);
    green.Draw(*target.surface);
    // The frame covers whole pixels: its corner pixel is pure red, the one inside is grey.
    EXPECT_EQ(target.Pixel(4, 4) & 0xFFFFFFu, 0xFF0000u);
    // The last pixel of the red frame: 4 + 40 - 1 = 43 and 4 + 24 - 1 = 27. The mask drops the
    // alpha byte from the comparison.
    EXPECT_EQ(target.Pixel(43, 27) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(target.Pixel(44, 28), 0xFF808080u);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, "graphics/simple-drawers.png"));
}

} // namespace
} // namespace Mirren::Graphics
