// The GUI core's module record and the prefix of its registered names.
#include "Mirren/GUI/ModuleIdentity.h"

#include "Mirren/System/ModuleFileInfo.h"
#include "Platform/Module.h"

namespace Mirren::GUI
{

namespace
{

// An address inside the GUI core: the module that holds it is the one whose names we make. The
// system services may live in another module (a plug-in built over a shared framework), so their
// own default address would name the wrong one.
const char kGuiAnchor = 0;

} // namespace

const System::CModuleFileInfo& GetGuiModule()
{
    static const System::CModuleFileInfo module(&kGuiAnchor);
    return module;
}

const char* GetModulePrefix()
{
    static const Core::CCharString prefix(
        Platform::FormatModuleHandle(GetGuiModule().GetHandle()).c_str());
    return prefix.c_str();
}

Core::CCharString MakeModuleName(const char* literal)
{
    Core::CCharString name(GetModulePrefix());
    name.Append(literal != nullptr ? literal : "");
    return name;
}

} // namespace Mirren::GUI
