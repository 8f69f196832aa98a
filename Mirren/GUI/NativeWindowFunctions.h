// Small services over native windows that windows and widgets share: z-order changes, destroying
// a window, names unique to this module, the error and information boxes, and the end of a scope
// that switched the thread's DPI awareness.
#pragma once

#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/DpiSupport.h"

#include <cstdint>

namespace Platform
{
enum class WindowHandle : std::uint64_t;
}

namespace Mirren::GUI
{

// Z-order changes without moving, sizing or activating, leaving owned windows in place; the
// window system's answer. On the windows' thread.
// Directly above other (at the top when other is the top window).
bool SetWindowAbove(Platform::WindowHandle window, Platform::WindowHandle other);
// Directly below other.
bool SetWindowBelow(Platform::WindowHandle window, Platform::WindowHandle other);
bool SetWindowToBottom(Platform::WindowHandle window);
bool SetWindowToTop(Platform::WindowHandle window);
bool SetWindowTopMost(Platform::WindowHandle window);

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

} // namespace Mirren::GUI
