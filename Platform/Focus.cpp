// The keyboard focus and the active window, with their messages in the model's order.
#include "Platform/Focus.h"

#include "Platform/Backend.h"
#include "Platform/Desktop.h"
#include "Platform/InputState.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"
#include "Platform/Window.h"
#include "Platform/WindowTree.h"

#include <cstdint>
#include <utility>

namespace Platform
{

namespace
{

// Whether the window can take the focus: live, shown and enabled.
bool CanTakeFocus(WindowHandle window)
{
    return IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window);
}

// Records the activation with the owners above the window, for GetLastActivePopup.
void RecordActivePopup(WindowHandle window)
{
    CDesktop& desktop = CDesktop::Get();
    const std::lock_guard lock(desktop.mutex);
    const CWindowRecord* const record = desktop.Find(window);
    if (record == nullptr)
        return;
    // With C owned by B and B owned by A, activating C stores C in both B and A. C's own record is
    // left as it is, and the lock is held for the whole walk because it follows pointers into the
    // desktop's records.
    for (CWindowRecord* owner = desktop.Find(record->owner); owner != nullptr;
         owner = desktop.Find(owner->owner))
        owner->lastActivePopup = window;
}

} // namespace

// Swaps the active window under the lock, then sends the messages after releasing it, so a handler
// can call back into the focus functions and already sees the new active window.
WindowHandle ActivateWindow(WindowHandle topLevel, unsigned how)
{
    WindowHandle former = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        // Also ends re-entry: a handler that activates the same window again gets here and sends
        // nothing.
        if (state.active == topLevel)
            return topLevel;
        former = std::exchange(state.active, topLevel);
    }
    RecordActivePopup(topLevel);
    if (IsWindow(former))
        SendMessage(former, Msg::Activate, Wa::Inactive, ToLParam(topLevel));
    if (topLevel != kNoWindow)
        SendMessage(topLevel, Msg::Activate, how, ToLParam(former));
    // A window left without activation keeps no focus, unless SetFocus is moving it on.
    WindowHandle pending = kNoWindow;
    {
        CInputState& state = GetInputState();
        const std::lock_guard lock(state.mutex);
        pending = state.pendingFocus;
    }
    // Read only now, because the activation handlers may have moved the focus themselves.
    const WindowHandle focus = GetFocus();
    // If the focus was in a child of A and B's handler did not take it, the focus lies outside B
    // and is dropped here. The null call skips SetFocus's activation step, so it does not come
    // back into this function.
    if (focus != kNoWindow && pending == kNoWindow &&
        (topLevel == kNoWindow || !IsSelfOrChildOf(focus, topLevel)))
        SetFocus(kNoWindow);
    return former;
}

WindowHandle SetFocus(WindowHandle window)
{
    if (window != kNoWindow && !CanTakeFocus(window))
        return kNoWindow;
    CInputState& state = GetInputState();
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    if (window != kNoWindow && topLevel != GetActiveWindow())
    {
        {
            const std::lock_guard lock(state.mutex);
            // Set before activating, so that ActivateWindow leaves the old focus in place and its
            // window gets one KillFocus, naming the new window, instead of an earlier one naming
            // none.
            state.pendingFocus = window;
        }
        ActivateWindow(topLevel, Wa::Active);
        const std::lock_guard lock(state.mutex);
        state.pendingFocus = kNoWindow;
    }
    WindowHandle former = kNoWindow;
    {
        const std::lock_guard lock(state.mutex);
        // Tested after the activation, whose handlers may already have focused this window; the
        // messages are then not sent a second time.
        if (state.focus == window)
            return window;
        former = std::exchange(state.focus, window);
    }
    if (IsWindow(former))
        SendMessage(former, Msg::KillFocus, static_cast<WParam>(window), 0);
    if (window != kNoWindow)
        SendMessage(window, Msg::SetFocus, static_cast<WParam>(former), 0);
    return former;
}

WindowHandle GetFocus()
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    return state.focus;
}

WindowHandle SetActiveWindow(WindowHandle window)
{
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    // Null passes through to deactivate. Visibility is not tested here, unlike in
    // SetForegroundWindow.
    if (window != kNoWindow && (topLevel == kNoWindow || !IsWindowEnabled(topLevel)))
        return kNoWindow;
    return ActivateWindow(topLevel, Wa::Active);
}

bool SetForegroundWindow(WindowHandle window)
{
    const WindowHandle topLevel = GetAncestor(window, Ga::Root);
    if (topLevel == kNoWindow || !CanTakeFocus(topLevel))
        return false;
    const auto exStyle = static_cast<std::uint32_t>(GetWindowLongPtr(topLevel, Gwlp::ExStyle));
    const bool isTopMost = (exStyle & ExStyle::TopMost) != 0;
    // Only the z-order changes here; NoActivate leaves the activation and its messages to the next
    // call.
    SetWindowPos(topLevel, isTopMost ? kPlaceTopMost : kPlaceTop, 0, 0, 0, 0,
                 Swp::NoMove | Swp::NoSize | Swp::NoActivate);
    SetActiveWindow(topLevel);
    // Reached even when the window was already active, so the backend is told on every successful
    // call.
    GetBackend().OnBroughtForward(topLevel);
    return true;
}

WindowHandle GetActiveWindow()
{
    CInputState& state = GetInputState();
    const std::lock_guard lock(state.mutex);
    return state.active;
}

WindowHandle GetLastActivePopup(WindowHandle owner)
{
    WindowHandle popup = kNoWindow;
    {
        CDesktop& desktop = CDesktop::Get();
        const std::lock_guard lock(desktop.mutex);
        const CWindowRecord* const record = desktop.Find(owner);
        if (record == nullptr)
            return kNoWindow;
        popup = record->lastActivePopup;
    }
    // The recorded popup may have been hidden, disabled or closed since, so it is tested on
    // reading. If A recorded C and C is now hidden, the answer is A, not the B between them.
    return CanTakeFocus(popup) ? popup : owner;
}

} // namespace Platform
