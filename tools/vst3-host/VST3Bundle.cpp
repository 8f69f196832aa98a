// Opening, entering and leaving a VST3 bundle's module.
#include "tools/vst3-host/VST3Bundle.h"

#include <dlfcn.h>

#include <filesystem>

namespace Corvex::VST3Host
{
namespace
{
using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();
} // namespace

CVST3Bundle::~CVST3Bundle()
{
    Unload();
}

std::string CVST3Bundle::GetModulePath(const std::string& bundlePath)
{
    std::filesystem::path bundle(bundlePath);
    if (!bundle.has_filename())
        bundle = bundle.parent_path();
    return (bundle / "Contents" / "x86_64-linux" / bundle.stem()).string() + ".so";
}

bool CVST3Bundle::Load(const std::string& bundlePath, std::string& error)
{
    Unload();
    const std::string modulePath = GetModulePath(bundlePath);
    handle = dlopen(modulePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot open " + modulePath + ": " + (reason != nullptr ? reason : "unknown");
        return false;
    }
    auto entry = reinterpret_cast<ModuleEntryFunction>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryFunction>(dlsym(handle, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        error = modulePath + " lacks ModuleEntry or GetPluginFactory";
        Unload();
        return false;
    }
    if (!entry(handle))
    {
        error = modulePath + ": ModuleEntry failed";
        Unload();
        return false;
    }
    isEntered = true;
    factory = getFactory();
    if (factory == nullptr)
    {
        error = modulePath + ": GetPluginFactory gave no factory";
        Unload();
        return false;
    }
    return true;
}

void CVST3Bundle::Unload()
{
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
    if (handle != nullptr && isEntered)
    {
        if (auto exit = reinterpret_cast<ModuleExitFunction>(dlsym(handle, "ModuleExit")))
            exit();
    }
    isEntered = false;
    // The module stays mapped until the process ends, as with many hosts: a thread the module
    // detached may still be finishing its last steps in the module's code after ModuleExit, and
    // unmapping that code under it would crash the process.
    handle = nullptr;
}

} // namespace Corvex::VST3Host
