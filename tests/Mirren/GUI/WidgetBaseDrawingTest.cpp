// The windowed widget base's redraws and painting: translucent and (on request) all framework
// children under a redraw, translucent widgets above an invalidation, one queued update for
// synchronous widgets, and painting a foreign window into a draw surface.
#include "Mirren/GUI/WindowedWidgetBase.h"

#include "WidgetBaseTestSupport.h"

#include "Mirren/GUI/Win32ThreadInvokerBase.h"
#include "Mirren/Graphics/AdaptedCairoSurface.h"
#include "Mirren/Graphics/BitmapFunctions.h"

#include "Platform/Brush.h"
#include "Platform/DeviceContext.h"
#include "Platform/Gdi.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/Styles.h"
#include "Platform/WindowTree.h"

#include <cstring>
#include <memory>

namespace Mirren::GUI
{
namespace
{

using Platform::WindowHandle;
using Testing::CTestWidget;
using Testing::WidgetBaseTest;

// Both redraws come before the queue is pumped, so the second finds the first one's update still
// waiting and adds no message of its own. Only messages are counted here; the area that is finally
// painted is not checked.
TEST_F(WidgetBaseTest, TwoSynchronousRedrawsQueueOneUpdate)
{
    const WindowHandle top = MakeWindow(Platform::Style::Popup | Platform::Style::Visible,
        Platform::kNoWindow, 0, 0, 100, 100);
    // Through the window's own invoker, and through an adapter's hidden window.
    for (const bool isAdapter : {false, true})
    {
        SCOPED_TRACE(isAdapter);
        CTestWidget attached;
        IWidget* widget = &attached;
        if (isAdapter)
            widget = Adapt(MakeWindow(Platform::Style::Child | Platform::Style::Visible, top, 0, 0,
                40, 40));
        else
            CreateAttached(attached, Platform::Style::Child | Platform::Style::Visible, top, 0, 0,
                40, 40);
        ASSERT_NE(widget, nullptr);
        // Messages left over from creating the window are worked off before the spy starts, so
        // that they cannot enter its count.
        Platform::Headless::Pump();
        widget->SetSynchronousUpdate(true);
        // The spy is not limited to one window because the invoke message goes to a different one
        // in each round: the widget's own, or the adapter's hidden window.
        Platform::Headless::CMessageSpy spy;
        widget->Redraw({0, 0, 10, 10}, false);
        widget->Redraw({5, 5, 10, 10}, false);
        Platform::Headless::Pump();
        EXPECT_EQ(spy.GetWindows(kInvokeMessage).size(), 1u);
        // The update ran: the next redraw queues one again.
        spy.Clear();
        widget->Redraw({0, 0, 10, 10}, false);
        Platform::Headless::Pump();
        EXPECT_EQ(spy.GetWindows(kInvokeMessage).size(), 1u);
        Platform::DestroyWindow(widget->GetNativeHandle());
    }
}

// Parent P with children, bottom to top: an opaque framework child, a translucent framework
// child over part of it, and a foreign window.
class WidgetRedrawTest : public WidgetBaseTest
{
protected:
    void SetUp() override
    {
        WidgetBaseTest::SetUp();
        const std::uint32_t child = Platform::Style::Child | Platform::Style::Visible;
        parentWindow = CreateAttached(parent, Platform::Style::Popup | Platform::Style::Visible,
            Platform::kNoWindow, 0, 0, 200, 200);
        // A new child goes below its existing siblings, so the children are created from top to
        // bottom: the foreign window first, the opaque child last. Changing this order would put
        // the opaque child above the translucent one and defeat the invalidation test.
        foreign = MakeWindow(child, parentWindow, 150, 150, 20, 20);
        translucent.isTranslucent = true;
        CreateAttached(translucent, child, parentWindow, 30, 30, 50, 50);
        CreateAttached(opaque, child, parentWindow, 10, 10, 40, 40);
        ASSERT_EQ(Platform::GetWindow(parentWindow, Platform::Gw::Child), foreign);
        Platform::Headless::Pump();
    }

    CTestWidget parent;
    CTestWidget opaque;
    CTestWidget translucent;
    WindowHandle parentWindow{};
    WindowHandle foreign{};
};

TEST_F(WidgetRedrawTest, RedrawReachesTranslucentChildrenOrAllOnRequest)
{
    // Without the request only the translucent child hears of the redraw. Rectangles arrive in the
    // child's own coordinates and clipped to it: 0 to 200 in the parent covers the whole child at
    // 30, which gives (0, 0, 50, 50).
    parent.Redraw({0, 0, 200, 200}, false);
    EXPECT_TRUE(opaque.redraws.empty());
    ASSERT_EQ(translucent.redraws.size(), 1u);
    EXPECT_EQ(translucent.redraws[0].rectangle, Core::C2DRectangle(0, 0, 50, 50));

    translucent.redraws.clear();
    // The rectangle spans 40 to 140 in the parent. The opaque child spans 10 to 50, so 40 to 50 is
    // shared, which is (30, 30, 10, 10) from its own corner. The translucent child spans 30 to 80,
    // so 40 to 80 is shared, which is (10, 10, 40, 40).
    parent.Redraw({40, 40, 100, 100}, true);
    ASSERT_EQ(opaque.redraws.size(), 1u);
    EXPECT_EQ(opaque.redraws[0].rectangle, Core::C2DRectangle(30, 30, 10, 10));
    EXPECT_TRUE(opaque.redraws[0].includeChildren);
    ASSERT_EQ(translucent.redraws.size(), 1u);
    EXPECT_EQ(translucent.redraws[0].rectangle, Core::C2DRectangle(10, 10, 40, 40));
}

TEST_F(WidgetRedrawTest, InvalidatingRedrawsTheTranslucentWidgetsAbove)
{
    // The opaque child's lower right corner lies under the translucent child.
    opaque.Invalidate({0, 0, 40, 40});
    // The opaque child spans 10 to 50 in the parent and the translucent one starts at 30, so they
    // share 30 to 50: the first 20 pixels of the translucent child on both axes.
    ASSERT_EQ(translucent.redraws.size(), 1u);
    EXPECT_EQ(translucent.redraws[0].rectangle, Core::C2DRectangle(0, 0, 20, 20));
    EXPECT_FALSE(translucent.redraws[0].includeChildren);

    // Outside the translucent child, or hidden: nothing above is redrawn.
    translucent.redraws.clear();
    opaque.Invalidate({0, 0, 10, 10});
    translucent.SetVisible(false);
    translucent.redraws.clear();
    // The same rectangle caused a redraw at the start of the test, so only the hidden state can
    // make the difference now.
    opaque.Invalidate({0, 0, 40, 40});
    EXPECT_TRUE(translucent.redraws.empty());
}

TEST_F(WidgetBaseTest, PaintToSurfacePrintsAForeignWindowAtTheSurfacesTranslation)
{
    Platform::CWindowClass filled;
    filled.procedure = &Platform::DefWindowProc;
    filled.module = Platform::GetThisModule();
    filled.name = "WidgetBaseFilledWindow";
    const Platform::GdiHandle brush = Platform::CreateSolidBrush(Platform::MakeRgb(0, 0, 255));
    // The window has no painting code of its own. Its blue comes from the default procedure, which
    // erases the background with the class brush.
    filled.background = static_cast<std::uintptr_t>(brush);
    ASSERT_TRUE(Platform::RegisterClass(filled));
    const WindowHandle window = Platform::CreateWindowEx(0, filled.name, "",
        Platform::Style::Popup | Platform::Style::Visible, 0, 0, 6, 6, Platform::kNoWindow, 0,
        Platform::GetThisModule(), nullptr);
    CWidgetAdapter* const adapter = Adapt(window);
    ASSERT_NE(adapter, nullptr);

    const Platform::GdiHandle dib = Graphics::CreateDIBSectionBitmap(Core::C2DSize(16, 16), 32);
    const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
    const Platform::GdiHandle previous = Platform::SelectObject(dc, dib);
    {
        // The inner block ends the surface's life before the pixels are read and before the device
        // context under it is deleted.
        std::unique_ptr<Graphics::IAdaptedDrawSurface> surface(
            Graphics::CreateAdaptedDrawSurface(dc));
        ASSERT_NE(surface, nullptr);
        // The translation is the only thing that tells the painting where to go: the 6 by 6 window
        // should land on pixels 4 to 9 on both axes.
        surface->GetTransform().Translate(4.0, 4.0);
        adapter->PaintToSurface(*surface);
        surface->DetachNativeSurface();
    }
    // Reads a pixel as a 32-bit word, with 16 words to a row and the first row in memory taken as
    // the top one. The mask leaves the fourth byte out of the comparison, as it carries no colour.
    const auto pixel = [&](int x, int y) {
        std::uint32_t word = 0;
        std::memcpy(&word,
            static_cast<const std::uint8_t*>(Graphics::GetBitmapBits(dib)) + 4 * (16 * y + x), 4);
        return word & 0xFFFFFFu;
    };
    // Blue is the lowest byte of a bitmap word, so it reads 0x0000FF here although MakeRgb takes
    // blue as its last argument. The two corners inside and the two pixels just outside pin down
    // both position and size.
    EXPECT_EQ(pixel(4, 4), 0x0000FFu);
    EXPECT_EQ(pixel(9, 9), 0x0000FFu);
    EXPECT_EQ(pixel(3, 3), 0u);
    EXPECT_EQ(pixel(10, 10), 0u);
    // A bitmap cannot be deleted while it is selected into a device context, so the former one is
    // put back first.
    Platform::SelectObject(dc, previous);
    Platform::DeleteDC(dc);
    Platform::DeleteObject(dib);
    Platform::DestroyWindow(window);
    Platform::DeleteObject(brush);
}

} // namespace
} // namespace Mirren::GUI
