// The paths of the plug-in module itself: its data folder beside the module, its preferences
// under the user's settings folder, its user folder under the user's documents.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginFilePathsBase.h"

namespace Mirren::Audio::Plugin
{

// Computed once, in the constructor, which creates the preferences folder and the user folder
// with its "Skins" and "Presets" folders when missing (a folder that cannot be made is ignored;
// the path stays). Not owned by the paths: packageInfo is read during construction only.
class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
    // The module that holds this code; packageInfo may be null.
    explicit CAudioPluginDllFilePaths(const IPackageInfo* packageInfo);
    // The module whose file is at modulePath (null: the module that holds this code). A module
    // inside a VST3 bundle is named by its bundle.
    CAudioPluginDllFilePaths(const IPackageInfo* packageInfo, const char* modulePath);
};

} // namespace Mirren::Audio::Plugin
