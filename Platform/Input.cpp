// The state of keys and buttons, the capture, leave and hover tracking, and the window under a
// point.
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"

#include "Platform/Backend.h"
#include "Platform/Cursor.h"
#include "Platform/InputState.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"

#include <cstring>
#include <utility>

namespace Platform
{

namespace
{

// Answers for keys, capture and pointer tracking from the CInputState that input routing keeps up
// to date, and changes capture and tracking on request. Reads and writes of that state happen
// under its mutex. Messages to windows go out after the lock is released, because a window
// procedure may call straight back into these functions.
constexpr std::uint8_t kDown = 0x80;
constexpr std::uint8_t kToggled = 0x01;

std::int16_t ToKeyState(std::uint8_t entry)
{
    // A key that is down gives a negative value: 0xFF80, or 0xFF81 when also toggled. One that is
    // up gives 0 or 1.
    return static_cast<std::int16_t>(((entry & kDown) != 0 ? 0xFF80 : 0) | (entry & kToggled));
}

void SendCaptureChanged(WindowHandle loser, WindowHandle winner)
{
    // Setting the capture to the window that already holds it tells nobody.
    if (loser != kNoWindow && loser != winner)
        SendMessage(loser, Msg::CaptureChanged, 0, ToLParam(winner));
}

void CancelTracking(CInputState& state, std::uint32_t flags)
{
    if ((flags & Tme::Leave) != 0)
        state.isTrackingLeave = false;
    if ((flags & Tme::Hover) != 0)
        state.isTrackingHover = false;
    // Cancelling one kind leaves the window tracked for the other. The caller holds the state's
    // mutex.
    if (!state.isTrackingLeave && !state.isTrackingHover)
        state.tracked = kNoWindow;
}

} // namespace

std::int16_t GetKeyState(int virtualKey)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    // The mask keeps the index inside the 256 entries: 0x141 reads entry 0x41.
    return ToKeyState(state.keys[static_cast<std::size_t>(virtualKey) & 0xFF]);
}

std::int16_t GetAsyncKeyState(int virtualKey)
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    return static_cast<std::int16_t>(
        (state.async[static_cast<std::size_t>(virtualKey) & 0xFF] & kDown) != 0 ? 0x8000 : 0);
}

bool GetKeyboardState(std::uint8_t (&keys)[256])
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    std::memcpy(keys, state.keys.data(), sizeof(keys));
    return true;
}

WindowHandle SetCapture(WindowHandle window)
{
    if (!IsWindow(window))
        return kNoWindow;
    WindowHandle former = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        // Reading and replacing in one step under the lock means two callers cannot both get the
        // same former holder.
        former = std::exchange(state.capture, window);
    }
    SendCaptureChanged(former, window);
    return former;
}

bool ReleaseCapture()
{
    WindowHandle former = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        former = std::exchange(state.capture, kNoWindow);
    }
    SendCaptureChanged(former, kNoWindow);
    return former != kNoWindow;
}

WindowHandle GetCapture()
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    return state.capture;
}

bool TrackMouseEvent(CTrackMouseEvent& request)
{
    CInputState& state = GetInputState();
    // Comes before the window check, since a query fills in request.window instead of reading it.
    if ((request.flags & Tme::Query) != 0)
    {
        const std::lock_guard lock(state.mutex);
        request.window = state.tracked;
        request.flags = (state.isTrackingLeave ? Tme::Leave : 0) |
            (state.isTrackingHover ? Tme::Hover : 0);
        request.hoverTimeMs = state.hoverMs;
        return true;
    }
    if (!IsWindow(request.window))
        return false;
    bool isLeftAlready = false;
    {
        const std::lock_guard lock(state.mutex);
        if ((request.flags & Tme::Cancel) != 0)
        {
            // Cancelling for a window that is not the tracked one changes nothing and still
            // succeeds.
            if (state.tracked == request.window)
                CancelTracking(state, request.flags);
            return true;
        }
        // One window is tracked at a time: a new one takes over, and the former gets no leave
        // message.
        if (state.tracked != request.window)
            CancelTracking(state, Tme::Leave | Tme::Hover);
        // Neither kind of tracking starts for a window the pointer is not over; a hover request is
        // then dropped without a message.
        isLeftAlready = state.pointerWindow != request.window;
        if ((request.flags & Tme::Leave) != 0 && !isLeftAlready)
        {
            state.tracked = request.window;
            state.isTrackingLeave = true;
        }
        if ((request.flags & Tme::Hover) != 0 && !isLeftAlready)
        {
            state.tracked = request.window;
            state.isTrackingHover = true;
            state.hoverMs = request.hoverTimeMs == kHoverDefault ? kHoverMs : request.hoverTimeMs;
            state.hoverOrigin = GetPointerPosition();
            state.hoverStartMs = GetClockMs();
        }
    }
    // A window the pointer is not over has been left already.
    if (isLeftAlready && (request.flags & Tme::Leave) != 0)
        PostMessage(request.window, Msg::MouseLeave, 0, 0);
    return true;
}

WindowHandle WindowFromPoint(CPoint point, long* hitCode)
{
    // The search sends hit-test messages, so window procedures can run during this call.
    long answer = HitTest::Nowhere;
    const WindowHandle window = FindWindowUnder(point, answer);
    if (hitCode != nullptr)
        *hitCode = answer;
    return window;
}

} // namespace Platform
