// Painting light widget trees: when a subtree goes through an offscreen bitmap and how large it
// is, what opaque children cut out of their parent's drawing, the buffered cache, hit tests,
// opacity and scale through the subtree, and reference pictures of a small tree.
#include "GuiTestSupport.h"
#include "WindowOnlyWidget.h"

#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/GUI/RecursiveGraphics.h"
#include "Platform/Styles.h"
#include "tests/Mirren/Graphics/GraphicsTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Mirren::GUI
{
namespace LightWidgetPaintingTestLocal
{

using Core::C2DPoint;
using Core::C2DRectangle;
using Core::C2DSize;
using Core::CColor;
using Graphics::Testing::CImageTarget;

// A colour fill that counts its drawings, keeps the clip it was drawn with and the scale it was
// given, and says it is transparent when asked to.
class CCountingColorDrawer final : public Graphics::CColorDrawer
{
public:
    // The transparency flag is kept apart from the colour, so a solid blue drawer can still report
    // itself transparent, and a test can separate what is painted from what is promised to the
    // parent.
    CCountingColorDrawer(const CColor& color, bool isHit, bool isTransparent)
        : CColorDrawer(color, isHit), isTransparent(isTransparent)
    {
    }

    // The counter and the clip are taken before the base class fills, so they describe the surface
    // as the widget tree handed it over. A second drawing overwrites lastClip, while draws keeps
    // adding up.
    void Draw(Graphics::IDrawSurface& surface) override
    {
        ++draws;
        lastClip = surface.GetClipping().GetClipExtents();
        CColorDrawer::Draw(surface);
    }
    bool IsTransparent() override { return isTransparent; }
    // The value is recorded and not passed to CColorDrawer. Repeated equal values are kept too, so
    // {1.5, 1.5} shows that the scale was handed out twice.
    void SetScaleFactor(double scale) override { scales.push_back(scale); }

    int draws = 0;
    // Holds nothing of use until draws is above zero.
    Geometry::Rectangle<double> lastClip;
    std::vector<double> scales;

private:
    bool isTransparent;
};

// The defaults describe an opaque fill that takes hits. Tests fill this by position, {isHit,
// isTransparent}, so swapping the two fields would silently change what they check.
struct CPaintOptions
{
    bool isHit = true;
    bool isTransparent = false;
};

class CPaintWidget final : public CLightWidget
{
public:
    CPaintWidget(const CColor& color, C2DSize size, CPaintOptions options = {})
        : graphics(color, options.isHit, options.isTransparent)
    {
        // graphics is a member and exists only once the CLightWidget base is built, so sizing and
        // connecting it have to wait for this constructor body.
        graphics.SetSize(size);
        ConnectGraphics();
    }

    using CLightWidget::GetGraphics;
    // This override would hide other GetGraphics overloads of the base, hence the
    // using-declaration above. The pointer leads to a member: it lives as long as the widget and
    // must not be deleted.
    Graphics::I2DGraphics* GetGraphics() override { return &graphics; }

    // The size of the offscreen bitmap; 0 x 0 while there is none.
    C2DSize GetCacheSize()
    {
        // The cast is to a reference, so a painter of another type throws std::bad_cast and fails
        // the test instead of yielding a wrong size.
        return dynamic_cast<CRecursiveGraphics&>(*GetRecursiveGraphics()).GetCacheSize();
    }
    // Paints the subtree onto the target, its top-left corner at the target's.
    void PaintOnto(CImageTarget& target) { GetRecursiveGraphics()->Draw(*target.surface); }

    // Public so that tests can read the counters directly and change the colour in the middle of a
    // test.
    CCountingColorDrawer graphics;
};

const CColor kWhite{255, 255, 255};
const CColor kRed{255, 0, 0};
const CColor kGreen{0, 255, 0};
const CColor kBlue{0, 0, 255};

// 0xAARRGGBB of opaque colours.
constexpr std::uint32_t kWhitePixel = 0xFFFFFFFFu;
constexpr std::uint32_t kRedPixel = 0xFFFF0000u;
constexpr std::uint32_t kGreenPixel = 0xFF00FF00u;
constexpr std::uint32_t kBluePixel = 0xFF0000FFu;

// Fills the whole target with white, so that translucent drawing shows.
void FillWhite(CImageTarget& target)
{
    cairo_t* const context = target.Context();
    // Saving and restoring keeps the white source from staying set on the context for later
    // drawing. cairo_paint covers the whole clip region, so no size is needed here.
    cairo_save(context);
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    cairo_restore(context);
}

// Each channel of two pixels within tolerance.
bool IsNear(std::uint32_t a, std::uint32_t b, int tolerance = 2)
{
    // Shifts 0, 8, 16 and 24 take blue, green, red and alpha in turn, so a difference in alpha
    // counts as well.
    for (int shift = 0; shift < 32; shift += 8)
    {
        // Both channels become int before the subtraction. Unsigned, 0x7F - 0x80 would wrap to a
        // huge number and fail the tolerance check although the channels differ by one.
        const int difference = static_cast<int>((a >> shift) & 0xFFu) -
            static_cast<int>((b >> shift) & 0xFFu);
        // The bound is inclusive: with tolerance 2, 0x80 matches 0x7E but not 0x7D.
        if (difference > tolerance || difference < -tolerance)
            return false;
    }
    return true;
}

// A child under reduced opacity and buffering are both reasons for an offscreen bitmap. Opacity
// zero has to win over either of them and over both together.
TEST(LightWidgetPaintingTest, OpacityZeroPaintsNothingAndMakesNoBitmap)
{
    const struct
    {
        bool hasChild;
        bool isBuffered;
    } kCases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "child " << c.hasChild << ", buffered " << c.isBuffered);
        CPaintWidget widget(kRed, C2DSize(10, 10));
        CPaintWidget child(kBlue, C2DSize(5, 5));
        if (c.hasChild)
            widget.AddChild(&child, 0, nullptr);
        widget.SetBuffered(c.isBuffered);
        widget.SetOpacity(0.0f);
        CImageTarget target(10, 10);
        FillWhite(target);

        widget.PaintOnto(target);

        EXPECT_EQ(widget.GetCacheSize(), C2DSize());
        // Pixel (2, 2) lies inside the widget and inside the 5 x 5 child, so a drawing of either
        // would show here.
        EXPECT_EQ(target.Pixel(2, 2), kWhitePixel);
        EXPECT_EQ(child.graphics.draws, 0);
        // The child is declared after the widget and is therefore destroyed first; detaching it
        // keeps a dead child out of the widget's list. Where it was not added, the call finds
        // nothing to remove.
        widget.RemoveChild(&child);
    }
}

TEST(LightWidgetPaintingTest, BufferedBitmapIsSizedInDevicePixels)
{
    const struct
    {
        C2DSize size;
        double deviceScale;
        // Size times device scale, rounded for each axis: 10 x 6 at 2.0 gives 20 x 12. When one
        // axis comes to zero the result is 0 x 0, so a 0 x 10 widget does not report 0 x 10.
        C2DSize bitmap;
    } kCases[] = {
        {{10, 10}, 1.0, {10, 10}},
        {{10, 10}, 1.5, {15, 15}},
        {{10, 10}, 1.25, {13, 13}}, // 12.5 rounds away from zero
        {{10, 6}, 2.0, {20, 12}},
        {{1, 1}, 0.4, {0, 0}},      // rounds to nothing: no bitmap, nothing painted
        {{0, 10}, 1.0, {0, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.size.width << " x " << c.size.height << " at "
                                        << c.deviceScale);
        CPaintWidget widget(kRed, c.size);
        widget.SetBuffered(true);
        // Larger than the biggest bitmap, 20 x 12, so that the pixel just past the bitmap's corner
        // still exists in the target.
        CImageTarget target(40, 40);
        FillWhite(target);
        // From here on the widget's units and the target's pixels differ. Pixel is given bitmap
        // sizes below, so it is read in device pixels.
        cairo_surface_set_device_scale(target.image, c.deviceScale, c.deviceScale);

        widget.PaintOnto(target);

        EXPECT_EQ(widget.GetCacheSize(), c.bitmap);
        const bool isPainted = c.bitmap.width > 0 && c.bitmap.height > 0;
        EXPECT_EQ(target.Pixel(0, 0), isPainted ? kRedPixel : kWhitePixel);
        // The bitmap covers the widget's area exactly, not a pixel more.
        if (isPainted)
        {
            // Indices start at zero: a 13 x 13 bitmap ends at pixel (12, 12), and (13, 13) is the
            // first one diagonally outside.
            EXPECT_EQ(target.Pixel(c.bitmap.width, c.bitmap.height), kWhitePixel);
        }
        // Switching buffering off has to release the bitmap at once, without waiting for another
        // paint.
        widget.SetBuffered(false);
        EXPECT_EQ(widget.GetCacheSize(), C2DSize());
    }
}

// The fraction in the scale decides, not where the edge falls. The child's left edge at 10 lands
// on whole pixel 15 at scale 1.5 and on 12.5 at 1.25, yet in both cases the parent is expected to
// draw its full width.
TEST(LightWidgetPaintingTest, FractionalDeviceScaleDropsTheCutOutOfOpaqueChildren)
{
    const struct
    {
        double deviceScale;
        // Measured in widget units: at scale 2.0 the width is 10 although it spans 20 device
        // pixels.
        double parentClipWidth;
    } kCases[] = {{1.0, 10.0}, {2.0, 10.0}, {1.5, 20.0}, {1.25, 20.0}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.deviceScale);
        CPaintWidget parent(kRed, C2DSize(20, 20));
        CPaintWidget child(kBlue, C2DSize(10, 20));
        // The child covers x from 10 to 20, the parent's right half. With the cut-out the parent
        // keeps a width of 10, without it 20.
        child.SetPosition(C2DPoint(10, 0));
        parent.AddChild(&child, 0, nullptr);
        CImageTarget target(40, 40);
        cairo_surface_set_device_scale(target.image, c.deviceScale, c.deviceScale);

        parent.PaintOnto(target);

        EXPECT_EQ(parent.graphics.draws, 1);
        EXPECT_DOUBLE_EQ(parent.graphics.lastClip.size.x, c.parentClipWidth);
        // The child is drawn once either way; without the cut-out it simply paints over the
        // parent's red.
        EXPECT_EQ(child.graphics.draws, 1);
        parent.RemoveChild(&child);
    }
}

// A lone widget can blend its single drawing straight onto the target. With a child the subtree
// has to be composed first and blended as one picture, which is what the 10 x 10 bitmap shows.
TEST(LightWidgetPaintingTest, BlendModeGroupsTheSubtreeOnlyWithChildren)
{
    for (const bool hasChild : {false, true})
    {
        SCOPED_TRACE(hasChild);
        CPaintWidget widget(kRed, C2DSize(10, 10));
        CPaintWidget child(kBlue, C2DSize(4, 4));
        if (hasChild)
            widget.AddChild(&child, 0, nullptr);
        widget.SetBlendMode(Graphics::kDrawOpMultiply);
        CImageTarget target(10, 10);
        FillWhite(target);

        widget.PaintOnto(target);

        EXPECT_EQ(widget.GetCacheSize(), hasChild ? C2DSize(10, 10) : C2DSize());
        EXPECT_EQ(widget.graphics.draws, 1);
        // Multiplied onto white, each colour stays itself.
        EXPECT_EQ(target.Pixel(8, 8), kRedPixel);
        // Blended one by one, the blue child would be multiplied onto the red already there and
        // come out black. Blue here proves that the child covered the red inside the group.
        EXPECT_EQ(target.Pixel(1, 1), hasChild ? kBluePixel : kRedPixel);
        widget.RemoveChild(&child);
    }
}

// The child covers the parent completely, so a cut-out leaves the parent nothing to draw and its
// count stays 0. Each of the other rows takes away one condition for the cut-out, and the parent
// has to draw.
TEST(LightWidgetPaintingTest, OnlyAnOpaqueChildHidesItsParentsDrawing)
{
    const struct
    {
        const char* name;
        float opacity;
        int blendMode;
        bool isTransparent;
        int parentDraws;
        // Half of blue over red leaves 0x80 in both channels, 0xFF800080. Multiplying blue by red
        // leaves zero in all three colours, hence opaque black.
        std::uint32_t pixel;
    } kCases[] = {
        {"opaque", 1.0f, Graphics::kDrawOpOver, false, 0, kBluePixel},
        {"half opacity", 0.5f, Graphics::kDrawOpOver, false, 1, 0xFF800080u},
        {"transparent graphics", 1.0f, Graphics::kDrawOpOver, true, 1, kBluePixel},
        {"blended", 1.0f, Graphics::kDrawOpMultiply, false, 1, 0xFF000000u},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CPaintWidget parent(kRed, C2DSize(20, 20));
        CPaintWidget child(kBlue, C2DSize(20, 20), {true, c.isTransparent});
        child.SetOpacity(c.opacity);
        child.SetBlendMode(c.blendMode);
        parent.AddChild(&child, 0, nullptr);
        CImageTarget target(20, 20);

        parent.PaintOnto(target);

        // The transparent row ends in the same blue pixel as the opaque one, because the drawer
        // still fills solid. The draw count alone tells the two apart.
        EXPECT_EQ(parent.graphics.draws, c.parentDraws);
        EXPECT_EQ(child.graphics.draws, 1);
        // The tolerance absorbs the rounding of half opacity, where 127.5 may be stored as 0x7F or
        // 0x80.
        EXPECT_TRUE(IsNear(target.Pixel(10, 10), c.pixel)) << std::hex << target.Pixel(10, 10);
        parent.RemoveChild(&child);
    }
}

TEST(LightWidgetPaintingTest, CoveredPartsOfAGrandchildAreCutThroughATransparentChild)
{
    // The child draws nothing opaque itself; its own opaque child still hides the parent.
    CPaintWidget parent(kRed, C2DSize(20, 20));
    // Reports itself transparent, so its 20 x 20 area must not be cut out of the parent. If it
    // were, the parent would have nothing left to draw.
    CPaintWidget frame(kGreen, C2DSize(20, 20), {true, true});
    // Covers the upper half, y from 0 to 10. The parent is left with y from 10 to 20, which the
    // clip's origin and height below confirm.
    CPaintWidget cover(kBlue, C2DSize(20, 10));
    frame.AddChild(&cover, 0, nullptr);
    parent.AddChild(&frame, 0, nullptr);
    CImageTarget target(20, 20);

    parent.PaintOnto(target);

    EXPECT_EQ(parent.graphics.draws, 1);
    EXPECT_DOUBLE_EQ(parent.graphics.lastClip.origin.y, 10.0);
    EXPECT_DOUBLE_EQ(parent.graphics.lastClip.size.y, 10.0);
    frame.RemoveChild(&cover);
    parent.RemoveChild(&frame);
}

// Three levels are needed: the root repaints, the middle widget holds the bitmap, and the
// innermost one shows whether a change deep inside reaches that bitmap.
TEST(LightWidgetPaintingTest, BufferedWidgetRepaintsFromItsCacheUntilItsContentChanges)
{
    CPaintWidget root(kWhite, C2DSize(40, 40));
    CPaintWidget buffered(kRed, C2DSize(10, 10));
    CPaintWidget inner(kBlue, C2DSize(4, 4));
    buffered.SetBuffered(true);
    buffered.AddChild(&inner, 0, nullptr);
    root.AddChild(&buffered, 0, nullptr);
    {
        CImageTarget target(40, 40);
        root.PaintOnto(target);
        EXPECT_EQ(buffered.graphics.draws, 1);
        EXPECT_EQ(inner.graphics.draws, 1);
    }

    // Moving it and changing its opacity repaint the bitmap as it is.
    buffered.SetPosition(C2DPoint(20, 20));
    buffered.SetOpacity(0.5f);
    buffered.SetOpacity(1.0f);
    {
        CImageTarget target(40, 40);
        root.PaintOnto(target);
        EXPECT_EQ(buffered.graphics.draws, 1);
        EXPECT_EQ(inner.graphics.draws, 1);
        // The widget now covers 20 to 30. Pixel (27, 27) is its local (7, 7), outside the 4 x 4
        // child, and (21, 21) is local (1, 1), inside it. Pixel (5, 5) belongs to the old place
        // and shows the root again.
        EXPECT_EQ(target.Pixel(27, 27), kRedPixel);
        EXPECT_EQ(target.Pixel(21, 21), kBluePixel);
        EXPECT_EQ(target.Pixel(5, 5), kWhitePixel);
    }

    // A change inside the subtree redraws the bitmap.
    inner.graphics.SetColor(kGreen);
    {
        CImageTarget target(40, 40);
        root.PaintOnto(target);
        // The red fill is counted again although only the child changed: the subtree is redrawn,
        // not the child alone.
        EXPECT_EQ(buffered.graphics.draws, 2);
        EXPECT_EQ(inner.graphics.draws, 2);
        EXPECT_EQ(target.Pixel(21, 21), kGreenPixel);
    }
    buffered.RemoveChild(&inner);
    root.RemoveChild(&buffered);
}

// Opacity with a child needs a group even without SetBuffered, but the group's content is not
// kept: the draw count follows the number of paints.
TEST(LightWidgetPaintingTest, UnbufferedGroupIsDrawnAgainAtEveryPaint)
{
    CPaintWidget widget(kRed, C2DSize(10, 10));
    CPaintWidget child(kBlue, C2DSize(4, 4));
    widget.AddChild(&child, 0, nullptr);
    widget.SetOpacity(0.5f);
    for (int paint = 1; paint <= 2; ++paint)
    {
        CImageTarget target(10, 10);
        FillWhite(target);
        widget.PaintOnto(target);
        EXPECT_EQ(widget.graphics.draws, paint);
        // Half red over white, and the child through the same group: no red shows under it.
        EXPECT_TRUE(IsNear(target.Pixel(8, 8), 0xFFFF7F7Fu)) << std::hex << target.Pixel(8, 8);
        // Half blue over white gives 0xFF7F7FFF. Had opacity been applied to each widget by
        // itself, blue would lie over the pink already there and give about 0xFF7F3FBF.
        EXPECT_TRUE(IsNear(target.Pixel(1, 1), 0xFF7F7FFFu)) << std::hex << target.Pixel(1, 1);
    }
    widget.RemoveChild(&child);
}

TEST(LightWidgetPaintingTest, HitTestAsksTheGraphicsThenEachChild)
{
    // The parent's own graphics refuse hits, so a positive answer can come only from the child.
    CPaintWidget parent(kRed, C2DSize(40, 40), {false, false});
    CPaintWidget child(kBlue, C2DSize(10, 10), {true, false});
    child.SetPosition(C2DPoint(20, 20));
    // Taken once and used across the changes below, so the painter must look at the current child
    // list at each hit test.
    Graphics::I2DGraphics& painter = *parent.GetRecursiveGraphics();

    EXPECT_FALSE(painter.HitTest(C2DPoint(25, 25)));
    parent.AddChild(&child, 0, nullptr);
    // The child spans 20 to 30 on both axes, so the point is (5, 5) in its own coordinates.
    EXPECT_TRUE(painter.HitTest(C2DPoint(25, 25)));
    // Visibility is not asked here: which widget gets input is the host's search.
    child.SetVisible(false);
    EXPECT_TRUE(painter.HitTest(C2DPoint(25, 25)));
    parent.RemoveChild(&child);
}

// The return value tells the caller whether the widget took over the opacity. An unbuffered widget
// with a child refuses, and its own opacity must then stay 1.
TEST(LightWidgetPaintingTest, OfferedOpacityIsTakenOnlyWhereTheSubtreeCanApplyIt)
{
    const struct
    {
        bool hasChild;
        bool isBuffered;
        bool isTaken;
    } kCases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "child " << c.hasChild << ", buffered " << c.isBuffered);
        CPaintWidget widget(kRed, C2DSize(10, 10));
        CPaintWidget child(kBlue, C2DSize(4, 4));
        if (c.hasChild)
            widget.AddChild(&child, 0, nullptr);
        widget.SetBuffered(c.isBuffered);
        EXPECT_EQ(widget.GetRecursiveGraphics()->SetOpacity(0.25), c.isTaken);
        EXPECT_FLOAT_EQ(widget.GetOpacity(), c.isTaken ? 0.25f : 1.0f);
        widget.RemoveChild(&child);
    }
}

class LightWidgetScaleTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        window = MakeWindow(Platform::Style::OverlappedWindow, Platform::kNoWindow, 0, 0, 200, 100);
        host = std::make_unique<Testing::CWindowOnlyWidget>(window);
        // Set before a widget joins. A value other than 1 shows that the scale really came from
        // the host.
        host->scaleFactor = 1.5;
    }

    void TearDown() override
    {
        // The reverse of SetUp: the host refers to the window, so it goes before the base class
        // tears down.
        host.reset();
        CGuiTest::TearDown();
    }

    Platform::WindowHandle window{};
    std::unique_ptr<Testing::CWindowOnlyWidget> host;
};

TEST_F(LightWidgetScaleTest, JoiningAWindowGivesItsScaleToTheWholeSubtree)
{
    CPaintWidget root(kWhite, C2DSize(40, 40));
    CPaintWidget child(kRed, C2DSize(10, 10));
    CPaintWidget grandchild(kBlue, C2DSize(4, 4));
    // Joined before there is a host, so the scale later has to travel two levels down to reach the
    // grandchild.
    child.AddChild(&grandchild, 0, nullptr);
    // No window yet: nothing to take a scale from.
    root.AddChild(&child, 0, nullptr);
    EXPECT_TRUE(grandchild.graphics.scales.empty());

    root.SetHost(host.get(), nullptr);
    EXPECT_EQ(root.graphics.scales, std::vector<double>{1.5});
    EXPECT_EQ(grandchild.graphics.scales, std::vector<double>{1.5});

    // Joining a tree in the same window again changes nothing; a subtree coming from outside
    // the window takes its scale.
    child.SetParent(nullptr, 0, nullptr);
    // Detached first, the child comes from outside the window, so its subtree is given the scale a
    // second time. The remove and add below take the same path and make it three.
    child.SetParent(&root, 0, nullptr);
    EXPECT_EQ(grandchild.graphics.scales, (std::vector<double>{1.5, 1.5}));
    root.RemoveChild(&child);
    root.AddChild(&child, 0, nullptr);
    EXPECT_EQ(grandchild.graphics.scales, (std::vector<double>{1.5, 1.5, 1.5}));
    CPaintWidget sibling(kGreen, C2DSize(4, 4));
    root.AddChild(&sibling, 0, nullptr);
    // Goes straight from the root to the sibling without leaving the window, so the count stays at
    // three.
    child.SetParent(&sibling, 0, nullptr);
    EXPECT_EQ(grandchild.graphics.scales.size(), 3u);

    root.SetHost(nullptr, nullptr);
    // Losing the host hands out no scale; the one entry is from joining.
    EXPECT_EQ(root.graphics.scales.size(), 1u);
    sibling.RemoveChild(&child);
    root.RemoveChild(&sibling);
    child.RemoveChild(&grandchild);
}

// A root filling the picture in white with, from the bottom: an opaque red square; a blue one at
// half opacity over it; a buffered group at half opacity (green with a red child); a group
// multiplied onto what lies below (yellow with a blue child, over the red square's edge); and a
// hidden widget that must not show.
class CReferenceTree
{
public:
    CReferenceTree()
    {
        red.SetPosition(C2DPoint(4, 4));
        halfBlue.SetPosition(C2DPoint(14, 14));
        halfBlue.SetOpacity(0.5f);
        group.SetPosition(C2DPoint(40, 6));
        group.SetBuffered(true);
        group.SetOpacity(0.5f);
        groupChild.SetPosition(C2DPoint(4, 4));
        group.AddChild(&groupChild, 0, nullptr);
        // Covers x 16 to 30 and y 2 to 12. Yellow stays yellow over white and turns red over the
        // red square. The blue child, at 19 to 24 by 5 to 10, lies wholly over the red and comes
        // out black.
        multiplied.SetPosition(C2DPoint(16, 2));
        multiplied.SetBlendMode(Graphics::kDrawOpMultiply);
        multipliedChild.SetPosition(C2DPoint(3, 3));
        multiplied.AddChild(&multipliedChild, 0, nullptr);
        // A strip over the bottom ten rows, above everything else in the list, so it would be
        // plain to see if painted.
        hidden.SetPosition(C2DPoint(0, 30));
        hidden.SetVisible(false);
        // The order of this list is the stacking order: a null anchor appends, and later children
        // are painted over earlier ones.
        for (CPaintWidget* child : {&red, &halfBlue, &group, &multiplied, &hidden})
            root.AddChild(child, 0, nullptr);
    }
    // Members are destroyed in reverse order, the root last. Detaching here keeps the lists of the
    // root and both groups from holding destroyed children.
    ~CReferenceTree()
    {
        group.RemoveChild(&groupChild);
        multiplied.RemoveChild(&multipliedChild);
        for (CPaintWidget* child : {&red, &halfBlue, &group, &multiplied, &hidden})
            root.RemoveChild(child);
    }
    // The child lists point at this object's own members, so a copy could not simply take them
    // over.
    CReferenceTree(const CReferenceTree&) = delete;
    CReferenceTree& operator=(const CReferenceTree&) = delete;

    CPaintWidget root{kWhite, C2DSize(64, 40)};
    CPaintWidget red{kRed, C2DSize(20, 20)};
    CPaintWidget halfBlue{kBlue, C2DSize(20, 20)};
    CPaintWidget group{kGreen, C2DSize(16, 16)};
    CPaintWidget groupChild{kRed, C2DSize(8, 8)};
    CPaintWidget multiplied{CColor{255, 255, 0}, C2DSize(14, 10)};
    CPaintWidget multipliedChild{kBlue, C2DSize(5, 5)};
    CPaintWidget hidden{kBlue, C2DSize(64, 10)};
};

TEST(LightWidgetPaintingTest, TreeMatchesItsReferencePictures)
{
    const struct
    {
        double deviceScale;
        const char* reference;
    } kCases[] = {
        {1.0, "gui/light-widget-tree.png"},
        {1.5, "gui/light-widget-tree-scale-1.5.png"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        CReferenceTree tree;
        // 64 and 40 times 1.5 are exactly 96 and 60, so the truncating casts lose nothing.
        CImageTarget target(static_cast<int>(64 * c.deviceScale),
                            static_cast<int>(40 * c.deviceScale));
        cairo_surface_set_device_scale(target.image, c.deviceScale, c.deviceScale);
        tree.root.PaintOnto(target);
        // The group is the one buffered widget here: 16 units make 16 pixels at scale 1.0 and 24
        // at 1.5.
        const int groupPixels = static_cast<int>(16 * c.deviceScale);
        EXPECT_EQ(tree.group.GetCacheSize(), C2DSize(groupPixels, groupPixels));
        EXPECT_TRUE(Corvex::Testing::MatchesReference(target.image, c.reference));
    }
}

} // namespace LightWidgetPaintingTestLocal
} // namespace Mirren::GUI
