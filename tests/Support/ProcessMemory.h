// The process's memory as Linux reports it, for the tests that prove a hostile input leaves it
// where it was: the growth of the peak resident size over a stretch of work, and a limit on the
// address space under which a large reservation fails as it would on a host short of memory.
#pragma once

#include <sys/resource.h>

#include <fstream>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <atomic>
#include <cstddef>

// The sanitizer allocator's interface (GCC installs no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*allocated)(const volatile void* block, std::size_t size),
    void (*freed)(const volatile void* block));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* block);
#endif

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

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer keeps freed blocks in its quarantine, resident, so the resident size
// grows with everything a stretch of work ever allocated. Under it the meter follows the heap
// in use instead, through the allocator's hooks: the bytes allocated less those freed since
// the meter started, and their peak.
namespace ProcessMemoryDetail
{
inline std::atomic<bool> isMetering{false};
inline std::atomic<long long> heapGrowth{0};
inline std::atomic<long long> heapPeak{0};

inline void OnAllocated(const volatile void*, std::size_t size)
{
    if (!isMetering.load(std::memory_order_relaxed))
        return;
    const long long now = heapGrowth.fetch_add(static_cast<long long>(size)) +
                          static_cast<long long>(size);
    long long peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now))
    {
    }
}

inline void OnFreed(const volatile void* block)
{
    // Called before the block is given back, while its size is still known.
    if (isMetering.load(std::memory_order_relaxed))
        heapGrowth.fetch_sub(static_cast<long long>(
            __sanitizer_get_allocated_size(block)));
}
} // namespace ProcessMemoryDetail

// How far the heap in use rose above where it stood at construction. One meter at a time.
class CPeakResidentMeter
{
public:
    CPeakResidentMeter()
    {
        static const bool isInstalled =
            __sanitizer_install_malloc_and_free_hooks(&ProcessMemoryDetail::OnAllocated,
                                                      &ProcessMemoryDetail::OnFreed) != 0;
        isStarted = isInstalled;
        ProcessMemoryDetail::heapGrowth.store(0);
        ProcessMemoryDetail::heapPeak.store(0);
        ProcessMemoryDetail::isMetering.store(true);
    }
    CPeakResidentMeter(const CPeakResidentMeter&) = delete;
    CPeakResidentMeter& operator=(const CPeakResidentMeter&) = delete;
    ~CPeakResidentMeter() { ProcessMemoryDetail::isMetering.store(false); }

    [[nodiscard]] bool IsStarted() const { return isStarted; }
    [[nodiscard]] long GetGrowthKiB() const
    {
        return static_cast<long>(ProcessMemoryDetail::heapPeak.load() / 1024);
    }

private:
    bool isStarted = false;
};
#else
// How far the peak resident size rose above the resident size at construction, in the
// program's own memory.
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
    [[nodiscard]] long GetGrowthKiB() const
    {
        return (ReadProcessStatusKiB("VmHWM") - startKiB) / kResidentPerProgramByte;
    }

private:
    // The thread sanitizer keeps two bytes of shadow for each byte of memory the program
    // touches, resident beside it: a page the program fills costs three.
#if defined(__SANITIZE_THREAD__)
    static constexpr long kResidentPerProgramByte = 3;
#else
    static constexpr long kResidentPerProgramByte = 1;
#endif

    bool isStarted = false;
    long startKiB = -1;
};
#endif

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
