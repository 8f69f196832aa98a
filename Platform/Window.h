// Windows: creation and destruction in the model's message order, and the data a window keeps
// (text, styles, procedure, user data, properties, thread and module).
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <string>

namespace Platform
{

// Makes a window of the class (name and module; a class of that name without module stands in
// when the module has none) on the calling thread, whose queue receives its messages. With
// Style::Child, parent is the parent window; otherwise parent names the owner (its top-level
// window becomes the owner), or kMessageParent makes a message-only window. The window gets
// Msg::NcCreate (0: creation fails), Msg::Create with the creation record (-1: the window is
// destroyed, Msg::Destroy included, and creation fails), then Msg::Size and Msg::Move; with
// Style::Visible it is then shown. Null when it fails, or when a handler destroyed the window.
// An unaware thread gives 96-DPI units (Dpi.h).
[[nodiscard]] WindowHandle CreateWindowEx(std::uint32_t exStyle, const char* className,
    const char* windowName, std::uint32_t style, int x, int y, int width, int height,
    WindowHandle parent, std::uintptr_t menu, ModuleHandle module, void* createParams);

// On the window's thread: destroys the windows it owns, sends Msg::Destroy to the window and
// then to its children (each before its own children), and Msg::NcDestroy to the children before
// their parent; each handle is dead after its Msg::NcDestroy. Safe from inside the window's own
// handlers. False for a dead handle, a window of another thread or one already being destroyed
// (nothing is done then).
bool DestroyWindow(WindowHandle window);

// Any thread: whether the handle is a live window.
[[nodiscard]] bool IsWindow(WindowHandle window);
// The parent of top-level windows.
[[nodiscard]] WindowHandle GetDesktopWindow();

// The text in UTF-8. Read through Msg::GetText on the window's own thread, directly from
// elsewhere; "" for a dead handle.
[[nodiscard]] std::string GetWindowText(WindowHandle window);
// Sends Msg::SetText; false for a dead handle or when the window refuses it.
bool SetWindowText(WindowHandle window, const char* text);

// Gwlp indexes: the procedure, module, owner (the parent for a child window), id, styles and user
// data. 0 for a dead handle or an unknown index.
[[nodiscard]] LongPtr GetWindowLongPtr(WindowHandle window, int index);
// Returns the former value; 0 when nothing was changed (dead handle, unknown index, procedure
// of a window of another thread or a null procedure).
LongPtr SetWindowLongPtr(WindowHandle window, int index, LongPtr value);
// Typed forms of the Gwlp::WndProc index.
[[nodiscard]] WindowProcedure GetWindowProcedure(WindowHandle window);
WindowProcedure SetWindowProcedure(WindowHandle window, WindowProcedure procedure);

// Properties by name, dropped when the window is destroyed. SetProp replaces a value of the same
// name and fails for a dead handle or an empty name; GetProp and RemoveProp answer null when
// there is none (RemoveProp returns the value it removed).
bool SetProp(WindowHandle window, const char* name, void* value);
[[nodiscard]] void* GetProp(WindowHandle window, const char* name);
void* RemoveProp(WindowHandle window, const char* name);

// The thread that made the window (0 for a dead handle); processId, when given, receives the
// process's id.
std::uint32_t GetWindowThreadProcessId(WindowHandle window, std::uint32_t* processId);
[[nodiscard]] std::uint32_t GetCurrentThreadId();
[[nodiscard]] ModuleHandle GetWindowModule(WindowHandle window);

// Whether the window and all its ancestors have Style::Visible.
[[nodiscard]] bool IsWindowVisible(WindowHandle window);
// Whether the window lacks Style::Disabled; false for a dead handle.
[[nodiscard]] bool IsWindowEnabled(WindowHandle window);

} // namespace Platform
