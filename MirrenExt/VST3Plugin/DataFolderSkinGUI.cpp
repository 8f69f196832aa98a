/*
 * Works out a module's file paths, looks for the default skin among them, and lets the editor
 * provider build a GUI only after that file is found, so a missing skin ends in null.
 */
#include "MirrenExt/VST3Plugin/DataFolderSkinGUI.h"

#include "Mirren/Audio/Plugin/AudioPluginDllFilePaths.h"
#include "Mirren/Audio/Plugin/PluginEditorProvider.h"
#include "Mirren/System/FileSystem.h"

namespace MirrenExt::VST3Plugin
{

Mirren::Audio::Plugin::IPluginGUI* CreateDataFolderSkinGUI(
    const Mirren::Audio::Plugin::IPackageInfo& packageInfo, const char* modulePath)
{
    const Mirren::Audio::Plugin::CAudioPluginDllFilePaths paths(&packageInfo, modulePath);
    if (!Mirren::System::FileExists(paths.GetDefaultSkinFilePath()))
        return nullptr;
    return Mirren::Audio::Plugin::CreateProvidedPluginGUI();
}

} // namespace MirrenExt::VST3Plugin
