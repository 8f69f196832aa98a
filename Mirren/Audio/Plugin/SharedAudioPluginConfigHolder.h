// The configuration of a built-in component offered as a plug-in of its own, shared by all its
// instances in the process through a reference-counted registry keyed by product and component.
#pragma once

#include "Mirren/Core/CharString.h"

namespace Mirren::Audio::Plugin
{

class IAudioPluginStaticSettings;
class IPackageInfo;

// Flags of the holder that creates a configuration (later holders of the same key share it
// whatever flags they pass).
// The component is sold on its own: its user folder lies under the maker's documents folder.
inline constexpr int kSharedConfigExternal = 2;
// The component's user folders are not created.
inline constexpr int kSharedConfigNoCreate = 4;

// Holds one reference to the configuration of its key, product name + "/" + component name,
// from construction to destruction. The first holder of a key builds the configuration (which
// creates folders), the last one destroys it. Holders may be built and destroyed on any threads.
class CSharedAudioPluginConfigHolder
{
public:
    // packageInfo is read during construction only; null reads as empty names.
    CSharedAudioPluginConfigHolder(const IPackageInfo* packageInfo, int holderFlags);
    CSharedAudioPluginConfigHolder(const CSharedAudioPluginConfigHolder&) = delete;
    CSharedAudioPluginConfigHolder& operator=(const CSharedAudioPluginConfigHolder&) = delete;
    ~CSharedAudioPluginConfigHolder();

    [[nodiscard]] const char* GetKey() const noexcept { return key.c_str(); }
    // Never null while the holder lives.
    [[nodiscard]] IAudioPluginStaticSettings* GetConfig() const noexcept { return config; }

    // How many holders share the configuration of key; 0 when none exists. For diagnosis.
    [[nodiscard]] static int GetUseCount(const char* key);

private:
    Core::CCharString key;
    IAudioPluginStaticSettings* config = nullptr;
};

} // namespace Mirren::Audio::Plugin
