// A desktop with a window manager (openbox on the suite's Xvfb) for the tests that show a dialog
// of the framework there: an owner window framed by the manager whose timer runs the test's steps
// while the dialog's loop holds the thread, whether a window is framed, whether the manager has
// carried out what the window system asked of it, where a window was first shown, a click through
// the server, how many pixels the server shows differently from what the window system painted,
// an X window's properties and pictures of the screen around a window.
#pragma once

#include "X11TestSupport.h"
#include "X11WindowManager.h"

#include "tests/Support/ImageCompare.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace Platform::X11::Testing
{

// The pixels of the top-level window's X window, read through other from the server, that differ
// from the window system's capture of the whole window beyond the tolerance; the first in "x,y"
// (a size that differs is told there too, and counts as every pixel).
[[nodiscard]] inline int CountPixelsShownOtherwise(Display* other, WindowHandle window,
                                                  std::string& first)
{
    XSync(GetDisplay(), False);
    cairo_surface_t* const capture = Headless::Capture(window, true);
    if (capture == nullptr)
    {
        first = "no capture";
        return -1;
    }
    cairo_surface_flush(capture);
    const int width = cairo_image_surface_get_width(capture);
    const int height = cairo_image_surface_get_height(capture);
    const unsigned long xid = GetXWindow(window);
    XWindowAttributes attributes{};
    XImage* const image =
        XGetWindowAttributes(other, xid, &attributes) && attributes.width == width &&
                attributes.height == height
            ? XGetImage(other, xid, 0, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), AllPlanes, ZPixmap)
            : nullptr;
    if (image == nullptr)
    {
        first = "the server's window is " + std::to_string(attributes.width) + "x" +
                std::to_string(attributes.height) + ", the capture " +
                std::to_string(width) + "x" + std::to_string(height);
        cairo_surface_destroy(capture);
        return width * height;
    }
    const Corvex::Testing::CImageTolerance tolerance;
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t captured = Corvex::Testing::ReadImageWord(capture, x, y);
            const auto shown =
                static_cast<std::uint32_t>(XGetPixel(image, x, y)) | 0xFF000000u;
            if (Corvex::Testing::Detail::GetLargestChannelDifference(captured, shown) >
                    tolerance.channelDifference &&
                differing++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    XDestroyImage(image);
    cairo_surface_destroy(capture);
    return differing;
}

// The suite's server with the window manager running on it, for the tests that judge what the
// desktop does with windows of the framework's; skipped, with the reason, without openbox.
class CManagedDesktopSuite : public CX11Test
{
protected:
    static void SetUpTestSuite()
    {
        CX11Test::SetUpTestSuite();
        if (!skipReason.empty() || !failReason.empty())
            return;
        if (!CWindowManager::IsInstalled())
        {
            skipReason = "openbox is not installed (package openbox): dialogs on a managed "
                         "desktop are not judged";
            return;
        }
        manager = new CWindowManager();
        std::string reason;
        if (!manager->Start(server->GetName(), reason, kServerWaitMs))
            failReason = reason;
    }

    static void TearDownTestSuite()
    {
        delete manager;
        manager = nullptr;
        CX11Test::TearDownTestSuite();
    }

    static inline CWindowManager* manager = nullptr;
};

class CManagedDesktopTest : public CManagedDesktopSuite
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RegisterTestClass(kOwnerClass, &OwnerProcedure);
        owner = MakeWindow(Style::OverlappedWindow | Style::Visible, {100, 100, 700, 500},
                           kNoWindow, kOwnerClass);
        ASSERT_NE(owner, kNoWindow);
        ASSERT_TRUE(RunUntil([&] { return IsFramedThere(GetXWindow(owner)); }))
            << "the window manager frames the owner";
        SetTimer(owner, kModalStepTimer, 10);
    }

    void TearDown() override
    {
        if (owner != kNoWindow && IsWindow(owner))
            KillTimer(owner, kModalStepTimer);
        CX11Test::TearDown();
    }

    // Shown on the server inside a frame of the manager's.
    bool IsFramedThere(unsigned long xid)
    {
        XWindowAttributes attributes{};
        return xid != 0 && XGetWindowAttributes(other, xid, &attributes) &&
               attributes.map_state == IsViewable &&
               GetXParent(other, xid) != DefaultRootWindow(other);
    }

    // Shown on the server (a window inside another one, which the manager does not frame).
    bool IsMappedThere(unsigned long xid) { return xid != 0 && IsViewableOnServer(other, xid); }

    // From now on the server tells the test of every window made, placed, shown or taken into a
    // frame on the root (FindPlaceFirstShown reads what it told).
    void WatchRoot()
    {
        XSelectInput(other, DefaultRootWindow(other), SubstructureNotifyMask);
        XSync(other, False);
    }

    // The place and size on the screen that the X window had when it was first shown: when the
    // server mapped it on the root or the manager took it into a frame (which the manager does
    // when the window asks to be shown). What a person saw first, told by the server since
    // WatchRoot; an empty rect when it told of no showing.
    CRect FindPlaceFirstShown(unsigned long xid)
    {
        XSync(other, False);
        CRect place;
        CRect firstShown;
        bool isShown = false;
        XEvent event;
        while (XCheckWindowEvent(other, DefaultRootWindow(other), SubstructureNotifyMask, &event))
        {
            if (event.type == CreateNotify && event.xcreatewindow.window == xid)
                place = {event.xcreatewindow.x, event.xcreatewindow.y,
                         event.xcreatewindow.x + event.xcreatewindow.width,
                         event.xcreatewindow.y + event.xcreatewindow.height};
            else if (event.type == ConfigureNotify && event.xconfigure.window == xid)
                place = {event.xconfigure.x, event.xconfigure.y,
                         event.xconfigure.x + event.xconfigure.width,
                         event.xconfigure.y + event.xconfigure.height};
            else if (!isShown && ((event.type == MapNotify && event.xmap.window == xid) ||
                                  (event.type == ReparentNotify && event.xreparent.window == xid)))
            {
                firstShown = place;
                isShown = true;
            }
        }
        return firstShown;
    }

    // The X window the manager keeps the window with (its transient hint); 0 for none.
    Window GetTransientFor(unsigned long xid)
    {
        Window transientFor = 0;
        return XGetTransientForHint(other, xid, &transientFor) ? transientFor : 0;
    }

    // Asks the window manager to activate the window, as a pager, a click or a program does.
    void Activate(unsigned long xid)
    {
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = xid;
        message.xclient.message_type = XInternAtom(other, "_NET_ACTIVE_WINDOW", False);
        message.xclient.format = 32;
        message.xclient.data.l[0] = 2;
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(other, DefaultRootWindow(other), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XSync(other, False);
    }

    // Presses the window's middle with the pointer, through the server.
    void ClickMiddleOf(WindowHandle window)
    {
        CRect rect;
        GetWindowRect(window, rect);
        XTestFakeMotionEvent(other, DefaultScreen(other), rect.left + rect.GetWidth() / 2,
                             rect.top + rect.GetHeight() / 2, CurrentTime);
        XTestFakeButtonEvent(other, Button1, True, CurrentTime);
        XTestFakeButtonEvent(other, Button1, False, CurrentTime);
        XSync(other, False);
    }

    // For a modal step: whether the window is framed, the manager has carried out what the window
    // system asked of it for the window until now (a window shown before it was placed is framed
    // where it was shown, and moved there later), the window is at the place the window system
    // has for it (it learns the place that the manager gives from the server), and it shows on
    // the server what was painted for it. Once the server's time limit has passed without that, the test fails
    // with what differs and the step may go on.
    bool IsShownAsPainted(WindowHandle window)
    {
        if (judgingSince == std::chrono::steady_clock::time_point{})
            judgingSince = std::chrono::steady_clock::now();
        const bool isLate = std::chrono::steady_clock::now() - judgingSince >
                            std::chrono::milliseconds(kServerWaitMs);
        const unsigned long xid = GetXWindow(window);
        if (!IsFramedThere(xid))
        {
            EXPECT_FALSE(isLate) << "the window manager frames the window";
            return isLate;
        }
        if (!HasManagerCaughtUp(xid))
        {
            EXPECT_FALSE(isLate) << "the window manager answers about the window";
            return isLate;
        }
        CRect rect;
        GetWindowRect(window, rect);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(other, xid, DefaultRootWindow(other), 0, 0, &x, &y, &child);
        if (rect.left != x || rect.top != y)
        {
            EXPECT_FALSE(isLate) << "the window is at " << x << "," << y << " on the server, at "
                                 << rect.left << "," << rect.top << " for the window system";
            return isLate;
        }
        std::string first;
        const int differing = CountPixelsShownOtherwise(window, first);
        if (differing != 0)
        {
            EXPECT_FALSE(isLate) << differing << " pixels differ, the first at " << first;
            return isLate;
        }
        return true;
    }

    // Whether the manager has handled every request the window system had made of it when first
    // asked about the window: a placement of a window it frames goes to the manager, which
    // carries it out in its own time, and until then the server shows the window as the manager
    // framed it (at the place and size it was shown at first, which the window system follows
    // meanwhile: a click there meets no window). The manager handles its events in order: asked,
    // after the window system's requests reached the server, for the frame extents of a window
    // of the test's that it does not manage, it answers (sets the property there) once it has
    // handled them. The first call for a window asks; the next ones look for the answer.
    bool HasManagerCaughtUp(unsigned long xid)
    {
        if (askedManager != xid)
        {
            askedManager = xid;
            hasManagerAnswered = false;
            if (managerProbe == 0)
            {
                managerProbe =
                    XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 1, 1, 0, 0, 0);
                XSelectInput(other, managerProbe, PropertyChangeMask);
            }
            XSync(GetDisplay(), False);
            XSync(other, False);
            XEvent answer;
            while (XCheckTypedWindowEvent(other, managerProbe, PropertyNotify, &answer))
            {
            }
            XEvent request{};
            request.xclient.type = ClientMessage;
            request.xclient.window = managerProbe;
            request.xclient.message_type =
                XInternAtom(other, "_NET_REQUEST_FRAME_EXTENTS", False);
            request.xclient.format = 32;
            XSendEvent(other, DefaultRootWindow(other), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &request);
            XSync(other, False);
            return false;
        }
        const Atom extents = XInternAtom(other, "_NET_FRAME_EXTENTS", False);
        XEvent event;
        while (!hasManagerAnswered &&
               XCheckTypedWindowEvent(other, managerProbe, PropertyNotify, &event))
            hasManagerAnswered = event.xproperty.atom == extents;
        return hasManagerAnswered;
    }

    // For a modal step after the test's action on the window: whether the window has gone. Once
    // the server's time limit has passed with the window still there, the test fails and end
    // closes it, so that the loop that holds the thread returns.
    bool HasGone(WindowHandle window, const std::function<void()>& end)
    {
        if (!IsWindow(window))
            return true;
        if (waitingSince == std::chrono::steady_clock::time_point{})
            waitingSince = std::chrono::steady_clock::now();
        if (std::chrono::steady_clock::now() - waitingSince <=
            std::chrono::milliseconds(kServerWaitMs))
            return false;
        ADD_FAILURE() << "the window is still open after the click";
        end();
        return true;
    }

    int CountPixelsShownOtherwise(WindowHandle window, std::string& first)
    {
        return Testing::CountPixelsShownOtherwise(other, window, first);
    }

    // The 32-bit items of the X window's property, whatever its type; empty without it.
    std::vector<long> ReadLongs(unsigned long xid, const char* name)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        std::vector<long> items;
        if (XGetWindowProperty(other, xid, XInternAtom(other, name, False), 0, 64, False,
                               AnyPropertyType, &type, &format, &count, &remaining,
                               &data) == Success &&
            data != nullptr && format == 32)
            items.assign(reinterpret_cast<const long*>(data),
                         reinterpret_cast<const long*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return items;
    }

    // Writes the screen around the window (what the manager adds to it included) as name.png
    // into the folder CORVEX_TEST_PICTURES names, when it names one.
    void KeepScreenPicture(WindowHandle window, const char* name)
    {
        const char* const folder = std::getenv("CORVEX_TEST_PICTURES");
        if (folder == nullptr)
            return;
        constexpr int kAround = 40;
        CRect rect;
        GetWindowRect(window, rect);
        const int screenWidth = DisplayWidth(other, DefaultScreen(other));
        const int screenHeight = DisplayHeight(other, DefaultScreen(other));
        const int left = std::max(0, rect.left - kAround);
        const int top = std::max(0, rect.top - kAround);
        const int width = std::min(screenWidth, rect.right + kAround) - left;
        const int height = std::min(screenHeight, rect.bottom + kAround) - top;
        XSync(other, False);
        XImage* const image =
            width > 0 && height > 0
                ? XGetImage(other, DefaultRootWindow(other), left, top,
                            static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap)
                : nullptr;
        if (image == nullptr)
            return;
        cairo_surface_t* const surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        const int stride = cairo_image_surface_get_stride(surface);
        unsigned char* const pixels = cairo_image_surface_get_data(surface);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) *
                                                              stride)[x] =
                    static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
        XDestroyImage(image);
        cairo_surface_mark_dirty(surface);
        cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
        cairo_surface_destroy(surface);
    }

    WindowHandle owner = kNoWindow;
    std::chrono::steady_clock::time_point judgingSince{};
    std::chrono::steady_clock::time_point waitingSince{};
    // The X window the manager was last asked about, and whether it answered.
    unsigned long askedManager = 0;
    bool hasManagerAnswered = false;
    // An X window of the test's, never shown, that the manager is asked about.
    Window managerProbe = 0;

private:
    static constexpr const char* kOwnerClass = "X11ManagedDesktopOwnerTestWindow";

    static LResult OwnerProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
    {
        if (id == Msg::Timer && wParam == kModalStepTimer)
            RunModalStep();
        return DefWindowProc(window, id, wParam, lParam);
    }
};

} // namespace Platform::X11::Testing
