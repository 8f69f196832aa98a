// The plain skin of the end-to-end road in a real window on an X server (an Xvfb of the test's
// own, skipped where Xvfb is not installed): the server shows the pixels of the headless capture
// of the same window, which are those of the skin in a headless window
// (tests/fixtures/skins/end-to-end.png). Compiled alone: Xlib's macros come last.
#include "Mirren/AppEngine/GUISkinWidget.h"
#include "Mirren/AppEngine/SkinUIFactory.h"
#include "Mirren/GUI/TopLevelWindow.h"

#include "tests/Support/EndToEndSkinFolder.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/SwatchCustomWidget.h"
#include "tests/Support/TestFonts.h"

#include "tests/Platform/X11/X11TestSupport.h"

#include <cstring>
#include <string>

namespace Mirren::AppEngine
{
namespace SkinEndToEndX11TestLocal
{

constexpr int kSkinX11Left = 40;
constexpr int kSkinX11Top = 50;

// A frameless top-level window, mapped as soon as it is made.
class CX11SkinWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_X11SkinWindow_", 0,
                                          Platform::Style::Popup | Platform::Style::Visible, 0});
    }
};

class SkinEndToEndX11Test : public Platform::X11::Testing::CX11Test
{
};

TEST_F(SkinEndToEndX11Test, ARealWindowShowsThePixelsOfTheHeadlessCapture)
{
    ASSERT_TRUE(Corvex::Testing::UseTestFonts());
    Corvex::Testing::CEndToEndSkinFolder folder("x11");
    Corvex::Testing::CSwatchRecord swatches;
    // The widget is the window's content: it goes after the window.
    CGUISkinWidget widget;
    CX11SkinWindow window;
    window.SetPosition({kSkinX11Left, kSkinX11Top});
    window.SetSize({Corvex::Testing::CEndToEndSkinFolder::kWidth,
                    Corvex::Testing::CEndToEndSkinFolder::kHeight});
    widget.SetShowMessages(false);
    ASSERT_TRUE(widget.GetUIFactory().GetHandler().AddCustomWidget(
        "SWATCH", new Corvex::Testing::CSwatchFactory(swatches), true));
    ASSERT_TRUE(widget.LoadFile(folder.GetSkinPath().c_str(), 1.0));
    ASSERT_TRUE(window.Create(Platform::kNoWindow));
    ASSERT_TRUE(widget.CreateInWindow(&window));
    const unsigned long xid = Platform::X11::GetXWindow(window.GetNativeHandle());
    ASSERT_NE(xid, 0u);

    // The first red box of the skin, once the window is mapped and painted.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            XWindowAttributes attributes{};
            return XGetWindowAttributes(other, xid, &attributes) &&
                   attributes.map_state == IsViewable && ReadServerPixel(xid, 10, 30) == 0xC03030u;
        }));
    ASSERT_TRUE(RunUntil([] { return true; }));
    XSync(Platform::X11::GetDisplay(), False);

    cairo_surface_t* const capture = Platform::Headless::Capture(window.GetNativeHandle());
    ASSERT_NE(capture, nullptr);
    cairo_surface_flush(capture);
    const int width = cairo_image_surface_get_width(capture);
    const int height = cairo_image_surface_get_height(capture);
    EXPECT_EQ(width, Corvex::Testing::CEndToEndSkinFolder::kWidth);
    EXPECT_EQ(height, Corvex::Testing::CEndToEndSkinFolder::kHeight);
    XImage* const image = XGetImage(other, xid, 0, 0, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    const Corvex::Testing::CImageTolerance tolerance;
    int differing = 0;
    std::string first;
    // What the server shows, also as a picture of its own.
    cairo_surface_t* const shownPicture =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const int stride = cairo_image_surface_get_stride(shownPicture);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t captured = Corvex::Testing::ReadImageWord(capture, x, y);
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
            std::memcpy(cairo_image_surface_get_data(shownPicture) +
                            static_cast<std::ptrdiff_t>(y) * stride + 4 * x,
                        &shown, 4);
            if (Corvex::Testing::Detail::GetLargestChannelDifference(captured, shown) >
                tolerance.channelDifference)
            {
                if (differing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        }
    cairo_surface_mark_dirty(shownPicture);
    XDestroyImage(image);
    cairo_surface_destroy(capture);
    EXPECT_EQ(differing, 0) << "first differing pixel at " << first;
    // The same pixels as the skin in a headless window.
    EXPECT_TRUE(Corvex::Testing::MatchesReference(shownPicture, "skins/end-to-end.png"));
    cairo_surface_destroy(shownPicture);

    window.Destroy();
    widget.Close();
    EXPECT_EQ(swatches.deletions, swatches.made);
}

} // namespace SkinEndToEndX11TestLocal
} // namespace Mirren::AppEngine
