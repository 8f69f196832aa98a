// Thin window services that windows and widgets share: style tests and setters, opacity, text in
// UTF-8, visibility, focus, parenting, the active popup, system colours and the mouse capture.
// Stateless; on the thread that owns the window.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Color.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// Whether the style has any of the mask's bits.
[[nodiscard]] bool HasStyleBits(Platform::WindowHandle window, std::uint32_t mask);
[[nodiscard]] bool IsChildWindow(Platform::WindowHandle window);
[[nodiscard]] bool IsTabStop(Platform::WindowHandle window);
void SetStyleBits(Platform::WindowHandle window, std::uint32_t mask, bool isSet);
void SetExStyleBits(Platform::WindowHandle window, std::uint32_t mask, bool isSet);
// The extended style has the layered bit.
[[nodiscard]] bool IsTranslucent(Platform::WindowHandle window);
// Whether the window system shows the window (it and its ancestors are visible).
[[nodiscard]] bool IsNativeWindowVisible(Platform::WindowHandle window);

// The alpha of an opacity from 0 to 1: value × 255 truncated.
[[nodiscard]] int OpacityToAlpha(double opacity);
// Above alpha 254 the layered style goes; otherwise it is set with that alpha.
void SetOpacity(Platform::WindowHandle window, double opacity);

void ShowNativeWindow(Platform::WindowHandle window, bool isShown);
void EnableNativeWindow(Platform::WindowHandle window, bool isEnabled);
// Nothing for a null handle.
void SetWindowTextUtf8(Platform::WindowHandle window, const char* text);
[[nodiscard]] Core::CCharString GetWindowTextUtf8(Platform::WindowHandle window);

// The handle is not null and has the keyboard focus.
[[nodiscard]] bool HasFocus(Platform::WindowHandle window);
// The window system's focus change, whatever object the window belongs to.
void SetNativeFocus(Platform::WindowHandle window);
// Walks up the parents while the window is a child; the window itself for a top-level one.
[[nodiscard]] Platform::WindowHandle GetTopLevelAncestor(Platform::WindowHandle window);
// The parent of a child window; null for a top-level one (whose parent is its owner).
[[nodiscard]] Platform::WindowHandle GetParentOfChild(Platform::WindowHandle window);
// Moves a child under another parent; nothing for a null or top-level window.
void ReparentChild(Platform::WindowHandle window, Platform::WindowHandle parent);
// The last active popup of the active window; null without an active window.
[[nodiscard]] Platform::WindowHandle GetActivePopup();
[[nodiscard]] Platform::WindowHandle GetMouseCapture();

// Kind 0: the window text colour; 1 to 3: the window background; other kinds black. Opaque.
[[nodiscard]] Core::CColor GetSystemColor(int kind);

} // namespace Mirren::GUI
