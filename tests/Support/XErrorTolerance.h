// X errors on the connections a test opens of its own: recorded and let pass, never ending the
// test program as Xlib's own handler does. A test's connection asks about windows of the window
// system's or of a window manager's, which may have gone by the time the request arrives.
#pragma once

#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Corvex::Testing
{

namespace XErrorToleranceDetail
{

struct CState
{
    std::mutex lock;
    std::vector<Display*> displays;
    XErrorHandler previous = nullptr;
    std::atomic<int> errorsCount{0};
};

inline CState& GetState()
{
    // Never destroyed: a handler may run while the program ends.
    static CState* const state = new CState();
    return *state;
}

inline int TolerateError(Display* display, XErrorEvent* error)
{
    // Handlers installed over one another may hand an error round: a second visit lets it pass.
    thread_local bool isHandling = false;
    if (isHandling)
        return 0;
    CState& state = GetState();
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard guard(state.lock);
        if (std::find(state.displays.begin(), state.displays.end(), display) !=
            state.displays.end())
        {
            state.errorsCount.fetch_add(1);
            return 0;
        }
        previous = state.previous;
    }
    if (previous == nullptr)
        return 0;
    isHandling = true;
    const int result = previous(display, error);
    isHandling = false;
    return result;
}

} // namespace XErrorToleranceDetail

// From now on the errors of display are counted and let pass. The handler is installed once for
// the process; errors of other connections go on to the handler that was there before it (the
// window system's, which takes those of its own connection).
inline void TolerateXErrors(Display* display)
{
    if (display == nullptr)
        return;
    auto& state = XErrorToleranceDetail::GetState();
    static std::once_flag installed;
    std::call_once(installed, [&] {
        const XErrorHandler previous = XSetErrorHandler(&XErrorToleranceDetail::TolerateError);
        const std::lock_guard guard(state.lock);
        state.previous = previous;
    });
    const std::lock_guard guard(state.lock);
    state.displays.push_back(display);
}

// Before display is closed: a new connection may come at its address.
inline void ForgetXErrors(Display* display)
{
    auto& state = XErrorToleranceDetail::GetState();
    const std::lock_guard guard(state.lock);
    state.displays.erase(std::remove(state.displays.begin(), state.displays.end(), display),
                         state.displays.end());
}

// For a module that may be unloaded while the program runs, whose functions must not stay the
// process's handler: errors are let pass only while the object lives, around the requests that
// may meet a window that has gone. The end waits for the answers to what was asked.
class CScopedXErrorTolerance
{
public:
    explicit CScopedXErrorTolerance(Display* display)
        : display(display), previous(XSetErrorHandler(&IgnoreError))
    {
    }
    CScopedXErrorTolerance(const CScopedXErrorTolerance&) = delete;
    CScopedXErrorTolerance& operator=(const CScopedXErrorTolerance&) = delete;
    ~CScopedXErrorTolerance()
    {
        if (display != nullptr)
            XSync(display, False);
        XSetErrorHandler(previous);
    }

private:
    static int IgnoreError(Display*, XErrorEvent*) { return 0; }

    Display* const display;
    const XErrorHandler previous;
};

// How many errors the tolerated connections have had.
inline int CountToleratedXErrors()
{
    return XErrorToleranceDetail::GetState().errorsCount.load();
}

} // namespace Corvex::Testing
