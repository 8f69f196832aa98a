// The skin of parameter controls (a film-strip knob, the text of its parameter and a zoom
// selector) in a real top-level window on an X server of the test's own, with a window manager
// (openbox) managing the window as on a musician's desktop, taken through its states by the
// server's pointer: the server shows the same pictures as a headless window does in those states
// (tests/fixtures/skins/controls). Skipped where Xvfb or openbox is not installed. Compiled
// alone: Xlib's macros come last.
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

    // Loads the skin into a window of its size and waits until the server shows it, framed by
    // the window manager.
    void Open()
    {
        widget = std::make_unique<CGUISkinWidget>();
        window = std::make_unique<CX11ControlsWindow>();
        widget->SetShowMessages(false);
        const std::string skin = Testing::ControlPictureSkin(folder);
        ASSERT_TRUE(widget->Load(skin.c_str(), 1.0, false)) << skin;
        window->SetPosition({kLeft, kTop});
        window->SetSize({kControlPictureWidth, kControlPictureHeight});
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
        XImage* const image = XGetImage(other, xid, 0, 0,
                                        static_cast<unsigned>(kControlPictureWidth),
                                        static_cast<unsigned>(kControlPictureHeight), AllPlanes,
                                        ZPixmap);
        if (image == nullptr)
            return nullptr;
        CX11Picture picture(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kControlPictureWidth,
                                                       kControlPictureHeight));
        const int stride = cairo_image_surface_get_stride(picture.get());
        for (int y = 0; y < kControlPictureHeight; ++y)
            for (int x = 0; x < kControlPictureWidth; ++x)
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

    // Whether the server shows the reference, within the comparison's tolerance.
    [[nodiscard]] bool ShowsReference(const char* reference) const
    {
        const CX11Picture picture = ServerPicture();
        const CX11Picture expected(Platform::Headless::ReadPng(
            (std::filesystem::path(CORVEX_FIXTURES_DIR) / reference).c_str()));
        if (picture == nullptr || expected == nullptr ||
            cairo_image_surface_get_width(expected.get()) != kControlPictureWidth ||
            cairo_image_surface_get_height(expected.get()) != kControlPictureHeight)
            return false;
        const Corvex::Testing::CImageTolerance tolerance;
        for (int y = 0; y < kControlPictureHeight; ++y)
            for (int x = 0; x < kControlPictureWidth; ++x)
                if (Corvex::Testing::Detail::GetLargestChannelDifference(
                        Corvex::Testing::ReadImageWord(picture.get(), x, y),
                        Corvex::Testing::ReadImageWord(expected.get(), x, y)) >
                    tolerance.channelDifference)
                    return false;
        return true;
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
    Open();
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

} // namespace SkinControlsX11TestLocal
} // namespace Mirren::AppEngine
