// Running a program again under the real-time watch.
#include "tools/vst3-host/RealTimeWatch.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Corvex::VST3Host
{
namespace
{
constexpr const char* kWatchOption = "--rt-watch";
// Set in the run under the watch: a run that has it and still no watch failed to load it, and
// must not run itself again.
constexpr const char* kRunMarker = "CORVEX_TOOL_UNDER_RT_WATCH";
} // namespace

bool TakeWatchOption(int& argc, char** argv)
{
    int kept = 1;
    for (int index = 1; index < argc; ++index)
    {
        if (std::strcmp(argv[index], kWatchOption) != 0)
            argv[kept++] = argv[index];
    }
    const bool hasOption = kept != argc;
    argc = kept;
    argv[argc] = nullptr;
    return hasOption;
}

void ExecuteUnderWatch(char** argv, std::ostream& errors)
{
    const char* overridden = std::getenv("CORVEX_RT_WATCH_LIBRARY");
    const std::string library = overridden != nullptr ? overridden : CORVEX_RT_WATCH_LIBRARY;
    if (std::getenv(kRunMarker) != nullptr)
    {
        errors << "the real-time watch " << library << " did not load: see the loader's message\n";
        return;
    }
    if (access(library.c_str(), R_OK) != 0)
    {
        errors << "cannot find the real-time watch " << library
               << " (set CORVEX_RT_WATCH_LIBRARY to its path)\n";
        return;
    }
    const char* preloaded = std::getenv("LD_PRELOAD");
    const std::string preload =
        preloaded != nullptr && preloaded[0] != '\0' ? library + ":" + preloaded : library;
    // setenv copies; overwrite 0 keeps a strictness the user chose.
    if (setenv("LD_PRELOAD", preload.c_str(), 1) != 0 || setenv("RT_WATCH_STRICT", "1", 0) != 0 ||
        setenv(kRunMarker, "1", 1) != 0)
    {
        errors << "cannot set the environment of the real-time watch\n";
        return;
    }
    execv("/proc/self/exe", argv);
    errors << "cannot run the program again under the real-time watch: " << std::strerror(errno)
           << "\n";
}

} // namespace Corvex::VST3Host
