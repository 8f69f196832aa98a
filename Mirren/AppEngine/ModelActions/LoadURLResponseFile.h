// The LoadURL action's response file: where a skin's file path lands, and how a download replaces
// the file only once the response is complete, so that a failed or cancelled run leaves the file
// that was there.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace Mirren::AppEngine::ModelActions
{

// The file a run writes for path: an absolute path as it is, a relative one under baseFolder
// (the module's data folder), never under the process's current folder. False, with resolved
// unchanged, for an empty path, a path with a ".." component, and a relative path without base.
[[nodiscard]] bool ResolveLoadURLFilePath(const std::string& path, const std::string& baseFolder,
                                          std::string& resolved);

// The body of one run, written to a new temporary file beside the target. Used by one thread at
// a time. Destroying it without Commit removes the temporary file.
class CLoadURLResponseFile
{
public:
    CLoadURLResponseFile() = default;
    CLoadURLResponseFile(const CLoadURLResponseFile&) = delete;
    CLoadURLResponseFile& operator=(const CLoadURLResponseFile&) = delete;
    ~CLoadURLResponseFile();

    // False when the temporary file cannot be created (a missing folder, no permission): the run
    // then goes on without a file.
    [[nodiscard]] bool Open(const std::string& targetPath);
    [[nodiscard]] bool IsOpen() const noexcept { return file != nullptr; }
    // A failed write gives the file up: Commit then refuses and the target stays as it was.
    void Write(const char* data, std::size_t size);
    // Closes the temporary file and renames it over the target; false, with the temporary file
    // removed and the target untouched, when a write, the close or the rename failed.
    [[nodiscard]] bool Commit();
    // Closes and removes the temporary file; nothing when none is open.
    void Discard();

private:
    std::FILE* file = nullptr;
    std::string target;
    std::string temporary;
    bool hasFailed = false;
};

} // namespace Mirren::AppEngine::ModelActions
