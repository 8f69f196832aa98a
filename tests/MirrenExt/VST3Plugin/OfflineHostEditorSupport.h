// What the offline host's editor tests share: the host run as a child on the test's X server with
// its output read as it comes, the host's window and the editor's X window found on the server,
// and the test module copied beside a data folder with a default skin. Include it last of the
// framework's headers (it includes Xlib through the X11 test support).
#pragma once

#include "tests/Platform/X11/X11TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace MirrenExt::VST3Plugin::Testing
{

using Platform::X11::Testing::kServerWaitMs;

// The host run as a child on the test's display, its output read as it comes.
class CEditorHostRun
{
public:
    // home (if not empty) is the host's HOME, where the plug-in keeps its settings.
    CEditorHostRun(const std::string& display, const std::string& bundle,
                   const std::vector<std::string>& options, const std::string& home = "")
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
            if (!home.empty())
            {
                setenv("HOME", home.c_str(), 1);
                setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            }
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

    // Reads until the output holds text from position from on (true) or the host ends or the
    // wait runs out (false).
    bool WaitForText(const std::string& text, size_t from = 0)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        while (text.empty() || log.find(text, from) == std::string::npos)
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
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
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
inline std::vector<Window> NamedTopLevels(Display* display, const char* name)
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

// The host's own window once it is on the server (within the server wait); 0 when it did not come.
inline Window WaitForHostWindow(Display* display)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    std::vector<Window> windows;
    while (windows.empty() && std::chrono::steady_clock::now() < end)
        windows = NamedTopLevels(display, "corvex-vst3-host editor");
    return windows.size() == 1 ? windows.front() : 0;
}

// The editor's own X window, the only child of the host's window, once it is on the server
// (within the server wait); 0 when it did not come or is not alone. A reopened editor's window
// replaces the one before, which may still be on the server for a moment: with replaced given,
// the wait is for a window other than that one.
inline Window WaitForEditorWindow(Display* display, Window replaced = 0)
{
    const Window window = WaitForHostWindow(display);
    if (window == 0)
        return 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
    std::vector<Window> children;
    const auto isNew = [&children, replaced]
    { return children.size() == 1 && children.front() != replaced; };
    while (!isNew() && std::chrono::steady_clock::now() < end)
        children = Platform::X11::Testing::GetXChildren(display, window);
    return isNew() ? children.front() : 0;
}

// The test module copied into a folder of the test process's own, its bundle's data folder holding
// skin as the default skin; home is the host's HOME there. Removed with the object.
class CSkinnedTestModule
{
public:
    // The one knob bound to the gain, filling the editor.
    static constexpr const char* kPlainKnobSkin =
        "<SKIN width='240' height='120' background_color='#203040'>"
        "<INVISIBLE_PARAM_KNOB param_id='dsp.input1' width='240' height='120'/></SKIN>";

    explicit CSkinnedTestModule(const std::string& skin = kPlainKnobSkin)
    {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("offline-host-editor-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "home");
        const fs::path source(CORVEX_TEST_VST3_BUNDLE);
        fs::copy(source, root / source.filename(), fs::copy_options::recursive);
        bundle = (root / source.filename()).string();
        fs::create_directories(GetSkinsFolder());
        std::ofstream(GetSkinPath()) << skin;
    }
    ~CSkinnedTestModule() { std::filesystem::remove_all(root); }
    CSkinnedTestModule(const CSkinnedTestModule&) = delete;
    CSkinnedTestModule& operator=(const CSkinnedTestModule&) = delete;

    // Where the default skin and the files it names are.
    [[nodiscard]] std::filesystem::path GetSkinsFolder() const
    {
        return std::filesystem::path(bundle) / "Contents" / "Resources" / "Skins";
    }
    [[nodiscard]] std::string GetSkinPath() const
    {
        return (GetSkinsFolder() / "default.xml").string();
    }
    [[nodiscard]] std::string GetHome() const { return (root / "home").string(); }

    std::filesystem::path root;
    std::string bundle;
};

// An X server of the test's own and a connection to it; skipped, with the reason, where Xvfb is
// not installed.
class COfflineHostServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Platform::X11::Testing::CXvfbServer::IsInstalled())
            GTEST_SKIP() << "Xvfb is not installed (package xvfb): the X11 tests are skipped";
        std::string reason;
        ASSERT_TRUE(server.Start(reason)) << reason;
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
    }

    XErrorHandler earlierHandler = nullptr;
    Platform::X11::Testing::CXvfbServer server;
    Display* display = nullptr;
};

} // namespace MirrenExt::VST3Plugin::Testing
