// Every VST2 entry call of the process runs under one lock, so that a shell module reading the
// current shell id during its entry sees the id of its own load.
#include "Mirren/Audio/PluginHost/VSTHost/VSTEntry.h"

#include "Mirren/Audio/PluginHost/VSTHost/VSTHostCallback.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"

#include <atomic>

namespace Mirren::Audio::VSTHost
{

namespace
{

using EntryFunction = AEffect* (*)(audioMasterCallback);

System::CCriticalSection& GetEntryLock()
{
    static System::CCriticalSection lock;
    return lock;
}

// Written under the entry lock only; read by the host callback from any thread.
std::atomic<int32_t> currentShellID{0};

} // namespace

void* FindVSTEntry(PluginHost::PluginModule module)
{
    void* entry = PluginHost::GetPluginModuleEntry(module, "VSTPluginMain");
    if (entry == nullptr)
        entry = PluginHost::GetPluginModuleEntry(module, "main");
    return entry;
}

AEffect* CallVSTEntry(void* entry, int32_t shellID)
{
    Core::CScopedLock guard(&GetEntryLock());
    currentShellID = shellID;
    AEffect* const effect = reinterpret_cast<EntryFunction>(entry)(&HostCallback);
    currentShellID = 0;
    return effect;
}

int32_t GetCurrentShellPluginID() noexcept
{
    return currentShellID;
}

} // namespace Mirren::Audio::VSTHost
