// The paths of a built-in component that the package offers as a plug-in of its own: its data
// lies in the module's data folder under "Resources/Components", its user folder under the
// product's user folder.
#pragma once

#include "Mirren/Audio/Plugin/AudioPluginFilePathsBase.h"

namespace Mirren::Audio::Plugin
{

// Computed once, in the constructor. The maker and product levels of the documents folder and
// the module's preferences levels are always created; the component's user folders only with
// createUserFolders. packageInfo names the component (null reads as empty names) and is read
// during construction only; modulePath as for CAudioPluginDllFilePaths.
class CSharedAudioPluginFilePaths : public CAudioPluginFilePathsBase
{
public:
    CSharedAudioPluginFilePaths(const IPackageInfo* packageInfo, bool createUserFolders,
                                const char* modulePath = nullptr);
};

// The same layout, never creating the component's user folders.
class CSharedAudioPluginFilePathsNoCreate : public CSharedAudioPluginFilePaths
{
public:
    explicit CSharedAudioPluginFilePathsNoCreate(const IPackageInfo* packageInfo,
                                                 const char* modulePath = nullptr)
        : CSharedAudioPluginFilePaths(packageInfo, false, modulePath)
    {
    }
};

} // namespace Mirren::Audio::Plugin
