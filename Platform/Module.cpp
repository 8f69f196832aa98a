// Module identity over the module records of the system services.
#include "Platform/Module.h"

#include "Mirren/System/ModuleFileInfo.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace Platform
{

ModuleHandle GetThisModule()
{
    static const ModuleHandle module = Mirren::System::CModuleFileInfo().GetHandle();
    return module;
}

std::string FormatModuleHandle(ModuleHandle module)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%016" PRIX64,
        static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(module)));
    return text;
}

} // namespace Platform
