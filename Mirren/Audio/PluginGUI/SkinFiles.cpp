/*
 * Finds skin files for a menu and converts their paths between a full and a portable form. A scan
 * walks a folder in sorted order and fills a tree held by value, calling itself once more for each
 * sub-folder. The two path functions mirror each other: one swaps the factory or user skins folder
 * for a marker, the other puts the folder back. Both build the folder text with the same helper,
 * so what one removes the other restores. Without a data path object they work relative to a data
 * folder instead.
 */
#include "Mirren/Audio/PluginGUI/SkinFiles.h"

#include "Mirren/Audio/Plugin/AudioPluginDataPath.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SortedDirectoryWalker.h"

#include <cctype>
#include <cstring>
#include <string>

namespace Mirren::Audio::Plugin
{

namespace
{

// Only the text from the last dot counts, and case matters: "a.b.xml" passes, while "a.XML" and
// "a.xml.bak" do not.
bool IsSkinFileName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr && std::strcmp(dot, ".xml") == 0;
}

// Serves files and sub-folders alike: "dark blue.xml" becomes "Dark blue". The cast to unsigned
// char is needed because toupper is undefined for negative values, which bytes above 127 can be.
Core::CCharString MakeDisplayName(const char* entry)
{
    const Core::CCharString entryText(entry);
    Core::CCharString name(System::GetFileNameWithoutExtension(entryText), true);
    if (!name.IsEmpty())
    {
        std::string text(name.c_str());
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        name = text.c_str();
    }
    return name;
}

void AppendSkin(SkinFolder& list, const Core::CCharString& name, const Core::CCharString& path)
{
    auto& files = list.GetItemCollection();
    const int position = files.GetCount();
    files.SetCount(position + 1, false);
    SkinFile& file = files.GetVector()[position];
    file.name = name;
    file.path = path;
}

// The folder as it appears in stored paths: normalised, with one trailing separator; empty
// when the folder is.
Core::CCharString MakeFolderPattern(const char* folder)
{
    Core::CCharString pattern(folder);
    // Leaving here keeps an empty folder from turning into a lone separator, which would match in
    // nearly every path.
    if (pattern.IsEmpty())
        return pattern;
    System::NormalizePath(pattern);
    // The closing separator keeps a folder "/Skins" from matching the start of "/SkinsOld/a.xml".
    System::EnsureTrailingBackslash(pattern);
    return pattern;
}

int ReplaceFolder(Core::CCharString& path, const char* pattern, const char* replacement)
{
    const Core::CCharString from(pattern);
    if (from.IsEmpty())
        return 0;
    return path.ReplaceAll(from.c_str(), replacement);
}

} // namespace

int32_t ScanSkinFolder(const char* folder, SkinFolder& list, bool isRecursive)
{
    if (folder == nullptr || *folder == 0)
        return 0;
    System::CSortedDirectoryWalker walker(folder, System::kSortByStem);
    int32_t found = 0;
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* entry = walker.GetCurrent();
        Core::CCharString path(folder);
        System::AppendPathComponent(path, entry);
        const Core::CCharString name = MakeDisplayName(entry);
        if (!isRecursive || !walker.IsDirectory())
        {
            if (IsSkinFileName(entry))
            {
                AppendSkin(list, name, path);
                ++found;
            }
            continue;
        }
        if (std::strcmp(entry, ".") == 0 || std::strcmp(entry, "..") == 0)
            continue;
        // The nested call is not recursive, which ends the descent after one level.
        SkinFolder inside(name.c_str());
        const int32_t count = ScanSkinFolder(path.c_str(), inside, false);
        if (count == 1)
        {
            // The lone skin moves up under the folder's name: "retro" holding just "main.xml" is
            // listed as "Retro" with the path of main.xml.
            AppendSkin(list, name, inside.GetItemCollection().GetVector()[0].path);
        }
        else if (count > 1)
        {
            auto& folders = list.GetFolderCollection();
            const int position = folders.GetCount();
            folders.SetCount(position + 1, false);
            folders.GetVector()[position] = inside;
        }
        found += count;
    }
    return found;
}

Core::CCharString MakePortableSkinPath(const char* path, const IAudioPluginDataPath* paths,
                                       const char* dataFolder)
{
    Core::CCharString portable(path);
    System::NormalizePath(portable);
    if (paths != nullptr)
    {
        const Core::CCharString factory = MakeFolderPattern(paths->GetSkinsFolderPath());
        // With the factory folder "/Lib/Skins", "/Lib/Skins/Dark/main.xml" becomes
        // "%FACTORY_SKINS_PATH%/Dark/main.xml". The user folder is tried only when this replaced
        // nothing.
        if (ReplaceFolder(portable, factory.c_str(), kFactorySkinsPathMarker) == 0)
        {
            const Core::CCharString user = MakeFolderPattern(paths->GetUserSkinsFolderPath());
            static_cast<void>(ReplaceFolder(portable, user.c_str(), kUserSkinsPathMarker));
        }
    }
    else
    {
        static_cast<void>(System::MakePathRelative(portable, dataFolder));
    }
    // This comes last because the folder patterns are in normalised form and have to be matched
    // before the separators change.
    System::ToForwardSlashes(portable);
    return portable;
}

Core::CCharString ResolvePortableSkinPath(const char* stored, const IAudioPluginDataPath* paths,
                                          const char* dataFolder)
{
    Core::CCharString path(stored);
    int replaced = 0;
    if (paths != nullptr)
    {
        const Core::CCharString factory = MakeFolderPattern(paths->GetSkinsFolderPath());
        replaced = path.ReplaceAll(kFactorySkinsPathMarker, factory.c_str());
        if (replaced == 0)
        {
            const Core::CCharString user = MakeFolderPattern(paths->GetUserSkinsFolderPath());
            replaced = path.ReplaceAll(kUserSkinsPathMarker, user.c_str());
        }
    }
    System::NormalizePath(path);
    // A replaced marker has already supplied its folder, so only a path without one is resolved
    // against dataFolder.
    if (replaced == 0)
        static_cast<void>(System::MakeAbsolutePath(path, dataFolder));
    return path;
}

} // namespace Mirren::Audio::Plugin
