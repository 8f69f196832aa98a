// The module's own layout: the user folder is named after the product when the package names
// one, after the module otherwise, so that every module of one product shares its user presets.
#include "Mirren/Audio/Plugin/AudioPluginDllFilePaths.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Core/StringFunctions.h"

namespace Mirren::Audio::Plugin
{

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* packageInfo)
    : CAudioPluginDllFilePaths(packageInfo, nullptr)
{
}

CAudioPluginDllFilePaths::CAudioPluginDllFilePaths(const IPackageInfo* packageInfo,
                                                   const char* modulePath)
{
    const SModuleNames module = GetModuleNames(modulePath);
    const char* maker = GetMakerName(packageInfo);
    const Core::CCharString preferencesBase =
        ApplicationDataSubfolder(maker, module.fileStem.c_str(), true);
    SetDataFolder(module.dataFolder);

    const bool hasProductName =
        packageInfo != nullptr && !Core::IsNullOrEmpty(packageInfo->GetProductName());
    const char* documentsLeaf =
        hasProductName ? packageInfo->GetProductName() : module.fileStem.c_str();
    const Core::CCharString documentsBase = DocumentsSubfolder(maker, documentsLeaf, true);
    const char* component = packageInfo != nullptr ? packageInfo->GetComponentName() : "";
    SetUserFolder(documentsBase.IsEmpty() ? documentsBase : FolderPath(documentsBase, component),
                  true);

    SetUniqueName(maker, packageInfo != nullptr ? packageInfo->GetProductName() : "", component);
    SetPreferencesFolder(preferencesBase);
}

} // namespace Mirren::Audio::Plugin
