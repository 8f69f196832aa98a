// The offline host's editor command on an X server of the test's own: a plug-in without an editor
// is refused; a plug-in's view is attached in the host's own window (or one the test gives), its
// descriptor and timer are served by the host's loop and taken back on removed, and closing the
// given window ends the session. Skipped, with the reason, where Xvfb is not installed.

// Last of the framework's headers: it includes Xlib.
#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace
{

using Platform::X11::Testing::CXvfbServer;
using Platform::X11::Testing::kServerWaitMs;

// The host run as a child on the test's display, its output read as it comes.
class CEditorHostRun
{
public:
    CEditorHostRun(const std::string& display, const std::string& bundle,
                   const std::vector<std::string>& options)
    {
        int ends[2];
        if (pipe(ends) != 0)
            return;
        pid = fork();
        if (pid == 0)
        {
            dup2(ends[1], STDOUT_FILENO);
            dup2(ends[1], STDERR_FILENO);
            close(ends[0]);
            close(ends[1]);
            setenv("DISPLAY", display.c_str(), 1);
            std::vector<char*> arguments;
            std::vector<std::string> texts = {CORVEX_VST3_HOST, bundle, "editor"};
            texts.insert(texts.end(), options.begin(), options.end());
            for (std::string& text : texts)
                arguments.push_back(text.data());
            arguments.push_back(nullptr);
            execv(CORVEX_VST3_HOST, arguments.data());
            _exit(127);
        }
        close(ends[1]);
        output = ends[0];
    }
    CEditorHostRun(const CEditorHostRun&) = delete;
    CEditorHostRun& operator=(const CEditorHostRun&) = delete;
    ~CEditorHostRun()
    {
        if (pid > 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
    }

    // Reads until the output holds text (true) or the host ends or the wait runs out (false).
    bool WaitForText(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (text.empty() || log.find(text) == std::string::npos)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            pollfd polled{output, POLLIN, 0};
            char buffer[256];
            if (left <= 0 || poll(&polled, 1, static_cast<int>(left)) <= 0)
                return false;
            const ssize_t count = read(output, buffer, sizeof(buffer));
            if (count <= 0)
                return false;
            log.append(buffer, static_cast<size_t>(count));
        }
        return true;
    }
    // The host's exit status once it ended (the rest of its output read), -1 when it did not end
    // in time.
    int Finish()
    {
        WaitForText("");
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > end)
                return -1;
            usleep(10'000);
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string log;

private:
    pid_t pid = -1;
    int output = -1;
};

// The top-level windows on the server named name.
std::vector<Window> NamedTopLevels(Display* display, const char* name)
{
    std::vector<Window> found;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned index = 0; index < count; ++index)
    {
        char* windowName = nullptr;
        if (XFetchName(display, children[index], &windowName) && windowName != nullptr)
        {
            if (std::string(windowName) == name)
                found.push_back(children[index]);
            XFree(windowName);
        }
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

class OfflineHostEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the X11 tests are skipped";
        std::string reason;
        ASSERT_TRUE(server.Start(reason)) << reason;
        display = XOpenDisplay(server.GetName().c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }

    CXvfbServer server;
    Display* display = nullptr;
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

TEST_F(OfflineHostEditorTest, TheViewIsServedInTheHostsWindowAndTakesItsHandlersBack)
{
    CEditorHostRun run(server.GetName(), hostingBundle, {"--seconds", "0.5"});
    ASSERT_TRUE(run.WaitForText("editor attached: 400x300")) << run.log;
    // The host's window, of the view's size, is on the server while the editor is open.
    std::vector<Window> windows;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    while (windows.empty() && std::chrono::steady_clock::now() < end)
        windows = NamedTopLevels(display, "corvex-vst3-host editor");
    ASSERT_EQ(windows.size(), 1u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, windows.front(), &attributes));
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

TEST_F(OfflineHostEditorTest, BadOptionsAreRefusedBeforeAnythingOpens)
{
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--parent", "0"}, std::vector<std::string>{"--parent", "x1"},
          std::vector<std::string>{"--seconds", "-1"}, std::vector<std::string>{"--zoom"}})
    {
        SCOPED_TRACE(options.front() + (options.size() > 1 ? " " + options.back() : ""));
        CEditorHostRun run(server.GetName(), hostingBundle, options);
        EXPECT_EQ(run.Finish(), 2) << run.log;
        EXPECT_NE(run.log.find("usage:"), std::string::npos) << run.log;
    }
}

} // namespace
