// Marks the spans of a thread that must be real-time safe, for the real-time watch library
// (libcorvex-rt-watch.so, loaded with LD_PRELOAD). Header only: code that marks links nothing,
// and without the library loaded a mark costs a load and a branch.
//
// Inside a marked span the watch records allocations and frees, lock, condition, semaphore and
// futex waits that had to wait, sleeps and blocking I/O, each with its call site, and reports
// them when the process exits (see the README's offline-host section for its environment).
#pragma once

#include <dlfcn.h>

#include <cstdint>

namespace Corvex::RTWatch
{

// What the watch records inside a span. The numbers are those of the library's C entry points.
enum class EKind : int
{
    Allocation,
    Deallocation,
    LockWait,
    ConditionWait,
    SemaphoreWait,
    FutexWait,
    Sleep,
    InputOutput,
    Count
};

// Wakes: allowed inside a span (none of them can block), counted apart.
enum class EWake : int
{
    SemaphorePost,
    ConditionSignal,
    EventWrite,
    FutexWake,
    Count
};

// The total over every kind, for GetViolationCount.
constexpr int kAllKinds = -1;

namespace Detail
{
// The library's C entry points, looked up once in the process's global scope.
struct CEntryPoints
{
    void (*begin)() = nullptr;
    void (*end)() = nullptr;
    uint64_t (*count)(int) = nullptr;
    uint64_t (*wakeCount)(int) = nullptr;
    uint64_t (*report)(int) = nullptr;
    void (*reset)() = nullptr;
};

inline CEntryPoints LookUpEntryPoints() noexcept
{
    CEntryPoints found;
    found.begin = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_begin"));
    found.end = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_end"));
    found.count = reinterpret_cast<uint64_t (*)(int)>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_count"));
    found.wakeCount =
        reinterpret_cast<uint64_t (*)(int)>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_wakes"));
    found.report =
        reinterpret_cast<uint64_t (*)(int)>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_report"));
    found.reset = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "corvex_rt_watch_reset"));
    return found.begin != nullptr && found.end != nullptr ? found : CEntryPoints();
}

// Not RT on its first call (dlsym), which every mark makes before its span begins; later calls
// read the looked-up addresses.
inline const CEntryPoints& GetEntryPoints() noexcept
{
    static const CEntryPoints entryPoints = LookUpEntryPoints();
    return entryPoints;
}
} // namespace Detail

// True when the watch library is loaded in this process.
inline bool IsWatching() noexcept
{
    return Detail::GetEntryPoints().begin != nullptr;
}

// RT: opens a watched span on the calling thread; spans nest, and the thread is watched until
// the outermost one ends. A no-op without the library.
inline void BeginSpan() noexcept
{
    if (auto begin = Detail::GetEntryPoints().begin)
        begin();
}

// RT: closes the innermost span of the calling thread; one more end than begins is ignored.
inline void EndSpan() noexcept
{
    if (auto end = Detail::GetEntryPoints().end)
        end();
}

// RT: a watched span over a scope.
class CWatchedSpan
{
public:
    CWatchedSpan() noexcept { BeginSpan(); }
    ~CWatchedSpan() { EndSpan(); }
    CWatchedSpan(const CWatchedSpan&) = delete;
    CWatchedSpan& operator=(const CWatchedSpan&) = delete;
};

// What was recorded so far in the process: the violations of one kind, or with kAllKinds of
// every kind. 0 without the library.
inline uint64_t GetViolationCount(int kind = kAllKinds) noexcept
{
    auto count = Detail::GetEntryPoints().count;
    return count != nullptr ? count(kind) : 0;
}

inline uint64_t GetViolationCount(EKind kind) noexcept
{
    return GetViolationCount(static_cast<int>(kind));
}

// The allowed wakes of one kind made inside spans so far. 0 without the library.
inline uint64_t GetWakeCount(EWake wake) noexcept
{
    auto wakeCount = Detail::GetEntryPoints().wakeCount;
    return wakeCount != nullptr ? wakeCount(static_cast<int>(wake)) : 0;
}

// Not RT: writes the report of what was recorded so far, call sites symbolised, to the file
// descriptor fd. Returns the total of violations; 0 without the library, which writes nothing.
inline uint64_t WriteReport(int fd) noexcept
{
    auto report = Detail::GetEntryPoints().report;
    return report != nullptr ? report(fd) : 0;
}

// Not RT: forgets everything recorded so far, for tests that look at one case at a time. Call
// it while no other thread records.
inline void Reset() noexcept
{
    if (auto reset = Detail::GetEntryPoints().reset)
        reset();
}

} // namespace Corvex::RTWatch
