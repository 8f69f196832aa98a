// The product's editor in the offline host as a real host embeds it, under a window manager: the
// host gives it a child of its window created 1x1 and hidden, sizes and shows it right after the
// attaching; then the user moves the host's window 45 px down, and later drags it farther. The
// server shows the editor painted all over (not black) after each step, and a click on NICKNAME
// changes no page while a click on the NETWORK tab opens that page and one on the INPUTS tab
// brings the first page back. The editor's tips go with it when the host closes it and after a
// zoom, and show only under the pointer, a long one on several lines on the screen and the
// background's on an empty place; after the host closed the editor during a fader drag, no
// control's tip stays over a text box or on the desktop, and every text box shows its own tip in
// every opening; zoomed beyond the screen, the editor keeps within the work area with the window
// manager's frame, and fits again when a dock takes its room while it is open; in a host that moves the keyboard to a window of its own right after a click
// in the editor took it, a click into a text box keeps it every time; Save As's dialog and boxes
// stay above the host's window with the keyboard after a click in the editor. Skipped, with the reason,
// where Xvfb or openbox is missing. Compiled alone: Xlib's macros come last. With CORVEX_TEST_PICTURES naming a
// folder, the pictures taken are written there as PNG files.
#include "HostCommandTestSupport.h"
#include "PluginsFilters/ProductMenuColors.h"
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: they include Xlib.
#include "tests/MirrenExt/VST3Plugin/EditorHostRun.h"
#include "tests/Platform/X11/X11WindowManager.h"
#include "tests/Support/X11KeyboardTaker.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace PluginsFilters
{
namespace
{

using Platform::X11::Testing::kServerWaitMs;

// The editor's size at 100 %, and where its controls are in it.
constexpr int kEditorWidth = 1180;
constexpr int kEditorHeight = 720;
struct CSpot
{
    int x;
    int y;
};
constexpr CSpot kNickname{288, 29};
constexpr CSpot kInputsTab{92, 62};
constexpr CSpot kNetworkTab{242, 62};
// On the network page: the first bus's host to send to and the port it sends to.
constexpr CSpot kToHost{278, 154};
constexpr CSpot kSendPort{390, 154};
// The count of busses, at the top of the network page.
constexpr CSpot kBusses{38, 110};
// The zoom list's button in the header.
constexpr CSpot kZoom{950, 29};
// The message line at the bottom, where a click does nothing but give the editor the focus
// (which the wheel turns).
constexpr CSpot kMessageLine{300, 710};
// The header's PRESETS button.
constexpr CSpot kPresets{696, 24};
// On the network page: the lamp of the first bus's sending side.
constexpr CSpot kSendLamp{732, 155};
// An empty place of the editor, at the bottom: the background's.
constexpr CSpot kEmptyPlace{450, 708};
// On the inputs page: IN1's fader cap, IN1's M (mute) and IN1's RECORDING FILE box.
constexpr CSpot kInputFader{61, 428};
constexpr CSpot kInputMute{30, 584};
constexpr CSpot kRecordingFile{70, 623};
// On the network page: the distance from one bus's row to the next, the bus count, and bus 1's
// DRIFT COMP.
constexpr int kBusRowHeight = 82;
constexpr int kBusCount = 7;
constexpr CSpot kDriftComp{379, 193};
// Fewer pixels of the page than a tip covers change while a page stays (its live values, a
// tip); more than a whole strip's change when another page opens.
constexpr long kFewChanges = 20'000;
constexpr long kPageChanges = 50'000;
// The page below the tabs.
constexpr int kPageTop = 84;
// How long a tip is given to show once the pointer rests (the delay is half a second).
constexpr int kTipWaitMs = 4'000;
// How long no tip must show where none belongs.
constexpr int kNoTipMs = 2'000;

// The window's pixels as the server shows them (0xRRGGBB, row after row); empty when the window
// cannot be read.
struct CPicture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    [[nodiscard]] std::uint32_t At(int x, int y) const
    {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

CPicture TakePicture(Display* display, Window window)
{
    CPicture picture;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return picture;
    XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) &
                                     0xFFFFFF);
    XDestroyImage(image);
    return picture;
}

// Writes the picture as name.png into the folder CORVEX_TEST_PICTURES names, when it names one.
void KeepPicture(const CPicture& picture, const char* name)
{
    const char* const folder = std::getenv("CORVEX_TEST_PICTURES");
    if (folder == nullptr || picture.pixels.empty())
        return;
    cairo_surface_t* const surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width, picture.height);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(cairo_image_surface_get_data(surface) + static_cast<std::ptrdiff_t>(y) * stride,
                    &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width)],
                    static_cast<size_t>(picture.width) * 4);
    cairo_surface_mark_dirty(surface);
    cairo_surface_write_to_png(surface, (std::string(folder) + "/" + name + ".png").c_str());
    cairo_surface_destroy(surface);
}

// How many pixels of the area differ between the pictures; -1 when either is not a picture of
// the editor.
long CountChanges(const CPicture& a, const CPicture& b, int left, int top, int right, int bottom)
{
    if (a.width != kEditorWidth || a.height != kEditorHeight || b.width != kEditorWidth ||
        b.height != kEditorHeight)
        return -1;
    long changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            changed += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return changed;
}

// The part of the picture from (left, top), width x height, within it.
CPicture Crop(const CPicture& picture, int left, int top, int width, int height)
{
    CPicture part;
    part.width = std::max(0, std::min(width, picture.width - left));
    part.height = std::max(0, std::min(height, picture.height - top));
    for (int y = top; y < top + part.height; ++y)
        for (int x = left; x < left + part.width; ++x)
            part.pixels.push_back(picture.At(x, y));
    return part;
}

// The pictures one above the other, with a white line between them.
CPicture Stack(const CPicture& upper, const CPicture& lower)
{
    CPicture both;
    both.width = std::max(upper.width, lower.width);
    both.height = upper.height + 4 + lower.height;
    both.pixels.assign(static_cast<size_t>(both.width) * static_cast<size_t>(both.height),
                       0xFFFFFF);
    const auto place = [&](const CPicture& part, int top)
    {
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                both.pixels[static_cast<size_t>(top + y) * static_cast<size_t>(both.width) +
                            static_cast<size_t>(x)] = part.At(x, y);
    };
    place(upper, 0);
    place(lower, upper.height + 4);
    return both;
}

// 0xRRGGBB as the server shows the colour.
std::uint32_t ToServerPixel(Platform::ColorRef color)
{
    return ((color & 0xFFu) << 16) | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

// The contrast between two colours of the server's (0xRRGGBB), 1 to 21, as the web's
// accessibility guidelines measure it.
double Contrast(std::uint32_t a, std::uint32_t b)
{
    const auto luminance = [](std::uint32_t pixel)
    {
        const auto channel = [](std::uint32_t value)
        {
            const double c = static_cast<double>(value & 0xFFu) / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(pixel >> 16) + 0.7152 * channel(pixel >> 8) +
               0.0722 * channel(pixel);
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Whether the picture is the editor painted all over: at its size, with hardly a black pixel
// (the skin has none to speak of; an editor that paints only a corner of its window is black
// almost everywhere).
bool IsPainted(const CPicture& picture)
{
    if (picture.width != kEditorWidth || picture.height != kEditorHeight)
        return false;
    long black = 0;
    for (const std::uint32_t pixel : picture.pixels)
        black += pixel == 0 ? 1 : 0;
    return black * 100 < static_cast<long>(picture.pixels.size());
}

bool WaitFor(const std::function<bool()>& isDone, int waitMs = kServerWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!isDone())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        usleep(20'000);
    }
    return true;
}

std::pair<int, int> ScreenOrigin(Display* display, Window window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// What a host built on JUCE's hosting does with the keyboard, beside the offline host's window: a
// 1x1 window in the host's window, on a connection and a thread of its own, which takes the
// keyboard 1 ms after it went from the host's window into a window inside it (the editor's, at a
// click), once each time it is armed.
class CKeyboardTakingFocusWindow
{
public:
    bool Start(const std::string& displayName, Window hostWindow)
    {
        if (!taker.Open(displayName))
            return false;
        Display* const display = taker.GetDisplay();
        focusWindow = XCreateSimpleWindow(display, hostWindow, 0, 0, 1, 1, 0, 0, 0);
        XMapWindow(display, focusWindow);
        taker.Watch(hostWindow, focusWindow, std::chrono::milliseconds(1),
                    [hostWindow](const XFocusChangeEvent& change)
                    {
                        return change.window == hostWindow && change.mode == NotifyNormal &&
                               change.detail == NotifyInferior;
                    });
        return true;
    }

    void Arm() { taker.Arm(); }

    bool HasTaken() const { return taker.hasTaken.load(); }

    Window focusWindow = 0;

private:
    Corvex::Testing::CX11KeyboardTaker taker;
};

class ProductEditorHostWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsReady());
        if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the editor is not opened";
        if (!Platform::X11::Testing::CWindowManager::IsInstalled())
            GTEST_SKIP() << "openbox is not installed (package openbox): the editor is not "
                            "opened under a window manager";
        std::string reason;
        ASSERT_TRUE(server.Start(reason, "1600x1000x24")) << reason;
        ASSERT_TRUE(manager.Start(server.GetName(), reason, kServerWaitMs)) << reason;
        display = XOpenDisplay(server.GetName().c_str());
        ASSERT_NE(display, nullptr);
        earlierHandler = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (display != nullptr)
        {
            XSetErrorHandler(earlierHandler);
            XCloseDisplay(display);
        }
        manager.Stop();
        server.Stop();
    }

    // The host's window and the editor's: the only child of the host's window for the editor,
    // itself the host window's only child.
    bool FindWindows() { return WaitFor([&] { return FindWindowsNow(); }); }
    bool FindWindowsNow()
    {
        for (const Window top :
             Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display)))
            for (const Window window : Platform::X11::Testing::GetXChildren(display, top))
            {
                char* name = nullptr;
                const bool isHost = XFetchName(display, window, &name) && name != nullptr &&
                                    std::strcmp(name, "corvex-vst3-host editor") == 0;
                if (name != nullptr)
                    XFree(name);
                if (!isHost)
                    continue;
                host = window;
                const std::vector<Window> embeds =
                    Platform::X11::Testing::GetXChildren(display, host);
                const std::vector<Window> editors =
                    embeds.size() == 1
                        ? Platform::X11::Testing::GetXChildren(display, embeds.front())
                        : std::vector<Window>{};
                editor = editors.size() == 1 ? editors.front() : 0;
                return editor != 0;
            }
        return false;
    }

    // The editor run attached, its windows found and painted all over (pictured as name).
    void WaitForTheEditor(MirrenExt::VST3Plugin::Testing::CEditorHostRun& run, const char* name)
    {
        ASSERT_TRUE(run.WaitForText("editor attached: 1180x720")) << run.log;
        ASSERT_TRUE(FindWindows()) << run.log;
        ASSERT_FALSE(WaitForPaintedPicture(name).pixels.empty())
            << "the editor is not painted all over when it opens";
    }

    // The editor's picture once it is painted all over; empty when it never is.
    CPicture WaitForPaintedPicture(const char* name)
    {
        CPicture picture;
        WaitFor(
            [&]
            {
                picture = TakePicture(display, editor);
                return IsPainted(picture);
            });
        KeepPicture(picture, name);
        return IsPainted(picture) ? picture : CPicture{};
    }

    // The editor's picture once it stopped changing (two in a row alike).
    CPicture WaitForSteadyPicture()
    {
        CPicture last = TakePicture(display, editor);
        WaitFor(
            [&]
            {
                usleep(100'000);
                CPicture next = TakePicture(display, editor);
                const bool isSteady = next.pixels == last.pixels;
                last = std::move(next);
                return isSteady;
            });
        return last;
    }

    void ClickAt(CSpot spot)
    {
        const auto [left, top] = ScreenOrigin(display, editor);
        XTestFakeMotionEvent(display, DefaultScreen(display), left + spot.x, top + spot.y,
                             CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XSync(display, False);
    }

    // Moves the host's window by (dx, dy) through the window manager, as the user drags its title
    // bar; true once the editor is elsewhere on the screen.
    bool MoveHostWindowBy(int dx, int dy)
    {
        // The window manager places the frame it put around the window where it is asked to.
        XWindowAttributes framed{};
        if (!XGetWindowAttributes(display, FindHostFrame(), &framed))
            return false;
        const std::pair<int, int> before = ScreenOrigin(display, editor);
        XMoveWindow(display, host, framed.x + dx, framed.y + dy);
        XSync(display, False);
        return WaitFor([&] { return ScreenOrigin(display, editor) != before; });
    }

    // The user drags the host's window to the screen's top left corner.
    void DragHostWindowToTheCorner()
    {
        const std::vector<int> opened = GetScreenRectangle(FindHostFrame());
        ASSERT_EQ(opened.size(), 4u);
        if (opened[0] != 0 || opened[1] != 0)
        {
            ASSERT_TRUE(MoveHostWindowBy(-opened[0], -opened[1]));
        }
    }

    // Clicks NICKNAME: the page does not change (the click does not land on a tab below it, as
    // it did while the editor kept its parent's old place). What the field then does with the keys
    // is the typing test's.
    void CheckNicknameTakesTheClick(const char* when)
    {
        const CPicture before = WaitForSteadyPicture();
        ClickAt(kNickname);
        const CPicture after = WaitForSteadyPicture();
        const long pageChanges =
            CountChanges(before, after, 0, kPageTop, kEditorWidth, kEditorHeight);
        EXPECT_TRUE(pageChanges >= 0 && pageChanges < kFewChanges)
            << pageChanges << " pixels of the page changed after a click on NICKNAME, " << when;
    }

    // Clicks the tab: the page changes; the picture of the page shown after.
    CPicture CheckTabTakesTheClick(CSpot tab, const char* when)
    {
        const CPicture before = WaitForSteadyPicture();
        ClickAt(tab);
        CPicture after;
        const bool isChanged = WaitFor(
            [&]
            {
                after = TakePicture(display, editor);
                return CountChanges(before, after, 0, kPageTop, kEditorWidth, kEditorHeight) >
                       kPageChanges;
            });
        EXPECT_TRUE(isChanged) << "the page did not change after a click on a tab, " << when;
        return WaitForSteadyPicture();
    }

    // Opens PRESETS and clicks Save As… in its menu (below it come the copy and paste items and
    // the user default's, two and two with a separator before each pair), and waits for the save
    // dialog.
    void OpenSaveAs()
    {
        ClickAt(kPresets);
        Window menu = 0;
        ASSERT_TRUE(WaitFor([&] { return (menu = FindShownMenu()) != 0; })) << "no PRESETS menu";
        const std::vector<int> placed = GetScreenRectangle(menu);
        ASSERT_EQ(placed.size(), 4u);
        constexpr int kFromBottom = Platform::X11::kMenuBorder + 4 * Platform::X11::kMenuItemHeight +
                                    2 * Platform::X11::kMenuSeparatorHeight +
                                    Platform::X11::kMenuItemHeight / 2;
        XTestFakeMotionEvent(display, DefaultScreen(display), placed[0] + placed[2] / 2,
                             placed[1] + placed[3] - kFromBottom, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XSync(display, False);
        ASSERT_TRUE(WaitFor([&] { return FindWindowNamed("Save Preset As") != 0; }))
            << "Save As... opened no dialog";
    }

    // The folder of the user's presets in the documents of the plug-in's home.
    std::filesystem::path FindPresetsFolder()
    {
        return std::filesystem::path(home.Documents()) / "Halvern Audio" / "Halvern's Corvex" /
               "Presets";
    }

    // The shown window on the root, or inside a frame of the window manager's, titled so; 0 when
    // none.
    Window FindWindowNamed(const char* title)
    {
        for (const Window top : FindShownTopWindows())
            if (const Window named = FindNamedIn(top, title, 3))
                return named;
        return 0;
    }

    // The window or one inside it, at most depth levels down, titled so; 0 when none.
    Window FindNamedIn(Window window, const char* title, int depth)
    {
        char* name = nullptr;
        const bool isNamed = XFetchName(display, window, &name) && name != nullptr &&
                             std::strcmp(name, title) == 0;
        if (name != nullptr)
            XFree(name);
        if (isNamed)
            return window;
        if (depth == 0)
            return 0;
        for (const Window child : Platform::X11::Testing::GetXChildren(display, window))
            if (const Window named = FindNamedIn(child, title, depth - 1))
                return named;
        return 0;
    }

    // The box titled so, shown above the host's window, is still above it after a click on an
    // empty place of the editor (which raises the host's window), and has the keyboard.
    void CheckBoxAboveTheHostAfterAClick(const char* title, const char* what)
    {
        const Window box = FindWindowNamed(title);
        ASSERT_NE(box, 0u) << "no " << what;
        const auto isAbove = [&]
        {
            using Platform::X11::Testing::FindXWindowOnRoot;
            const std::vector<Window> stack =
                Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display));
            const auto boxAt =
                std::find(stack.begin(), stack.end(), FindXWindowOnRoot(display, box));
            const auto hostAt =
                std::find(stack.begin(), stack.end(), FindXWindowOnRoot(display, host));
            return boxAt != stack.end() && hostAt != stack.end() && boxAt > hostAt;
        };
        ASSERT_TRUE(WaitFor([&] { return isAbove() && GetFocusWindow() == box; }))
            << what << " did not open above the host's window with the keyboard";
        ClickAt(kEmptyPlace);
        // The window manager raises the host's window at the click, and the box comes forward.
        usleep(300'000);
        EXPECT_TRUE(WaitFor([&] { return isAbove() && GetFocusWindow() == box; }))
            << what << " is not above the host's window with the keyboard after a click in the "
               "editor";
    }

    // Moves the pointer to the screen's bottom-right corner, on the desktop beside the host's
    // window.
    void MovePointerOntoTheDesktop()
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), DisplayWidth(display, 0) - 4,
                             DisplayHeight(display, 0) - 4, CurrentTime);
        XSync(display, False);
    }

    // Presses and releases the keys of the keysyms, one after the other.
    void TypeKeys(const std::vector<KeySym>& keysyms)
    {
        for (const KeySym keysym : keysyms)
        {
            const KeyCode code = XKeysymToKeycode(display, keysym);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            XSync(display, False);
            usleep(20'000);
        }
    }

    // How many windows the window manager shows framed: the host's, and a window of the
    // editor's own once it opens one.
    int CountFramedWindows() { return static_cast<int>(FindShownTopWindows().size()); }

    // The top-level X windows the server shows, the pop-ups (menus, tips) left out.
    std::vector<Window> FindShownTopWindows()
    {
        std::vector<Window> shown;
        for (const Window top :
             Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display)))
        {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, top, &attributes) &&
                attributes.map_state == IsViewable && !attributes.override_redirect &&
                attributes.width > 1 && attributes.height > 1)
                shown.push_back(top);
        }
        return shown;
    }

    // The X window holding the server's keyboard focus.
    Window GetFocusWindow() { return Platform::X11::Testing::GetXFocus(display); }

    // The shown pop-up menu on the screen (an X window of the root's, typed a pop-up menu); 0
    // while there is none.
    Window FindShownMenu() { return FindShownPopup("_NET_WM_WINDOW_TYPE_POPUP_MENU"); }
    // The shown tip on the screen; 0 while there is none.
    Window FindShownTip() { return FindShownPopup("_NET_WM_WINDOW_TYPE_TOOLTIP"); }

    // A shown X window of the root's typed as the pop-up named; 0 while there is none.
    Window FindShownPopup(const char* typeName)
    {
        const std::vector<Window> shown = FindShownPopups(typeName);
        return shown.empty() ? 0 : shown.front();
    }

    // The texts of the tips shown now, each between brackets; empty while none shows.
    std::string ShownTipTexts()
    {
        std::string texts;
        for (const Window tip : FindShownPopups("_NET_WM_WINDOW_TYPE_TOOLTIP"))
            texts += "[" + GetTipText(tip) + "]";
        return texts;
    }

    // Every shown X window of the root's typed as the pop-up named.
    std::vector<Window> FindShownPopups(const char* typeName)
    {
        std::vector<Window> shown;
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom menuType = XInternAtom(display, typeName, False);
        for (const Window top :
             Platform::X11::Testing::GetXChildren(display, DefaultRootWindow(display)))
        {
            XWindowAttributes attributes{};
            if (!XGetWindowAttributes(display, top, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Atom actual = 0;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            const bool isMenu =
                XGetWindowProperty(display, top, type, 0, 1, False, XA_ATOM, &actual, &format,
                                   &count, &after, &data) == Success &&
                data != nullptr && count == 1 && *reinterpret_cast<Atom*>(data) == menuType;
            if (data != nullptr)
                XFree(data);
            if (isMenu)
                shown.push_back(top);
        }
        return shown;
    }

    // Moves the pointer onto the spot of the editor shown at zoom (1 for 100 %) and rests it
    // there until a tip shows; the tip's X window, 0 when none showed.
    Window RestForTip(CSpot spot, double zoom = 1.0)
    {
        FindWindowsNow();
        const auto [left, top] = ScreenOrigin(display, editor);
        XTestFakeMotionEvent(display, DefaultScreen(display),
                             left + static_cast<int>(std::lround(spot.x * zoom)),
                             top + static_cast<int>(std::lround(spot.y * zoom)), CurrentTime);
        XSync(display, False);
        Window tip = 0;
        WaitFor([&] { return (tip = FindShownTip()) != 0; }, kTipWaitMs);
        return tip;
    }

    // Moves the pointer onto the spot of the editor at 100 %.
    void MoveTo(CSpot spot)
    {
        FindWindowsNow();
        const auto [left, top] = ScreenOrigin(display, editor);
        XTestFakeMotionEvent(display, DefaultScreen(display), left + spot.x, top + spot.y,
                             CurrentTime);
        XSync(display, False);
    }

    // True when no shown tip told the text for the whole time; otherwise what the tips told.
    bool StaysWithoutTipText(const std::string& text, int ms, std::string& shown)
    {
        return !WaitFor(
            [&]
            {
                shown = ShownTipTexts();
                return shown.find("[" + text + "]") != std::string::npos;
            },
            ms);
    }

    // The text a tip window shows (its X window's name).
    std::string GetTipText(Window tip)
    {
        char* name = nullptr;
        std::string text;
        if (XFetchName(display, tip, &name) && name != nullptr)
            text = name;
        if (name != nullptr)
            XFree(name);
        return text;
    }

    // True when no tip showed for the whole time; otherwise where the tip showed, in why.
    bool StaysWithoutTip(int ms, std::string* why = nullptr)
    {
        Window tip = 0;
        if (!WaitFor([&] { return (tip = FindShownTip()) != 0; }, ms))
            return true;
        const std::vector<int> placed = GetScreenRectangle(tip);
        if (why != nullptr && placed.size() == 4)
            *why = "a tip at " + std::to_string(placed[0]) + "," + std::to_string(placed[1]) +
                   " " + std::to_string(placed[2]) + "x" + std::to_string(placed[3]);
        return false;
    }

    // True once the editor's X window (made anew when a zoom lays the editor out again) is
    // width x height.
    bool WaitForEditorSize(int width, int height)
    {
        return WaitFor(
            [&]
            {
                XWindowAttributes attributes{};
                return FindWindowsNow() && XGetWindowAttributes(display, editor, &attributes) &&
                       attributes.width == width && attributes.height == height;
            });
    }

    // Turns the wheel over the spot (the editor at zoom) one notch up, count times, each notch
    // given time to be taken.
    void WheelUpAt(CSpot spot, double zoom, int count)
    {
        FindWindowsNow();
        const auto [left, top] = ScreenOrigin(display, editor);
        XTestFakeMotionEvent(display, DefaultScreen(display),
                             left + static_cast<int>(std::lround(spot.x * zoom)),
                             top + static_cast<int>(std::lround(spot.y * zoom)), CurrentTime);
        for (int notch = 0; notch < count; ++notch)
        {
            XTestFakeButtonEvent(display, Button4, True, CurrentTime);
            XTestFakeButtonEvent(display, Button4, False, CurrentTime);
            XSync(display, False);
            usleep(300'000);
        }
    }

    // The outermost window of the window manager's around the host's (its frame); the host's
    // own where there is none.
    Window FindHostFrame()
    {
        Window frame = host;
        for (;;)
        {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, frame, &root, &parent, &children, &count))
                return frame;
            if (children != nullptr)
                XFree(children);
            if (parent == root || parent == 0)
                return frame;
            frame = parent;
        }
    }

    // The rectangle (x, y, width, height) of the window on the screen, its border included.
    std::vector<int> GetScreenRectangle(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes))
            return {};
        const auto [x, y] = ScreenOrigin(display, window);
        return {x - attributes.border_width, y - attributes.border_width,
                attributes.width + 2 * attributes.border_width,
                attributes.height + 2 * attributes.border_width};
    }

    // The root window's 32-bit cardinal property (empty when it has none).
    std::vector<long> GetCardinals(Window window, const char* name)
    {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False,
                               XA_CARDINAL, &actual, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32)
            values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
        if (data != nullptr)
            XFree(data);
        return values;
    }

    // A dock of the desktop's along the screen's bottom edge, height px tall, which the window
    // manager keeps out of the work area; true once the work area left it out.
    bool AddBottomDock(int height)
    {
        const int width = DisplayWidth(display, 0);
        const int screenHeight = DisplayHeight(display, 0);
        dock = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, screenHeight - height,
                                   static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                   0, 0x303030);
        const Atom dockType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DOCK", False);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False),
                        XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dockType), 1);
        const long strut[12] = {0, 0, 0, height, 0, 0, 0, 0, 0, 0, 0, width - 1};
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False),
                        XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(strut), 12);
        XChangeProperty(display, dock, XInternAtom(display, "_NET_WM_STRUT", False), XA_CARDINAL,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(strut), 4);
        // Where it is put, not where the manager would place a new window.
        XSizeHints hints{};
        hints.flags = USPosition | PPosition;
        hints.x = 0;
        hints.y = screenHeight - height;
        XSetWMNormalHints(display, dock, &hints);
        XMapWindow(display, dock);
        XSync(display, False);
        return WaitFor(
            [&]
            {
                const std::vector<long> area =
                    GetCardinals(DefaultRootWindow(display), "_NET_WORKAREA");
                return area.size() >= 4 && area[3] == screenHeight - height;
            });
    }

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    Platform::X11::Testing::CXvfbServer server;
    Platform::X11::Testing::CWindowManager manager;
    Display* display = nullptr;
    XErrorHandler earlierHandler = nullptr;
    Window host = 0;
    Window editor = 0;
    Window dock = 0;
};

TEST_F(ProductEditorHostWindowTest, ItPaintsAndClicksLandWhereverTheHostsWindowGoes)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_TRUE(run.WaitForText("editor attached: 1180x720")) << run.log;
    ASSERT_TRUE(FindWindows()) << run.log;
    const CPicture opened = WaitForPaintedPicture("host-window-opened");
    ASSERT_FALSE(opened.pixels.empty()) << "the editor is not painted all over when it opens";

    ASSERT_TRUE(MoveHostWindowBy(0, 45));
    EXPECT_FALSE(WaitForPaintedPicture("host-window-moved").pixels.empty())
        << "the editor is not painted all over after the host moved its window";
    CheckNicknameTakesTheClick("after the host moved its window 45 px down");
    const CPicture networkPage =
        CheckTabTakesTheClick(kNetworkTab, "after the host moved its window 45 px down");
    KeepPicture(networkPage, "host-window-network-page");

    // The server gives the pictures of a window only while all of it is on the screen: the
    // window goes 200 px across and 100 px up or down, whichever way there is room.
    const auto [editorX, editorY] = ScreenOrigin(display, editor);
    ASSERT_TRUE(MoveHostWindowBy(editorX + kEditorWidth + 200 <= DisplayWidth(display, 0) ? 200
                                                                                         : -200,
                                 editorY + kEditorHeight + 100 <= DisplayHeight(display, 0) ? 100
                                                                                           : -100));
    CheckNicknameTakesTheClick("after the host's window was dragged farther");
    const CPicture inputsPage =
        CheckTabTakesTheClick(kInputsTab, "after the host's window was dragged farther");
    KeepPicture(inputsPage, "host-window-inputs-page");
    EXPECT_TRUE(IsPainted(inputsPage));
}

// A click into a box that takes text gives the editor the keyboard (a double click on a typed
// value opens the box it is typed in, a window of its own): what is typed with the pointer on the
// desktop beside the host's window (where the server sends keys to the window that has its focus,
// not to the one under the pointer) reaches the box; Return, or Escape, ends the typing and hands
// the keyboard back to the host's window, so that the keys after it are the host's. Escape takes
// the typing back.
TEST_F(ProductEditorHostWindowTest, KeysTypedIntoABoxReachItWhereverThePointerIs)
{
    struct CCase
    {
        const char* name;
        // The tab opened first (none: the first page).
        std::optional<CSpot> tab;
        CSpot box;
        bool isDoubleClick;
        std::vector<KeySym> keys;
        KeySym end;
        // Where the box shows its text: this far either side of the spot clicked.
        int halfWidth;
    };
    const std::vector<KeySym> letters = {XK_w, XK_w, XK_w, XK_w, XK_w, XK_w};
    const std::vector<CCase> cases = {
        {"nickname", std::nullopt, kNickname, false, letters, XK_Return, 70},
        {"nickname-escape", std::nullopt, kNickname, false, letters, XK_Escape, 70},
        {"to-host", kNetworkTab, kToHost, false, letters, XK_Return, 70},
        {"send-port", kNetworkTab, kSendPort, true, {XK_9, XK_0, XK_0, XK_0}, XK_Return, 25},
    };
    for (const CCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
            server.GetName(), CORVEX_PRODUCT_BUNDLE, {"--seconds", "60", "--embed", "tiny"});
        ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "typing-opened"));
        ASSERT_TRUE(WaitFor([&] { return GetFocusWindow() == host; }))
            << "the window manager did not give the host's window the keyboard";
        if (test.tab)
            CheckTabTakesTheClick(*test.tab, "before typing");
        const CPicture before = WaitForSteadyPicture();

        ClickAt(test.box);
        if (test.isDoubleClick)
            ClickAt(test.box);
        EXPECT_TRUE(WaitFor([&] { return GetFocusWindow() != host; }))
            << "the keyboard did not go to the editor";
        if (test.isDoubleClick)
        {
            EXPECT_TRUE(WaitFor([&] { return CountFramedWindows() == 2; }))
                << "the double click opened no box for the value";
        }
        MovePointerOntoTheDesktop();
        TypeKeys(test.keys);
        TypeKeys({test.end});

        EXPECT_TRUE(WaitFor([&] { return GetFocusWindow() == host; }))
            << "the host's window did not get the keyboard back after the typing";
        const CPicture after = WaitForSteadyPicture();
        KeepPicture(after, (std::string("typed-") + test.name).c_str());
        const long typed = CountChanges(before, after, test.box.x - test.halfWidth, test.box.y - 8,
                                        test.box.x + test.halfWidth, test.box.y + 8);
        // Escape takes the typing back: the box shows what it showed before.
        if (test.end == XK_Escape)
            EXPECT_LE(typed, 40) << "the typing stayed in the box after Escape";
        else
            EXPECT_GT(typed, 40) << "what was typed with the pointer beside the editor did not "
                                    "reach the box";
    }
}

// In a host that moves the keyboard to a 1x1 window of its own 1 ms after a click in the editor
// took it, as JUCE's hosting does: fifty rounds of a click into NICKNAME, a letter and Return.
// Each time the box gets the keyboard back, Return reaches it and hands the keyboard back to the
// host's window, and the letters typed show in the box.
TEST_F(ProductEditorHostWindowTest, AClickIntoABoxKeepsTheKeyboardFromAHostThatMovesIt)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "120", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "focus-taking-opened"));
    ASSERT_TRUE(WaitFor([&] { return GetFocusWindow() == host; }))
        << "the window manager did not give the host's window the keyboard";
    CKeyboardTakingFocusWindow taker;
    ASSERT_TRUE(taker.Start(server.GetName(), host));
    const CPicture before = WaitForSteadyPicture();
    const auto isOurs = [&]
    {
        const Window focused = GetFocusWindow();
        return focused != host && focused != taker.focusWindow && focused != PointerRoot &&
               focused != None;
    };
    constexpr int kRounds = 50;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round + 1));
        taker.Arm();
        ClickAt(kNickname);
        ASSERT_TRUE(WaitFor([&] { return taker.HasTaken(); }))
            << "the click did not take the keyboard from the host's window";
        ASSERT_TRUE(WaitFor(isOurs)) << "the box did not get the keyboard back";
        TypeKeys({XK_w});
        TypeKeys({XK_Return});
        ASSERT_TRUE(WaitFor([&] { return GetFocusWindow() == host; }))
            << "Return did not reach the box";
    }
    const CPicture after = WaitForSteadyPicture();
    KeepPicture(after, "focus-taking-typed");
    EXPECT_GT(CountChanges(before, after, kNickname.x - 70, kNickname.y - 8, kNickname.x + 70,
                           kNickname.y + 8),
              40)
        << "what was typed does not show in the box";
}

// PRESETS › Save As…'s dialog, its error box for a name it refuses and the question before it
// saves over a preset: after a click in the editor, which raises the host's window, each stays
// above the host's window and keeps the keyboard, so that a name typed reaches the dialog's box
// and Return answers each. First "half" is saved, then "a/b" is refused, then "half" again asks,
// and Return (Yes) saves over it.
TEST_F(ProductEditorHostWindowTest, SaveAsBoxesStayAboveTheHostAfterAClickInTheEditor)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "120", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "save-as-opened"));
    const struct
    {
        const char* name;
        std::vector<KeySym> typed;
        // The box the name typed into the dialog opens; none when it is saved.
        const char* box;
    } kSteps[] = {
        {"a new name", {XK_h, XK_a, XK_l, XK_f}, nullptr},
        {"a name with a slash", {XK_a, XK_slash, XK_b}, "Save Preset Error"},
        {"the name saved before", {XK_h, XK_a, XK_l, XK_f}, "Save Preset As"},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.name);
        OpenSaveAs();
        ASSERT_FALSE(HasFatalFailure());
        CheckBoxAboveTheHostAfterAClick("Save Preset As", "the save dialog");
        TypeKeys(step.typed);
        TypeKeys({XK_Return});
        if (step.box != nullptr)
        {
            ASSERT_TRUE(WaitFor([&] { return FindWindowNamed(step.box) != 0; }))
                << "no box titled " << step.box;
            CheckBoxAboveTheHostAfterAClick(step.box, step.box);
            TypeKeys({XK_Return});
        }
        EXPECT_TRUE(WaitFor([&] { return CountFramedWindows() == 1; }))
            << "a box stayed open after Return";
        // The name typed after the click reached the dialog's box: "half" is saved.
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(FindPresetsFolder() / "half.preset"); }))
            << "no preset \"half\" in " << FindPresetsFolder();
    }
}

// The box a double click on a typed value opens is titled with the field's whole name, however
// long ("BUS 1 SEND PORT", "BUSSES (WITH SELF)"): the box widens to show it. Pictured as
// typing-box-NAME.png with the screen around it; Escape closes it.
TEST_F(ProductEditorHostWindowTest, ATypingBoxShowsItsWholeTitle)
{
    const struct
    {
        const char* name;
        CSpot field;
    } cases[] = {{"send-port", kSendPort}, {"busses", kBusses}};
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "typing-box-opened"));
    CheckTabTakesTheClick(kNetworkTab, "before the typing boxes");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Window> before = FindShownTopWindows();
        ClickAt(c.field);
        ClickAt(c.field);
        Window box = 0;
        ASSERT_TRUE(WaitFor(
            [&]
            {
                for (const Window top : FindShownTopWindows())
                    if (std::find(before.begin(), before.end(), top) == before.end())
                        box = top;
                return box != 0;
            }))
            << "the double click opened no box for the value";
        // The box paints its frame and title once shown.
        usleep(300'000);
        XWindowAttributes attributes{};
        ASSERT_TRUE(XGetWindowAttributes(display, box, &attributes));
        const auto [left, top] = ScreenOrigin(display, box);
        constexpr int kAround = 40;
        const CPicture screen = TakePicture(display, DefaultRootWindow(display));
        KeepPicture(Crop(screen, std::max(0, left - kAround), std::max(0, top - kAround),
                         attributes.width + 2 * kAround, attributes.height + 2 * kAround),
                    (std::string("typing-box-") + c.name).c_str());
        TypeKeys({XK_Escape});
        EXPECT_TRUE(WaitFor([&] { return FindShownTopWindows() == before; }))
            << "Escape left the box open";
    }
}

// The zoom list the header's ZOOM opens is drawn in the editor's colours, not the desktop's light
// grey: its background is the skin's panel, the current zoom's tick is in the skin's text colour,
// the item under the pointer in the darkened accent; each reads on what is under it. Escape
// closes it.
TEST_F(ProductEditorHostWindowTest, TheZoomListIsDrawnInTheEditorsColors)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "zoom-list-closed"));
    const PluginsFilters::CProductMenuColors colors = PluginsFilters::GetProductMenuColors();
    const std::uint32_t background = ToServerPixel(colors.background);
    const std::uint32_t text = ToServerPixel(colors.text);
    const std::uint32_t hot = ToServerPixel(colors.hot);
    const Window root = DefaultRootWindow(display);

    // Resting over ZOOM shows its tip, for the picture of the pop-ups.
    const auto [left, top] = ScreenOrigin(display, editor);
    XTestFakeMotionEvent(display, DefaultScreen(display), left + kZoom.x, top + kZoom.y,
                         CurrentTime);
    XSync(display, False);
    usleep(1'500'000);
    const CPicture withTip = TakePicture(display, root);

    ClickAt(kZoom);
    Window menu = 0;
    ASSERT_TRUE(WaitFor([&] { return (menu = FindShownMenu()) != 0; }))
        << "the zoom list did not open";
    XWindowAttributes placed{};
    ASSERT_TRUE(XGetWindowAttributes(display, menu, &placed));
    // The pointer onto the list's first item.
    const int firstMiddle = Platform::X11::kMenuBorder + Platform::X11::kMenuItemHeight / 2;
    XTestFakeMotionEvent(display, DefaultScreen(display), placed.x + 40, placed.y + firstMiddle,
                         CurrentTime);
    XSync(display, False);
    CPicture list;
    const int right = placed.width - Platform::X11::kMenuBorder - 3;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            list = TakePicture(display, menu);
            return !list.pixels.empty() && list.At(right, firstMiddle) == hot;
        }))
        << std::hex << "the item under the pointer shows " << list.At(right, firstMiddle)
        << ", not " << hot;
    ASSERT_FALSE(list.pixels.empty());
    const CPicture screen = TakePicture(display, root);
    KeepPicture(list, "zoom-list");
    // For the developer notes: the host's framed window with the tip, then with the list.
    if (!withTip.pixels.empty() && !screen.pixels.empty())
    {
        const int cropLeft = std::max(0, left + 330);
        const int cropTop = std::max(0, top - 32);
        // Wide and tall enough for the tip's lines, which run past the editor onto the desktop.
        KeepPicture(Stack(Crop(withTip, cropLeft, cropTop, 1040, 140),
                          Crop(screen, cropLeft, cropTop, 1040, placed.y + placed.height + 4 -
                                                                    cropTop)),
                    "popups-under-window-manager");
    }

    // Every row's right end: the list's background, the hot row's the accent.
    const int rows = (placed.height - 2 * Platform::X11::kMenuBorder) /
                     Platform::X11::kMenuItemHeight;
    ASSERT_GT(rows, 3);
    int ticks = 0;
    int tickedRows = 0;
    for (int row = 0; row < rows; ++row)
    {
        const int rowTop = Platform::X11::kMenuBorder + row * Platform::X11::kMenuItemHeight;
        EXPECT_EQ(list.At(right, rowTop + 3), row == 0 ? hot : background)
            << std::hex << "row " << row;
        int rowTicks = 0;
        for (int y = rowTop; y < rowTop + Platform::X11::kMenuItemHeight; ++y)
            for (int x = Platform::X11::kMenuBorder; x < Platform::X11::kMenuBorder + 18; ++x)
                rowTicks += list.At(x, y) == text ? 1 : 0;
        ticks += rowTicks;
        tickedRows += rowTicks > 0 ? 1 : 0;
    }
    EXPECT_GE(ticks, 10) << "the current zoom's tick in the text colour";
    EXPECT_EQ(tickedRows, 1) << "one zoom is the current one";
    EXPECT_GE(Contrast(text, background), 7.0) << "the items' text and tick on the list";
    EXPECT_GE(Contrast(0xFFFFFF, hot), 4.5) << "the hot item's text";
    EXPECT_GE(Contrast(hot, background), 1.5) << "the hot item against the others";

    TypeKeys({XK_Escape});
    EXPECT_TRUE(WaitFor([&] { return FindShownMenu() == 0; })) << "Escape left the list open";
}

// The host plays a file, arms IN1 halfway through its 8 s as its automation does, and records
// from 5.5 s on: IN1's REC turns red while it waits for the host, then lit while the take is
// written, and the take is in the Recordings folder of the documents once the host is done.
TEST_F(ProductEditorHostWindowTest, RecWaitsForTheHostThenShowsTheTakeBeingRecorded)
{
    // IN1's REC, a point of its fill right of its name: grey while off, red while armed, a
    // deeper red while recording.
    constexpr CSpot kInputOneRecFill{121, 588};
    constexpr std::uint32_t kArmedRed = 0xB4453D;
    constexpr std::uint32_t kRecordingRed = 0xC8241B;
    constexpr unsigned kRate = 48000;
    const std::string input = home / "in.wav";
    {
        std::vector<float> frames(2 * kRate);
        for (size_t index = 0; index < frames.size(); ++index)
            frames[index] = 0.25f * std::sin(0.02f * static_cast<float>(index / 2));
        ASSERT_TRUE(Testing::WriteStereoWav(input, kRate, frames));
    }
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
        server.GetName(), CORVEX_PRODUCT_BUNDLE,
        {"--seconds", "8", "--embed", "tiny", "--play", input, "--record", "5.5-60", "--param",
         "12=1"});
    ASSERT_TRUE(run.WaitForText("editor attached: 1180x720")) << run.log;
    ASSERT_TRUE(FindWindows()) << run.log;
    ASSERT_TRUE(run.WaitForText("host set 12 1")) << run.log;
    const auto waitForRec = [&](std::uint32_t fill, const char* name)
    {
        CPicture picture;
        const bool isShown = WaitFor(
            [&]
            {
                picture = TakePicture(display, editor);
                return picture.width == kEditorWidth && picture.height == kEditorHeight &&
                       picture.At(kInputOneRecFill.x, kInputOneRecFill.y) == fill;
            });
        KeepPicture(picture, name);
        return isShown;
    };
    EXPECT_TRUE(waitForRec(kArmedRed, "host-window-rec-armed")) << "armed, waiting for the host";
    EXPECT_TRUE(waitForRec(kRecordingRed, "host-window-rec-recording")) << "recording";
    // The pointer rests where the server started it, over the editor's empty place, since
    // before the editor opened: no tip, though the host's value and the playing lay the editor
    // out again under it.
    std::string tipShown;
    EXPECT_TRUE(StaysWithoutTip(kNoTipMs, &tipShown)) << tipShown;
    EXPECT_EQ(run.Finish(), 0) << run.log;

    std::vector<std::filesystem::path> takes;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             home.Documents() + "/Halvern Audio/Halvern's Corvex/Recordings", error))
    {
        if (entry.is_regular_file())
            takes.push_back(entry.path());
    }
    ASSERT_EQ(takes.size(), 1u) << error.message();
    const std::string name = takes[0].filename().string();
    EXPECT_EQ(name.substr(name.size() - 7), "IN1.wav") << name;
    // At least a second of two float channels, of the 2.5 s the host recorded.
    EXPECT_GT(std::filesystem::file_size(takes[0]), 44u + kRate * 2u * sizeof(float));
}

// A tip showing when the host closes the editor goes with it at once and for good, the host's
// window and process staying; opened again, the editor shows no tip while the pointer is on the
// desktop, and the tip of the tool the pointer then rests on shows beside the pointer.
TEST_F(ProductEditorHostWindowTest, ATipGoesWithTheEditorAndShowsAgainOnlyUnderThePointer)
{
    // Each opening 8 s, the editor closed 6 s in between.
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
        server.GetName(), CORVEX_PRODUCT_BUNDLE,
        {"--seconds", "16", "--reopen", "--closed", "6", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "tip-opened"));
    const auto [left, top] = ScreenOrigin(display, editor);
    ASSERT_NE(RestForTip(kZoom), 0u) << "no tip showed over ZOOM";
    const Window root = DefaultRootWindow(display);
    const CPicture withTip = TakePicture(display, root);

    ASSERT_TRUE(run.WaitForText("editor removed for reopening")) << run.log;
    EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000))
        << "the tip stayed on the desktop after the editor closed";
    EXPECT_TRUE(StaysWithoutTip(kNoTipMs)) << "a tip showed while the editor was closed";
    const CPicture closed = TakePicture(display, root);
    if (!withTip.pixels.empty() && !closed.pixels.empty())
    {
        const int cropLeft = std::max(0, left + 600);
        const int cropTop = std::max(0, top - 32);
        KeepPicture(Stack(Crop(withTip, cropLeft, cropTop, 770, 140),
                          Crop(closed, cropLeft, cropTop, 770, 140)),
                    "no-tooltip-after-close");
    }

    MovePointerOntoTheDesktop();
    ASSERT_TRUE(run.WaitForText("editor attached again")) << run.log;
    ASSERT_TRUE(FindWindows()) << run.log;
    ASSERT_FALSE(WaitForPaintedPicture("tip-reopened").pixels.empty());
    std::string shown;
    EXPECT_TRUE(StaysWithoutTip(kNoTipMs, &shown))
        << shown << " showed at the reopening with the pointer on the desktop";

    const Window tip = RestForTip(kInputsTab);
    ASSERT_NE(tip, 0u) << "no tip showed over a tab of the reopened editor";
    const auto [editorLeft, editorTop] = ScreenOrigin(display, editor);
    const std::vector<int> placed = GetScreenRectangle(tip);
    ASSERT_EQ(placed.size(), 4u);
    // Just below the pointer, starting where it is.
    EXPECT_NEAR(placed[0], editorLeft + kInputsTab.x, 4);
    EXPECT_NEAR(placed[1], editorTop + kInputsTab.y + 20, 4);
}

// On the network page, the send lamp's long tip shows whole on the screen beside the pointer,
// broken into lines within 400 px; an empty place shows the background's own tip, after the
// PRESETS menu closed with Escape and after a click there too, and never the tip of the control
// left before.
TEST_F(ProductEditorHostWindowTest, TipsShowWrappedOnTheScreenAndTheBackgroundsOnEmptyPlaces)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "wrapped-tip-opened"));
    (void)CheckTabTakesTheClick(kNetworkTab, "for the network page's tips");
    const auto [left, top] = ScreenOrigin(display, editor);
    const Window root = DefaultRootWindow(display);

    const Window lampTip = RestForTip(kSendLamp);
    ASSERT_NE(lampTip, 0u) << "no tip showed over the send lamp";
    EXPECT_EQ(GetTipText(lampTip).rfind("Bus 1 SENDING TO lamp: grey, SEND is off;", 0), 0u)
        << GetTipText(lampTip);
    const std::vector<int> lampPlaced = GetScreenRectangle(lampTip);
    ASSERT_EQ(lampPlaced.size(), 4u);
    EXPECT_GE(lampPlaced[0], 0);
    EXPECT_LE(lampPlaced[0] + lampPlaced[2], DisplayWidth(display, 0));
    EXPECT_LE(lampPlaced[1] + lampPlaced[3], DisplayHeight(display, 0));
    EXPECT_LE(lampPlaced[2], 400 + 2 * 4) << "the lines are no wider than 400 px";
    EXPECT_GE(lampPlaced[3], 3 * 14) << "the tip shows on several lines";
    EXPECT_NEAR(lampPlaced[0], left + kSendLamp.x, 4);
    EXPECT_NEAR(lampPlaced[1], top + kSendLamp.y + 20, 4);
    const CPicture withTip = TakePicture(display, root);
    if (!withTip.pixels.empty())
        KeepPicture(Crop(withTip, std::max(0, left + 330), std::max(0, top + 90), 840, 200),
                    "wrapped-tip-network");

    constexpr const char* kBackgroundTip = "Right-click for the editor's menu";
    // Whether the tip is placed for the pointer at the place: its left edge there, below it or,
    // the editor's bottom being too near the screen's for a tip below, above it.
    const auto isPlacedFor = [&](Window tip, CSpot place)
    {
        const std::vector<int> placed = GetScreenRectangle(tip);
        return placed.size() == 4 && std::abs(placed[0] - (left + place.x)) <= 4 &&
               (std::abs(placed[1] - (top + place.y + 20)) <= 4 ||
                std::abs(placed[1] + placed[3] - (top + place.y - 4)) <= 4);
    };
    // The pointer comes to the place and rests: the tip shown before goes, and the background's
    // shows there, beside the pointer.
    const auto checkBackgroundTip = [&](CSpot place, const char* when)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), left + place.x, top + place.y,
                             CurrentTime);
        XSync(display, False);
        Window tip = 0;
        EXPECT_TRUE(WaitFor(
            [&]
            {
                tip = FindShownTip();
                return tip != 0 && isPlacedFor(tip, place);
            },
            kTipWaitMs))
            << "no tip showed beside the pointer on an empty place, " << when
            << (tip != 0 ? ": \"" + GetTipText(tip) + "\" stayed" : std::string());
        if (tip != 0)
        {
            EXPECT_EQ(GetTipText(tip), kBackgroundTip) << when;
        }
    };
    checkBackgroundTip(kEmptyPlace, "from the send lamp");

    ClickAt(kPresets);
    ASSERT_TRUE(WaitFor([&] { return FindShownMenu() != 0; })) << "PRESETS' menu did not open";
    TypeKeys({XK_Escape});
    EXPECT_TRUE(WaitFor([&] { return FindShownMenu() == 0; })) << "Escape left the menu open";
    TypeKeys({XK_Escape});
    checkBackgroundTip(kEmptyPlace, "after PRESETS' menu and Escape twice");

    ClickAt(kEmptyPlace);
    checkBackgroundTip({kEmptyPlace.x + 30, kEmptyPlace.y}, "after a click on the empty place");
}

// A zoom turned by the wheel (the editor given the focus by a click) while a tip shows lays the
// editor out again at the new size: the
// tip goes, none shows while the pointer stays still, none stays once the pointer is on the
// desktop, and resting on a tool at the new size shows its tip beside the pointer, which goes
// when the pointer leaves.
TEST_F(ProductEditorHostWindowTest, AfterAZoomATipShowsOnlyForTheToolUnderThePointer)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "zoom-tip-opened"));
    ClickAt(kMessageLine);
    ASSERT_NE(RestForTip(kZoom), 0u) << "no tip showed over ZOOM";
    const Window root = DefaultRootWindow(display);
    const CPicture withTip = TakePicture(display, root);

    // 110 %.
    WheelUpAt(kZoom, 1.0, 1);
    ASSERT_TRUE(run.WaitForText("editor size asked: 1298x792")) << run.log;
    ASSERT_TRUE(WaitForEditorSize(1298, 792)) << "the wheel over ZOOM did not zoom to 110 %";
    EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000))
        << "the tip stayed after the zoom";
    EXPECT_TRUE(StaysWithoutTip(kNoTipMs)) << "a tip showed after the zoom, the pointer still";
    MovePointerOntoTheDesktop();
    EXPECT_TRUE(StaysWithoutTip(kNoTipMs)) << "a tip showed with the pointer on the desktop";
    const CPicture zoomed = TakePicture(display, root);
    const auto [editorLeft, editorTop] = ScreenOrigin(display, editor);
    if (!withTip.pixels.empty() && !zoomed.pixels.empty())
    {
        const int cropLeft = std::max(0, editorLeft + 600);
        const int cropTop = std::max(0, editorTop - 32);
        KeepPicture(Stack(Crop(withTip, cropLeft, cropTop, 770, 140),
                          Crop(zoomed, cropLeft, cropTop, 770, 140)),
                    "no-tooltip-after-zoom");
    }

    const Window tip = RestForTip(kInputsTab, 1.1);
    ASSERT_NE(tip, 0u) << "no tip showed over a tab after the zoom";
    const auto [left, top] = ScreenOrigin(display, editor);
    const std::vector<int> placed = GetScreenRectangle(tip);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_NEAR(placed[0], left + std::lround(kInputsTab.x * 1.1), 4);
    EXPECT_NEAR(placed[1], top + std::lround(kInputsTab.y * 1.1) + 20, 4);
    MovePointerOntoTheDesktop();
    EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000))
        << "the tip stayed after the pointer left the editor";
}

// Asked for 150 % (five notches of the wheel over ZOOM) on a 1600x1000 screen whose bottom 60 px
// a dock takes once the editor is open, the editor stops at the largest zoom whose editor fits
// the work area with the window manager's frame and title bar; the host's window, dragged to the
// screen's top left corner, lies within the work area, and the editor whole within it. The zoom
// list greys out the zooms whose editor would not fit there: it offers 70 % up to the largest
// that fits, ticked, and lies within the work area.
TEST_F(ProductEditorHostWindowTest, At150PercentTheEditorKeepsWithinTheWorkArea)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "work-area-opened"));
    // The user drags the window to the screen's top left corner; then a dock comes.
    ASSERT_NO_FATAL_FAILURE(DragHostWindowToTheCorner());
    ASSERT_TRUE(AddBottomDock(60)) << "the window manager kept the dock in the work area";
    const std::vector<long> work = GetCardinals(DefaultRootWindow(display), "_NET_WORKAREA");
    ASSERT_GE(work.size(), 4u);
    const std::vector<long> extents = GetCardinals(host, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(extents.size(), 4u) << "the window manager gave no frame extents";
    EXPECT_GT(extents[2], 0) << "the frame has a title bar";
    // The zoom list's steps at which the editor, framed, fits the work area.
    const auto fits = [&](int percent)
    {
        return std::lround(kEditorWidth * percent / 100.0) + extents[0] + extents[1] <= work[2] &&
               std::lround(kEditorHeight * percent / 100.0) + extents[2] + extents[3] <= work[3];
    };
    int largest = 70;
    while (largest < 150 && fits(largest + 10))
        largest += 10;
    ASSERT_LT(largest, 150) << "the work area holds the editor at 150 %";
    ClickAt(kMessageLine);
    // Five notches up, as for 150 %, a notch at a time: each zoom that fits laid out (a size
    // asked of the host's frame) before the next; the wheel stops at the largest.
    double zoom = 1.0;
    size_t asked = 0;
    for (int step = 1; step <= 5; ++step)
    {
        WheelUpAt(kZoom, zoom, 1);
        if (100 + 10 * step > largest)
            continue;
        ASSERT_TRUE(run.WaitForText("editor size asked: ", asked)) << run.log;
        asked = run.log.find("editor size asked: ", asked) + 1;
        zoom = 1.0 + 0.1 * step;
        usleep(300'000);
    }
    const std::string shownSize = std::to_string(std::lround(kEditorWidth * largest / 100.0)) +
                                  "x" +
                                  std::to_string(std::lround(kEditorHeight * largest / 100.0));
    // The host's window at its last size, placed by the window manager.
    const Window frame = FindHostFrame();
    std::vector<int> outer;
    WaitFor(
        [&]
        {
            usleep(300'000);
            std::vector<int> next = GetScreenRectangle(frame);
            const bool isSteady = next == outer;
            outer = std::move(next);
            return isSteady;
        });
    ASSERT_EQ(outer.size(), 4u);
    const std::string sizes = "the host's window framed at " + std::to_string(outer[0]) + "," +
                              std::to_string(outer[1]) + " " + std::to_string(outer[2]) + "x" +
                              std::to_string(outer[3]) + ", the work area " +
                              std::to_string(work[0]) + "," + std::to_string(work[1]) + " " +
                              std::to_string(work[2]) + "x" + std::to_string(work[3]);
    EXPECT_LE(outer[2], work[2]) << sizes;
    EXPECT_LE(outer[3], work[3]) << sizes;
    EXPECT_GE(outer[0], work[0]) << sizes;
    EXPECT_GE(outer[1], work[1]) << sizes;
    EXPECT_LE(outer[0] + outer[2], work[0] + work[2]) << sizes;
    EXPECT_LE(outer[1] + outer[3], work[1] + work[3]) << sizes;
    // The editor whole within the host's window: its far corner (MIDI SET-UP and CPU at the
    // right, the bottom rows below) is not cut at the window's edge.
    ASSERT_TRUE(FindWindowsNow());
    const std::vector<int> shown = GetScreenRectangle(editor);
    const std::vector<int> client = GetScreenRectangle(host);
    ASSERT_EQ(shown.size(), 4u);
    ASSERT_EQ(client.size(), 4u);
    EXPECT_EQ(std::to_string(shown[2]) + "x" + std::to_string(shown[3]), shownSize);
    EXPECT_GE(shown[0], client[0]) << sizes;
    EXPECT_GE(shown[1], client[1]) << sizes;
    EXPECT_LE(shown[0] + shown[2], client[0] + client[2]) << sizes;
    EXPECT_LE(shown[1] + shown[3], client[1] + client[3]) << sizes;
    // The picture without the tip of ZOOM, which the pointer rested over.
    MovePointerOntoTheDesktop();
    EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000));
    KeepPicture(TakePicture(display, DefaultRootWindow(display)), "editor-150-on-1600x1000");

    // The zoom list: an item per zoom from 70 % to 200 %, the ones that fit the work area with
    // the frame offered, the others greyed.
    ClickAt({static_cast<int>(std::lround(kZoom.x * zoom)),
             static_cast<int>(std::lround(kZoom.y * zoom))});
    Window menu = 0;
    ASSERT_TRUE(WaitFor([&] { return (menu = FindShownMenu()) != 0; }))
        << "the zoom list did not open";
    const std::vector<int> placed = GetScreenRectangle(menu);
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_GE(placed[0], work[0]);
    EXPECT_GE(placed[1], work[1]);
    EXPECT_LE(placed[0] + placed[2], work[0] + work[2]);
    EXPECT_LE(placed[1] + placed[3], work[1] + work[3]);
    CPicture list;
    WaitFor(
        [&]
        {
            usleep(100'000);
            list = TakePicture(display, menu);
            return !list.pixels.empty();
        });
    ASSERT_FALSE(list.pixels.empty());
    KeepPicture(list, "zoom-list-within-work-area");
    const std::uint32_t text = ToServerPixel(PluginsFilters::GetProductMenuColors().text);
    const int rows =
        (placed[3] - 2 * Platform::X11::kMenuBorder) / Platform::X11::kMenuItemHeight;
    ASSERT_EQ(rows, 14);
    for (int row = 0; row < rows; ++row)
    {
        const int percent = 70 + 10 * row;
        const int rowTop = Platform::X11::kMenuBorder + row * Platform::X11::kMenuItemHeight;
        int textPixels = 0;
        int tickPixels = 0;
        for (int y = rowTop; y < rowTop + Platform::X11::kMenuItemHeight; ++y)
        {
            for (int x = Platform::X11::kMenuBorder; x < Platform::X11::kMenuBorder + 20; ++x)
                tickPixels += list.At(x, y) == text ? 1 : 0;
            for (int x = Platform::X11::kMenuBorder + 20; x < list.width - 4; ++x)
                textPixels += list.At(x, y) == text ? 1 : 0;
        }
        EXPECT_EQ(textPixels > 0, fits(percent)) << percent << " %: " << sizes;
        // The tick on the zoom shown, an offered one.
        EXPECT_EQ(tickPixels > 0, percent == largest) << percent << " %: " << sizes;
    }
    TypeKeys({XK_Escape});
}

// A dock of 420 px that comes while the editor is open at 100 % at the screen's top left corner
// takes the room it stood in: the editor fits again as it would open there, at the largest listed
// zoom whose editor, framed, the smaller work area holds, and the host's frame takes that size.
TEST_F(ProductEditorHostWindowTest, TheOpenEditorFitsAgainWhenADockTakesItsRoom)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(server.GetName(), CORVEX_PRODUCT_BUNDLE,
                                                       {"--seconds", "60", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "dock-opened"));
    ASSERT_NO_FATAL_FAILURE(DragHostWindowToTheCorner());
    const size_t askedBefore = run.log.size();
    ASSERT_TRUE(AddBottomDock(420)) << "the window manager kept the dock in the work area";
    const std::vector<long> work = GetCardinals(DefaultRootWindow(display), "_NET_WORKAREA");
    const std::vector<long> extents = GetCardinals(host, "_NET_FRAME_EXTENTS");
    ASSERT_GE(work.size(), 4u);
    ASSERT_EQ(extents.size(), 4u) << "the window manager gave no frame extents";
    int largest = 70;
    while (largest < 100 &&
           std::lround(kEditorHeight * (largest + 10) / 100.0) + extents[2] + extents[3] <= work[3])
        largest += 10;
    ASSERT_LT(largest, 100) << "the work area still holds the editor at 100 %";
    const long width = std::lround(kEditorWidth * largest / 100.0);
    const long height = std::lround(kEditorHeight * largest / 100.0);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_TRUE(run.WaitForText("editor size asked: " + size, askedBefore))
        << "the editor did not fit again at " << largest << " %: " << run.log;
    std::vector<int> shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = FindWindowsNow() ? GetScreenRectangle(editor) : std::vector<int>{};
            return shown.size() == 4 && shown[2] == width && shown[3] == height;
        }))
        << "the editor on the server is not " << size;
    // The picture once the editor is drawn at its new zoom.
    static_cast<void>(WaitForSteadyPicture());
    KeepPicture(TakePicture(display, DefaultRootWindow(display)), "editor-refit-after-dock");
}

// The host closes the editor while IN1's fader is dragged, the button let go only once the
// editor is gone, and opens it again in the same process: moving from a control whose tip shows
// onto a text box (NICKNAME, IN1's RECORDING FILE) takes the control's tip away, and shows only
// the box's own, and leaving the editor from the box leaves no tip on the desktop.
TEST_F(ProductEditorHostWindowTest, AfterAClosingMidDragNoTipStaysBehindOverTextBoxes)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
        server.GetName(), CORVEX_PRODUCT_BUNDLE,
        {"--seconds", "40", "--reopen", "--closed", "2", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "drag-close-opened"));
    MoveTo(kInputFader);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XSync(display, False);
    for (int step = 1; step <= 10; ++step)
    {
        MoveTo({kInputFader.x, kInputFader.y + 4 * step});
        usleep(30'000);
    }
    // The host closes the editor halfway through its time, the button still held.
    ASSERT_TRUE(WaitFor([&] { return run.WaitForText("editor removed for reopening"); }, 40'000))
        << run.log;
    // Let go over another program's window, where none of the plug-in's windows sees it.
    MovePointerOntoTheDesktop();
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(run.WaitForText("editor attached again")) << run.log;
    ASSERT_TRUE(FindWindows()) << run.log;
    ASSERT_FALSE(WaitForPaintedPicture("drag-close-reopened").pixels.empty());

    constexpr const char* kMuteTip = "IN1 M (mute)";
    for (const CSpot box : {kNickname, kRecordingFile})
    {
        SCOPED_TRACE(std::to_string(box.x) + "," + std::to_string(box.y));
        const Window controlTip = RestForTip(kInputMute);
        ASSERT_NE(controlTip, 0u) << "no tip showed over IN1's M";
        const std::string controlText = GetTipText(controlTip);
        ASSERT_EQ(controlText.rfind(kMuteTip, 0), 0u) << controlText;
        for (int step = 1; step <= 20; ++step)
        {
            MoveTo({kInputMute.x + (box.x - kInputMute.x) * step / 20,
                    kInputMute.y + (box.y - kInputMute.y) * step / 20});
            usleep(20'000);
        }
        std::string shown;
        EXPECT_TRUE(StaysWithoutTipText(controlText, kTipWaitMs, shown))
            << "M's tip stayed over the text box: " << shown;
        EXPECT_EQ(FindShownPopups("_NET_WM_WINDOW_TYPE_TOOLTIP").size(), 1u)
            << "the box's own tip did not show alone: " << ShownTipTexts();
        MovePointerOntoTheDesktop();
        EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000))
            << "a tip stayed after the pointer left the editor: " << ShownTipTexts();
        EXPECT_TRUE(StaysWithoutTip(kNoTipMs)) << "a tip showed with the pointer on the desktop";
    }
}

// A text box whose tip showed when the editor closed shows it again in the next opening, when
// the pointer comes back to the very spot it rested on, as a pointer driven to the same places in
// each opening does: the box's new tooltip was made under the pointer at rest there, and the
// pointer has moved since.
TEST_F(ProductEditorHostWindowTest, ATextBoxShowsItsTipAgainAtTheSpotItShowedAtWhenTheEditorClosed)
{
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
        server.GetName(), CORVEX_PRODUCT_BUNDLE,
        {"--seconds", "30", "--reopen", "--embed", "tiny"});
    ASSERT_NO_FATAL_FAILURE(WaitForTheEditor(run, "spot-before-closing"));
    ASSERT_NE(RestForTip(kNickname), 0u) << "no tip over NICKNAME before the closing";
    // The pointer stays on the box while the host closes the editor and opens it again.
    ASSERT_TRUE(WaitFor([&] { return run.WaitForText("editor attached again"); }, 40'000))
        << run.log;
    ASSERT_TRUE(FindWindows()) << run.log;
    ASSERT_FALSE(WaitForPaintedPicture("spot-after-opening").pixels.empty());
    ASSERT_NE(RestForTip(kInputMute), 0u) << "no tip over IN1's M";
    // M's tip may still show when the pointer comes to the box (a slow build hides it later):
    // the box's own tip is the one that shows alone.
    (void)RestForTip(kNickname);
    std::string shown;
    EXPECT_TRUE(WaitFor(
        [&]
        {
            shown = ShownTipTexts();
            return shown.rfind("[This instance's name", 0) == 0 &&
                   FindShownPopups("_NET_WM_WINDOW_TYPE_TOOLTIP").size() == 1;
        },
        kTipWaitMs))
        << "no tip over NICKNAME alone at the spot it showed at before: " << shown;
}

// Every text box shows its own tip in every opening of one process: NICKNAME and each bus's TO
// HOST, reached from the control above it (DRIFT COMP of the bus before, for TO HOST), over
// three openings in a row.
TEST_F(ProductEditorHostWindowTest, EveryTextBoxShowsItsTipInEveryOpening)
{
    constexpr int kOpenings = 3;
    MirrenExt::VST3Plugin::Testing::CEditorHostRun run(
        server.GetName(), CORVEX_PRODUCT_BUNDLE,
        {"--seconds", "120", "--cycles", std::to_string(kOpenings), "--embed", "tiny"});
    size_t from = 0;
    for (int opening = 1; opening <= kOpenings; ++opening)
    {
        SCOPED_TRACE("opening " + std::to_string(opening));
        const char* const attached = opening == 1 ? "editor attached: " : "editor attached again";
        ASSERT_TRUE(WaitFor([&] { return run.WaitForText(attached, from); }, 40'000)) << run.log;
        from = run.log.find(attached, from) + 1;
        ASSERT_TRUE(FindWindows()) << run.log;
        ASSERT_FALSE(WaitForPaintedPicture("text-box-tips").pixels.empty());
        const Window nicknameTip = RestForTip(kNickname);
        EXPECT_NE(nicknameTip, 0u) << "no tip over NICKNAME";
        if (nicknameTip != 0)
        {
            EXPECT_EQ(GetTipText(nicknameTip).rfind("This instance's name", 0), 0u)
                << ShownTipTexts();
        }
        if (opening == 1)
        {
            (void)CheckTabTakesTheClick(kNetworkTab, "for the text boxes' tips");
            // All the busses there are, typed once: the instance keeps them.
            ClickAt(kBusses);
            ClickAt(kBusses);
            usleep(500'000);
            TypeKeys({XK_8, XK_Return});
        }
        else
        {
            // The editor opens again on the page it showed.
            ClickAt(kNetworkTab);
        }
        (void)WaitForSteadyPicture();
        for (int bus = 1; bus <= kBusCount; ++bus)
        {
            SCOPED_TRACE("bus " + std::to_string(bus));
            const int row = (bus - 1) * kBusRowHeight;
            if (bus > 1)
                (void)RestForTip({kDriftComp.x, kDriftComp.y + row - kBusRowHeight});
            const Window tip = RestForTip({kToHost.x, kToHost.y + row});
            EXPECT_NE(tip, 0u) << "no tip over TO HOST";
            const std::string expected = "Bus " + std::to_string(bus) + " TO HOST";
            if (tip != 0)
            {
                EXPECT_TRUE(WaitFor(
                    [&] { return ShownTipTexts().rfind("[" + expected, 0) == 0; }, kTipWaitMs))
                    << ShownTipTexts();
            }
        }
        MovePointerOntoTheDesktop();
        EXPECT_TRUE(WaitFor([&] { return FindShownTip() == 0; }, 1'000)) << ShownTipTexts();
    }
}

} // namespace
} // namespace PluginsFilters
