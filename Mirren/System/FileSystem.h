// Questions to and actions on the file system: existence, the longest name a folder takes,
// folder creation of one level or a whole path, and the recursive search for a file.
#pragma once

namespace Mirren::System
{

class IFindFileCheck;

// Paths follow the rules of Path.h ('\' reads as '/'). Nothing here keeps state; any thread may
// call these. None of them reports more than its answer.

// True when the path names an existing file or folder (a link counts by its target, so a
// dangling link does not exist); false for null.
[[nodiscard]] bool FileExists(const char* path);

// True when the path names an existing folder (or a link to one); false for null.
[[nodiscard]] bool DirectoryExists(const char* path);

// The most bytes a name in that folder may hold (the system's limit for the file system the
// folder lies on), 255 when the system cannot tell (a missing folder, null).
[[nodiscard]] long GetMaxFileNameBytes(const char* folder);

// Creates one folder, not its parents, with the process's default permissions. True when it
// was created or when something of that name already exists.
bool CreateFolder(const char* path);

// Creates the folder and every missing parent. The path is normalised first, so "a/../b"
// makes "b" even while "a" is missing. True when the folder exists afterwards (or already
// did); false when a folder can be created neither at its level nor above it, or for an empty
// path. Folders created before a failure stay.
bool CreateDirectoryPath(const char* path);

// Depth-first search of the folder tree in the file system's listing order: each subfolder is
// searched when it is met, before the entries listed after it, so the first match in that order
// wins, at any depth. A file matches when check says so (given the folder it lies in and its
// name) or, without check, when its name equals fileName byte for byte (case matters).
// Symbolic links to folders are not searched. A folder whose name ends in ".vst3" (a VST3
// bundle) is met as one file and never entered. On success *foundPath receives a new text
// (new char[], the caller releases it with delete[]): the folder joined with the name; otherwise
// *foundPath is null. A null foundPath only asks whether there is a match. A folder that cannot
// be listed contributes nothing; an empty folder searches the current folder.
[[nodiscard]] bool FindFileRecursive(const char* folder, const char* fileName, char** foundPath,
                                     IFindFileCheck* check);

} // namespace Mirren::System
