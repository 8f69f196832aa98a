// Opens a file or folder with the desktop's associated program, runs a program on a file, shows
// a file in the file manager, or opens a web or mail link.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Mirren::System
{

// Starts a program without a shell: arguments[0] is the program (searched in PATH when it holds
// no '/'), each further element is passed as one argument, exactly as it is. True when the
// program was started.
using ShellLauncher = std::function<bool(const std::vector<std::string>& arguments)>;

// The program name with which callers ask to show a file in the file manager: no such program
// runs; the file's folder is opened instead.
constexpr const char* kFileManagerProgram = "explorer.exe";
// The desktop's opener of files, folders and links.
constexpr const char* kDesktopOpener = "xdg-open";

// The command for ShellOpen, empty when there is nothing to run:
// - program given: the program, with the file as its argument when a file is given;
// - program kFileManagerProgram with a file: the desktop opener on the file's folder;
// - no program: the desktop opener on the file.
// A file given inside double quotes loses them. The file always reaches the program as one path
// argument that begins with '/' or "./", so that neither a leading '-' (an option) nor a scheme
// ("https:") can make it mean anything but a path.
[[nodiscard]] std::vector<std::string> BuildShellOpenArguments(const char* file,
                                                               const char* program);

// Runs the command of BuildShellOpenArguments through launcher, or through the system's process
// spawning (no shell) when launcher is empty. False when there is nothing to run or the launch
// fails; whether the program then succeeds is not reported. Any thread may call this.
bool ShellOpen(const char* file, const char* program, const ShellLauncher& launcher = {});

// Called once, on a thread of its own, when a program started by ShellOpenWatched ended with a
// failure (a non-zero exit status or a signal).
using ShellOpenFailure = std::function<void()>;

// As ShellOpen, and where the system's process spawning starts the program, a thread of its own
// waits for it (whatever time it takes, so that no child is left unreaped) and calls onFailure
// when it fails. A launcher only tells whether it started the program: onFailure is then never
// called. Nor is it where the host reaps the child itself. Once a program is watched, the
// module holding this code stays loaded until the process exits, so that the thread never
// outlives its code. Any thread may call this.
bool ShellOpenWatched(const char* file, const char* program, ShellOpenFailure onFailure,
                      const ShellLauncher& launcher = {});

// The command for OpenUrl, empty when there is nothing to run: a text that begins with
// "http://", "https://" or "mailto:" (the scheme's letter case ignored) is a link and reaches
// the program unchanged as one argument, or the desktop opener when no program is given or the
// program is kFileManagerProgram (a link has no folder to show); any other text, an empty one
// included, is a path, with the command of BuildShellOpenArguments(text, program).
[[nodiscard]] std::vector<std::string> BuildOpenUrlArguments(const char* text,
                                                             const char* program = nullptr);

// Runs the command of BuildOpenUrlArguments(text) or BuildOpenUrlArguments(text, program) as
// ShellOpen runs its own. False when there is nothing to run or the launch fails. Any thread
// may call these.
bool OpenUrl(const char* text, const ShellLauncher& launcher = {});
bool OpenUrl(const char* text, const char* program, const ShellLauncher& launcher = {});

} // namespace Mirren::System
