// The process's footprint from the kernel's status file.
#include "tools/vst3-host/ProcessFootprint.h"

#include <fstream>
#include <sstream>
#include <string>

namespace Corvex::VST3Host
{

std::optional<CProcessFootprint> ReadProcessFootprint()
{
    std::ifstream status("/proc/self/status");
    CProcessFootprint footprint;
    bool hasThreads = false;
    bool hasResident = false;
    std::string line;
    // Lines such as "Threads:\t9" and "VmRSS:\t   84123 kB".
    while (std::getline(status, line))
    {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key == "Threads:")
            hasThreads = static_cast<bool>(fields >> footprint.threads);
        else if (key == "VmRSS:")
            hasResident = static_cast<bool>(fields >> footprint.residentKb);
    }
    if (!hasThreads || !hasResident)
        return std::nullopt;
    return footprint;
}

} // namespace Corvex::VST3Host
