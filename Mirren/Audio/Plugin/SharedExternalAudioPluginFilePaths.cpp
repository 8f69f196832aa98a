// A component sold on its own keeps its user files where its users look for that product.
#include "Mirren/Audio/Plugin/SharedExternalAudioPluginFilePaths.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"

namespace Mirren::Audio::Plugin
{

CSharedExternalAudioPluginFilePaths::CSharedExternalAudioPluginFilePaths(
    const IPackageInfo* packageInfo, bool createUserFolders, const char* modulePath)
    : CSharedAudioPluginFilePaths(packageInfo, false, modulePath)
{
    const char* maker = GetMakerName(packageInfo);
    const char* component = packageInfo != nullptr ? packageInfo->GetComponentName() : "";
    SetUserFolder(DocumentsSubfolder(maker, component, true), createUserFolders);
    SetUniqueName(maker, component, "");
}

} // namespace Mirren::Audio::Plugin
