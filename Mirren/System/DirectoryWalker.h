// Walks the entries of one folder in the order in which the file system lists them: the
// building block of searches and of the sorted folder listings.
#pragma once

#include "Mirren/Containers/ValueIterator.h"
#include "Mirren/Core/CharString.h"

#include <dirent.h>

namespace Mirren::System
{

// Lists every entry the system returns, "." and ".." and hidden entries included; callers skip
// what they do not want. Between First and the end the walker holds the folder open; MoveToEnd
// and the destructor close it. Owned by its user; one thread at a time.
class CDirectoryWalker : public virtual Containers::IConstValueIterator<const char*>
{
public:
    // Stores the folder; nothing is open, so the walker is at its end until First. An empty
    // folder stands for the current folder.
    explicit CDirectoryWalker(const char* folder);
    CDirectoryWalker(const CDirectoryWalker&) = delete;
    CDirectoryWalker& operator=(const CDirectoryWalker&) = delete;
    ~CDirectoryWalker() override;

    [[nodiscard]] bool IsDone() const override;
    // Closes the folder and clears the current entry.
    void MoveToEnd() override;
    // Opens the folder again and makes its first entry current; a folder that cannot be opened
    // (missing, no access, not a folder) leaves the walker at its end.
    void First() override;
    // Nothing at the end; after the last entry the walker closes the folder.
    void Next() override;
    // The current entry's name alone, not a path; "" at the end. Overwritten by Next.
    [[nodiscard]] const char* GetCurrent() const override;

    // The current entry is a folder, or a symbolic link to one.
    [[nodiscard]] bool IsDirectory() const noexcept { return isDirectory; }
    // The current entry is a symbolic link (to anything, or dangling): recursive walks do not
    // go through such folders, so that links forming a cycle cannot make them endless.
    [[nodiscard]] bool IsSymbolicLink() const noexcept { return isSymbolicLink; }

private:
    void ReadEntry();
    void ClassifyEntry(const dirent& entry);

    DIR* directory = nullptr;
    Core::CCharString currentName;
    bool isDirectory = false;
    bool isSymbolicLink = false;
    Core::CCharString folderPath;
};

} // namespace Mirren::System
