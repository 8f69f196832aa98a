// The process-wide registry of component configurations. Its lock is held while a new
// configuration is built, so that two first instances never build two configurations (and
// create the same folders) for one key.
#include "Mirren/Audio/Plugin/SharedAudioPluginConfigHolder.h"

#include "Mirren/Audio/Plugin/AudioPluginConfig.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"
#include "Mirren/Audio/Plugin/SharedExternalAudioPluginFilePaths.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/Core/StringKeyMap.h"
#include "Mirren/System/CriticalSection.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

struct SEntry
{
    int useCount = 0;
    std::unique_ptr<IAudioPluginStaticSettings> config;
};

struct SRegistry
{
    System::CCriticalSection lock;
    Core::TStringKeyMap<SEntry> entries;
};

// Built on first use, so that nothing runs at load time; destroyed at unload, after the last
// instance.
SRegistry& GetRegistry()
{
    static SRegistry registry;
    return registry;
}

std::unique_ptr<IAudioPluginStaticSettings> MakeConfig(const IPackageInfo* packageInfo,
                                                       int holderFlags)
{
    if ((holderFlags & kSharedConfigExternal) != 0)
        return std::make_unique<TAudioPluginConfig<CSharedExternalAudioPluginFilePaths>>(
            packageInfo, true);
    if ((holderFlags & kSharedConfigNoCreate) != 0)
        return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePathsNoCreate>>(
            packageInfo);
    return std::make_unique<TAudioPluginConfig<CSharedAudioPluginFilePaths>>(packageInfo, true);
}

} // namespace

CSharedAudioPluginConfigHolder::CSharedAudioPluginConfigHolder(const IPackageInfo* packageInfo,
                                                               int holderFlags)
{
    if (packageInfo != nullptr)
    {
        key = packageInfo->GetProductName();
        key.Append("/");
        key.Append(packageInfo->GetComponentName());
    }
    else
    {
        key = "/";
    }
    SRegistry& registry = GetRegistry();
    Core::CScopedLock lock(&registry.lock);
    auto found = Core::FindText(registry.entries, key.c_str());
    if (found == registry.entries.end())
    {
        SEntry entry;
        entry.config = MakeConfig(packageInfo, holderFlags);
        found = registry.entries.emplace(key, std::move(entry)).first;
    }
    ++found->second.useCount;
    config = found->second.config.get();
}

CSharedAudioPluginConfigHolder::~CSharedAudioPluginConfigHolder()
{
    config = nullptr;
    SRegistry& registry = GetRegistry();
    std::unique_ptr<IAudioPluginStaticSettings> released;
    {
        Core::CScopedLock lock(&registry.lock);
        const auto found = Core::FindText(registry.entries, key.c_str());
        if (found == registry.entries.end())
            return;
        if (--found->second.useCount > 0)
            return;
        released = std::move(found->second.config);
        registry.entries.erase(found);
    }
    // Destroyed outside the lock: its settings' listeners may take locks of their own.
}

int CSharedAudioPluginConfigHolder::GetUseCount(const char* key)
{
    SRegistry& registry = GetRegistry();
    Core::CScopedLock lock(&registry.lock);
    const auto found = Core::FindText(registry.entries, key);
    return found == registry.entries.end() ? 0 : found->second.useCount;
}

} // namespace Mirren::Audio::Plugin
