// Special folders from the XDG environment variables and the home folder, so that tests and
// users can move them without touching the real home.
#include "Mirren/System/SpecialFolders.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Mirren::System
{

namespace
{

constexpr const char* kDocumentsVariable = "XDG_DOCUMENTS_DIR";
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr const char* kHomeVariable = "HOME";
constexpr const char* kDocumentsInHome = "Documents";
constexpr const char* kConfigInHome = ".config";
constexpr const char* kProgramFolder = "/usr/lib";
constexpr const char* kProgramFolder32 = "/usr/lib32";
// Used when the system cannot say how large an account entry may be.
constexpr long kFallbackAccountBufferBytes = 16384;

// A usable value of the variable, or "".
std::string ReadPathVariable(const char* name)
{
    const char* value = std::getenv(name);
    // A relative or empty value counts as unset, so the callers go on to their next source.
    if (value == nullptr || *value != kPathSeparator)
        return std::string();
    return value;
}

std::string GetAccountHome()
{
    long bufferBytes = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferBytes <= 0)
        bufferBytes = kFallbackAccountBufferBytes;
    // getpwuid_r puts the account's strings in this buffer, so it must live until pw_dir has been
    // copied into the returned string.
    std::vector<char> buffer(static_cast<size_t>(bufferBytes));
    passwd account = {};
    passwd* found = nullptr;
    // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves found null,
    // hence the separate test.
    if (getpwuid_r(getuid(), &account, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || *found->pw_dir != kPathSeparator)
        return std::string();
    return found->pw_dir;
}

// The variable's folder, else the given folder under the home folder; "" when neither is known.
std::string GetUserFolder(const char* variable, const char* folderInHome)
{
    std::string folder = ReadPathVariable(variable);
    if (!folder.empty())
        return folder;
    std::string home = ReadPathVariable(kHomeVariable);
    if (home.empty())
        home = GetAccountHome();
    if (home.empty())
        return std::string();
    // With HOME=/home/user and "Documents" this gives "/home/user/Documents". A folder taken from
    // the variable is returned above as it is, with nothing appended.
    return home + kPathSeparator + folderInHome;
}

// *out becomes a buffer of at least kFolderBufferBytes holding the text.
void StoreInFolderBuffer(char** out, const Core::CCharString& text)
{
    // The extra byte holds the terminating zero. A text longer than the minimum gets a larger
    // buffer instead of being cut. It comes from new[], so its owner must release it with
    // delete[].
    const size_t bytes = std::max<size_t>(kFolderBufferBytes, text.GetLength() + 1);
    *out = new char[bytes];
    std::memcpy(*out, text.c_str(), text.GetLength() + 1);
}

// Turns a folder into a result code and a buffer for the caller. With isUserFolder the folder is
// created when needed; without it, it must already exist and the disk is left unchanged.
int GetFolder(char** out, const std::string& folder, bool isUserFolder)
{
    // Tested first, so that a call without an output creates no folder.
    if (out == nullptr)
        return kFolderResultNoOutput;
    Core::CCharString path(folder.c_str());
    NormalizePath(path);
    int result = kFolderResultOk;
    if (path.IsEmpty())
        result = kFolderResultNotFound;
    else if (isUserFolder && !CreateDirectoryPath(path.c_str()))
        result = kFolderResultNotCreated;
    else if (!isUserFolder && !DirectoryExists(path.c_str()))
        result = kFolderResultNotFound;
    // A failure still stores a buffer, holding "", so the caller has one to release after every
    // result except kFolderResultNoOutput.
    if (result != kFolderResultOk)
        path.Clear();
    StoreInFolderBuffer(out, path);
    return result;
}

} // namespace

int GetHomeFolderPath(char** out)
{
    std::string home = ReadPathVariable(kHomeVariable);
    if (home.empty())
        home = GetAccountHome();
    return GetFolder(out, home, false);
}

int GetDocumentsFolderPath(char** out)
{
    return GetFolder(out, GetUserFolder(kDocumentsVariable, kDocumentsInHome), true);
}

int GetProductDocumentsFolder(const char* vendor, const char* product, char** out, bool create)
{
    std::string folder = GetUserFolder(kDocumentsVariable, kDocumentsInHome);
    // An unknown base stays empty and ends as kFolderResultNotFound; appending to it would name a
    // folder directly under the root.
    if (!folder.empty())
    {
        for (const char* component : {vendor, product})
        {
            // A null or empty component is left out with its separator: no vendor and product
            // "Synth" give "/home/user/Documents/Synth".
            if (component != nullptr && *component != '\0')
                folder += kPathSeparator + std::string(component);
        }
    }
    // With create false the folder is only looked up, and a missing one gives
    // kFolderResultNotFound.
    return GetFolder(out, folder, create);
}

int GetApplicationDataFolderPath(char** out)
{
    return GetFolder(out, GetUserFolder(kConfigVariable, kConfigInHome), true);
}

int GetProgramFilesFolderPath(char** out)
{
    return GetFolder(out, kProgramFolder, false);
}

int GetProgramFilesX86FolderPath(char** out)
{
    return GetFolder(out, kProgramFolder32, false);
}

int GetProgramFilesX64FolderPath(char** out)
{
    return GetFolder(out, kProgramFolder, false);
}

} // namespace Mirren::System
