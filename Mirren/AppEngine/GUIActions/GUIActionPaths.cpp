// Root folder lists, links and the paths that the GUI actions resolve in root folders.
#include "Mirren/AppEngine/GUIActions/GUIActionPaths.h"

#include "Mirren/AppEngine/ModelActions/ModelActionValues.h"
#include "Mirren/Containers/NamedAttributes.h"
#include "Mirren/System/Path.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace Mirren::AppEngine::GUIActions
{

// Path helpers behind the GUI dialog actions: they turn attribute texts into root folders and save
// extensions, tell links from paths and look a relative path up in the root folders.
// ResolveExistingPath asks ClimbsOutOfFolder first, so a path leading above a root never reaches
// the folder search. The functions keep no state between calls, and ResolveExistingPath is the one
// that may change its argument.
System::CFolderList ReadRootFolders(const Containers::IConstNamedAttributes& attributes)
{
    System::CFolderList folders;
    System::AppendFoldersFromList(folders, attributes.GetValue("root_path"), ';');
    return folders;
}

bool IsLinkText(const char* text)
{
    if (text == nullptr)
        return false;
    for (const char* scheme : {"http://", "https://", "mailto:"})
    {
        const std::size_t length = std::strlen(scheme);
        std::size_t i = 0;
        while (i < length && text[i] != 0 &&
               std::tolower(static_cast<unsigned char>(text[i])) == scheme[i])
            ++i;
        if (i == length)
            return true;
    }
    return false;
}

bool ClimbsOutOfFolder(const Core::CCharString& path)
{
    if (System::IsAbsolutePath(path))
        return false;
    Core::CCharString normalized(path);
    System::NormalizePath(normalized);
    const char* const text = normalized.c_str();
    // The third character is tested so that a name such as "..takes" still counts as inside the
    // folder.
    return std::strncmp(text, "..", 2) == 0 && (text[2] == 0 || text[2] == '/');
}

int ResolveExistingPath(const System::CFolderList& folders, Core::CCharString& path,
                        int preferredIndex)
{
    if (ClimbsOutOfFolder(path))
        return -1;
    return System::ResolvePathInFolders(folders, path, true, preferredIndex);
}

Core::CCharString DefaultExtensionOfFileTypes(const Core::CCharString& fileTypes)
{
    const std::vector<std::string> items = ModelActions::SplitActionList(fileTypes.c_str());
    if (items.empty())
        return Core::CCharString();
    std::string extension = items.front();
    // "*.wav" becomes "wav"; "*.*" becomes "*", which the wildcard test below turns into no
    // extension.
    for (std::size_t at = extension.find("*."); at != std::string::npos;
         at = extension.find("*."))
        extension.erase(at, 2);
    if (extension.find_first_of("*?") != std::string::npos)
        return Core::CCharString();
    return Core::CCharString(extension.c_str());
}

} // namespace Mirren::AppEngine::GUIActions
