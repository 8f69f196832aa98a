// The start and end of hosted VST3 modules, under one lock for the whole process: a module's
// entry count must not see a ModuleEntry and a ModuleExit cross.
#include "Mirren/Audio/PluginHost/VST3Host/VST3HostModule.h"

#include "Mirren/Core/CharString.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <algorithm>
#include <mutex>
#include <string>

namespace Mirren::Audio::VST3Host
{

namespace
{

// More classes than any module offers: the walks over a factory stop there.
constexpr Steinberg::int32 kMaxClasses = 65536;

using ModuleEntryFunction = bool (*)(void*);
using ModuleExitFunction = bool (*)();
using GetFactoryFunction = Steinberg::IPluginFactory* (*)();

// The mutex is built on the first call, so it is ready even for a caller that runs during static
// initialisation. It is not recursive: a module's ModuleEntry or ModuleExit must not lead back
// into StartVST3Module or EndVST3Module on the same thread.
std::mutex& GetModuleLock()
{
    static std::mutex lock;
    return lock;
}

void SetReason(Core::CCharString* reason, const std::string& text)
{
    if (reason != nullptr)
        *reason = text.c_str();
}

} // namespace

PluginHost::PluginModule StartVST3Module(const char* path, Core::CCharString* reason)
{
    // Held until return, so loading, ModuleEntry and the release after a failed entry form one
    // step for other threads.
    const std::lock_guard<std::mutex> guard(GetModuleLock());
    Core::CCharString loadError;
    const PluginHost::PluginModule module = PluginHost::LoadPluginModule(path, nullptr, &loadError);
    if (module == nullptr)
    {
        SetReason(reason, loadError.c_str());
        return nullptr;
    }
    // The cast is unchecked: the signature must match the export. A module without ModuleEntry
    // counts as started.
    const auto entry = reinterpret_cast<ModuleEntryFunction>(
        PluginHost::GetPluginModuleEntry(module, "ModuleEntry"));
    if (entry != nullptr && !entry(module))
    {
        PluginHost::FreePluginModule(module);
        SetReason(reason, std::string(path) + ": ModuleEntry failed");
        return nullptr;
    }
    return module;
}

Steinberg::IPluginFactory* GetVST3ModuleFactory(PluginHost::PluginModule module,
                                                Core::CCharString* reason)
{
    // Takes no lock, so the caller must keep the module started during the call.
    const auto getFactory = reinterpret_cast<GetFactoryFunction>(
        PluginHost::GetPluginModuleEntry(module, "GetPluginFactory"));
    if (getFactory == nullptr)
    {
        SetReason(reason, "the module exports no GetPluginFactory");
        return nullptr;
    }
    Steinberg::IPluginFactory* const factory = getFactory();
    if (factory == nullptr)
        SetReason(reason, "the module gave no factory");
    return factory;
}

int32_t CountVST3Classes(Steinberg::IPluginFactory& factory)
{
    const Steinberg::int32 count = factory.countClasses();
    // For example, -3 gives 0, 12 stays 12 and 70000 gives 65536.
    return count < 0 ? 0 : std::min(count, kMaxClasses);
}

void EndVST3Module(PluginHost::PluginModule module)
{
    // Lets a caller pass on the null of a failed start; the lock is not touched.
    if (module == nullptr)
        return;
    const std::lock_guard<std::mutex> guard(GetModuleLock());
    const auto exit = reinterpret_cast<ModuleExitFunction>(
        PluginHost::GetPluginModuleEntry(module, "ModuleExit"));
    // Must run before the release, while the module's code is still loaded. Its result is ignored:
    // a false ModuleExit does not keep the module.
    if (exit != nullptr)
        exit();
    PluginHost::FreePluginModule(module);
}

} // namespace Mirren::Audio::VST3Host
