// What a format adapter hands the plug-in internals when it builds them: the core filter, the
// descriptions to copy and the behaviour switches of the plug-in.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginModelFactory.h"

#include <cstdint>

namespace Mirren::Audio::DSP
{
class IFilter;
class IConstFilterProductInfo;
} // namespace Mirren::Audio::DSP

namespace Mirren::Audio::Plugin
{

class IPackageInfo;
class IPluginGUI;

// How the factory presets lie in the presets folder.
inline constexpr int32_t kFactoryPresetsInPresetsFolder = 0;
// They lie in a sub-folder whose name begins with "Factory".
inline constexpr int32_t kFactoryPresetsInFactoryFolder = 1;
// Decided at construction from where the factory preset named "Default" lies.
inline constexpr int32_t kFactoryPresetsDecideAtConstruction = 2;

// Copied whole into the internals.
struct CAudioPluginOptions
{
    // When false, the host-facing state getter succeeds without writing anything.
    bool storeStateInHost = true;
    // The deepest the undo history goes.
    int32_t historyDepth = 128;
    // The settings dialogs offer the choice of skin file.
    bool skinChoiceEnabled = true;
    // One of the kFactoryPresets constants.
    int32_t defaultPresetMode = kFactoryPresetsDecideAtConstruction;
    // Each block is timed for the CPU meter (while a GUI is connected).
    bool cpuMeterEnabled = false;
    bool reserved2 = true;
    bool reserved3 = false;
    bool reserved4 = true;
    bool reserved5 = false;
    bool reserved6 = false;
    // Input custom-property values are released on the GUI thread only.
    bool customPropertiesOnMainThread = false;
    // Pending program changes and preset steps are carried out on the GUI thread.
    bool hostRequestsOnMainThread = false;
    // The I/O configuration choice exists (saved, shown and applied).
    bool audioIOConfigurationEnabled = false;
    // Handed to the self plug-in's property value when it is created; borrowed.
    const char* selfPluginText = nullptr;
    // The maker's web site has a page for this plug-in that tells of its new versions: the
    // editor's menu offers "Check for Updates" (to the maker's own plug-ins) and the skins'
    // "OpenWebsite" action opens the page. Off while there is no such page.
    bool updatesPageEnabled = true;
};

// Read once by the internals' constructor, which keeps copies. Ownership of core passes to the
// internals; everything else stays the caller's.
struct CAudioPluginInternalsParams
{
    DSP::IFilter* core = nullptr;
    // The plug-in's editor; ownership passes to the internals too. Null: no editor.
    IPluginGUI* gui = nullptr;
    // Handed unchanged to the GUI connections.
    void* guiExtra = nullptr;
    // The global settings' default output refresh rate, in Hz.
    double defaultOutputRefreshRate = 50.0;
    // Copied; null for none.
    const DSP::IConstFilterProductInfo* productInfo = nullptr;
    // Its texts are copied; null reads as empty texts.
    const IPackageInfo* packageInfo = nullptr;
    CAudioPluginOptions options;
    // Handed to the plug-in model, which calls it before it reads each model file; null for
    // none.
    PluginModelHook modelCallback = nullptr;
};

} // namespace Mirren::Audio::Plugin
