// Folder-list look-ups, each trying the caller's preferred folder before the others.
#include "Mirren/System/FolderList.h"

#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <memory>
#include <utility>

namespace Mirren::System
{

namespace
{

// Runs look-ups over an ordered folder list and answers with a folder's index. Resolving and
// searching both hand a lambda to FindFirstFolder, which chooses the order of the folders, while
// the lambda tests one folder and writes the caller's path only on success. A failed look-up
// therefore leaves that path as it was. The functions keep no state between calls.
constexpr int kNoFolder = -1;

bool IsValidIndex(const CFolderList& folders, int index) noexcept
{
    return index >= 0 && static_cast<size_t>(index) < folders.size();
}

// The index of the first folder, preferred one first, for which tryFolder succeeds.
template<class TryFolder>
int FindFirstFolder(const CFolderList& folders, int preferredIndex, TryFolder tryFolder)
{
    // With four folders and preferred index 2 the order is 2, 0, 1, 3; with -1 it is plain list
    // order.
    const bool hasPreferred = IsValidIndex(folders, preferredIndex);
    if (hasPreferred && tryFolder(folders[static_cast<size_t>(preferredIndex)]))
        return preferredIndex;
    for (size_t i = 0; i < folders.size(); ++i)
    {
        // Skipped by index, not by text: a duplicate of the preferred folder elsewhere in the list
        // is still tried.
        if (hasPreferred && static_cast<int>(i) == preferredIndex)
            continue;
        if (tryFolder(folders[i]))
            return static_cast<int>(i);
    }
    return kNoFolder;
}

} // namespace

int ResolvePathInFolders(const CFolderList& folders, Core::CCharString& path, bool mustExist,
                         int preferredIndex)
{
    if (IsAbsolutePath(path))
        return kNoFolder;
    const auto resolveIn = [&](const Core::CCharString& folder)
    {
        // Works on a copy, so each folder starts from the path as given, not from the previous
        // folder's candidate.
        Core::CCharString candidate(path);
        MakeAbsolutePath(candidate, folder.c_str());
        if (mustExist && !FileExists(candidate.c_str()))
            return false;
        path = std::move(candidate);
        return true;
    };
    return FindFirstFolder(folders, preferredIndex, resolveIn);
}

int FindFileInFolders(const CFolderList& folders, Core::CCharString& path, int preferredIndex,
                      IFindFileCheck* check)
{
    const std::unique_ptr<char[]> fileName(GetFileName(path));
    if (fileName[0] == 0)
        return kNoFolder;
    const auto findIn = [&](const Core::CCharString& folder)
    {
        char* found = nullptr;
        if (!FindFileRecursive(folder.c_str(), fileName.get(), &found, check))
            return false;
        path.Adopt(found);
        return true;
    };
    return FindFirstFolder(folders, preferredIndex, findIn);
}

int MakePathRelativeToFolders(const CFolderList& folders, Core::CCharString& path)
{
    // List order decides, not depth: with "/a" listed before "/a/b", a file in "/a/b" becomes
    // relative to "/a".
    for (size_t i = 0; i < folders.size(); ++i)
    {
        if (MakePathRelative(path, folders[i].c_str()))
            return static_cast<int>(i);
    }
    NormalizePath(path);
    return kNoFolder;
}

void AppendFoldersFromList(CFolderList& folders, const char* list, char separator)
{
    if (list == nullptr)
        return;
    const char* pieceStart = list;
    // The loop has no end test because the terminating zero must first close the last piece:
    // "a;;b" yields pieces of 1, 0 and 1 bytes.
    for (const char* c = list;; ++c)
    {
        if (*c != separator && *c != 0)
            continue;
        Core::CCharString folder;
        folder.AssignBytes(pieceStart, static_cast<int>(c - pieceStart));
        NormalizePath(folder);
        if (!folder.IsEmpty())
            folders.push_back(std::move(folder));
        if (*c == 0)
            return;
        pieceStart = c + 1;
    }
}

const char* GetFolder(const CFolderList& folders, int index) noexcept
{
    if (folders.empty())
        return nullptr;
    return folders[IsValidIndex(folders, index) ? static_cast<size_t>(index) : 0].c_str();
}

bool IsFolderListEmpty(const CFolderList& folders) noexcept
{
    return folders.empty();
}

} // namespace Mirren::System
