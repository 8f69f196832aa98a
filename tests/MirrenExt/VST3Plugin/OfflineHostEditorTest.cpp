// The offline host's editor command on an X server of the test's own: the test module without a
// default skin has no editor; with one, its skin opens in an X child of the host's window and
// removed takes the view's registrations back, leaving the processor's main-thread timer; a
// failing skin's boxes open without holding the host up; another
// plug-in's view is attached in the host's own window (or one the test gives), its descriptor and
// timer are served by the host's loop and taken back on removed, and closing the given window
// ends the session. A file to play that cannot be read, and bad options, are refused before the
// editor opens. Skipped, with the reason, where Xvfb is not installed.

// Last of the framework's headers: it includes Xlib.
#include "tests/MirrenExt/VST3Plugin/OfflineHostEditorSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using MirrenExt::VST3Plugin::Testing::CEditorHostRun;
using MirrenExt::VST3Plugin::Testing::CountPixelsOtherThan;
using MirrenExt::VST3Plugin::Testing::CSkinnedTestModule;
using MirrenExt::VST3Plugin::Testing::NamedTopLevels;
using MirrenExt::VST3Plugin::Testing::WaitForEditorWindow;
using MirrenExt::VST3Plugin::Testing::WaitForHostWindow;
using Platform::X11::Testing::kServerWaitMs;

// Drags up from the middle of the skinned test module's knob, which fills the editor at the
// screen's corner.
void DragUpOverTheKnob(Display* display)
{
    XTestFakeMotionEvent(display, -1, 120, 60, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    for (int y = 56; y >= 20; y -= 4)
        XTestFakeMotionEvent(display, -1, 120, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

class OfflineHostEditorTest : public MirrenExt::VST3Plugin::Testing::COfflineHostServerTest
{
protected:
    const std::string hostingBundle = std::string(CORVEX_HOST_TEST_BUNDLES) + "/Corvex Host Test.vst3";
};

TEST_F(OfflineHostEditorTest, APluginWithoutEditorIsRefused)
{
    // The test module's data folder holds no default skin: its controller makes no view.
    CEditorHostRun run(server.GetName(), CORVEX_TEST_VST3_BUNDLE, {"--seconds", "5"});
    EXPECT_EQ(run.Finish(), 1) << run.log;
    EXPECT_NE(run.log.find("the plug-in has no editor"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("editor attached"), std::string::npos) << run.log;
}

TEST_F(OfflineHostEditorTest, ThePluginsSkinOpensInAnXChildOfTheHostsWindow)
{
    CSkinnedTestModule module;
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "2"},
                       (module.root / "home").string());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    // The editor's X window, of the skin's size, is the host window's only child.
    const Window editor = WaitForEditorWindow(display);
    ASSERT_NE(editor, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, editor, &attributes));
    EXPECT_EQ(attributes.width, 240);
    EXPECT_EQ(attributes.height, 120);
    EXPECT_EQ(run.Finish(), 0) << run.log;
    // The view's registrations went with removed; the processor's main-thread timer stays until
    // the instance is released.
    EXPECT_NE(run.log.find("handler calls: 0 descriptors and 1 timers still registered"),
              std::string::npos)
        << run.log;
}

// A default skin that fails: the attach returns at once, without a skin and so without a size;
// the loading report and the question for another skin open on the server without holding the
// host's loop up, and the host ends when its time is up, its boxes with it.
TEST_F(OfflineHostEditorTest, AFailingSkinsBoxesOpenWithoutHoldingTheHostUp)
{
    CSkinnedTestModule module(
        "<SKIN width='240' height='120'><PARAM_TEXT param_id='none'/></SKIN>");
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "2"}, module.GetHome());
    ASSERT_TRUE(run.WaitForText("editor attached: 0x0")) << run.log;
    const auto areBothOpen = [this]
    {
        return NamedTopLevels(display, "TAVML Loading Error").size() == 1 &&
               NamedTopLevels(display, "Error").size() == 1;
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (!areBothOpen() && std::chrono::steady_clock::now() < end)
        continue;
    EXPECT_TRUE(areBothOpen());
    EXPECT_EQ(run.Finish(), 0) << run.log;
    EXPECT_NE(run.log.find("editor removed"), std::string::npos) << run.log;
    EXPECT_TRUE(NamedTopLevels(display, "TAVML Loading Error").empty());
    EXPECT_TRUE(NamedTopLevels(display, "Error").empty());
}

// The editor opens in a hidden window before the host gives it its own: what the server shows in
// the host's window is the skin (its background fills it), not black.
TEST_F(OfflineHostEditorTest, TheServerShowsTheSkinInTheHostsWindow)
{
    CSkinnedTestModule module;
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "5"},
                       (module.root / "home").string());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    const Window editor = WaitForEditorWindow(display);
    ASSERT_NE(editor, 0u);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    long differing = -1;
    while (differing != 0 && std::chrono::steady_clock::now() < end)
    {
        differing = CountPixelsOtherThan(display, editor, 0x203040);
        usleep(20'000);
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(OfflineHostEditorTest, ADragOnTheKnobReachesTheHostAsOneEdit)
{
    CSkinnedTestModule module;
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "5"},
                       (module.root / "home").string());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    ASSERT_NE(WaitForEditorWindow(display), 0u);
    DragUpOverTheKnob(display);
    ASSERT_TRUE(run.WaitForText("edit end 1")) << run.log;
    const size_t begin = run.log.find("edit begin 1\n");
    const size_t perform = run.log.find("edit perform 1 ");
    ASSERT_NE(begin, std::string::npos) << run.log;
    ASSERT_NE(perform, std::string::npos) << run.log;
    EXPECT_LT(begin, perform);
    EXPECT_LT(perform, run.log.find("edit end 1"));
    EXPECT_EQ(run.log.find("edit begin 1\n", begin + 1), std::string::npos)
        << "one gesture, one edit: " << run.log;
}

TEST_F(OfflineHostEditorTest, AReopenedEditorStillReachesTheHost)
{
    CSkinnedTestModule module;
    CEditorHostRun run(server.GetName(), module.bundle, {"--seconds", "4", "--reopen"},
                       (module.root / "home").string());
    ASSERT_TRUE(run.WaitForText("editor attached: 240x120")) << run.log;
    ASSERT_TRUE(run.WaitForText(
        "editor removed for reopening: 0 descriptors and 1 timers still registered"))
        << run.log;
    ASSERT_TRUE(run.WaitForText("editor attached again: 240x120")) << run.log;
    ASSERT_NE(WaitForEditorWindow(display), 0u)
        << "no editor window, or the first opening's stayed beside the second's";
    DragUpOverTheKnob(display);
    EXPECT_TRUE(run.WaitForText("edit end 1")) << run.log;
    EXPECT_EQ(run.Finish(), 0) << run.log;
}

TEST_F(OfflineHostEditorTest, TheViewIsServedInTheHostsWindowAndTakesItsHandlersBack)
{
    CEditorHostRun run(server.GetName(), hostingBundle, {"--seconds", "0.5"});
    ASSERT_TRUE(run.WaitForText("editor attached: 400x300")) << run.log;
    // The host's window, of the view's size, is on the server while the editor is open.
    const Window window = WaitForHostWindow(display);
    ASSERT_NE(window, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, 400);
    EXPECT_EQ(attributes.height, 300);
    EXPECT_EQ(run.Finish(), 0) << run.log;
    // The view's 10 ms timer ran while the editor was open.
    EXPECT_EQ(run.log.find("editor removed after 0 handler calls"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("handler calls: 0 descriptors and 0 timers still registered"),
              std::string::npos)
        << run.log;
    EXPECT_TRUE(NamedTopLevels(display, "corvex-vst3-host editor").empty());
}

TEST_F(OfflineHostEditorTest, ClosingTheGivenParentEndsTheSession)
{
    const Window parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480,
                                              0, 0, WhitePixel(display, DefaultScreen(display)));
    XMapWindow(display, parent);
    XSync(display, False);
    CEditorHostRun run(server.GetName(), hostingBundle,
                       {"--parent", std::to_string(parent)});
    ASSERT_TRUE(run.WaitForText("editor attached")) << run.log;
    EXPECT_TRUE(NamedTopLevels(display, "corvex-vst3-host editor").empty())
        << "the host made a window of its own beside the given one";
    XDestroyWindow(display, parent);
    XSync(display, False);
    EXPECT_EQ(run.Finish(), 0) << run.log;
    EXPECT_NE(run.log.find("handler calls: 0 descriptors and 0 timers"), std::string::npos)
        << run.log;
}

TEST_F(OfflineHostEditorTest, AFileToPlayThatCannotBeReadIsRefusedBeforeTheEditorOpens)
{
    CEditorHostRun run(server.GetName(), hostingBundle,
                       {"--seconds", "1", "--play", "/nonexistent/input.wav"});
    EXPECT_EQ(run.Finish(), 1) << run.log;
    EXPECT_NE(run.log.find("cannot read /nonexistent/input.wav"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("editor attached"), std::string::npos) << run.log;
}

TEST_F(OfflineHostEditorTest, BadOptionsAreRefusedBeforeAnythingOpens)
{
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--parent", "0"}, std::vector<std::string>{"--parent", "x1"},
          std::vector<std::string>{"--seconds", "-1"}, std::vector<std::string>{"--zoom"},
          std::vector<std::string>{"--reopen"}, std::vector<std::string>{"--param", "1=0.5"},
          std::vector<std::string>{"--seconds", "1", "--param", "1=1.5"},
          std::vector<std::string>{"--seconds", "1", "--param", "x=0.5"},
          std::vector<std::string>{"--seconds", "1", "--param", "1"},
          std::vector<std::string>{"--cycles", "5"},
          std::vector<std::string>{"--seconds", "1", "--cycles", "0"},
          std::vector<std::string>{"--seconds", "1", "--reopen", "--cycles", "2"},
          std::vector<std::string>{"--seconds", "1", "--closed", "2"},
          std::vector<std::string>{"--seconds", "1", "--reopen", "--closed", "-1"},
          std::vector<std::string>{"--block", "64"}, std::vector<std::string>{"--play"},
          std::vector<std::string>{"--play", "in.wav", "--block", "0"},
          std::vector<std::string>{"--transport", "recording"},
          std::vector<std::string>{"--record", "1-2"},
          std::vector<std::string>{"--play", "in.wav", "--transport", "paused"},
          std::vector<std::string>{"--embed", "wide"}, std::vector<std::string>{"--embed"},
          std::vector<std::string>{"--move", "0,45"},
          std::vector<std::string>{"--seconds", "1", "--move", "45"},
          std::vector<std::string>{"--seconds", "1", "--move", "0,45,40"},
          std::vector<std::string>{"--seconds", "1", "--move", "0,45,"},
          std::vector<std::string>{"--seconds", "1", "--move", "0,99999"},
          std::vector<std::string>{"--embed", "tiny", "--parent", "0x2a"},
          std::vector<std::string>{"--seconds", "1", "--move", "1,2", "--parent", "42"}})
    {
        SCOPED_TRACE(options.front() + (options.size() > 1 ? " " + options.back() : ""));
        CEditorHostRun run(server.GetName(), hostingBundle, options);
        EXPECT_EQ(run.Finish(), 2) << run.log;
        EXPECT_NE(run.log.find("usage:"), std::string::npos) << run.log;
    }
}

} // namespace
