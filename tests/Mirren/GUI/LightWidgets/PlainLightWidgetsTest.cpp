// The plain light widgets on the headless desktop: the graphics widget's ownership of its drawer
// and its null drawer, the text widget's background, fitting and empty text, the bitmap widget's
// three ways of drawing, each against a reference image.
#include "Mirren/GUI/LightWidgets/BitmapLightWidget.h"
#include "Mirren/GUI/LightWidgets/GraphicsLightWidget.h"
#include "Mirren/GUI/LightWidgets/TextLightWidget.h"

#include "Mirren/Core/Color.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Graphics/ColorDrawer.h"
#include "Mirren/Graphics/DrawSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Mirren/Graphics/SharedBitmapResource.h"
#include "Mirren/GUI/Events.h"
#include "Mirren/GUI/WindowAttributes.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/LightWidgetHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::GUI::LightWidgets
{
namespace
{

using Core::C2DPoint;
using Core::C2DSize;
using Core::CColor;
using Corvex::Testing::CLightWidgetHarness;
using Corvex::Testing::MatchesReference;
using Corvex::Testing::ReadImageWord;

// Text is compared within a small tolerance, as the rasteriser's edges may move by a shade.
const Corvex::Testing::CImageTolerance kTextTolerance{8, 0.002};

// A colour fill that reports its deletion.
class CWatchedDrawer final : public Graphics::CColorDrawer
{
public:
    // The drawer keeps a reference to the flag, not a copy, and writes to it when it dies. The
    // flag must therefore be declared before the drawer, as both tests here do, so that it is
    // still there for the destructor.
    explicit CWatchedDrawer(bool& isDeleted)
        : CColorDrawer(CColor(200, 60, 40), true), isDeleted(isDeleted)
    {
    }
    ~CWatchedDrawer() override { isDeleted = true; }

private:
    bool& isDeleted;
};

// Counts the left presses a widget hears.
class CPlainPressCounter final : public Core::TIArgCommand<const IMouseEvent&>
{
public:
    // The event is not looked at: each notification adds one, whatever button or phase it stands
    // for. That is why the test checks for more than zero and not for an exact number.
    void Execute(const IMouseEvent&) override { ++count; }
    int count = 0;
};

// Packs a colour as alpha, red, green, blue from the top byte down, with alpha full, to compare it
// with the words ReadImageWord returns. CColor(150, 170, 190) becomes 0xFF96AABE.
std::uint32_t OpaqueWord(const CColor& color)
{
    return 0xFF000000u | (std::uint32_t{color.red} << 16) | (std::uint32_t{color.green} << 8) |
        color.blue;
}

// A 16 x 12 picture of four plainly different quarters: red, green, blue and yellow.
Graphics::ISharedImageResource* MakeQuarterImage()
{
    auto* const bitmap = new Graphics::CDIBBitmap(C2DSize(16, 12));
    {
        // The block closes the surface before the bitmap is handed to the resource below, so no
        // drawing is still open on it when others begin to use it.
        const std::unique_ptr<Graphics::IDrawSurface> surface(bitmap->OpenDrawSurface());
        const struct
        {
            int x, y;
            double r, g, b;
        } kQuarters[] = {
            {0, 0, 0.9, 0.1, 0.1},
            {8, 0, 0.1, 0.8, 0.2},
            {0, 6, 0.1, 0.2, 0.9},
            {8, 6, 0.9, 0.9, 0.1},
        };
        for (const auto& q : kQuarters)
        {
            surface->GetSource().SetRGB(q.r, q.g, q.b);
            // Any rectangle left in the path would be filled again in the new colour. Each quarter
            // is 8 x 6, half the picture each way, so the last one, starting at 8, 6, ends exactly
            // at 16, 12.
            surface->GetPath().Clear();
            surface->GetPath().Rectangle(q.x, q.y, 8, 6);
            surface->FillPath();
        }
    }
    return new Graphics::CSharedBitmapResource(bitmap, "quarters", {});
}

TEST(GraphicsLightWidgetTest, DeletesItsDrawerOnlyWhenItOwnsIt)
{
    for (const int owned : {0, 1})
    {
        SCOPED_TRACE(owned);
        bool isDeleted = false;
        auto* const drawer = new CWatchedDrawer(isDeleted);
        {
            // The inner block ends the widget's life while the flag can still be read. With 1 the
            // drawer must go with it; with 0 the test still has to delete the drawer itself, which
            // also shows that the flag does work.
            CGraphicsLightWidget widget(drawer, owned);
            EXPECT_EQ(widget.GetGraphics(), drawer);
        }
        EXPECT_EQ(isDeleted, owned == 1);
        if (owned == 0)
        {
            delete drawer;
            EXPECT_TRUE(isDeleted);
        }
    }
}

TEST(GraphicsLightWidgetTest, ABorrowedDrawerNoLongerReachesADeletedWidget)
{
    bool isDeleted = false;
    // The drawer lives on the stack, so the widget has to borrow it: passing 1 as the second
    // argument would make the widget delete an object that was never allocated with new.
    CWatchedDrawer drawer(isDeleted);
    drawer.SetSize({10, 10});
    {
        CGraphicsLightWidget widget(&drawer, 0);
        EXPECT_EQ(widget.GetSize(), (C2DSize{10, 10}));
    }
    // The widget's listeners left the drawer with it: the address checker catches a call into it.
    drawer.SetSize({30, 20});
    drawer.SetColor(CColor(1, 2, 3));
    EXPECT_FALSE(isDeleted);
}

TEST(GraphicsLightWidgetTest, WithoutADrawerItIsEmptyAndClicksGoThrough)
{
    CLightWidgetHarness harness({60, 40});
    ASSERT_TRUE(harness.IsShown());
    CGraphicsLightWidget widget(nullptr, 1);
    EXPECT_EQ(widget.GetGraphics(), nullptr);
    EXPECT_EQ(widget.GetSize(), (C2DSize{0, 0}));
    EXPECT_FALSE(widget.HitTest({0, 0}));
    // The size belongs to the drawer, so with none there is nothing to store it in and the call
    // leaves 0 x 0.
    widget.SetSize({20, 20});
    EXPECT_EQ(widget.GetSize(), (C2DSize{0, 0}));

    // This widget is a local, so it is added with false and taken out again by hand; the other
    // tests add widgets made with new, pass true and never delete them.
    harness.AddWidget(widget, {10, 10}, false);
    CPlainPressCounter rootPresses;
    harness.GetRoot().GetMouseButtonEvents().AddListener(rootPresses);
    // The point is the widget's own origin, so a widget that claimed even its first pixel would
    // keep the click from the root's listener.
    harness.Click({10, 10});
    const auto image = harness.Capture();
    // Listener and widget leave before the checks, because a failing ASSERT returns at once. The
    // locals die in reverse order, counter first and harness last, so the root would otherwise be
    // left pointing at dead objects.
    harness.GetRoot().GetMouseButtonEvents().RemoveListener(rootPresses);
    harness.RemoveWidget(widget);
    // The click reached the background.
    EXPECT_GT(rootPresses.count, 0);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(ReadImageWord(image.get(), 10, 10),
        OpaqueWord(CLightWidgetHarness::kDefaultBackground));
}

TEST(GraphicsLightWidgetTest, AColourFillLooksAsItsReference)
{
    CLightWidgetHarness harness({60, 40});
    ASSERT_TRUE(harness.IsShown());
    auto* const fill = new Graphics::CColorDrawer(CColor(220, 140, 30), true);
    fill->SetSize({30, 16});
    harness.AddWidget(*new CGraphicsLightWidget(fill, 1), {12, 10}, true);
    const auto image = harness.Capture();
    EXPECT_TRUE(MatchesReference(image.get(), "gui/light-widgets/graphics-colour-fill.png"));
}

TEST(TextLightWidgetTest, PaintsItsBackgroundOverItsWholeAreaUnlessTransparent)
{
    const struct
    {
        bool isTransparent;
        const char* reference;
    } kCases[] = {
        {false, "gui/light-widgets/text-opaque.png"},
        {true, "gui/light-widgets/text-transparent.png"},
    };
    const CColor window = GetSystemColor(1);
    // Light enough for the black text to show through a transparent widget.
    constexpr CColor kBackdrop(150, 170, 190);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        CLightWidgetHarness harness({100, 40}, kBackdrop);
        ASSERT_TRUE(harness.IsShown());
        // The first argument makes the widget transparent, the second makes it fit its text.
        // Fitting is off here, as it would replace the 80 x 24 size that the corner points below
        // rely on.
        auto* const widget = new CTextLightWidget(c.isTransparent, false);
        widget->SetSize({80, 24});
        widget->GetText().SetValue("Gain");
        harness.AddWidget(*widget, {10, 8}, true);
        const auto image = harness.Capture();
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(MatchesReference(image.get(), c.reference, kTextTolerance));
        // The widget's corners show the window colour, or what lies behind.
        const std::uint32_t corner = OpaqueWord(c.isTransparent ? kBackdrop : window);
        // An 80 x 24 widget at 10, 8 ends at pixel 89 (10 + 80 - 1) and 31 (8 + 24 - 1). Corners
        // hold no letters, so they are compared exactly, without the text tolerance.
        for (const C2DPoint at :
            {C2DPoint(10, 8), C2DPoint(89, 8), C2DPoint(10, 31), C2DPoint(89, 31)})
            EXPECT_EQ(ReadImageWord(image.get(), at.x, at.y), corner) << at.x << ", " << at.y;
    }
}

TEST(TextLightWidgetTest, AnEmptyTextDrawsOnlyTheBackground)
{
    CLightWidgetHarness harness({60, 40});
    ASSERT_TRUE(harness.IsShown());
    auto* const widget = new CTextLightWidget(false, false);
    widget->SetSize({40, 20});
    harness.AddWidget(*widget, {10, 10}, true);
    const auto image = harness.Capture();
    ASSERT_NE(image, nullptr);
    const std::uint32_t window = OpaqueWord(GetSystemColor(1));
    int otherPixels = 0;
    // Visits the 40 x 20 pixels from 10, 10 to 49, 29 and adds up the misses, so a wrong fill
    // gives one failure with a count instead of up to 800 failures.
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 50; ++x)
            otherPixels += ReadImageWord(image.get(), x, y) != window ? 1 : 0;
    EXPECT_EQ(otherPixels, 0);
}

TEST(TextLightWidgetTest, FittingToTheTextResizesAtEachChangeElseTheSizeStays)
{
    CTextLightWidget fitted(true, true);
    CTextLightWidget fixed(true, false);
    fixed.SetSize({50, 20});
    fitted.GetText().SetValue("Mix");
    fixed.GetText().SetValue("Mix");
    // Kept as a copy, for two later checks: the longer text must be wider but no taller, and going
    // back to the short text must shrink the widget to exactly this size.
    const C2DSize shortSize = fitted.GetSize();
    EXPECT_GT(shortSize.width, 0);
    EXPECT_GT(shortSize.height, 0);

    fitted.GetText().SetValue("Frequency band");
    fixed.GetText().SetValue("Frequency band");
    EXPECT_GT(fitted.GetSize().width, shortSize.width);
    EXPECT_EQ(fitted.GetSize().height, shortSize.height);
    EXPECT_EQ(fixed.GetSize(), (C2DSize{50, 20}));

    fitted.GetText().SetValue("Mix");
    EXPECT_EQ(fitted.GetSize(), shortSize);
}

TEST(TextLightWidgetTest, ATextChangeRedrawsTheWidgetInItsWindow)
{
    CLightWidgetHarness harness({100, 40});
    ASSERT_TRUE(harness.IsShown());
    auto* const widget = new CTextLightWidget(false, false);
    widget->SetSize({60, 20});
    harness.AddWidget(*widget, {20, 10}, true);
    // Adding the widget leaves areas to paint. Painting them first, and asserting that nothing
    // remains, makes sure that the area found below comes from the text change alone.
    harness.Paint();
    ASSERT_EQ(harness.GetInvalidArea(), (Platform::CRect{}));
    widget->GetText().SetValue("Pan");
    // The edges are left, top, right and bottom: 20 + 60 = 80 and 10 + 20 = 30. The whole widget
    // is redrawn, not just the part under the letters.
    EXPECT_EQ(harness.GetInvalidArea(), (Platform::CRect{20, 10, 80, 30}));
}

TEST(BitmapLightWidgetTest, DrawsItsImageAsIsTiledAndStretched)
{
    const struct
    {
        int mode;
        bool fitsImage;
        const char* reference;
    } kCases[] = {
        {Graphics::CImageGraphics::kNaturalSize, true, "gui/light-widgets/bitmap-as-is.png"},
        {Graphics::CImageGraphics::kTile, false, "gui/light-widgets/bitmap-repeat.png"},
        {Graphics::CImageGraphics::kStretch, false, "gui/light-widgets/bitmap-stretch.png"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.reference);
        CLightWidgetHarness harness({64, 48});
        ASSERT_TRUE(harness.IsShown());
        auto* const widget = new CBitmapLightWidget();
        Graphics::CImageGraphics& drawer = widget->GetImageDrawer();
        ASSERT_TRUE(drawer.SetImage(MakeQuarterImage(), nullptr));
        drawer.SetMode(c.mode);
        // As is, the drawer takes the picture's 16 x 12. The other two modes get 40 x 30, 2.5
        // times the picture each way, so the tiles are cut at the right and bottom edges and the
        // stretched picture is visibly larger.
        if (c.fitsImage)
            drawer.FitSizeToImage();
        else
            widget->SetSize({40, 30});
        harness.AddWidget(*widget, {8, 6}, true);
        // In the first case just the drawer was resized, so this also shows that the widget's size
        // follows its drawer.
        EXPECT_EQ(widget->GetSize(), c.fitsImage ? C2DSize(16, 12) : C2DSize(40, 30));
        const auto image = harness.Capture();
        EXPECT_TRUE(MatchesReference(image.get(), c.reference));
    }
}

} // namespace
} // namespace Mirren::GUI::LightWidgets
