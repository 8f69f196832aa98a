// Skins of parameter controls in a real top-level window on an X server of the test's own, with a
// window manager (openbox) managing the window as on a musician's desktop, taken through their
// states by the server's pointer. A film-strip knob, the text of its parameter and a zoom
// selector show the same pictures as in a headless window (tests/fixtures/skins/controls); the
// parameter text, the image parameter button, the toggle switch, the action and menu buttons, the
// slider and the joystick show the pixels of the headless capture of the same window. Skipped
// where Xvfb or openbox is not installed. Compiled alone: Xlib's macros come last.
#include "Mirren/AppEngine/GUISkinWidget.h"

#include "Mirren/AppEngine/AppObjectsDictionary.h"
#include "Mirren/AppEngine/SkinModel.h"
#include "Mirren/DataModel/CaptureObject.h"
#include "Mirren/GUI/TopLevelWindow.h"
#include "Platform/Headless/Capture.h"
#include "Platform/Mouse.h"
#include "Platform/Styles.h"

#include "tests/Mirren/AppEngine/SkinControlPicturesSupport.h"
#include "tests/Support/ImageCompare.h"
#include "tests/Support/TestFonts.h"

#include "tests/Platform/X11/X11TestSupport.h"
#include "tests/Platform/X11/X11WindowManager.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace Mirren::AppEngine
{
namespace SkinControlsX11TestLocal
{

using Platform::X11::Testing::CWindowManager;
using Platform::X11::Testing::CXvfbServer;
using Testing::kControlPictureHeight;
using Testing::kControlPictureKnobSide;
using Testing::kControlPictureSelectorLeft;
using Testing::kControlPictureWidth;

// A frameless top-level window without an owner: the window manager manages it.
class CX11ControlsWindow final : public GUI::CWindow
{
public:
    bool Create(Platform::WindowHandle owner) override
    {
        return CreateNativeWindow(owner, {"::_Mirren_AppEngine_X11ControlsWindow_", 0,
                                          Platform::Style::Popup | Platform::Style::Visible, 0});
    }
};

// A picture of width x height in one colour, or in two, one above the other (a film strip of two
// frames).
void WriteX11Picture(const std::filesystem::path& path, int width, int height, std::uint32_t top,
                     std::uint32_t bottom)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    const auto fill = [cr](std::uint32_t color, int y, int h, int w)
    {
        cairo_set_source_rgb(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                             (color & 0xFF) / 255.0);
        cairo_rectangle(cr, 0, y, w, h);
        cairo_fill(cr);
    };
    fill(top, 0, height / 2, width);
    fill(bottom, height / 2, height - height / 2, width);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
}

// The colours of the buttons' pictures, which tell on the server which picture a button shows.
constexpr std::uint32_t kSwitchColor = 0x2040E0;
constexpr std::uint32_t kSwitchPushedColor = 0xF0D020;
constexpr std::uint32_t kButtonFrame0Color = 0x802020;
constexpr std::uint32_t kButtonFrame1Color = 0xF04040;
constexpr int kButtonSide = 16;

struct CX11PictureRelease
{
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using CX11Picture = std::unique_ptr<cairo_surface_t, CX11PictureRelease>;

class SkinControlsX11Test : public Platform::X11::Testing::CX11Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CWindowManager::IsInstalled())
        {
            skipReason = "openbox is not installed (package openbox): the controls are not "
                         "pictured under a window manager";
            return;
        }
        if (!CXvfbServer::IsInstalled())
        {
            skipReason = "Xvfb is not installed (package xvfb): the X11 tests are skipped";
            return;
        }
        server = new CXvfbServer();
        manager = new CWindowManager();
        std::string reason;
        if (!server->Start(reason, "1024x768x24") ||
            !manager->Start(server->GetName(), reason, Platform::X11::Testing::kServerWaitMs))
            failReason = reason;
    }

    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        CX11Test::TearDownTestSuite();
    }

    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(Corvex::Testing::UseTestFonts());
        folder = std::filesystem::temp_directory_path() /
                 ("skin-controls-x11-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Testing::WriteControlPictureKnobStrips(folder);
    }

    void TearDown() override
    {
        // The window goes before the skin widget, its content, and both before the backend.
        if (window != nullptr)
            window->Destroy();
        window.reset();
        if (widget != nullptr)
            widget->Close();
        widget.reset();
        CX11Test::TearDown();
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }

    // Loads the skin into a window of that size and waits until the server shows it, framed by
    // the window manager.
    void Open(const std::string& skin, int width, int height)
    {
        widget = std::make_unique<CGUISkinWidget>();
        window = std::make_unique<CX11ControlsWindow>();
        widget->SetShowMessages(false);
        ASSERT_TRUE(widget->Load(skin.c_str(), 1.0, false)) << skin;
        window->SetPosition({kLeft, kTop});
        window->SetSize({width, height});
        ASSERT_TRUE(window->Create(Platform::kNoWindow));
        ASSERT_TRUE(widget->CreateInWindow(window.get()));
        xid = Platform::X11::GetXWindow(window->GetNativeHandle());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(RunUntil(
            [&]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(other, xid, &attributes) &&
                       attributes.map_state == IsViewable && IsFramed();
            }))
            << "the window manager did not take the window";
        // The skin may size its window to its content.
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(other, xid, &attributes));
        pictureWidth = attributes.width;
        pictureHeight = attributes.height;
    }

    // The window manager put the window into a frame of its own.
    [[nodiscard]] bool IsFramed() const
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(other, xid, &root, &parent, &children, &count))
            return false;
        if (children != nullptr)
            XFree(children);
        return parent != root;
    }

    // What the server shows in the window now.
    [[nodiscard]] CX11Picture ServerPicture() const
    {
        XImage* const image =
            XGetImage(other, xid, 0, 0, static_cast<unsigned>(pictureWidth),
                      static_cast<unsigned>(pictureHeight), AllPlanes, ZPixmap);
        if (image == nullptr)
            return nullptr;
        CX11Picture picture(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pictureWidth, pictureHeight));
        const int stride = cairo_image_surface_get_stride(picture.get());
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
            {
                const auto shown =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
                std::memcpy(cairo_image_surface_get_data(picture.get()) +
                                static_cast<std::ptrdiff_t>(y) * stride + 4 * x,
                            &shown, 4);
            }
        cairo_surface_mark_dirty(picture.get());
        XDestroyImage(image);
        return picture;
    }

    // The number of pixels of the two pictures that differ beyond the comparison's tolerance;
    // every pixel when their sizes differ.
    [[nodiscard]] int CountDiffering(cairo_surface_t* picture, cairo_surface_t* expected) const
    {
        if (picture == nullptr || expected == nullptr ||
            cairo_image_surface_get_width(expected) != pictureWidth ||
            cairo_image_surface_get_height(expected) != pictureHeight)
            return pictureWidth * pictureHeight;
        const Corvex::Testing::CImageTolerance tolerance;
        int differing = 0;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if (Corvex::Testing::Detail::GetLargestChannelDifference(
                        Corvex::Testing::ReadImageWord(picture, x, y),
                        Corvex::Testing::ReadImageWord(expected, x, y)) >
                    tolerance.channelDifference)
                    ++differing;
        return differing;
    }

    // Whether the server shows the reference, within the comparison's tolerance.
    [[nodiscard]] bool ShowsReference(const char* reference) const
    {
        const CX11Picture expected(Platform::Headless::ReadPng(
            (std::filesystem::path(CORVEX_FIXTURES_DIR) / reference).c_str()));
        return CountDiffering(ServerPicture().get(), expected.get()) == 0;
    }

    // The window as the backend drew it (the headless capture of the same window).
    [[nodiscard]] CX11Picture Drawn() const
    {
        return CX11Picture(Platform::Headless::Capture(window->GetNativeHandle()));
    }

    // Waits until the server shows what the backend drew, then counts what differs.
    void ExpectShownAsDrawn(const char* when)
    {
        (void)RunUntil([&] { return CountDiffering(ServerPicture().get(), Drawn().get()) == 0; });
        EXPECT_EQ(CountDiffering(ServerPicture().get(), Drawn().get()), 0)
            << "pixels the server shows otherwise than drawn, " << when;
    }

    // How many pixels of the server's picture have the colour (0xRRGGBB).
    [[nodiscard]] int CountShown(std::uint32_t color) const
    {
        const CX11Picture picture = ServerPicture();
        int count = 0;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                count += (Corvex::Testing::ReadImageWord(picture.get(), x, y) & 0xFFFFFFu) == color
                             ? 1
                             : 0;
        return count;
    }

    // Waits until the server shows the reference, then compares what it shows with it.
    void ExpectShown(const char* reference)
    {
        (void)RunUntil([&] { return ShowsReference(reference); });
        const CX11Picture picture = ServerPicture();
        ASSERT_NE(picture, nullptr);
        EXPECT_TRUE(Corvex::Testing::MatchesReference(picture.get(), reference));
    }

    // The server's pointer to a point of the window, wherever the window manager put it.
    void MoveTo(int x, int y)
    {
        int left = 0;
        int top = 0;
        Window child = 0;
        ASSERT_TRUE(
            XTranslateCoordinates(other, xid, DefaultRootWindow(other), 0, 0, &left, &top, &child));
        XTestFakeMotionEvent(other, DefaultScreen(other), left + x, top + y, CurrentTime);
        XSync(other, False);
        (void)RunUntil([] { return true; });
    }

    // Presses or releases the left button where the pointer is, and waits until the press has
    // begun the gesture on the parameter (or the release ended it): the window manager holds the
    // pointer while it takes a press on its window, and input sent on meanwhile would reach the
    // window in another order (the move before the release).
    void Button(const char* paramId, bool isDown)
    {
        ISkinModel::Param* const param = GetParam(paramId);
        ASSERT_NE(param, nullptr);
        XTestFakeButtonEvent(other, Button1, isDown ? True : False, CurrentTime);
        XSync(other, False);
        EXPECT_TRUE(RunUntil([&] { return param->IsCaptured() == isDown; }))
            << paramId << (isDown ? " was not captured by the press"
                                  : " was not released by the release");
    }

    // Lets the double-click time pass, so that the next press is a click of its own.
    static void WaitPastDoubleClick() { usleep((Platform::kDoubleClickMs + 100) * 1000); }

    [[nodiscard]] ISkinModel::Param* GetParam(const char* id) const
    {
        return widget->GetSkinData().GetSkinModel()->GetObjects().GetTypedObject<ISkinModel::Param>(
            id, false);
    }

    void SetGain(double value)
    {
        ISkinModel::Param* const gain = GetParam("gain");
        ASSERT_NE(gain, nullptr);
        gain->SetValue(value);
    }

    static constexpr int kLeft = 40;
    static constexpr int kTop = 50;

    int pictureWidth = 0;
    int pictureHeight = 0;

    static inline CWindowManager* manager = nullptr;
    std::filesystem::path folder;
    std::unique_ptr<CGUISkinWidget> widget;
    std::unique_ptr<CX11ControlsWindow> window;
    unsigned long xid = 0;
};

// At rest the knob shows the frame of its position in its normal strip, the text is white and the
// selector's frame white around its area; the pointer over the knob takes the hover strip, the
// button held the pushed strip; over the text the text turns red, and once clicked (focused) and
// left, green; a drag on the selector frames its span in white.
TEST_F(SkinControlsX11Test, TheManagedWindowShowsTheControlsInTheirStates)
{
    Open(Testing::ControlPictureSkin(folder), kControlPictureWidth, kControlPictureHeight);
    ASSERT_FALSE(HasFatalFailure());
    MoveTo(kControlPictureWidth - 1, kControlPictureHeight + 20);
    ExpectShown("skins/controls/rest-low.png");
    SetGain(10.0);
    ExpectShown("skins/controls/rest-high.png");
    SetGain(5.0);
    MoveTo(kControlPictureKnobSide / 2, kControlPictureKnobSide / 2);
    ExpectShown("skins/controls/knob-hover.png");
    Button("gain", true);
    ExpectShown("skins/controls/knob-pushed.png");
    Button("gain", false);

    MoveTo(kControlPictureKnobSide + 24, kControlPictureKnobSide / 2);
    ExpectShown("skins/controls/text-hover.png");
    WaitPastDoubleClick();
    Button("gain", true);
    Button("gain", false);
    MoveTo(kControlPictureWidth - 1, kControlPictureHeight + 20);
    ExpectShown("skins/controls/text-focus.png");

    WaitPastDoubleClick();
    MoveTo(kControlPictureSelectorLeft + 5, 4);
    Button("zoom", true);
    MoveTo(kControlPictureSelectorLeft + 30, 18);
    ExpectShown("skins/controls/selector-drag.png");
    Button("zoom", false);
}

// The parameter text, an image parameter button, a toggle switch, an action button, a menu button,
// a slider and a joystick in a row: the server shows what the backend drew, at rest and while the
// toggle switch is held (its pushed picture, its parameter at its end) and after a click on the
// parameter button (its next frame).
TEST_F(SkinControlsX11Test, TheManagedWindowShowsTheButtonsSliderAndJoystickAsDrawn)
{
    WriteX11Picture(folder / "strip.png", kButtonSide, 2 * kButtonSide, kButtonFrame0Color,
                    kButtonFrame1Color);
    WriteX11Picture(folder / "switch.png", kButtonSide, kButtonSide, kSwitchColor, kSwitchColor);
    WriteX11Picture(folder / "switch_pushed.png", kButtonSide, kButtonSide, kSwitchPushedColor,
                    kSwitchPushedColor);
    WriteX11Picture(folder / "action.png", kButtonSide, kButtonSide, 0x30B040, 0x30B040);
    WriteX11Picture(folder / "menu.png", kButtonSide, kButtonSide, 0xC030C0, 0xC030C0);
    WriteX11Picture(folder / "bar.png", 60, 8, 0x606060, 0x606060);
    WriteX11Picture(folder / "bar_selected.png", 60, 8, 0x20C0C0, 0x20C0C0);
    WriteX11Picture(folder / "thumb.png", 8, 12, 0xFFFFFF, 0xE0E0E0);
    const auto file = [this](const char* name) { return "'" + (folder / name).string() + "'"; };
    const std::string skin =
        "<SKIN background_color='#000000'><MODEL><PARAM id='gain' max='10' default='5'/>"
        "<PARAM id='switch' max='1'/><PARAM id='mode' type='integer' max='1'/></MODEL>"
        "<ROW spacing='0'>"
        "<PARAM_TEXT param_id='gain' width='30' height='24' font_size='10' "
        "text_color='#FFFFFF'/>"
        "<IMAGE_PARAM_BUTTON param_id='mode' image=" +
        file("strip.png") +
        "/>"
        "<IMAGE_PARAM_TOGGLE_SWITCH param_id='switch' image=" +
        file("switch.png") + " image_pushed=" + file("switch_pushed.png") +
        "/>"
        "<IMAGE_ACTION_BUTTON image=" +
        file("action.png") + " image_disabled=" + file("action.png") +
        "/>"
        "<IMAGE_PARAM_MENU_BUTTON param_id='mode' image=" +
        file("menu.png") +
        "/>"
        "<IMAGE_PARAM_SLIDER param_id='gain' image=" +
        file("bar.png") + " image_selected=" + file("bar_selected.png") +
        " thumb_image=" + file("thumb.png") +
        "/>"
        "<XYZ_IMAGE_PARAM_JOYSTICK x_param_id='gain' y_param_id='gain' thumb_image=" +
        file("thumb.png") +
        " width='40' height='24'/>"
        "</ROW></SKIN>";
    Open(skin, 210, 24);
    ASSERT_FALSE(HasFatalFailure());
    SetGain(5.0);
    MoveTo(0, 60);
    ExpectShownAsDrawn("at rest");
    EXPECT_EQ(CountShown(kSwitchColor), kButtonSide * kButtonSide);
    EXPECT_EQ(CountShown(kButtonFrame0Color), kButtonSide * kButtonSide);
    EXPECT_GT(CountShown(0x20C0C0), 0) << "the slider's lit part";
    EXPECT_GT(CountShown(0xFFFFFF), 0) << "the text, the thumbs";

    // The switch is held: its pushed picture and its parameter at its end, until the release.
    const CX11Picture rest = ServerPicture();
    int switchX = -1;
    int switchY = -1;
    for (int y = 0; y < pictureHeight && switchX < 0; ++y)
        for (int x = 0; x < pictureWidth && switchX < 0; ++x)
            if ((Corvex::Testing::ReadImageWord(rest.get(), x, y) & 0xFFFFFFu) == kSwitchColor)
            {
                switchX = x;
                switchY = y;
            }
    ASSERT_GE(switchX, 0);
    MoveTo(switchX + kButtonSide / 2, switchY + kButtonSide / 2);
    Button("switch", true);
    EXPECT_EQ(GetParam("switch")->GetValue(), 1.0);
    ExpectShownAsDrawn("with the switch held");
    EXPECT_EQ(CountShown(kSwitchPushedColor), kButtonSide * kButtonSide);
    EXPECT_EQ(CountShown(kSwitchColor), 0);
    Button("switch", false);
    EXPECT_EQ(GetParam("switch")->GetValue(), 0.0);

    // A click on the parameter button steps it to its next value and frame.
    WaitPastDoubleClick();
    MoveTo(switchX - kButtonSide / 2, switchY + kButtonSide / 2);
    Button("mode", true);
    Button("mode", false);
    EXPECT_EQ(GetParam("mode")->GetValue(), 1.0);
    MoveTo(0, 60);
    ExpectShownAsDrawn("after a click on the parameter button");
    EXPECT_EQ(CountShown(kButtonFrame1Color), kButtonSide * kButtonSide);
}

} // namespace SkinControlsX11TestLocal
} // namespace Mirren::AppEngine
