// The response file's path rules and its write-then-rename.
#include "Mirren/AppEngine/ModelActions/LoadURLResponseFile.h"

#include "Mirren/System/Path.h"
#include "Mirren/System/Win32Utf8.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace Mirren::AppEngine::ModelActions
{
namespace LoadURLResponseFileNames
{

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Compares whole components, so "a/../b" and "a\..\b" match while "a..b" does not.
bool HasParentComponent(const std::string& path)
{
    std::size_t start = 0;
    // A start equal to the size is still a valid position for compare and gives an empty last
    // component, as after "a/"; the next start lies beyond the size and ends the loop.
    while (start <= path.size())
    {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Unique among the files this process makes at once; "x" in the open mode refuses a name that
// exists anyway.
std::string TemporaryNameFor(const std::string& target)
{
    static std::atomic<std::uint64_t> counter{0};
    // The suffix keeps the temporary file in the target's folder, since rename cannot move a file
    // across file systems.
    return target + ".download-" + std::to_string(static_cast<long>(getpid())) + "-" +
           std::to_string(counter.fetch_add(1));
}

} // namespace LoadURLResponseFileNames

// A path that starts with a separator ignores baseFolder; any other is joined to it, "skins" and
// "a.txt" giving "skins/a.txt". On false, resolved is unchanged.
bool ResolveLoadURLFilePath(const std::string& path, const std::string& baseFolder,
                            std::string& resolved)
{
    if (path.empty() || LoadURLResponseFileNames::HasParentComponent(path))
        return false;
    if (LoadURLResponseFileNames::IsSeparator(path.front()))
    {
        resolved = path;
        return true;
    }
    if (baseFolder.empty())
        return false;
    resolved = baseFolder;
    if (!LoadURLResponseFileNames::IsSeparator(resolved.back()))
        resolved += '/';
    resolved += path;
    return true;
}

// A run that ends without Commit, as after a failed hop, leaves its partial file to be removed
// here.
CLoadURLResponseFile::~CLoadURLResponseFile()
{
    Discard();
}

bool CLoadURLResponseFile::Open(const std::string& targetPath)
{
    Discard();
    target = System::ToSystemPath(targetPath.c_str());
    temporary = LoadURLResponseFileNames::TemporaryNameFor(target);
    hasFailed = false;
    if (Win32Utf8::FileOpen(&file, temporary.c_str(), "wbx") != 0)
        file = nullptr;
    return file != nullptr;
}

void CLoadURLResponseFile::Write(const char* data, std::size_t size)
{
    if (file == nullptr || hasFailed || size == 0)
        return;
    // One short write is remembered: later blocks are skipped and Commit refuses the file.
    hasFailed = std::fwrite(data, 1, size, file) != size;
}

bool CLoadURLResponseFile::Commit()
{
    if (file == nullptr)
        return false;
    // Closing flushes buffered bytes and can fail on a full disk, so its result is checked before
    // the rename.
    const bool isClosed = std::fclose(file) == 0;
    file = nullptr;
    // Until the rename succeeds, the target keeps its earlier content.
    if (hasFailed || !isClosed || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        (void)std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void CLoadURLResponseFile::Discard()
{
    if (file == nullptr)
        return;
    std::fclose(file);
    file = nullptr;
    (void)std::remove(temporary.c_str());
}

} // namespace Mirren::AppEngine::ModelActions
