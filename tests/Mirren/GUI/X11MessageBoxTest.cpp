// The framework's message box on a desktop with a window manager (openbox on an Xvfb of the
// test's own; skipped where either is missing): the manager frames it as a window that belongs
// to its owner, the server shows the pixels that the window system painted for it, and a click
// on one of its buttons through the server answers that button. Compiled alone: Xlib's macros
// come last.
#include "Mirren/GUI/XMessageBox.h"

#include "tests/Support/ImageCompare.h"

#include "tests/Platform/X11/X11TestSupport.h"
#include "tests/Platform/X11/X11WindowManager.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <string>

namespace Mirren::GUI
{
namespace X11MessageBoxTestLocal
{

using Platform::CRect;
using Platform::WindowHandle;

constexpr const char* kOwnerClass = "X11MessageBoxOwnerTestWindow";

// The owner runs the test's steps from its timer while the box's own loop holds the thread.
Platform::LResult OwnerProcedure(WindowHandle window, Platform::MessageId id,
                                 Platform::WParam wParam, Platform::LParam lParam)
{
    if (id == Platform::Msg::Timer && wParam == Platform::X11::Testing::kModalStepTimer)
        Platform::X11::Testing::RunModalStep();
    return Platform::DefWindowProc(window, id, wParam, lParam);
}

// Whether the window is shown on the server inside a frame of the manager's.
bool IsFramedThere(Display* display, unsigned long xid)
{
    XWindowAttributes attributes{};
    return xid != 0 && XGetWindowAttributes(display, xid, &attributes) &&
           attributes.map_state == IsViewable &&
           Platform::X11::Testing::GetXParent(display, xid) != DefaultRootWindow(display);
}

// The pixels of the server's image of the window that differ from the capture by more than the
// tolerance; the first of them in "x,y".
int CountDifferingPixels(cairo_surface_t* capture, XImage* image, std::string& first)
{
    const Corvex::Testing::CImageTolerance tolerance;
    int differing = 0;
    for (int y = 0; y < cairo_image_surface_get_height(capture); ++y)
        for (int x = 0; x < cairo_image_surface_get_width(capture); ++x)
        {
            const std::uint32_t captured = Corvex::Testing::ReadImageWord(capture, x, y);
            const auto shown = static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
            if (Corvex::Testing::Detail::GetLargestChannelDifference(captured, shown) >
                    tolerance.channelDifference &&
                differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    return differing;
}

class X11MessageBoxTest : public Platform::X11::Testing::CX11Test
{
protected:
    static void SetUpTestSuite()
    {
        CX11Test::SetUpTestSuite();
        if (!skipReason.empty() || !failReason.empty())
            return;
        if (!Platform::X11::Testing::CWindowManager::IsInstalled())
        {
            skipReason = "openbox is not installed (package openbox): the message box on a "
                         "managed desktop is not judged";
            return;
        }
        manager = new Platform::X11::Testing::CWindowManager();
        std::string reason;
        if (!manager->Start(server->GetName(), reason, Platform::X11::Testing::kServerWaitMs))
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
        Platform::X11::Testing::RegisterTestClass(kOwnerClass, &OwnerProcedure);
        owner = MakeWindow(Platform::Style::OverlappedWindow | Platform::Style::Visible,
                           {100, 100, 700, 500}, Platform::kNoWindow, kOwnerClass);
        ASSERT_NE(owner, Platform::kNoWindow);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(other, Platform::X11::GetXWindow(owner)); }))
            << "the window manager frames the owner";
        Platform::SetTimer(owner, Platform::X11::Testing::kModalStepTimer, 10);
    }

    void TearDown() override
    {
        if (owner != Platform::kNoWindow && Platform::IsWindow(owner))
            Platform::KillTimer(owner, Platform::X11::Testing::kModalStepTimer);
        CX11Test::TearDown();
    }

    // Presses the box's button of the id with the pointer, through the server.
    void ClickButton(WindowHandle box, int id)
    {
        CRect rect;
        Platform::GetWindowRect(Platform::GetDlgItem(box, id), rect);
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + rect.GetWidth() / 2,
                             rect.top + rect.GetHeight() / 2, CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XSync(other, False);
    }

    static inline Platform::X11::Testing::CWindowManager* manager = nullptr;
    WindowHandle owner = Platform::kNoWindow;
};

// A question box with a check box and colours of its own: framed by the manager and marked as
// its owner's, showing on the server what the window system painted for it, and answering the
// button clicked on the server.
TEST_F(X11MessageBoxTest, TheManagerFramesTheBoxWhichShowsItsPaintingAndAnswersAClick)
{
    MessageBoxParams params;
    params.backgroundColor = 0x00F0E0D0;
    params.textColor = 0x00203080;
    bool wasJudged = false;
    WindowHandle box = Platform::kNoWindow;
    Platform::X11::Testing::GetModalSteps().push_back(
        [&]
        {
            box = Platform::GetActiveWindow();
            if (box == owner || box == Platform::kNoWindow)
                return false;
            const unsigned long xid = Platform::X11::GetXWindow(box);
            if (!IsFramedThere(other, xid))
                return false;
            Window transientFor = 0;
            EXPECT_TRUE(XGetTransientForHint(other, xid, &transientFor));
            EXPECT_EQ(transientFor, Platform::X11::GetXWindow(owner))
                << "the manager keeps the box with its owner";
            EXPECT_FALSE(Platform::IsWindowEnabled(owner));

            // What the server shows of the box is what the window system painted.
            XSync(Platform::X11::GetDisplay(), False);
            cairo_surface_t* const capture = Platform::Headless::Capture(box, true);
            EXPECT_NE(capture, nullptr);
            if (capture == nullptr)
                return true;
            const int width = cairo_image_surface_get_width(capture);
            const int height = cairo_image_surface_get_height(capture);
            XWindowAttributes attributes{};
            XGetWindowAttributes(other, xid, &attributes);
            EXPECT_EQ(attributes.width, width);
            EXPECT_EQ(attributes.height, height);
            XImage* const image =
                XGetImage(other, xid, 0, 0, static_cast<unsigned>(std::min(width, attributes.width)),
                          static_cast<unsigned>(std::min(height, attributes.height)), AllPlanes,
                          ZPixmap);
            EXPECT_NE(image, nullptr);
            if (image != nullptr && attributes.width == width && attributes.height == height)
            {
                std::string first;
                EXPECT_EQ(CountDifferingPixels(capture, image, first), 0)
                    << "first differing pixel at " << first;
            }
            if (image != nullptr)
                XDestroyImage(image);
            cairo_surface_destroy(capture);
            wasJudged = true;
            ClickButton(box, 6);
            return true;
        });
    EXPECT_EQ(ShowMessageBox(owner, "Save the changes to the preset before closing?", "Presets",
                             0x20 | 4 | XMessageBoxFlags::kDontAskAgain |
                                 XMessageBoxFlags::kNoBeep,
                             &params),
              6);
    EXPECT_TRUE(wasJudged);
    EXPECT_TRUE(Platform::IsWindowEnabled(owner));
    EXPECT_FALSE(Platform::IsWindow(box));
}

} // namespace X11MessageBoxTestLocal
} // namespace Mirren::GUI
