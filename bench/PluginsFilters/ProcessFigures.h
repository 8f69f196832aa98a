// The process's resident memory and thread count as the kernel reports them, read by the
// benchmarks that measure what idle instances cost the host.
#pragma once

#include <cstdio>

namespace BenchSupport
{

inline constexpr double kBytesPerMiB = 1024.0 * 1024.0;
inline constexpr double kBytesPerKiB = 1024.0;

// The process's resident memory in bytes and its thread count; zeros when they cannot be read.
struct CProcessFigures
{
    double residentBytes = 0.0;
    int threads = 0;
};

// Not RT: reads the kernel's status file of this process.
inline CProcessFigures ReadProcessFigures()
{
    CProcessFigures figures;
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return figures;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr)
    {
        long value = 0;
        if (std::sscanf(line, "VmRSS: %ld kB", &value) == 1)
            figures.residentBytes = static_cast<double>(value) * kBytesPerKiB;
        else if (std::sscanf(line, "Threads: %ld", &value) == 1)
            figures.threads = static_cast<int>(value);
    }
    std::fclose(status);
    return figures;
}

} // namespace BenchSupport
