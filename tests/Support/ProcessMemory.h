// The process's memory as Linux reports it, for the tests that prove a hostile input leaves it
// where it was: the growth of the peak resident size over a stretch of work, and a limit on the
// address space under which a large reservation fails as it would on a host short of memory.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

namespace Mirren::Testing
{

// A figure of /proc/self/status in KiB (VmRSS, VmHWM, VmSize); -1 when missing.
[[nodiscard]] inline long ReadProcessStatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
    {
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    }
    return -1;
}

// How far the peak resident size rose above the resident size at construction.
class CPeakResidentMeter
{
public:
    // Starts the peak over from the current resident size; IsStarted tells whether the system
    // let it.
    CPeakResidentMeter()
    {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        clear.flush();
        isStarted = clear.good();
        startKiB = ReadProcessStatusKiB("VmRSS");
    }

    [[nodiscard]] bool IsStarted() const { return isStarted && startKiB >= 0; }
    [[nodiscard]] long GetGrowthKiB() const { return ReadProcessStatusKiB("VmHWM") - startKiB; }

private:
    bool isStarted = false;
    long startKiB = -1;
};

// Limits the process's address space to its current size plus headroomBytes until destroyed.
// Sanitizers reserve terabytes of shadow memory, so under them it does nothing (IsActive false).
class CAddressSpaceLimit
{
public:
    explicit CAddressSpaceLimit(unsigned long headroomBytes)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        (void)headroomBytes;
#else
        const long sizeKiB = ReadProcessStatusKiB("VmSize");
        if (sizeKiB < 0 || getrlimit(RLIMIT_AS, &saved) != 0)
            return;
        rlimit limited = saved;
        limited.rlim_cur = static_cast<rlim_t>(sizeKiB) * 1024 + headroomBytes;
        if (saved.rlim_max != RLIM_INFINITY && limited.rlim_cur > saved.rlim_max)
            return;
        isActive = setrlimit(RLIMIT_AS, &limited) == 0;
#endif
    }
    CAddressSpaceLimit(const CAddressSpaceLimit&) = delete;
    CAddressSpaceLimit& operator=(const CAddressSpaceLimit&) = delete;
    ~CAddressSpaceLimit()
    {
        if (isActive)
            (void)setrlimit(RLIMIT_AS, &saved);
    }

    [[nodiscard]] bool IsActive() const { return isActive; }

private:
    rlimit saved = {};
    bool isActive = false;
};

} // namespace Mirren::Testing
