// Module-derived folders. A VST3 bundle is one plug-in to its users, so its settings folders are
// named after the bundle, not after the library inside it, and its data travels inside it: hosts,
// installers and users copy the bundle alone.
#include "Mirren/System/ModuleFolders.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/ModuleFileInfo.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <memory>
#include <string_view>

namespace Mirren::System
{

namespace
{

constexpr std::string_view kBundleExtension = ".vst3";
constexpr std::string_view kBundleContents = "Contents";
constexpr const char* kBundleResources = "Resources";
constexpr const char* kDataFolderSuffix = " data";
// Components of ".../X.vst3/Contents/<architecture>/X.so" counted from the end.
constexpr int kBundleDepth = 4;

using COwnedText = std::unique_ptr<char[]>;

// The component before end (an index into text), and the index where it starts.
std::string_view ComponentBefore(std::string_view text, size_t end, size_t& start) noexcept
{
    start = end;
    while (start > 0 && !IsPathSeparator(text[start - 1]))
        --start;
    return text.substr(start, end - start);
}

bool IsBundleName(std::string_view name) noexcept
{
    return name.size() > kBundleExtension.size() && name.ends_with(kBundleExtension);
}

Core::CCharString NamingFileStem(const char* modulePath)
{
    const COwnedText stem(GetFileNameWithoutExtension(GetBundleOrModulePath(modulePath)));
    return Core::CCharString(stem.get());
}

void StoreDuplicate(char** out, const Core::CCharString& text)
{
    if (out != nullptr)
        *out = text.Duplicate();
}

// BuildFolderPath under the special folder that query gives.
bool BuildUnderSpecialFolder(int (*query)(char**), const char* subFolder, const char* leafFolder,
                             char** out, bool create)
{
    if (out == nullptr)
        return false;
    char* baseText = nullptr;
    const bool isKnown = query(&baseText) == kFolderResultOk;
    const COwnedText base(baseText);
    if (!isKnown)
    {
        StoreDuplicate(out, Core::CCharString());
        return false;
    }
    BuildFolderPath(base.get(), subFolder, leafFolder, out, create);
    return true;
}

// The same with the module's name as leaf; without a name nothing would tell the folder apart.
bool BuildUnderModuleName(int (*query)(char**), const char* subFolder, char** out, bool create)
{
    const Core::CCharString leaf = NamingFileStem(CModuleFileInfo().GetPath());
    if (leaf.IsEmpty())
    {
        StoreDuplicate(out, leaf);
        return false;
    }
    return BuildUnderSpecialFolder(query, subFolder, leaf.c_str(), out, create);
}

} // namespace

Core::CCharString GetBundleOrModulePath(const char* modulePath)
{
    const std::string_view text = modulePath == nullptr ? std::string_view() : modulePath;
    std::string_view components[kBundleDepth];
    size_t end = text.size();
    for (int i = 0; i < kBundleDepth; ++i)
    {
        size_t start = 0;
        components[i] = ComponentBefore(text, end, start);
        // Every component but the bundle's needs a separator before it.
        if (i + 1 < kBundleDepth && start == 0)
            return Core::CCharString(modulePath);
        end = start == 0 ? 0 : start - 1;
    }
    const bool isInBundle = !components[0].empty() && !components[1].empty() &&
                            components[2] == kBundleContents && IsBundleName(components[3]);
    if (!isInBundle)
        return Core::CCharString(modulePath);
    const size_t bundleEnd =
        static_cast<size_t>(components[3].data() - text.data()) + components[3].size();
    Core::CCharString bundle;
    bundle.AssignBytes(text.data(), static_cast<int>(bundleEnd));
    return bundle;
}

Core::CCharString MakeModuleDataFolderPath(const char* modulePath)
{
    if (Core::IsNullOrEmpty(modulePath))
        return Core::CCharString();
    const Core::CCharString namingPath = GetBundleOrModulePath(modulePath);
    const size_t namingLength = static_cast<size_t>(namingPath.GetLength());
    if (std::string_view(modulePath).size() > namingLength)
    {
        // Inside a bundle: its "Contents/Resources", with the module path's own separator.
        const char separator[] = {modulePath[namingLength], 0};
        Core::CCharString resources(namingPath);
        resources.Append(separator);
        resources.Append(kBundleContents.data());
        resources.Append(separator);
        resources.Append(kBundleResources);
        return resources;
    }
    const COwnedText folder(GetParentFolder(namingPath));
    Core::CCharString result(folder.get());
    result.Append(NamingFileStem(modulePath));
    result.Append(kDataFolderSuffix);
    return result;
}

void GetModuleDataFolderPath(char** out)
{
    StoreDuplicate(out, MakeModuleDataFolderPath(CModuleFileInfo().GetPath()));
}

void BuildFolderPath(const char* base, const char* subFolder, const char* leafFolder, char** out,
                     bool create)
{
    Core::CCharString path(base);
    if (create)
        CreateFolder(path.c_str());
    if (!Core::IsNullOrEmpty(subFolder))
        AppendPathComponent(path, subFolder);
    if (create)
        CreateFolder(path.c_str());
    AppendPathComponent(path, leafFolder);
    if (create)
        CreateFolder(path.c_str());
    StoreDuplicate(out, path);
}

bool GetModuleApplicationDataFolderPath(const char* subFolder, char** out, bool create)
{
    return BuildUnderModuleName(&GetApplicationDataFolderPath, subFolder, out, create);
}

bool GetModuleDocumentsFolderPath(const char* subFolder, char** out, bool create)
{
    return BuildUnderModuleName(&GetDocumentsFolderPath, subFolder, out, create);
}

bool GetDocumentsSubfolderPath(const char* subFolder, const char* leafFolder, char** out,
                               bool create)
{
    return BuildUnderSpecialFolder(&GetDocumentsFolderPath, subFolder, leafFolder, out, create);
}

} // namespace Mirren::System
