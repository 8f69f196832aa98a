// Shell opening without a shell: the path travels as one argument vector element, so no text in
// it is ever interpreted. The program is started through "setsid --fork", which returns at once
// and leaves the program to the system: a plug-in neither waits for the program nor leaves
// unreaped children in its host. A watched opening keeps the detacher until the program ends,
// and a thread of its own reaps it and tells of a failure.
#include "Mirren/System/ShellOpen.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/StringFunctions.h"
#include "Mirren/System/Path.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace Mirren::System
{

namespace
{

constexpr char kQuote = '"';
constexpr const char* kRelativePrefix = "./";
constexpr const char* kCurrentFolder = ".";
constexpr const char* kDetacher = "setsid";
constexpr const char* kDetacherForkOption = "--fork";
// The detacher then waits for the program and exits with its status.
constexpr const char* kDetacherWaitOption = "--wait";
constexpr const char* kEndOfOptions = "--";
// Used when PATH is unset, as the C library's own search does.
constexpr const char* kDefaultSearchPath = "/bin:/usr/bin";
// The first descriptor beyond standard input, output and error: none of the process's files or
// sockets is handed to the program.
constexpr int kFirstInheritedDescriptorToClose = 3;

// The file as the caller wrote it, without the enclosing double quotes that a caller may have
// added, '\' read as '/'.
std::string Unquote(const char* file)
{
    std::string text = ToSystemPath(file);
    if (text.empty() || text.front() != kQuote)
        return text;
    text.erase(0, 1);
    if (!text.empty() && text.back() == kQuote)
        text.pop_back();
    return text;
}

// Begins with '/' or "./": neither an option nor a link with a scheme.
std::string AsPathArgument(const std::string& path)
{
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    return kRelativePrefix + path;
}

std::string GetContainingFolder(const std::string& path)
{
    Core::CCharString normalized(path.c_str());
    NormalizePath(normalized);
    Core::CCharString folder;
    folder.Adopt(GetParentFolder(normalized));
    StripTrailingBackslashes(folder);
    return folder.IsEmpty() ? std::string(kCurrentFolder) : std::string(folder.c_str());
}

bool IsExecutableFile(const std::string& path)
{
    return access(path.c_str(), X_OK) == 0;
}

// The program as the system would find it: a name with '/' as it is, any other in PATH;
// "" when there is no such executable.
std::string FindProgram(const std::string& program)
{
    if (program.find(kPathSeparator) != std::string::npos)
        return IsExecutableFile(program) ? AsPathArgument(program) : std::string();
    const char* searchPath = std::getenv("PATH");
    const std::string folders = searchPath == nullptr ? kDefaultSearchPath : searchPath;
    size_t start = 0;
    while (start <= folders.size())
    {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry stands for the current folder.
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? std::string(kCurrentFolder) : folder) + "/";
        candidate += program;
        if (IsExecutableFile(candidate))
            return AsPathArgument(candidate);
        start = end + 1;
    }
    return std::string();
}

// Owns the spawn settings: the program starts with default signal handling, nothing blocked,
// and only the standard descriptors open, whatever the host did to its own process.
class CSpawnSettings
{
public:
    CSpawnSettings()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclosefrom_np(&actions, kFirstInheritedDescriptorToClose);
        posix_spawnattr_init(&attributes);
        sigset_t signals;
        sigemptyset(&signals);
        posix_spawnattr_setsigmask(&attributes, &signals);
        sigfillset(&signals);
        sigdelset(&signals, SIGKILL);
        sigdelset(&signals, SIGSTOP);
        posix_spawnattr_setsigdefault(&attributes, &signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    CSpawnSettings(const CSpawnSettings&) = delete;
    CSpawnSettings& operator=(const CSpawnSettings&) = delete;
    ~CSpawnSettings()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// The exit status of the child; the launch counts as a success where the host reaps every
// child itself and leaves nothing to wait for.
bool WaitForSuccess(pid_t child)
{
    int status = 0;
    pid_t result = 0;
    do
        result = waitpid(child, &status, 0);
    while (result < 0 && errno == EINTR);
    if (result < 0)
        return errno == ECHILD;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Starts the program under the detacher; with isWaited the detacher stays until the program
// ends, otherwise it exits as soon as it has forked. The detacher's id in child.
bool SpawnDetacher(const std::vector<std::string>& arguments, bool isWaited, pid_t& child)
{
    if (arguments.empty())
        return false;
    const std::string program = FindProgram(arguments[0]);
    if (program.empty())
        return false;
    std::vector<std::string> command = {kDetacher, kDetacherForkOption};
    if (isWaited)
        command.emplace_back(kDetacherWaitOption);
    command.emplace_back(kEndOfOptions);
    command.push_back(program);
    command.insert(command.end(), arguments.begin() + 1, arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const CSpawnSettings settings;
    return posix_spawnp(&child, kDetacher, &settings.actions, &settings.attributes, argv.data(),
                        environ) == 0;
}

// The detacher exits as soon as it has forked, so this wait is short.
bool SpawnDetached(const std::vector<std::string>& arguments)
{
    pid_t detacher = 0;
    return SpawnDetacher(arguments, false, detacher) && WaitForSuccess(detacher);
}

// A host may unload a plug-in while a program it watches still runs: the module that holds
// the watching thread's code is kept loaded for the rest of the process.
void KeepThisModuleLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(&KeepThisModuleLoaded), &info) == 0 ||
            info.dli_fname == nullptr)
            return;
        // Only a reference that is never released: the module is loaded already.
        static_cast<void>(dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE));
    });
}

bool SpawnWatched(const std::vector<std::string>& arguments, ShellOpenFailure onFailure)
{
    KeepThisModuleLoaded();
    pid_t detacher = 0;
    if (!SpawnDetacher(arguments, true, detacher))
        return false;
    try
    {
        std::thread([detacher, onFailure = std::move(onFailure)] {
            if (!WaitForSuccess(detacher) && onFailure)
                onFailure();
        }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to watch it: the program runs unwatched.
    }
    return true;
}

// The schemes OpenUrl hands to the desktop opener as links, in lower case.
constexpr const char* kLinkSchemes[] = {"http://", "https://", "mailto:"};

bool HasLinkScheme(const char* text)
{
    for (const char* scheme : kLinkSchemes)
    {
        size_t index = 0;
        while (scheme[index] != '\0' && text[index] != '\0' &&
               std::tolower(static_cast<unsigned char>(text[index])) == scheme[index])
            ++index;
        if (scheme[index] == '\0')
            return true;
    }
    return false;
}

bool LaunchShellCommand(const std::vector<std::string>& arguments, const ShellLauncher& launcher)
{
    if (arguments.empty())
        return false;
    return launcher ? launcher(arguments) : SpawnDetached(arguments);
}

} // namespace

std::vector<std::string> BuildShellOpenArguments(const char* file, const char* program)
{
    const std::string path = Unquote(file);
    if (!Core::IsNullOrEmpty(program))
    {
        if (!path.empty() && Core::StringEquals(program, kFileManagerProgram))
            return {kDesktopOpener, AsPathArgument(GetContainingFolder(path))};
        std::vector<std::string> arguments = {program};
        if (!path.empty())
            arguments.push_back(AsPathArgument(path));
        return arguments;
    }
    if (path.empty())
        return {};
    return {kDesktopOpener, AsPathArgument(path)};
}

bool ShellOpen(const char* file, const char* program, const ShellLauncher& launcher)
{
    return LaunchShellCommand(BuildShellOpenArguments(file, program), launcher);
}

bool ShellOpenWatched(const char* file, const char* program, ShellOpenFailure onFailure,
                      const ShellLauncher& launcher)
{
    const std::vector<std::string> arguments = BuildShellOpenArguments(file, program);
    if (arguments.empty())
        return false;
    return launcher ? launcher(arguments) : SpawnWatched(arguments, std::move(onFailure));
}

std::vector<std::string> BuildOpenUrlArguments(const char* text, const char* program)
{
    if (Core::IsNullOrEmpty(text) || !HasLinkScheme(text))
        return BuildShellOpenArguments(text, program);
    if (Core::IsNullOrEmpty(program) || Core::StringEquals(program, kFileManagerProgram))
        return {kDesktopOpener, text};
    return {program, text};
}

bool OpenUrl(const char* text, const ShellLauncher& launcher)
{
    return OpenUrl(text, nullptr, launcher);
}

bool OpenUrl(const char* text, const char* program, const ShellLauncher& launcher)
{
    return LaunchShellCommand(BuildOpenUrlArguments(text, program), launcher);
}

} // namespace Mirren::System
