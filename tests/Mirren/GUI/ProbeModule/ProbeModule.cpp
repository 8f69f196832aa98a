// The probe module's entry points over its own copy of the GUI core.
#include "ProbeModule.h"

#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Platform/DefaultProcedure.h"
#include "Platform/WindowClass.h"

// Gives callers C functions that report on the GUI core inside this module: its prefix, its
// property names and the result of registering its frame class. C linkage keeps the names
// unmangled for a lookup by name, and default visibility exports them even from a build that hides
// symbols.
extern "C"
{

__attribute__((visibility("default"))) const char* GuiProbeGetPrefix()
{
    return Mirren::GUI::GetModulePrefix();
}

__attribute__((visibility("default"))) const char* GuiProbeGetPropertyName(int kind)
{
    switch (kind)
    {
    case 0:
        return Mirren::GUI::GetWidgetPropertyName();
    case 1:
        return Mirren::GUI::GetWindowPropertyName();
    default:
        return Mirren::GUI::kNullWindowPropertyName;
    }
}

__attribute__((visibility("default"))) const char* GuiProbeRegisterFrameClass(bool* isRegistered)
{
    // Static, because the caller receives a pointer into this string after the function has
    // returned.
    static const Mirren::Core::CCharString name =
        Mirren::GUI::MakeModuleName(Mirren::GUI::kFrameWindowClassLiteral);
    Platform::CWindowClass frameClass;
    frameClass.procedure = &Platform::DefWindowProc;
    frameClass.module = Mirren::GUI::GetGuiModule().GetHandle();
    frameClass.name = name.c_str();
    *isRegistered = Mirren::GUI::CWin32WindowClassManager::Get().RegisterWindowClass(frameClass);
    return name.c_str();
}

} // extern "C"
