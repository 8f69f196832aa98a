// The paths of a component that its users know as a product of its own: its user folder lies
// directly under the maker's documents folder instead of inside the product's.
#pragma once

#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"

namespace Mirren::Audio::Plugin
{

// As CSharedAudioPluginFilePaths (data and preferences alike), except the user folder,
// documents + maker + component, whose levels are always created, its "Skins" and "Presets"
// folders only with createUserFolders; the unique name is maker + "_" + component + "_".
class CSharedExternalAudioPluginFilePaths : public CSharedAudioPluginFilePaths
{
public:
    CSharedExternalAudioPluginFilePaths(const IPackageInfo* packageInfo, bool createUserFolders,
                                        const char* modulePath = nullptr);
};

} // namespace Mirren::Audio::Plugin
