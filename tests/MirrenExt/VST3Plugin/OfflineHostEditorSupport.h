// What the offline host's editor tests share: the host run as a child on the test's X server with
// its output read as it comes, the host's window and the editor's X window found on the server,
// and the test module copied beside a data folder with a default skin. Include it last of the
// framework's headers (it includes Xlib through the X11 test support).
#pragma once

#include "tests/MirrenExt/VST3Plugin/EditorHostRun.h"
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

// How many pixels of the window, as the server shows it, differ from colour (0xRRGGBB) by more
// than two in a channel; -1 when the window cannot be read.
inline long CountPixelsOtherThan(Display* display, Window window, unsigned long colour)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return -1;
    XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    long differing = 0;
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long shown = XGetPixel(image, x, y);
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                             static_cast<int>((colour >> shift) & 0xFF)) > 2)
                {
                    ++differing;
                    break;
                }
        }
    XDestroyImage(image);
    return differing;
}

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
