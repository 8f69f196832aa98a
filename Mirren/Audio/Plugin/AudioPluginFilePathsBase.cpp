// Path forming shared by every layout: file paths are plain joins, folders are normalised and end
// with exactly one separator, so that callers can append a file name to any of them.
#include "Mirren/Audio/Plugin/AudioPluginFilePathsBase.h"

#include "Mirren/Audio/Plugin/PackageInfo.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Mirren/System/ModuleFolders.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <memory>

namespace Mirren::Audio::Plugin
{

namespace
{

using COwnedText = std::unique_ptr<char[]>;

Core::CCharString JoinPath(const Core::CCharString& base, const char* piece)
{
    Core::CCharString path(base);
    System::AppendPathComponent(path, piece);
    return path;
}

// BuildFolderPath under the special folder that query gives; "" when that folder or the leaf is
// not known, since a folder named after nothing would mix the files of unrelated plug-ins.
Core::CCharString SpecialSubfolder(int (*query)(char**), const char* maker, const char* leaf,
                                   bool create)
{
    if (Core::IsNullOrEmpty(leaf))
        return Core::CCharString();
    char* baseText = nullptr;
    const bool isKnown = query(&baseText) == System::kFolderResultOk;
    const COwnedText base(baseText);
    if (!isKnown || Core::IsNullOrEmpty(base.get()))
        return Core::CCharString();
    char* pathText = nullptr;
    System::BuildFolderPath(base.get(), maker, leaf, &pathText, create);
    return Core::CCharString(pathText, true);
}

} // namespace

CAudioPluginFilePathsBase::SModuleNames
CAudioPluginFilePathsBase::GetModuleNames(const char* modulePath)
{
    const System::CModuleFileInfo thisModule;
    const char* path = modulePath != nullptr ? modulePath : thisModule.GetPath();
    SModuleNames names;
    names.dataFolder = System::MakeModuleDataFolderPath(path);
    const COwnedText stem(System::GetFileNameWithoutExtension(System::GetBundleOrModulePath(path)));
    names.fileStem = stem.get();
    return names;
}

const char* CAudioPluginFilePathsBase::GetMakerName(const IPackageInfo* packageInfo) noexcept
{
    if (packageInfo == nullptr || Core::IsNullOrEmpty(packageInfo->GetMakerName()))
        return kDefaultMakerName;
    return packageInfo->GetMakerName();
}

Core::CCharString CAudioPluginFilePathsBase::FolderPath(const Core::CCharString& base,
                                                        const char* piece)
{
    Core::CCharString path = JoinPath(base, piece);
    System::NormalizePath(path);
    System::EnsureTrailingBackslash(path);
    return path;
}

Core::CCharString CAudioPluginFilePathsBase::DocumentsSubfolder(const char* maker, const char* leaf,
                                                                bool create)
{
    return SpecialSubfolder(&System::GetDocumentsFolderPath, maker, leaf, create);
}

Core::CCharString CAudioPluginFilePathsBase::ApplicationDataSubfolder(const char* maker,
                                                                      const char* leaf, bool create)
{
    return SpecialSubfolder(&System::GetApplicationDataFolderPath, maker, leaf, create);
}

void CAudioPluginFilePathsBase::SetDataFolder(const Core::CCharString& folder)
{
    dataFolder = folder;
    modelFile = JoinPath(JoinPath(folder, "Model"), "model.model");
    sharedModelFile = JoinPath(JoinPath(folder, "Model"), "shared.model");
    globalModelFile = JoinPath(JoinPath(folder, "Model"), "global.model");
    manualFile = JoinPath(folder, "manual.pdf");
    aboutFile = JoinPath(JoinPath(folder, "About"), "about.xml");
    skinsFolder = FolderPath(folder, "Skins");
    defaultSkinFile = JoinPath(skinsFolder, "default.xml");
    presetsFolder = FolderPath(folder, "Presets");
    legalFolder = FolderPath(folder, "Legal");
}

void CAudioPluginFilePathsBase::SetPreferencesFolder(const Core::CCharString& base)
{
    if (base.IsEmpty())
    {
        // Without a folder the file name alone would be a path relative to whatever the host's
        // working folder is.
        globalPreferencesFile.Clear();
        preferencesFolder.Clear();
        return;
    }
    globalPreferencesFile = JoinPath(base, "global.pref");
    preferencesFolder = FolderPath(base, nullptr);
}

void CAudioPluginFilePathsBase::SetUserFolder(const Core::CCharString& folder, bool create)
{
    if (folder.IsEmpty())
    {
        userFolder.Clear();
        userSkinsFolder.Clear();
        userPresetsFolder.Clear();
        return;
    }
    userFolder = FolderPath(folder, nullptr);
    userSkinsFolder = FolderPath(userFolder, "Skins");
    userPresetsFolder = FolderPath(userFolder, "Presets");
    if (!create)
        return;
    // A folder that cannot be made is not an error here: whoever writes into it fails then.
    System::CreateDirectoryPath(userFolder.c_str());
    System::CreateDirectoryPath(userSkinsFolder.c_str());
    System::CreateDirectoryPath(userPresetsFolder.c_str());
}

void CAudioPluginFilePathsBase::SetUniqueName(const char* maker, const char* second,
                                              const char* third)
{
    uniqueName = maker;
    uniqueName.Append("_");
    uniqueName.Append(second);
    uniqueName.Append("_");
    uniqueName.Append(third);
}

} // namespace Mirren::Audio::Plugin
