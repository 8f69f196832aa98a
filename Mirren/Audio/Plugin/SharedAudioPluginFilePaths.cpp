// A component's layout: read-only data inside the module's data folder, preferences inside the
// module's, the user's own files beside the product's user presets.
#include "Mirren/Audio/Plugin/SharedAudioPluginFilePaths.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/System/Path.h"

namespace Mirren::Audio::Plugin
{

namespace
{

// Derives the data, user and preferences folders of one component, plus its unique name, from the
// package information and the module path. The constructor does all the work: it extends each base
// folder with "Components" and the component's name, then hands the result to the base class's
// setters. For a component "Delay" the data folder ends in "Resources/Components/Delay".
constexpr const char* kResourcesFolder = "Resources";
constexpr const char* kComponentsFolder = "Components";
constexpr const char* kBuiltInComponentsName = "BuiltInComponents";

const IPackageInfo& OrEmpty(const IPackageInfo* packageInfo)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const CPackageInfo kEmpty(nullptr, nullptr, nullptr);
    return packageInfo != nullptr ? *packageInfo : kEmpty;
}

// path, the folder "Components" and the component, joined without normalising.
Core::CCharString ComponentPath(Core::CCharString path, const char* component)
{
    // path is taken by value, so the caller's string keeps its base folder.
    System::AppendPathComponent(path, kComponentsFolder);
    System::AppendPathComponent(path, component);
    return path;
}

} // namespace

CSharedAudioPluginFilePaths::CSharedAudioPluginFilePaths(const IPackageInfo* packageInfo,
                                                         bool createUserFolders,
                                                         const char* modulePath)
{
    const IPackageInfo& package = OrEmpty(packageInfo);
    const SModuleNames module = GetModuleNames(modulePath);
    const char* maker = GetMakerName(packageInfo);
    const char* component = package.GetComponentName();

    Core::CCharString resources(module.dataFolder);
    System::AppendPathComponent(resources, kResourcesFolder);
    SetDataFolder(ComponentPath(resources, component));

    // An empty base folder stays empty; appending to it would give a relative path such as
    // "Components/Delay".
    const Core::CCharString documentsBase =
        DocumentsSubfolder(maker, package.GetProductName(), true);
    SetUserFolder(documentsBase.IsEmpty()
                      ? documentsBase
                      : FolderPath(ComponentPath(documentsBase, component), nullptr),
                  createUserFolders);

    // The module's file stem takes the place of the product name here, so preferences follow the
    // module and user files the product.
    const Core::CCharString moduleSettings =
        ApplicationDataSubfolder(maker, module.fileStem.c_str(), true);
    SetPreferencesFolder(moduleSettings.IsEmpty() ? moduleSettings
                                                  : ComponentPath(moduleSettings, component));
    SetUniqueName(maker, kBuiltInComponentsName, component);
}

} // namespace Mirren::Audio::Plugin
