// A window of a stand-in host that takes the keyboard back right after it left, as a host built
// on JUCE's hosting does with its 1x1 focus window: on a connection and a thread of its own, so
// that it moves the keyboard while the test's own thread handles the click that took it.
#pragma once

#include "tests/Support/XErrorTolerance.h"

#include <X11/Xlib.h>

#include <poll.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace Corvex::Testing
{

class CX11KeyboardTaker
{
public:
    // Which move of the keyboard off the watched window is the host's cue to take it.
    using CueTest = std::function<bool(const XFocusChangeEvent&)>;

    CX11KeyboardTaker() = default;
    CX11KeyboardTaker(const CX11KeyboardTaker&) = delete;
    CX11KeyboardTaker& operator=(const CX11KeyboardTaker&) = delete;

    ~CX11KeyboardTaker() { Stop(); }

    // Opens the taker's connection; false without a server. Its windows are made on it, then
    // Watch starts the thread.
    bool Open(const std::string& displayName)
    {
        display = XOpenDisplay(displayName.c_str());
        if (display == nullptr)
            return false;
        TolerateXErrors(display);
        return true;
    }

    // From now on the keyboard's moves off watched are read; at the cue, once each time the taker
    // is armed, the keyboard goes to focusWindow after delay.
    void Watch(Window watched, Window focusWindow, std::chrono::milliseconds delay, CueTest cue)
    {
        target = focusWindow;
        waitBefore = delay;
        isCue = std::move(cue);
        XSelectInput(display, watched, FocusChangeMask);
        XSync(display, False);
        thread = std::thread([this] { Serve(); });
    }

    // Ends the thread; the windows made on the connection go with it.
    void Stop()
    {
        isStopping.store(true);
        if (thread.joinable())
            thread.join();
        if (display != nullptr)
        {
            XSync(display, False);
            ForgetXErrors(display);
            XCloseDisplay(display);
            display = nullptr;
        }
    }

    // The next cue moves the keyboard.
    void Arm()
    {
        hasTaken.store(false);
        isArmed.store(true);
    }

    Display* GetDisplay() const { return display; }

    std::atomic<bool> hasTaken{false};

private:
    void Serve()
    {
        while (!isStopping.load())
        {
            pollfd polled{ConnectionNumber(display), POLLIN, 0};
            poll(&polled, 1, 10);
            while (XPending(display) > 0)
            {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != FocusOut || !isCue(event.xfocus) ||
                    !isArmed.exchange(false))
                    continue;
                std::this_thread::sleep_for(waitBefore);
                XSetInputFocus(display, target, RevertToParent, CurrentTime);
                XSync(display, False);
                hasTaken.store(true);
            }
        }
    }

    Display* display = nullptr;
    Window target = 0;
    std::chrono::milliseconds waitBefore{0};
    CueTest isCue;
    std::thread thread;
    std::atomic<bool> isArmed{false};
    std::atomic<bool> isStopping{false};
};

} // namespace Corvex::Testing
