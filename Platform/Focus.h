// The keyboard focus and the active top-level window.
#pragma once

#include "Platform/Types.h"

namespace Platform
{

// Gives the window the keyboard focus: its top-level window is activated first when it is not
// the active one; then the window losing the focus gets Msg::KillFocus (wParam: the new one) and
// the window Msg::SetFocus (wParam: the old one). Null takes the focus away. Returns the former
// focus window; null, changing nothing, for a dead, disabled or hidden window.
WindowHandle SetFocus(WindowHandle window);
[[nodiscard]] WindowHandle GetFocus();
// Activates the top-level window of window: the active one gets Msg::Activate with Wa::Inactive
// (lParam: the new one), then the window with Wa::Active (lParam: the old one); the default
// procedure gives an activated window the focus unless it is already inside it. Null deactivates
// (the focus inside goes). Returns the former active window; null, changing nothing, for a dead
// or disabled window.
WindowHandle SetActiveWindow(WindowHandle window);
[[nodiscard]] WindowHandle GetActiveWindow();
// Brings the top-level window of window to the top of the z-order (a top-most one stays
// top-most) and activates it, so that the focus goes into it: a window the user asks for again
// comes to the front wherever it stood. The backend's desktop raises it and hands it the
// keyboard too (IBackend::OnBroughtForward). False, changing nothing, for a dead, hidden or
// disabled window.
bool SetForegroundWindow(WindowHandle window);
// The window owned by owner (directly or down an owner chain) that was active last, when it is
// still shown and enabled; otherwise owner itself. Null for a dead handle.
[[nodiscard]] WindowHandle GetLastActivePopup(WindowHandle owner);

} // namespace Platform
