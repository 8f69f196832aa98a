// The functions over native windows that code everywhere shares: z-order changes, destroying a
// window, names unique to this module, the error and information boxes, the end of a scope that
// switched the thread's DPI awareness, and the questions and changes on a handle that go through
// the framework object behind it when there is one, so that its stored state and events stay in
// step; centring a window and finding an object's top-level window.
//
// The rest of the set is the window services themselves: GetActivePopup, GetParentOfChild and
// GetSystemColor (WindowAttributes.h), GetOuterSize, SetOuterSize, KeepOnVirtualScreen and the
// point conversions (WindowGeometry.h), IsModifierDown and IsMouseButtonDown (Keys.h),
// GetStandardCursor, LoadCursorFile and SetCursorTo (Cursors.h), ShowWarningBox (MessageBoxes.h).
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/Geometry.h"
#include "Mirren/GUI/DpiSupport.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
enum class CursorHandle : std::uint64_t;
} // namespace Platform

namespace Mirren::GUI
{

class IWidget;
class IWindow;

// Z-order changes without moving, sizing or activating, leaving owned windows in place; the
// window system's answer. On the windows' thread.
// Directly above other (at the top when other is the top window).
bool SetWindowAbove(Platform::WindowHandle window, Platform::WindowHandle other);
// Directly below other.
bool SetWindowBelow(Platform::WindowHandle window, Platform::WindowHandle other);
bool SetWindowToBottom(Platform::WindowHandle window);
bool SetWindowToTop(Platform::WindowHandle window);
bool SetWindowTopMost(Platform::WindowHandle window);
// Brings the window's top-level window to the front of the desktop and activates it (the focus
// goes into it): a window the user asks for again shows even where it had gone behind another.
// False for a missing, hidden or disabled window.
bool BringWindowForward(Platform::WindowHandle window);

// Destroys the window; nothing for a null handle.
void DestroyNativeWindow(Platform::WindowHandle window);

// This module's prefix, "::", then the name (null reads as ""). Any thread.
[[nodiscard]] Core::CCharString MakeModuleUniqueName(const char* name);

// The message box with the error or information icon, texts in UTF-8; the button's id, 0 when it
// cannot be shown. On the owner's thread.
int ShowErrorBox(Platform::WindowHandle owner, const char* text, const char* caption);
int ShowInformationBox(Platform::WindowHandle owner, const char* text, const char* caption);

// Ends a switch of the calling thread's DPI awareness: built with the context that the switch
// returned, it restores that context when it goes, unless there was none (0).
class CThreadDpiScope
{
public:
    explicit CThreadDpiScope(DpiContext previous) : previous(previous) {}
    CThreadDpiScope(const CThreadDpiScope&) = delete;
    CThreadDpiScope& operator=(const CThreadDpiScope&) = delete;
    ~CThreadDpiScope();

private:
    DpiContext previous;
};

// On the window's thread. A handle "of a widget" or "of a window" carries that framework object's
// property (WindowProperties.h); an adapter over a foreign window counts as a widget.

// The widget's IsShown; otherwise whether the window system shows the window.
[[nodiscard]] bool IsShown(Platform::WindowHandle window);
// Not the top-level window's IsTranslucent; otherwise the window lacks the layered style.
[[nodiscard]] bool IsOpaque(Platform::WindowHandle window);
// The widget's SetFocus (true), so that it keeps its state and tells its listeners; otherwise the
// window system's focus change.
void SetFocusTo(Platform::WindowHandle window);
// With a widget on both sides the child widget's SetParent; otherwise the native re-parenting of
// a child window (nothing for a top-level one).
void Reparent(Platform::WindowHandle child, Platform::WindowHandle parent);
// The top-level window's SetOpacity; otherwise the layered-window opacity (0 to 1).
void SetOpacityOf(Platform::WindowHandle window, float opacity);
// 1.0 for a null handle; otherwise the window's DPI scale factor.
[[nodiscard]] double GetScaleFactor(Platform::WindowHandle window);
// A widget answers its GetSize; otherwise the window rectangle of a top-level window or the client
// rectangle of a child, logical.
[[nodiscard]] Core::C2DSize GetWindowSize(Platform::WindowHandle window);
// The window rectangle of a top-level window or the client rectangle of a child, in pixels.
[[nodiscard]] Core::C2DSize GetWindowSizePhysical(Platform::WindowHandle window);
// The frame's screen position (96-DPI units whatever the thread's awareness).
[[nodiscard]] Core::C2DPoint GetFramePosition(Platform::WindowHandle window);
// Where the pointer is (96-DPI units); (0, 0) when the window system cannot tell.
[[nodiscard]] Core::C2DPoint GetCursorPosition();
[[nodiscard]] Platform::CursorHandle GetCurrentCursor();
// Whether a framework widget (an adapter included) is registered behind the handle.
[[nodiscard]] bool IsFrameworkWidget(Platform::WindowHandle window);

// Places the window over the middle of its owner window, or of the screen without one, kept on the
// virtual screen. When the move changed the window's size (it reached a monitor of another DPI),
// the window is centred once more with its new size.
void CenterWindow(IWindow& window);
// The top-level window that holds the object's native window; null when the object has none or a
// child on the way up has no parent.
[[nodiscard]] Platform::WindowHandle GetTopLevelWindow(const IWidget& widget);
[[nodiscard]] Platform::WindowHandle GetTopLevelWindow(const IWindow& window);
// Whether the top-level window found as above is the active window; false when there is none.
[[nodiscard]] bool IsInActiveWindow(const IWidget& widget);
[[nodiscard]] bool IsInActiveWindow(const IWindow& window);
// Converts the point in place between the screen and the client area of the object's native
// window (96-DPI units on the screen side); false, leaving it, without a live native window.
bool ScreenToClientOf(const IWidget& widget, Core::C2DPoint& point);
bool ScreenToClientOf(const IWindow& window, Core::C2DPoint& point);
bool ClientToScreenOf(const IWidget& widget, Core::C2DPoint& point);
bool ClientToScreenOf(const IWindow& window, Core::C2DPoint& point);

} // namespace Mirren::GUI
