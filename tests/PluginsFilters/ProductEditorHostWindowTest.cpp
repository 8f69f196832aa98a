// The product's editor in the offline host as a real host embeds it, under a window manager: the
// host gives it a child of its window created 1x1 and hidden, sizes and shows it right after the
// attaching; then the user moves the host's window 45 px down, and later drags it farther. The
// server shows the editor painted all over (not black) after each step, and a click on NICKNAME
// changes no page while a click on the NETWORK tab opens that page and one on the INPUTS tab
// brings the first page back. Skipped, with the reason, where Xvfb or
// openbox is missing. Compiled alone: Xlib's macros come last. With CORVEX_TEST_PICTURES naming a
// folder, the pictures taken are written there as PNG files.
#include "tests/Mirren/Audio/Plugin/PluginTestHome.h"

// Last of the framework's headers: they include Xlib.
#include "tests/MirrenExt/VST3Plugin/EditorHostRun.h"
#include "tests/Platform/X11/X11WindowManager.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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
// Fewer pixels of the page than a tip covers change while a page stays (its live values, a
// tip); more than a whole strip's change when another page opens.
constexpr long kFewChanges = 20'000;
constexpr long kPageChanges = 50'000;
// The page below the tabs.
constexpr int kPageTop = 84;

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
    bool FindWindows()
    {
        return WaitFor(
            [&]
            {
                for (const Window top : Platform::X11::Testing::GetXChildren(
                         display, DefaultRootWindow(display)))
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
            });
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
        Window frame = host;
        for (;;)
        {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, frame, &root, &parent, &children, &count))
                return false;
            if (children != nullptr)
                XFree(children);
            if (parent == root)
                break;
            frame = parent;
        }
        XWindowAttributes framed{};
        if (!XGetWindowAttributes(display, frame, &framed))
            return false;
        const std::pair<int, int> before = ScreenOrigin(display, editor);
        XMoveWindow(display, host, framed.x + dx, framed.y + dy);
        XSync(display, False);
        return WaitFor([&] { return ScreenOrigin(display, editor) != before; });
    }

    // Clicks NICKNAME: the page does not change (the click does not land on a tab below it, as
    // it did while the editor kept its parent's old place). What the field then does with the keys
    // is left out: under the window manager a tip shown as a window of its own takes the keyboard.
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

    Mirren::Audio::Plugin::Testing::CPluginTestHome home;
    Platform::X11::Testing::CXvfbServer server;
    Platform::X11::Testing::CWindowManager manager;
    Display* display = nullptr;
    XErrorHandler earlierHandler = nullptr;
    Window host = 0;
    Window editor = 0;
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

} // namespace
} // namespace PluginsFilters
