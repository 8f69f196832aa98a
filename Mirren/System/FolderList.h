// Ordered lists of folders in which relative paths are resolved and files are searched: skin,
// preset and plug-in search paths.
#pragma once

#include "Mirren/Core/CharString.h"

#include <vector>

namespace Mirren::System
{

class IFindFileCheck;

// Each entry is a folder path; a folder is named by its index, -1 meaning none. Entries keep the
// order in which they were appended; duplicates are allowed. Not locked: the functions below
// keep no state, and a list is used by one thread at a time.
using CFolderList = std::vector<Core::CCharString>;

// A relative path becomes the path under a folder of the list: the preferred folder first
// (when the index is valid), then every other folder in list order. The first folder that
// gives a candidate (MakeAbsolutePath), one that exists when mustExist is set, replaces the
// path with it and its index is returned. -1, the path unchanged, when the path is absolute as
// given (before any normalising) or no folder gives a candidate.
[[nodiscard]] int ResolvePathInFolders(const CFolderList& folders, Core::CCharString& path,
                                       bool mustExist, int preferredIndex);

// Searches the folder trees (FindFileRecursive) for the file name of the path, the preferred
// folder first (when the index is valid), then every other folder in list order. On success the
// path becomes the found file's path and the folder's index is returned; -1, the path unchanged,
// when no folder holds the file or the path names no file.
[[nodiscard]] int FindFileInFolders(const CFolderList& folders, Core::CCharString& path,
                                    int preferredIndex, IFindFileCheck* check);

// Makes the path relative (MakePathRelative) to the first folder of the list that holds it and
// returns that folder's index; -1 when none does, the path then left normalised.
int MakePathRelativeToFolders(const CFolderList& folders, Core::CCharString& path);

// Splits list at every separator ("a;b;c"), normalises each piece and appends the pieces that
// are not empty afterwards. Nothing for a null list.
void AppendFoldersFromList(CFolderList& folders, const char* list, char separator);

// The folder at index; an index out of range is taken as 0; null when the list is empty.
[[nodiscard]] const char* GetFolder(const CFolderList& folders, int index) noexcept;

[[nodiscard]] bool IsFolderListEmpty(const CFolderList& folders) noexcept;

} // namespace Mirren::System
