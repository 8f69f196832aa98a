// The child window widget's painting on the headless desktop, compared with reference images:
// graphics in a top-level window, a translucent child over its parent and a lower sibling, and the
// back buffers of modes 2 and 1 (painted once, then copied) and back to direct painting.
#include "ChildWindowTestSupport.h"

#include "Platform/Headless/Capture.h"
#include "Mirren/Graphics/GdiBitmap.h"
#include "Platform/Brush.h"
#include "Platform/DeviceContext.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Module.h"
#include "Platform/Paint.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"

#include "tests/Support/ImageCompare.h"

#include <cairo.h>

#include <cstring>

namespace Mirren::GUI
{
namespace
{

using Testing::CBoxGraphics;
using Testing::CTestChildWidget;
using Testing::ChildWindowTest;

// Pixels are compared as 32-bit words with alpha in the top byte, then red, green and blue, so
// graphics filled with {255, 0, 0} must read back as 0xFFFF0000.
constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kBlack = 0xFF000000;

// A capture of the top-level window's client area, destroyed with the holder.
class CCapture
{
public:
    // The image can be null, and Pixel doesn't check it, so tests that keep a capture assert on
    // the image first where a null would matter.
    explicit CCapture(Platform::WindowHandle window) : image(Platform::Headless::Capture(window))
    {
    }
    // The destructor destroys the surface, so a copied holder would destroy the same surface
    // twice.
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;
    ~CCapture()
    {
        if (image != nullptr)
            cairo_surface_destroy(image);
    }

    [[nodiscard]] std::uint32_t Pixel(int x, int y) const
    {
        return Corvex::Testing::ReadImageWord(image, x, y);
    }

    cairo_surface_t* image;
};

TEST_F(ChildWindowTest, GraphicsAreDrawnInTheirChildWindow)
{
    CBoxGraphics graphics({255, 0, 0});
    CTestChildWidget widget({20, 20}, {80, 50});
    widget.graphics = &graphics;
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    EXPECT_EQ(graphics.GetSize(), (Core::C2DSize{80, 50})) << "sized with the widget";
    PaintAll();
    EXPECT_EQ(graphics.drawCount, 1);

    const CCapture capture(topLevel);
    ASSERT_NE(capture.image, nullptr);
    // The widget covers x 20 to 99 and y 20 to 69, so (99, 69) is its last pixel and (100, 70)
    // lies just past the corner.
    EXPECT_EQ(capture.Pixel(20, 20), kRed);
    EXPECT_EQ(capture.Pixel(99, 69), kRed);
    EXPECT_EQ(capture.Pixel(100, 70), kBlack);
    EXPECT_TRUE(Corvex::Testing::MatchesReference(capture.image, "gui/child-window-graphics.png"));
}

// Positions are relative to the parent, so in the capture the sibling covers 20 to 69 both ways
// and the child x 40 to 119, y 40 to 89. The creation order puts the child above the sibling.
TEST_F(ChildWindowTest, ATranslucentChildShowsItsParentAndTheSiblingsBelowIt)
{
    CBoxGraphics parentGraphics({0, 0, 255});
    CTestChildWidget parent({10, 10}, {140, 100});
    parent.graphics = &parentGraphics;
    ASSERT_TRUE(parent.CreateInParent(topWidget));

    CBoxGraphics siblingGraphics({0, 255, 0});
    CTestChildWidget sibling({10, 10}, {50, 50});
    sibling.graphics = &siblingGraphics;
    ASSERT_TRUE(sibling.CreateInParent(&parent));

    CBoxGraphics childGraphics({255, 0, 0});
    childGraphics.isTransparent = true;
    // With a box set, the graphics fill only that part of the child and leave the rest to what
    // lies behind. In the capture the box covers x 80 to 99 and y 60 to 79.
    childGraphics.box = {40, 20, 20, 20};
    CTestChildWidget child({30, 30}, {80, 50});
    child.graphics = &childGraphics;
    ASSERT_TRUE(child.CreateInParent(&parent));
    ASSERT_TRUE(child.IsTranslucent());
    PaintAll();

    // The parent and the sibling are drawn once for themselves and once behind the child.
    EXPECT_EQ(parentGraphics.drawCount, 2);
    EXPECT_EQ(siblingGraphics.drawCount, 2);
    EXPECT_EQ(childGraphics.drawCount, 1);
    const CCapture capture(topLevel);
    ASSERT_NE(capture.image, nullptr);
    // One point for each way the layers can overlap. (60, 60) is inside both sibling and child but
    // outside the child's box, while (110, 80) is in the child and beyond the sibling.
    const struct
    {
        int x, y;
        std::uint32_t pixel;
    } kPixels[] = {
        {15, 15, kBlue},  // the parent alone
        {25, 25, kGreen}, // the sibling alone
        {60, 60, kGreen}, // the sibling through the child
        {110, 80, kBlue}, // the parent through the child
        {90, 70, kRed},   // the child's own drawing
    };
    for (const auto& p : kPixels)
        EXPECT_EQ(capture.Pixel(p.x, p.y), p.pixel) << p.x << "," << p.y;
    EXPECT_TRUE(
        Corvex::Testing::MatchesReference(capture.image, "gui/child-window-translucent.png"));
}

// The draw count tells whether a paint ran the graphics, and the colour tells what reached the
// screen. Changing the colour without a redraw request separates a copy of old pixels from a new
// drawing.
TEST_F(ChildWindowTest, BackBuffersArePaintedOnceAndCopiedWhenUncovered)
{
    CBoxGraphics graphics({255, 0, 0});
    CTestChildWidget widget({20, 20}, {80, 50});
    widget.graphics = &graphics;
    widget.SetBufferingMode(2);
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    const Platform::WindowHandle window = widget.GetNativeHandle();
    ASSERT_NE(window, Platform::kNoWindow);
    // A white window shown over the widget and moved away again: the window system asks for
    // the uncovered part without the widget being asked to redraw.
    Platform::CWindowClass coverClass;
    coverClass.procedure = &Platform::DefWindowProc;
    coverClass.module = Platform::GetThisModule();
    coverClass.background =
        static_cast<std::uintptr_t>(Platform::CreateSolidBrush(0x00FFFFFF));
    coverClass.name = "ChildWindowCover";
    ASSERT_TRUE(Platform::RegisterClass(coverClass));
    // A fatal assertion in here leaves only the lambda, not the test, so the expectations after a
    // call still run.
    const auto uncover = [&]
    {
        // The cover is as large as the top-level window, so the whole widget is hidden and later
        // uncovered.
        const Platform::WindowHandle cover = Platform::CreateWindowEx(0, coverClass.name, "",
            Platform::Style::Child | Platform::Style::Visible, 0, 0, 160, 120, topLevel, 0,
            Platform::GetThisModule(), nullptr);
        PaintAll();
        ASSERT_EQ(CCapture(topLevel).Pixel(30, 30), 0xFFFFFFFFu);
        // The parent is 160 wide, so x 200 puts the cover wholly outside it. NoSize makes the two
        // zero sizes ignored.
        Platform::SetWindowPos(cover, Platform::kNoWindow, 200, 0, 0, 0,
            Platform::Swp::NoSize | Platform::Swp::NoZOrder | Platform::Swp::NoActivate);
        // Without an invalid area no paint would follow, and an unchanged draw count would prove
        // nothing about the back buffer.
        EXPECT_TRUE(Platform::GetUpdateRect(window, nullptr, false));
        PaintAll();
        // The cover is already outside the parent here, so destroying it uncovers nothing that
        // would add another paint.
        Platform::DestroyWindow(cover);
    };

    PaintAll();
    EXPECT_EQ(graphics.drawCount, 1) << "the whole client area once after the size change";
    // Changed silently: only a paint that draws again shows it.
    graphics.color = {0, 255, 0};
    uncover();
    EXPECT_EQ(graphics.drawCount, 1);
    {
        const CCapture capture(topLevel);
        EXPECT_EQ(capture.Pixel(30, 30), kRed) << "copied from the back buffer";
    }

    // The rectangle is in widget coordinates. With the widget at (20, 20) it covers x 20 to 59 and
    // y 20 to 44 of the capture, so (59, 44) turns green while (60, 45) keeps the old red,
    // although the graphics fill their whole area when drawn.
    widget.Redraw({0, 0, 40, 25}, false);
    PaintAll();
    EXPECT_EQ(graphics.drawCount, 2);
    {
        const CCapture capture(topLevel);
        EXPECT_EQ(capture.Pixel(20, 20), kGreen);
        EXPECT_EQ(capture.Pixel(59, 44), kGreen);
        EXPECT_EQ(capture.Pixel(60, 45), kRed);
        EXPECT_TRUE(
            Corvex::Testing::MatchesReference(capture.image, "gui/child-window-buffered.png"));
    }
    uncover();
    EXPECT_EQ(graphics.drawCount, 2);

    // A new buffer of mode 1 is painted whole once, then copied.
    widget.SetBufferingMode(1);
    // The colour is still green here, so this one drawing fills the new buffer with green.
    uncover();
    EXPECT_EQ(graphics.drawCount, 3);
    graphics.color = {0, 0, 255};
    uncover();
    EXPECT_EQ(graphics.drawCount, 3);
    {
        const CCapture capture(topLevel);
        // This pixel was red in the mode 2 buffer. Green shows that the new buffer was painted
        // whole, and that the later change to blue was not drawn.
        EXPECT_EQ(capture.Pixel(60, 45), kGreen);
    }

    // Without buffering every paint draws.
    widget.SetBufferingMode(0);
    uncover();
    EXPECT_EQ(graphics.drawCount, 4);
    const CCapture capture(topLevel);
    EXPECT_EQ(capture.Pixel(60, 45), kBlue);
}

// The message carries a device context for a bitmap of the widget's size, so what the widget
// paints in answer can be read from memory without the screen.
TEST_F(ChildWindowTest, ErasingPaintsOnlyOnRequestAndPrintingTheClientDrawsTheGraphics)
{
    CBoxGraphics graphics({255, 0, 0});
    CTestChildWidget widget({0, 0}, {20, 10});
    widget.graphics = &graphics;
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    // Erasing answers 1 whether or not it paints, so only the pixel tells the first two cases
    // apart. A pixel of 0 means that the cleared bitmap was left alone.
    const struct
    {
        const char* name;
        Platform::MessageId message;
        bool paintsOnErase;
        Platform::LResult answer;
        std::uint32_t pixel;
    } kCases[] = {
        {"erase", Platform::Msg::EraseBackground, false, 1, 0},
        {"erase with painting", Platform::Msg::EraseBackground, true, 1, kRed},
        {"print the client", Platform::Msg::PrintClient, false, 0, kRed},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Graphics::CDIBBitmap bitmap({20, 10}, 32);
        bitmap.Clear();
        const Platform::DcHandle dc = Platform::CreateCompatibleDC(Platform::kNoDc);
        const Platform::GdiHandle previous = Platform::SelectObject(dc, bitmap.GetNativeHandle());
        widget.SetPaintOnEraseBackground(c.paintsOnErase);
        // SendMessage returns after the widget has handled the message, so the bitmap can be read
        // without pumping.
        EXPECT_EQ(Platform::SendMessage(widget.GetNativeHandle(), c.message,
                      static_cast<Platform::WParam>(dc), 0),
            c.answer);
        // The bitmap is taken out of the device context before either of them is destroyed.
        Platform::SelectObject(dc, previous);
        Platform::DeleteDC(dc);
        std::uint32_t pixel = 0;
        // At 4 bytes a pixel and 20 pixels a row, pixel 25 is column 5 of the second stored row.
        // The graphics fill the whole widget, so the result doesn't depend on which row is stored
        // first.
        std::memcpy(&pixel, static_cast<const std::uint8_t*>(bitmap.GetBits()) + 4 * 25, 4);
        EXPECT_EQ(pixel, c.pixel);
    }
}

TEST_F(ChildWindowTest, AResizedBufferedWidgetIsPaintedWholeAgain)
{
    CBoxGraphics graphics({255, 0, 0});
    CTestChildWidget widget({20, 20}, {80, 50});
    widget.graphics = &graphics;
    widget.SetBufferingMode(2);
    ASSERT_TRUE(widget.CreateInParent(topWidget));
    PaintAll();
    // Set before the resize, so that pixels kept from the first painting would still be red.
    graphics.color = {0, 255, 0};
    widget.SetSize({100, 60});
    PaintAll();
    EXPECT_EQ(graphics.drawCount, 2);
    const CCapture capture(topLevel);
    // (20, 20) was already painted at the old size and must be drawn again. (119, 79) is the last
    // pixel of the new size, 20 + 100 - 1 and 20 + 60 - 1.
    EXPECT_EQ(capture.Pixel(20, 20), kGreen);
    EXPECT_EQ(capture.Pixel(119, 79), kGreen);
}

} // namespace
} // namespace Mirren::GUI
