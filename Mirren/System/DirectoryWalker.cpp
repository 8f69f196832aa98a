// Folder walks on the system's directory streams. Entry types are read relative to the open
// folder, so a walk never builds paths longer than the folder's own.
#include "Mirren/System/DirectoryWalker.h"

#include "Mirren/System/Path.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace Mirren::System
{

namespace
{

constexpr const char* kCurrentFolderName = ".";

// Type from the folder's inode when the directory entry does not carry one (some file systems
// leave it unknown). followLinks asks for the type of a link's target.
bool StatEntry(DIR* directory, const char* name, bool followLinks, struct stat& status)
{
    const int flags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    return fstatat(dirfd(directory), name, &status, flags) == 0;
}

} // namespace

CDirectoryWalker::CDirectoryWalker(const char* folder) : folderPath(folder) {}

CDirectoryWalker::~CDirectoryWalker()
{
    MoveToEnd();
}

bool CDirectoryWalker::IsDone() const
{
    return directory == nullptr;
}

void CDirectoryWalker::MoveToEnd()
{
    if (directory != nullptr)
        closedir(directory);
    directory = nullptr;
    currentName.Clear();
    isDirectory = false;
    isSymbolicLink = false;
}

void CDirectoryWalker::First()
{
    MoveToEnd();
    const std::string systemPath =
        folderPath.IsEmpty() ? std::string(kCurrentFolderName) : ToSystemPath(folderPath.c_str());
    directory = opendir(systemPath.c_str());
    ReadEntry();
}

void CDirectoryWalker::Next()
{
    ReadEntry();
}

const char* CDirectoryWalker::GetCurrent() const
{
    return currentName.c_str();
}

void CDirectoryWalker::ReadEntry()
{
    if (directory == nullptr)
        return;
    const dirent* entry = readdir(directory);
    if (entry == nullptr)
    {
        MoveToEnd();
        return;
    }
    currentName = entry->d_name;
    ClassifyEntry(*entry);
}

void CDirectoryWalker::ClassifyEntry(const dirent& entry)
{
    isDirectory = entry.d_type == DT_DIR;
    isSymbolicLink = entry.d_type == DT_LNK;
    struct stat status = {};
    if (entry.d_type == DT_UNKNOWN && StatEntry(directory, entry.d_name, false, status))
    {
        isDirectory = S_ISDIR(status.st_mode);
        isSymbolicLink = S_ISLNK(status.st_mode);
    }
    if (isSymbolicLink && StatEntry(directory, entry.d_name, true, status))
        isDirectory = S_ISDIR(status.st_mode);
}

} // namespace Mirren::System
