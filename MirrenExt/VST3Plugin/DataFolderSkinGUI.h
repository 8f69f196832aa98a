// The editor GUI a module built on the VST3 adapter gives its instances: the skin editor of the
// registered editor provider, and only when the module's data folder holds the default skin it
// shows.
#pragma once

namespace Mirren::Audio::Plugin
{
class IPackageInfo;
class IPluginGUI;
} // namespace Mirren::Audio::Plugin

namespace MirrenExt::VST3Plugin
{

// A new skin editor owned by the caller, or null when the data folder beside the module has no
// default skin or no skin editor is registered. The module is the one at modulePath, or the one
// that holds this code when it is null.
[[nodiscard]] Mirren::Audio::Plugin::IPluginGUI* CreateDataFolderSkinGUI(
    const Mirren::Audio::Plugin::IPackageInfo& packageInfo, const char* modulePath = nullptr);

} // namespace MirrenExt::VST3Plugin
