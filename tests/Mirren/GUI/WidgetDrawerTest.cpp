// The widget drawers: one widget drawn with its opacity (directly or through an offscreen
// blended over the target), and a widget's whole window tree drawn into a surface, skipping the
// hidden children and those outside their parent.
#include "Mirren/GUI/RecursiveWidgetDrawer.h"
#include "Mirren/GUI/WidgetDrawer.h"
#include "Mirren/GUI/WindowedWidgetBase.h"
#include "Mirren/Graphics/AdaptedCairoSurface.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Platform/Brush.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/DeviceContext.h"
#include "Platform/Drawing.h"
#include "Platform/Gdi.h"
#include "Platform/Messages.h"
#include "Platform/Styles.h"

#include "GuiTestSupport.h"
#include "tests/Support/ImageCompare.h"

#include <cairo.h>

#include <cstring>
#include <map>
#include <memory>

namespace Mirren::GUI
{
namespace
{

constexpr std::uint32_t kChildStyle = Platform::Style::Child | Platform::Style::Visible;

// A widget over a test window; its content is the window's own printing unless fill is set, in
// which case it fills the context with that brush and records the context it was given.
class CDrawnWidget final : public CWidgetBase
{
public:
    using CWidgetBase::AttachWindow;

    void SetPaintOnEraseBackground(bool) override {}
    void SetBufferingMode(int) override {}
    void PaintContent(Platform::DcHandle dc) override
    {
        paintedInto.push_back(dc);
        if (fill == 0)
        {
            CWidgetBase::PaintContent(dc);
            return;
        }
        Platform::CRect all{0, 0, 1000, 1000};
        Platform::FillRect(dc, all, fill);
    }
    bool PassOpacityToGraphics() override { return isOpacityPassed; }

    std::uintptr_t fill = 0;
    bool isOpacityPassed = false;
    std::vector<Platform::DcHandle> paintedInto;
};

// A 32-bit bitmap selected into a memory context, with a surface over that context.
class CBitmapTarget
{
public:
    CBitmapTarget(int width, int height) : bitmap({width, height}, 32)
    {
        bitmap.Clear();
        dc = Platform::CreateCompatibleDC(Platform::DcHandle{});
        previous = Platform::SelectObject(dc, bitmap.GetNativeHandle());
    }
    ~CBitmapTarget()
    {
        Platform::SelectObject(dc, previous);
        Platform::DeleteDC(dc);
    }

    // The pixel as 0xAARRGGBB, premultiplied.
    std::uint32_t Pixel(int x, int y) const
    {
        std::uint32_t word = 0;
        const auto* bits = static_cast<const std::uint8_t*>(bitmap.GetBits());
        std::memcpy(&word, bits + (y * bitmap.GetSize().width + x) * 4, 4);
        return word;
    }

    Graphics::CDIBBitmap bitmap;
    Platform::DcHandle dc{};
    Platform::GdiHandle previous{};
};

std::uintptr_t BrushOf(std::uint32_t colorRef)
{
    return static_cast<std::uintptr_t>(Platform::CreateSolidBrush(colorRef));
}

// Every colour channel of a pixel within tolerance of the expected one.
::testing::AssertionResult IsNear(std::uint32_t actual, std::uint32_t expected, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance)
            return ::testing::AssertionFailure() << std::hex << actual << " is not " << expected;
    }
    return ::testing::AssertionSuccess();
}

class WidgetDrawerTest : public Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        const Platform::WindowHandle window = MakeWindow(
            Platform::Style::Popup | Platform::Style::Visible, Platform::kNoWindow, 0, 0, 20, 10);
        widget.AttachWindow(window);
        widget.SetVisible(true);
        widget.fill = BrushOf(0x000000FF);
    }

    CDrawnWidget widget;
};

TEST_F(WidgetDrawerTest, OnlyAPartlyTransparentWidgetUsesAnOffscreen)
{
    const struct
    {
        float opacity;
        bool isPassed;
        bool isThroughOffscreen;
    } kCases[] = {
        {1.0f, false, false}, {0.999f, false, false}, {0.998f, false, true},
        {0.5f, false, true},  {0.5f, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.opacity << " passed " << c.isPassed);
        CWidgetDrawer drawer(widget, 0);
        CBitmapTarget target(30, 20);
        widget.SetOpacity(c.opacity);
        widget.isOpacityPassed = c.isPassed;
        widget.paintedInto.clear();
        drawer.Draw(target.dc);
        ASSERT_EQ(widget.paintedInto.size(), 1u);
        EXPECT_EQ(widget.paintedInto[0] != target.dc, c.isThroughOffscreen);
        EXPECT_EQ(drawer.HasOffscreen(), c.isThroughOffscreen);
        // Painted within the widget's size only.
        EXPECT_EQ(target.Pixel(25, 5), 0u);
    }
}

TEST_F(WidgetDrawerTest, TheOffscreenIsBlendedAndFreedAtFullOpacity)
{
    CWidgetDrawer drawer(widget, 0);
    CBitmapTarget target(30, 20);
    const Platform::CRect all{0, 0, 30, 20};
    Platform::FillRect(target.dc, all, BrushOf(0x00FFFFFF));
    widget.SetOpacity(0.5f);
    drawer.Draw(target.dc);
    EXPECT_TRUE(IsNear(target.Pixel(3, 3), 0xFFFF8080u, 2)) << "red at one half over white";
    EXPECT_EQ(target.Pixel(25, 3), 0xFFFFFFFFu);

    // Kept between paints, freed when the widget becomes opaque.
    drawer.Draw(target.dc);
    EXPECT_TRUE(drawer.HasOffscreen());
    widget.SetOpacity(0.75f);
    EXPECT_TRUE(drawer.HasOffscreen());
    widget.SetOpacity(1.0f);
    EXPECT_FALSE(drawer.HasOffscreen());
    drawer.Draw(target.dc);
    EXPECT_FALSE(drawer.HasOffscreen());
    EXPECT_EQ(target.Pixel(3, 3), 0xFFFF0000u);
}

TEST_F(WidgetDrawerTest, AnInvisibleWidgetDrawsNothing)
{
    CWidgetDrawer drawer(widget, 0);
    CBitmapTarget target(30, 20);
    widget.SetVisible(false);
    for (float opacity : {1.0f, 0.5f})
    {
        widget.SetOpacity(opacity);
        drawer.Draw(target.dc);
    }
    EXPECT_TRUE(widget.paintedInto.empty());
    EXPECT_FALSE(drawer.HasOffscreen());
    EXPECT_EQ(target.Pixel(3, 3), 0u);
}

Platform::LResult TransparentProcedure(Platform::WindowHandle window, Platform::MessageId message,
                                       Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::NcHitTest)
        return Platform::HitTest::Transparent;
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WidgetDrawerTest, HitTestsAskTheWindow)
{
    CWidgetDrawer drawer(widget, 0);
    EXPECT_TRUE(drawer.HitTest({5, 5}));

    Platform::CWindowClass transparent;
    transparent.procedure = &TransparentProcedure;
    transparent.module = Platform::GetThisModule();
    transparent.name = "TransparentDrawerTestWindow";
    ASSERT_TRUE(Platform::RegisterClass(transparent));
    CDrawnWidget seeThrough;
    seeThrough.AttachWindow(Platform::CreateWindowEx(
        0, transparent.name, "", Platform::Style::Popup | Platform::Style::Visible, 40, 0, 20, 10,
        Platform::kNoWindow, 0, Platform::GetThisModule(), nullptr));
    CWidgetDrawer seeThroughDrawer(seeThrough, 0);
    EXPECT_FALSE(seeThroughDrawer.HitTest({5, 5}));
    EXPECT_FALSE(CRecursiveWidgetDrawer(seeThrough).HitTest({5, 5}));
    EXPECT_TRUE(CRecursiveWidgetDrawer(widget).HitTest({5, 5}));

    CDrawnWidget windowless;
    CWidgetDrawer windowlessDrawer(windowless, 0);
    EXPECT_FALSE(windowlessDrawer.HitTest({5, 5}));
}

// Counts the print messages each window of its class receives.
std::map<Platform::WindowHandle, int>* printCounts = nullptr;

Platform::LResult CountingProcedure(Platform::WindowHandle window, Platform::MessageId message,
                                    Platform::WParam wParam, Platform::LParam lParam)
{
    if (message == Platform::Msg::Print && printCounts != nullptr)
        ++(*printCounts)[window];
    return Platform::DefWindowProc(window, message, wParam, lParam);
}

// A framework widget W (white, 100 x 80) with foreign children: red A at (10, 10) 30 x 20, blue
// B hidden, red C at (120, 10) outside W, and blue D at (30, 20) 40 x 40 with a red grandchild
// E at (5, 5) 10 x 10. A child made earlier lies above the later ones, so A covers part of D.
TEST_F(WidgetDrawerTest, TheRecursiveDrawerDrawsTheShownTreeInsideItsParents)
{
    std::map<Platform::WindowHandle, int> counts;
    printCounts = &counts;
    const auto registerClass = [](const char* name, std::uint32_t colorRef)
    {
        Platform::CWindowClass windowClass;
        windowClass.procedure = &CountingProcedure;
        windowClass.module = Platform::GetThisModule();
        windowClass.background = BrushOf(colorRef);
        windowClass.name = name;
        return Platform::RegisterClass(windowClass);
    };
    ASSERT_TRUE(registerClass("WhiteDrawerTestWindow", 0x00FFFFFF));
    ASSERT_TRUE(registerClass("RedDrawerTestWindow", 0x000000FF));
    ASSERT_TRUE(registerClass("BlueDrawerTestWindow", 0x00FF0000));
    const auto make = [](const char* className, std::uint32_t style, Platform::WindowHandle parent,
                         int x, int y, int width, int height)
    {
        return Platform::CreateWindowEx(0, className, "", style, x, y, width, height, parent, 0,
                                        Platform::GetThisModule(), nullptr);
    };
    CDrawnWidget root;
    const Platform::WindowHandle w =
        make("WhiteDrawerTestWindow", Platform::Style::Popup | Platform::Style::Visible,
             Platform::kNoWindow, 200, 200, 100, 80);
    root.AttachWindow(w);
    root.SetVisible(true);
    const Platform::WindowHandle a = make("RedDrawerTestWindow", kChildStyle, w, 10, 10, 30, 20);
    const Platform::WindowHandle b =
        make("BlueDrawerTestWindow", Platform::Style::Child, w, 50, 50, 30, 20);
    const Platform::WindowHandle c = make("RedDrawerTestWindow", kChildStyle, w, 120, 10, 30, 20);
    const Platform::WindowHandle d = make("BlueDrawerTestWindow", kChildStyle, w, 30, 20, 40, 40);
    const Platform::WindowHandle e = make("RedDrawerTestWindow", kChildStyle, d, 5, 5, 10, 10);

    CBitmapTarget target(100, 80);
    {
        std::unique_ptr<Graphics::IAdaptedDrawSurface> surface(
            Graphics::CreateAdaptedDrawSurface(target.dc));
        ASSERT_NE(surface, nullptr);
        CRecursiveWidgetDrawer drawer(root);
        drawer.Draw(*surface);
        surface->DetachNativeSurface();
    }
    printCounts = nullptr;

    EXPECT_EQ(root.paintedInto.size(), 1u);
    EXPECT_EQ(counts[a], 1);
    EXPECT_EQ(counts[b], 0) << "hidden";
    EXPECT_EQ(counts[c], 0) << "outside its parent";
    // D prints its children itself, and the drawer draws E again over it.
    EXPECT_EQ(counts[d], 1);
    EXPECT_EQ(counts[e], 2);

    const struct
    {
        int x, y;
        std::uint32_t pixel;
    } kPixels[] = {
        {5, 5, 0xFFFFFFFF},   // W
        {15, 15, 0xFFFF0000}, // A
        {32, 22, 0xFFFF0000}, // A over D
        {50, 40, 0xFF0000FF}, // D
        {42, 32, 0xFFFF0000}, // E in D
        {60, 55, 0xFF0000FF}, // D where B would be
        {90, 15, 0xFFFFFFFF}, // W, not C
    };
    for (const auto& p : kPixels)
        EXPECT_EQ(target.Pixel(p.x, p.y), p.pixel) << p.x << "," << p.y;

    cairo_surface_t* image = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(target.bitmap.GetBits()), CAIRO_FORMAT_ARGB32, 100, 80, 400);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(image, "gui/recursive-widget-drawer.png"));
    cairo_surface_destroy(image);
}

} // namespace
} // namespace Mirren::GUI
