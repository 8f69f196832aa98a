// The test module's editor in the offline host as real hosts embed it, under a window manager:
// the host gives the editor a child of its window made 1x1 and hidden (or at the editor's size
// and hidden), sizes and shows it right after the attaching, later moves and grows its window,
// and the editor's zoom changes its size. After each of these the server shows the editor painted
// all over, and a click (on the knob, a short drag, since a click that moves nothing is no edit)
// lands on the control under the pointer, which the host hears of as the edit of that control's
// parameter. Skipped, with the reason, where Xvfb or openbox is missing.

// Last of the framework's headers: they include Xlib.
#include "tests/MirrenExt/VST3Plugin/OfflineHostEditorSupport.h"
#include "tests/Platform/X11/X11WindowManager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{

using MirrenExt::VST3Plugin::Testing::CEditorHostRun;
using MirrenExt::VST3Plugin::Testing::CountPixelsOtherThan;
using MirrenExt::VST3Plugin::Testing::CSkinnedTestModule;
using Platform::X11::Testing::kServerWaitMs;

constexpr unsigned long kBackground = 0x203040;

// The bypass switch across the top (VST3 id 0), the gain's knob below it (id 1), and a button
// that steps the zoom by 10 % in the bottom right corner.
constexpr const char* kTwoControlsSkin =
    "<SKIN width='240' height='120' background_color='#203040'><COLUMN spacing='0'>"
    "<INVISIBLE_PARAM_BUTTON param_id='dsp.input0' width='240' height='40'/>"
    "<ROW spacing='0'><INVISIBLE_PARAM_KNOB param_id='dsp.input1' width='200' height='80'/>"
    "<INVISIBLE_PARAM_BUTTON param_id='gui.zoom' positions_count='14' width='40' height='80'/>"
    "</ROW></COLUMN></SKIN>";
// Where the controls are at 100 %, in the editor.
constexpr int kSwitchX = 120;
constexpr int kSwitchY = 20;
constexpr int kKnobX = 100;
constexpr int kKnobY = 60;
constexpr int kZoomX = 220;
constexpr int kZoomY = 100;
// How far up the knob is dragged to move it.
constexpr int kKnobRise = 20;

bool WaitFor(const std::function<bool()>& isDone)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (!isDone())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        usleep(10'000);
    }
    return true;
}

// The X children of the window, bottom first.
std::vector<Window> ChildrenOf(Display* display, Window window)
{
    return Platform::X11::Testing::GetXChildren(display, window);
}

// The window's place on the screen, as the server has it.
std::pair<int, int> ScreenOrigin(Display* display, Window window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y};
}

// The host's window: a top-level window or, framed by the window manager, a child of one.
Window FindHostWindow(Display* display)
{
    for (const Window top : ChildrenOf(display, DefaultRootWindow(display)))
    {
        std::vector<Window> candidates = ChildrenOf(display, top);
        candidates.insert(candidates.begin(), top);
        for (const Window window : candidates)
        {
            char* name = nullptr;
            const bool isHost = XFetchName(display, window, &name) && name != nullptr &&
                                std::string(name) == "corvex-vst3-host editor";
            if (name != nullptr)
                XFree(name);
            if (isHost)
                return window;
        }
    }
    return 0;
}

// How the host makes the window it gives the editor.
struct CEmbedding
{
    const char* name;
    const char* option;
};

const CEmbedding kEmbeddings[] = {{"Tiny", "tiny"}, {"Sized", "sized"}};

class OfflineHostEditorEmbeddingTest : public ::testing::TestWithParam<CEmbedding>
{
protected:
    void SetUp() override
    {
        if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the X11 tests are skipped";
        if (!Platform::X11::Testing::CWindowManager::IsInstalled())
            GTEST_SKIP() << "openbox is not installed (package openbox): the tests of embedding "
                            "under a window manager are skipped";
        std::string reason;
        ASSERT_TRUE(server.Start(reason, "1600x1000x24")) << reason;
        ASSERT_TRUE(manager.Start(server.GetName(), reason, kServerWaitMs)) << reason;
        display = XOpenDisplay(server.GetName().c_str());
        ASSERT_NE(display, nullptr);
        // A window the host took with it when it ended is no failure of the test program.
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

    // The editor's X window: the only child of the host's window for the editor, itself the
    // only child of the host's window; 0 when it did not come in time.
    Window WaitForEditor()
    {
        Window editor = 0;
        WaitFor(
            [&]
            {
                const std::vector<Window> embeds = ChildrenOf(display, FindHostWindow(display));
                if (embeds.size() != 1)
                    return false;
                const std::vector<Window> editors = ChildrenOf(display, embeds.front());
                editor = editors.size() == 1 ? editors.front() : 0;
                return editor != 0;
            });
        return editor;
    }

    // Whether the server comes to show the editor at that size, painted all over in the skin's
    // background (its controls draw nothing).
    bool IsPainted(Window editor, int width, int height)
    {
        return WaitFor(
            [&]
            {
                XWindowAttributes attributes{};
                return XGetWindowAttributes(display, editor, &attributes) &&
                       attributes.width == width && attributes.height == height &&
                       CountPixelsOtherThan(display, editor, kBackground) == 0;
            });
    }

    // Clicks at (x, y) in the editor, where the server shows it, the button released rise
    // pixels higher.
    void ClickAt(Window editor, int x, int y, int rise = 0)
    {
        const auto [left, top] = ScreenOrigin(display, editor);
        XTestFakeMotionEvent(display, DefaultScreen(display), left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        if (rise != 0)
            XTestFakeMotionEvent(display, DefaultScreen(display), left + x, top + y - rise,
                                 CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XFlush(display);
    }

    // Clicks the control (dragging it rise pixels up) and waits for the host to hear of an
    // edit; the id of the parameter edited first after the click ("none" when none came).
    std::string ClickControl(CEditorHostRun& run, Window editor, int x, int y, int rise = 0)
    {
        const size_t before = run.log.size();
        ClickAt(editor, x, y, rise);
        run.WaitForText("edit end ", before);
        const size_t begin = run.log.find("edit begin ", before);
        if (begin == std::string::npos)
            return "none";
        const size_t end = run.log.find('\n', begin);
        return run.log.substr(begin + 11, end - begin - 11);
    }

    Platform::X11::Testing::CXvfbServer server;
    Platform::X11::Testing::CWindowManager manager;
    Display* display = nullptr;
    XErrorHandler earlierHandler = nullptr;
};

// The host makes its window for the editor, sizes and shows it right after the attaching; later
// it moves its window 45 px down and grows it, and the window manager moves it again: the
// editor paints at each step, and clicks land on the control under the pointer.
TEST_P(OfflineHostEditorEmbeddingTest, TheEditorPaintsAndTakesClicksWhereverTheHostPutsIt)
{
    CSkinnedTestModule module(kTwoControlsSkin);
    CEditorHostRun run(server.GetName(), module.bundle,
                       {"--seconds", "8", "--embed", GetParam().option, "--move", "0,45,40,30"},
                       module.GetHome());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    const Window editor = WaitForEditor();
    ASSERT_NE(editor, 0u);
    EXPECT_TRUE(IsPainted(editor, 240, 120)) << "not painted all over when it opened";
    const std::pair<int, int> opened = ScreenOrigin(display, editor);
    EXPECT_EQ(ClickControl(run, editor, kSwitchX, kSwitchY), "0") << run.log;

    ASSERT_TRUE(run.WaitForText("host moved its window by 0,45, grown by 40,30")) << run.log;
    ASSERT_TRUE(WaitFor([&] { return ScreenOrigin(display, editor) != opened; }));
    EXPECT_TRUE(IsPainted(editor, 240, 120)) << "not painted all over after the host's move";
    EXPECT_EQ(ClickControl(run, editor, kSwitchX, kSwitchY), "0") << run.log;
    EXPECT_EQ(ClickControl(run, editor, kKnobX, kKnobY, kKnobRise), "1") << run.log;

    // The user drags the host's window far away, through the window manager.
    const Window host = FindHostWindow(display);
    const auto [hostX, hostY] = ScreenOrigin(display, host);
    const std::pair<int, int> before = ScreenOrigin(display, editor);
    XMoveWindow(display, host, hostX + 500, hostY + 300);
    XFlush(display);
    ASSERT_TRUE(WaitFor([&] { return ScreenOrigin(display, editor) != before; }));
    EXPECT_TRUE(IsPainted(editor, 240, 120)) << "not painted all over after a long move";
    EXPECT_EQ(ClickControl(run, editor, kSwitchX, kSwitchY), "0") << run.log;
    EXPECT_EQ(ClickControl(run, editor, kKnobX, kKnobY, kKnobRise), "1") << run.log;
}

// The zoom goes up by a step: the editor asks the host's frame for its new size, the host sizes
// its windows to it, and the editor paints at that size and takes the clicks where its controls
// now are.
TEST_P(OfflineHostEditorEmbeddingTest, AfterAZoomTheEditorPaintsAndTakesClicksAtItsNewSize)
{
    CSkinnedTestModule module(kTwoControlsSkin);
    CEditorHostRun run(server.GetName(), module.bundle,
                       {"--seconds", "8", "--embed", GetParam().option}, module.GetHome());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    const Window editor = WaitForEditor();
    ASSERT_NE(editor, 0u);
    ASSERT_TRUE(IsPainted(editor, 240, 120));
    ClickAt(editor, kZoomX, kZoomY);
    // 110 %: the skin is laid out again at 264x132, in a window of the editor's own.
    Window zoomed = 0;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            zoomed = WaitForEditor();
            XWindowAttributes attributes{};
            return zoomed != 0 && XGetWindowAttributes(display, zoomed, &attributes) &&
                   attributes.width == 264;
        }))
        << run.log;
    EXPECT_TRUE(IsPainted(zoomed, 264, 132)) << "not painted all over after the zoom";
    XWindowAttributes embed{};
    ASSERT_TRUE(XGetWindowAttributes(display, ChildrenOf(display, FindHostWindow(display))[0],
                                     &embed));
    EXPECT_EQ(embed.width, 264);
    EXPECT_EQ(embed.height, 132);
    EXPECT_EQ(ClickControl(run, zoomed, kSwitchX * 11 / 10, kSwitchY * 11 / 10), "0") << run.log;
    EXPECT_EQ(ClickControl(run, zoomed, kKnobX * 11 / 10, kKnobY * 11 / 10, kKnobRise), "1")
        << run.log;
}

INSTANTIATE_TEST_SUITE_P(HostWindows, OfflineHostEditorEmbeddingTest,
                         ::testing::ValuesIn(kEmbeddings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
