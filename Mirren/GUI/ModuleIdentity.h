// The identity of the module (shared object or program) that holds the GUI core: what it
// registers with the window system is named after it, so that two copies of the framework in one
// host never see each other's classes and objects.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::System
{
class CModuleFileInfo;
}

namespace Mirren::GUI
{

// The module record of the GUI core itself, taken once on first use. Any thread.
[[nodiscard]] const System::CModuleFileInfo& GetGuiModule();
// The module's base address as sixteen upper-case hexadecimal digits ("00007F12AB340000"), the
// prefix of every per-module name. Any thread.
[[nodiscard]] const char* GetModulePrefix();
// The prefix followed by the literal (class literals begin with "::").
[[nodiscard]] Core::CCharString MakeModuleName(const char* literal);

} // namespace Mirren::GUI
