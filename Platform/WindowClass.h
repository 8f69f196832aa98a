// Window classes: a name and a module that stand for a window procedure, class styles and a
// background; every window is made of one.
#pragma once

#include "Platform/Types.h"

#include <cstdint>
#include <string>

namespace Platform
{

struct CWindowClass
{
    // ClassStyle bits.
    std::uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    ModuleHandle module = nullptr;
    // The background brush; the window system only keeps it.
    std::uintptr_t background = 0;
    // What the default procedure shows over the client area (Msg::SetCursor); null: nothing.
    CursorHandle cursor = kNoCursor;
    const char* name = "";
};

// Any thread. False, recording nothing, when the name is empty, the procedure null, or a class
// of that name and module exists already.
[[nodiscard]] bool RegisterClass(const CWindowClass& windowClass);
// False when no class of that name and module is registered, or windows of it still exist.
bool UnregisterClass(const char* name, ModuleHandle module);
// Fills the record of the class of that name and module (the system's classes have no module);
// its name is the one asked for. False when there is none.
[[nodiscard]] bool GetClassInfo(const char* name, ModuleHandle module, CWindowClass& windowClass);
// The class name of a window; "" for a dead handle.
[[nodiscard]] std::string GetClassName(WindowHandle window);
// The class styles of a window; 0 for a dead handle.
[[nodiscard]] std::uint32_t GetClassStyle(WindowHandle window);
// The background of a window's class; 0 for a dead handle.
[[nodiscard]] std::uintptr_t GetClassBackground(WindowHandle window);
// The cursor of a window's class; null for a dead handle.
[[nodiscard]] CursorHandle GetClassCursor(WindowHandle window);

} // namespace Platform
