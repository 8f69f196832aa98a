// The product's fixed descriptions and settings, its core filter and the creation of its plug-in.
#include "PluginsFilters/ProductPlugin.h"

#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/Plugin/AudioPluginInternalsParams.h"
#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Audio/Plugin/SharedAudioPluginFactoryBase.h"
#include "PluginsFilters/NetMixerPlugin.h"

namespace PluginsFilters
{
namespace
{
namespace Plugin = Mirren::Audio::Plugin;

constexpr const char* kProductVendor = "Halvern Audio";
constexpr const char* kVersion = "1.2";
constexpr const char* kCopyright = "Copyright (c) Halvern Audio. All rights reserved.";
constexpr const char* kShortName = "VX Corvex";
// The kind of an effect of no particular family.
constexpr int kProductKind = 14;
} // namespace

const Mirren::Audio::DSP::CFilterProductInfo& GetProductInfo()
{
    static const Mirren::Audio::DSP::CFilterProductInfo info(kProductVendor, kProductName, kVersion,
                                                             kCopyright, "", kProductKind,
                                                             kShortName);
    return info;
}

const Plugin::CPackageInfo& GetProductPackageInfo()
{
    static const Plugin::CPackageInfo info(kProductVendor, kProductName, "");
    return info;
}

void InitProductSettings(Plugin::CAudioPluginOptions& settings)
{
    settings = Plugin::CAudioPluginOptions();
    settings.storeStateInHost = true;
    settings.historyDepth = 128;
    settings.skinChoiceEnabled = true;
    settings.defaultPresetMode = Plugin::kFactoryPresetsDecideAtConstruction;
    settings.cpuMeterEnabled = true;
    settings.reserved2 = true;
    settings.reserved3 = true;
    settings.reserved4 = true;
    settings.reserved5 = false;
    settings.reserved6 = true;
    settings.customPropertiesOnMainThread = true;
    settings.hostRequestsOnMainThread = true;
    settings.audioIOConfigurationEnabled = true;
    settings.selfPluginText = nullptr;
    // The maker's site has no page for the product's new versions yet.
    settings.updatesPageEnabled = false;
}

Mirren::Audio::DSP::IFilter* CreateCoreFilter()
{
    return new CNetMixerPlugin();
}

Plugin::IAudioPlugin* CreateSelfBuiltinPlugin(const Plugin::CSharedAudioPluginFactoryBase& factory,
                                              const char* classId, const char* interfaceId)
{
    // The factory's create operation hands back the plug-in as its IAudioPlugin.
    return static_cast<Plugin::IAudioPlugin*>(factory.CreateObject(classId, interfaceId));
}

} // namespace PluginsFilters
