// File system questions and actions on POSIX calls.
#include "Mirren/System/FileSystem.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/System/DirectoryWalker.h"
#include "Mirren/System/FindFileCheck.h"
#include "Mirren/System/Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace Mirren::System
{

namespace
{

// Read, write and search for everyone, narrowed by the process's umask as every program's
// folders are.
constexpr mode_t kFolderMode = 0777;
// Each climb step goes up one component, and a component takes at least two bytes of a path
// the system accepts; a path that climbs further cannot be created anyway (this also ends the
// climb of a path made only of parent steps, which grows instead of shrinking).
constexpr size_t kMaxClimbLevels = PATH_MAX / 2;

bool IsDotEntry(const char* name) noexcept
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

// A VST3 bundle is a folder that stands for one module file: searches meet it as a file and
// never look inside.
bool IsBundleFolder(const char* name) noexcept
{
    constexpr char kBundleExtension[] = ".vst3";
    constexpr size_t kExtensionLength = sizeof(kBundleExtension) - 1;
    const size_t length = std::strlen(name);
    return length > kExtensionLength &&
           std::strcmp(name + length - kExtensionLength, kBundleExtension) == 0;
}

bool IsWantedFile(const Core::CCharString& folder, const char* name, const char* fileName,
                  IFindFileCheck* check)
{
    if (check != nullptr)
        return check->IsMatch(folder.c_str(), name);
    return Core::StringEquals(name, fileName);
}

bool SearchFolder(const Core::CCharString& folder, const char* fileName, IFindFileCheck* check,
                  Core::CCharString& found)
{
    CDirectoryWalker walker(folder.c_str());
    for (walker.First(); !walker.IsDone(); walker.Next())
    {
        const char* name = walker.GetCurrent();
        if (walker.IsDirectory() && !IsBundleFolder(name))
        {
            if (IsDotEntry(name) || walker.IsSymbolicLink())
                continue;
            Core::CCharString subFolder(folder);
            AppendPathComponent(subFolder, name);
            if (SearchFolder(subFolder, fileName, check, found))
                return true;
            continue;
        }
        if (!IsWantedFile(folder, name, fileName, check))
            continue;
        found = folder;
        AppendPathComponent(found, name);
        return true;
    }
    return false;
}

} // namespace

bool FileExists(const char* path)
{
    if (path == nullptr)
        return false;
    struct stat status = {};
    return stat(ToSystemPath(path).c_str(), &status) == 0;
}

bool DirectoryExists(const char* path)
{
    if (path == nullptr)
        return false;
    struct stat status = {};
    return stat(ToSystemPath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

long GetMaxFileNameBytes(const char* folder)
{
    constexpr long kCommonNameMax = 255;
    if (folder == nullptr)
        return kCommonNameMax;
    const std::string systemFolder = ToSystemPath(*folder == 0 ? "." : folder);
    const long limit = pathconf(systemFolder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? limit : kCommonNameMax;
}

bool CreateFolder(const char* path)
{
    if (path == nullptr)
        return false;
    return mkdir(ToSystemPath(path).c_str(), kFolderMode) == 0 || errno == EEXIST;
}

bool CreateDirectoryPath(const char* path)
{
    if (FileExists(path))
        return true;
    // The system resolves ".." through the folders themselves, so "p/../q" cannot be made while p
    // is missing; the normalised path names the intended folder without that step.
    Core::CCharString level(path);
    NormalizePath(level);
    // Climbs until a level exists or can be created, remembering the levels that waited for
    // their parent, then creates those from the top down.
    std::vector<Core::CCharString> waiting;
    while (!FileExists(level.c_str()))
    {
        if (level.IsEmpty())
            return false;
        if (CreateFolder(level.c_str()))
            break;
        if (waiting.size() >= kMaxClimbLevels)
            return false;
        waiting.push_back(level);
        GoToParentFolder(level);
    }
    for (auto it = waiting.rbegin(); it != waiting.rend(); ++it)
    {
        if (!CreateFolder(it->c_str()))
            return false;
    }
    return true;
}

bool FindFileRecursive(const char* folder, const char* fileName, char** foundPath,
                       IFindFileCheck* check)
{
    if (foundPath != nullptr)
        *foundPath = nullptr;
    Core::CCharString found;
    if (!SearchFolder(Core::CCharString(folder), fileName, check, found))
        return false;
    if (foundPath != nullptr)
        *foundPath = found.Duplicate();
    return true;
}

} // namespace Mirren::System
