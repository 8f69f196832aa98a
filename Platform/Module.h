// Which module a window or class belongs to, and the text form of a module handle that names
// registered classes and properties per module.
#pragma once

#include "Platform/Types.h"

#include <string>

namespace Platform
{

// The module that holds the window system (the plug-in's shared library, or the program it is
// linked into).
[[nodiscard]] ModuleHandle GetThisModule();
// The handle as sixteen upper-case hexadecimal digits without prefix ("00007F12AB340000").
[[nodiscard]] std::string FormatModuleHandle(ModuleHandle module);

} // namespace Platform
