// A window manager from the system (openbox) on a test's Xvfb server, for the tests that judge
// how our windows behave on a desktop that manages windows, as a musician's does: started on the
// display once the server is up, ready when it frames a window, stopped at the end. Its settings
// and log go to a folder of its own, removed with it.
#pragma once

#include "tests/Support/XErrorTolerance.h"

#include <X11/Xlib.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace Platform::X11::Testing
{

class CWindowManager
{
public:
    // How long one probe window is given to be shown.
    static constexpr std::chrono::milliseconds kProbeWait{500};
    // How long the manager is given to end when asked.
    static constexpr std::chrono::milliseconds kStopWait{3000};

    CWindowManager() = default;
    CWindowManager(const CWindowManager&) = delete;
    CWindowManager& operator=(const CWindowManager&) = delete;
    ~CWindowManager() { Stop(); }

    // Whether the openbox program is on the path.
    static bool IsInstalled() { return std::system("command -v openbox >/dev/null 2>&1") == 0; }

    // Starts the manager on the display; false (with the reason) when it did not take the screen
    // within waitMs.
    bool Start(const std::string& displayName, std::string& reason, int waitMs)
    {
        char folderName[] = "/tmp/corvex-window-manager-XXXXXX";
        if (mkdtemp(folderName) == nullptr)
        {
            reason = "no folder for the window manager";
            return false;
        }
        folder = folderName;
        pid = fork();
        if (pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            setenv("DISPLAY", displayName.c_str(), 1);
            setenv("HOME", folder.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0)
        {
            reason = "no fork";
            return false;
        }
        Display* const display = XOpenDisplay(displayName.c_str());
        if (display == nullptr)
        {
            reason = "the window manager's display cannot be opened";
            Stop();
            return false;
        }
        Corvex::Testing::TolerateXErrors(display);
        // The manager takes the screen's selection before its event loop runs, and a window
        // shown in between stays hidden: it is ready once it framed and showed a probe window.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        bool isReady = false;
        while (!isReady && pid > 0 && std::chrono::steady_clock::now() < end)
        {
            const Window probe =
                XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            XMapWindow(display, probe);
            XSync(display, False);
            const auto probeEnd = std::chrono::steady_clock::now() + kProbeWait;
            while (!isReady && std::chrono::steady_clock::now() < probeEnd)
            {
                XWindowAttributes attributes{};
                Window root = 0;
                Window parent = 0;
                Window* children = nullptr;
                unsigned count = 0;
                isReady = XGetWindowAttributes(display, probe, &attributes) != 0 &&
                          attributes.map_state == IsViewable &&
                          XQueryTree(display, probe, &root, &parent, &children, &count) != 0 &&
                          parent != root;
                if (children != nullptr)
                    XFree(children);
                if (!isReady)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            XDestroyWindow(display, probe);
            XSync(display, False);
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                pid = -1;
        }
        Corvex::Testing::ForgetXErrors(display);
        XCloseDisplay(display);
        if (!isReady)
        {
            reason = "openbox did not take the screen in time";
            Stop();
            return false;
        }
        return true;
    }

    // Asks the manager to end and, when it has not within kStopWait, ends it: an openbox that
    // caught the request but stayed waiting in its loop once held a test for good.
    void Stop()
    {
        if (pid > 0)
        {
            kill(pid, SIGTERM);
            const auto deadline = std::chrono::steady_clock::now() + kStopWait;
            while (waitpid(pid, nullptr, WNOHANG) == 0)
            {
                if (std::chrono::steady_clock::now() >= deadline)
                {
                    kill(pid, SIGKILL);
                    waitpid(pid, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            pid = -1;
        }
        if (!folder.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            folder.clear();
        }
    }

private:
    pid_t pid = -1;
    std::string folder;
};

} // namespace Platform::X11::Testing
