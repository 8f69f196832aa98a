// The default plug-in folders from the home folder, the usual system folders and VST_PATH.
#include "Mirren/Audio/PluginHost/PluginFolders.h"

#include "Mirren/System/FileSystem.h"
#include "Mirren/System/Path.h"
#include "Mirren/System/SpecialFolders.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace Mirren::Audio::PluginHost
{

namespace
{

constexpr const char* kVSTPathVariable = "VST_PATH";
constexpr const char* kHomeVSTFolders[] = {".vst", ".lxvst"};
constexpr const char* kSystemVSTFolders[] = {"/usr/local/lib/vst", "/usr/local/lib/lxvst",
                                             "/usr/lib/vst", "/usr/lib/lxvst"};
constexpr const char* kHomeVST3Folder = ".vst3";

Core::CCharString GetPluginHomeFolder()
{
    char* home = nullptr;
    const int result = System::GetHomeFolderPath(&home);
    // Takes ownership before the result is checked, so that a buffer handed out along with a
    // failure is freed too.
    const std::unique_ptr<char[]> owned(home);
    return result == System::kFolderResultOk ? Core::CCharString(home) : Core::CCharString();
}

void AppendPluginFolder(Core::CCharString& list, const char* folder)
{
    // The separator goes in front of every folder but the first, so the list neither starts nor
    // ends with one.
    if (!list.IsEmpty())
        list.Append(std::string(1, kPluginFoldersSeparator).c_str());
    list.Append(folder);
}

} // namespace

Core::CCharString BuildDefaultVSTFolder()
{
    const char* variable = std::getenv(kVSTPathVariable);
    if (variable != nullptr && variable[0] != '\0')
    {
        // Works on a copy, as the environment's own text must not be changed. "/a/vst:/b/vst"
        // becomes "/a/vst;/b/vst"; these folders are not checked for existence, and the default
        // ones are not added.
        std::string folders(variable);
        for (char& c : folders)
        {
            if (c == ':')
                c = kPluginFoldersSeparator;
        }
        return Core::CCharString(folders.c_str());
    }
    Core::CCharString list;
    const Core::CCharString home = GetPluginHomeFolder();
    // Without a home folder only the system folders are tried.
    if (!home.IsEmpty())
    {
        for (const char* name : kHomeVSTFolders)
        {
            Core::CCharString folder(home);
            System::AppendPathComponent(folder, name);
            if (System::DirectoryExists(folder.c_str()))
                AppendPluginFolder(list, folder.c_str());
        }
    }
    for (const char* folder : kSystemVSTFolders)
    {
        if (System::DirectoryExists(folder))
            AppendPluginFolder(list, folder);
    }
    return list;
}

Core::CCharString BuildDefaultVST3Folder()
{
    Core::CCharString folder = GetPluginHomeFolder();
    // Stops here because appending to an empty path would yield a folder that lies under no home.
    if (folder.IsEmpty())
        return folder;
    System::AppendPathComponent(folder, kHomeVST3Folder);
    return folder;
}

const char* GetDefaultVSTFolder()
{
    // The language lets one thread build a local static while others wait, which is why any thread
    // may call. The text never changes afterwards, so the pointer can be kept while the process
    // runs.
    static const Core::CCharString folder = BuildDefaultVSTFolder();
    return folder.c_str();
}

const char* GetDefaultVST3Folder()
{
    static const Core::CCharString folder = BuildDefaultVST3Folder();
    return folder.c_str();
}

} // namespace Mirren::Audio::PluginHost
