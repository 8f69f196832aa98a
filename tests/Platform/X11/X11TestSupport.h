// What the X11 backend's tests share: an Xvfb server of their own (a free display found by the
// server itself, no TCP, stopped at the end), a fixture that opens the backend on it, a second
// connection that acts as another program, and running the GUI thread until a condition holds.
#pragma once

// Every window-system header the tests use comes before Xlib's, whose macros (None, Complex,
// Status, ...) would otherwise meet their names.
#include "Platform/Brush.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Cursor.h"
#include "Platform/Dialog.h"
#include "Platform/MessageBox.h"
#include "Platform/Controls.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/Display.h"
#include "Platform/Drawing.h"
#include "Platform/Focus.h"
#include "Platform/Gdi.h"
#include "Platform/GdiFlags.h"
#include "Platform/Headless/Capture.h"
#include "Platform/HostRunLoop.h"
#include "Platform/Keyboard.h"
#include "Platform/Menu.h"
#include "Platform/MessageQueue.h"
#include "Platform/Messages.h"
#include "Platform/Module.h"
#include "Platform/Mouse.h"
#include "Platform/Paint.h"
#include "Platform/RunLoop.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowClass.h"
#include "Platform/WindowTree.h"
#include "Platform/X11/X11Desktop.h"
#include "Platform/X11/X11Dialogs.h"

#include "Mirren/System/ThreadWaiter.h"

#include <gtest/gtest.h>

// After the test framework: Xlib defines names that it uses.
#include "tests/Support/XErrorTolerance.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <cairo.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

namespace Platform::X11::Testing
{

// How long a test waits for the server, or for a program it started, before it fails (real
// time): CORVEX_TIME_FACTOR times as long in a sanitizer build, whose programs run several
// times slower (cmake/CorvexTargets.cmake).
#ifdef CORVEX_TIME_FACTOR
inline constexpr int kServerWaitMs = 10'000 * CORVEX_TIME_FACTOR;
#else
inline constexpr int kServerWaitMs = 10'000;
#endif

// An Xvfb server of the test process's own.
class CXvfbServer
{
public:
    CXvfbServer() = default;
    CXvfbServer(const CXvfbServer&) = delete;
    CXvfbServer& operator=(const CXvfbServer&) = delete;
    ~CXvfbServer() { Stop(); }

    // Whether the Xvfb program is on the path.
    static bool IsInstalled() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

    // Starts the server with a screen of that size (WIDTHxHEIGHTxDEPTH); false (with the reason)
    // when it did not come up in time. Xvfb picks the first display whose lock it can take; two
    // servers starting at one moment may both pick the same one, and the loser ends ("server
    // already running"): a server that ended without a number is started again, a few times.
    bool Start(std::string& reason, const char* screen = "1024x768x24")
    {
        constexpr int kAttempts = 5;
        for (int attempt = 0; attempt < kAttempts; ++attempt)
        {
            bool isEnded = false;
            if (StartOnce(reason, screen, isEnded))
                return true;
            if (!isEnded)
                return false;
            reason = "Xvfb ended " + std::to_string(attempt + 1) +
                     " times without a display number (each display it tried was taken)";
        }
        return false;
    }

    void Stop()
    {
        if (pid <= 0)
            return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }

    [[nodiscard]] const std::string& GetName() const { return name; }

private:
    // One server; isEnded tells that it ended before it gave a display number, which a start
    // beside another server's may make.
    bool StartOnce(std::string& reason, const char* screen, bool& isEnded)
    {
        int ends[2];
        if (pipe(ends) != 0)
        {
            reason = "no pipe";
            return false;
        }
        pid = fork();
        if (pid == 0)
        {
            // The server ends with the test process, however that ends.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            close(ends[0]);
            const std::string descriptor = std::to_string(ends[1]);
            // Without the shared-memory extension cairo sends the backend's pictures in the
            // protocol. Through shared memory, cairo 1.16 keeps the records of its last uploads
            // (up to 16 of 32 bytes) past the display's closing, which the leak checker reports
            // at the end of every program that painted; it can name only the whole library.
            execlp("Xvfb", "Xvfb", "-displayfd", descriptor.c_str(), "-nolisten", "tcp",
                   "-extension", "MIT-SHM", "-screen", "0", screen, "-nocursor", "-noreset",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        if (pid < 0)
        {
            close(ends[0]);
            reason = "no fork";
            return false;
        }
        std::string number;
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (number.empty() || number.back() != '\n')
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd polled{ends[0], POLLIN, 0};
            char byte = 0;
            if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) <= 0)
                break;
            const ssize_t count = read(ends[0], &byte, 1);
            // The pipe's end closed unwritten: the server has ended.
            isEnded = count == 0;
            if (count != 1)
                break;
            number.push_back(byte);
        }
        close(ends[0]);
        if (number.empty() || number.back() != '\n')
        {
            reason = "Xvfb gave no display number";
            Stop();
            return false;
        }
        number.pop_back();
        name = ":" + number;
        return true;
    }

    pid_t pid = -1;
    std::string name;
};

// The X parent of an X window; 0 when the window is gone.
inline Window GetXParent(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return 0;
    if (children != nullptr)
        XFree(children);
    return parent;
}

// Whether the X window is viewable on the server (mapped, and its ancestors too); false when it
// is gone.
inline bool IsViewableOnServer(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The X window that has the server's keyboard focus (None, PointerRoot included).
inline Window GetXFocus(Display* display)
{
    Window focused = 0;
    int revert = 0;
    XGetInputFocus(display, &focused, &revert);
    return focused;
}

// Fills the window's client area with the colour, as a test window paints.
inline void PaintSolid(WindowHandle window, ColorRef colour)
{
    CPaintStruct paint;
    const DcHandle dc = BeginPaint(window, paint);
    CRect client;
    GetClientRect(window, client);
    const GdiHandle brush = CreateSolidBrush(colour);
    FillRect(dc, client, static_cast<std::uintptr_t>(brush));
    DeleteObject(brush);
    EndPaint(window, paint);
}

// The window on the root that holds the X window (a window manager's frame around it, or the
// window itself); 0 when the window is gone.
inline Window FindXWindowOnRoot(Display* display, Window window)
{
    const Window root = DefaultRootWindow(display);
    for (Window current = window; current != 0;)
    {
        const Window above = GetXParent(display, current);
        if (above == root)
            return current;
        current = above;
    }
    return 0;
}

inline constexpr const char* kPlainClass = "X11PlainTestWindow";

// Registers the class of the test module's with the procedure, unless it is registered.
inline void RegisterTestClass(const char* name, WindowProcedure procedure)
{
    CWindowClass existing;
    if (GetClassInfo(name, GetThisModule(), existing))
        return;
    CWindowClass windowClass;
    windowClass.procedure = procedure;
    windowClass.module = GetThisModule();
    windowClass.name = name;
    ASSERT_TRUE(RegisterClass(windowClass));
}

// Steps a test runs from a window's timer while a modal loop of the window system (a menu, a
// dialog) holds the thread: each answers false until it could act, and is then dropped.
inline constexpr std::uintptr_t kModalStepTimer = 7;

inline std::deque<std::function<bool()>>& GetModalSteps()
{
    static std::deque<std::function<bool()>> steps;
    return steps;
}

// For the timer's window procedure: runs the first step. A step that waits for the server
// handles messages, the timer's among them: those find a step running and leave it alone, so that
// it is neither run again inside itself (and then taken off the list while it still runs) nor
// overtaken by the next.
inline void RunModalStep()
{
    static bool isRunning = false;
    std::deque<std::function<bool()>>& steps = GetModalSteps();
    if (isRunning || steps.empty())
        return;
    isRunning = true;
    const bool isDone = steps.front()();
    isRunning = false;
    if (isDone && !steps.empty())
        steps.pop_front();
}

// The shown windows of the class among the top-level windows, the newest first.
inline std::vector<WindowHandle> FindShownWindows(const char* className)
{
    std::vector<WindowHandle> found;
    for (WindowHandle window = GetWindow(GetDesktopWindow(), Gw::Child); window != kNoWindow;
         window = GetWindow(window, Gw::HwndNext))
        if (GetClassName(window) == className && IsWindowVisible(window))
            found.push_back(window);
    return found;
}

// The X children of an X window, bottom first; none when the window is gone.
inline std::vector<Window> GetXChildren(Display* display, Window window)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> found;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children != nullptr)
    {
        found.assign(children, children + count);
        XFree(children);
    }
    return found;
}

// The window's pixel as the server shows it, 0xRRGGBB; all ones when it cannot be read.
inline std::uint32_t ReadWindowPixel(Display* display, unsigned long xid, int x, int y)
{
    XImage* const image = XGetImage(display, xid, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0xFFFFFFFF;
    const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// The window manager's close button: WM_DELETE_WINDOW to the window's owner, flushed.
inline void RequestWindowClose(Display* display, unsigned long xid)
{
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = xid;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    XSendEvent(display, xid, False, NoEventMask, &close);
    XFlush(display);
}

// Points DISPLAY at a server for its lifetime (plug-ins find their display through it), then
// gives the variable back as it was.
class CDisplayVariable
{
public:
    explicit CDisplayVariable(const std::string& name)
    {
        const char* const old = std::getenv("DISPLAY");
        hadDisplay = old != nullptr;
        oldDisplay = hadDisplay ? old : "";
        setenv("DISPLAY", name.c_str(), 1);
    }
    CDisplayVariable(const CDisplayVariable&) = delete;
    CDisplayVariable& operator=(const CDisplayVariable&) = delete;
    ~CDisplayVariable()
    {
        if (hadDisplay)
            setenv("DISPLAY", oldDisplay.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }

private:
    std::string oldDisplay;
    bool hadDisplay = false;
};

// One server per test suite; each test opens the backend on it and closes it again.
class CX11Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (!CXvfbServer::IsInstalled())
        {
            skipReason = "Xvfb is not installed (package xvfb): the X11 tests are skipped";
            return;
        }
        server = new CXvfbServer();
        std::string reason;
        if (!server->Start(reason))
            failReason = reason;
    }

    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
        skipReason.clear();
        failReason.clear();
    }

    void SetUp() override
    {
        if (!skipReason.empty())
            GTEST_SKIP() << skipReason;
        ASSERT_TRUE(failReason.empty()) << failReason;
        ASSERT_TRUE(Open(server->GetName().c_str()));
        other = XOpenDisplay(server->GetName().c_str());
        ASSERT_NE(other, nullptr);
        // The test's questions may name a window that has gone meanwhile: the error is let pass
        // and the question answers nothing.
        Corvex::Testing::TolerateXErrors(other);
        RegisterTestClass(kPlainClass, &DefWindowProc);
    }

    void TearDown() override
    {
        for (const WindowHandle window : made)
        {
            if (IsWindow(window))
                DestroyWindow(window);
        }
        made.clear();
        GetModalSteps().clear();
        if (IsOpen())
            RunUntil([] { return true; });
        Close();
        if (other != nullptr)
        {
            Corvex::Testing::ForgetXErrors(other);
            XCloseDisplay(other);
        }
        other = nullptr;
    }

    // A window of the plain class (or of the procedure's own), destroyed after the test.
    WindowHandle MakeWindow(std::uint32_t style, const CRect& rect, WindowHandle parent = kNoWindow,
                            const char* className = kPlainClass, std::uint32_t exStyle = 0)
    {
        const WindowHandle window =
            CreateWindowEx(exStyle, className, "", style, rect.left, rect.top, rect.GetWidth(),
                           rect.GetHeight(), parent, 0, GetThisModule(), nullptr);
        made.push_back(window);
        return window;
    }

    // Runs the GUI thread (the test's) until the condition holds: what is ready is handled, and
    // between rounds the thread waits for the connection or its wake-up descriptor. False when
    // the server's time limit passed first.
    static bool RunUntil(const std::function<bool()>& isDone)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (true)
        {
            PumpReady();
            ProcessEvents();
            if (isDone())
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd polled[2] = {{ConnectionNumber(GetDisplay()), POLLIN, 0},
                                {Mirren::System::GetThreadWaiter()->GetDescriptor(), POLLIN, 0}};
            poll(polled, 2, static_cast<int>(std::min<long long>(left, 20)));
        }
    }

    // The other program's requests reached the server, and what they caused reached us.
    void SyncOther()
    {
        XSync(other, False);
        XSync(GetDisplay(), False);
        RunUntil([] { return true; });
    }

    // A modal step that waits until that many windows of the class are shown on the server,
    // then acts on the newest.
    void WhenShown(const char* className, std::size_t count, std::function<void(WindowHandle)> act)
    {
        GetModalSteps().push_back(
            [this, className, count, act]
            {
                const std::vector<WindowHandle> shown = FindShownWindows(className);
                if (shown.size() != count)
                    return false;
                XWindowAttributes attributes{};
                if (!XGetWindowAttributes(other, GetXWindow(shown.front()), &attributes) ||
                    attributes.map_state != IsViewable)
                    return false;
                act(shown.front());
                XSync(other, False);
                return true;
            });
    }

    // Presses and releases the key of the keysym, through the server.
    void PressKey(KeySym keysym)
    {
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, keysym), True, CurrentTime);
        XTestFakeKeyEvent(other, XKeysymToKeycode(other, keysym), False, CurrentTime);
    }

    // The highest key code of the server's layout without any keysym; 0 when every one has some.
    int FindSpareKeycode()
    {
        int minCode = 0;
        int maxCode = 0;
        XDisplayKeycodes(other, &minCode, &maxCode);
        for (int code = maxCode; code >= minCode; --code)
        {
            int perCode = 0;
            KeySym* const syms =
                XGetKeyboardMapping(other, static_cast<KeyCode>(code), 1, &perCode);
            bool isEmpty = true;
            for (int i = 0; i < perCode; ++i)
                isEmpty = isEmpty && syms[i] == NoSymbol;
            XFree(syms);
            if (isEmpty)
                return code;
        }
        return 0;
    }

    // The window's pixel as the server shows it, 0xRRGGBB.
    std::uint32_t ReadServerPixel(unsigned long xid, int x, int y)
    {
        return ReadWindowPixel(other, xid, x, y);
    }

    static inline CXvfbServer* server = nullptr;
    static inline std::string skipReason;
    static inline std::string failReason;
    Display* other = nullptr;
    std::vector<WindowHandle> made;
};

} // namespace Platform::X11::Testing
