// What the real-time watch keeps while the process runs: each thread's span depth, the counts of
// violations and wakes, and the distinct call sites. Fixed storage and atomics only, since it is
// written from inside the calls it watches, on any number of threads at once.
#pragma once

#include "tools/rt-watch/RTWatch.h"

#include <atomic>
#include <cstdint>

namespace Corvex::RTWatch
{

// The frames kept of a call site, the watch's own frames left out.
constexpr int kMaxFrames = 8;
// Distinct call sites kept; recordings of further sites are counted, not kept.
constexpr int kMaxSites = 4096;

struct CThreadState
{
    // Open spans of the thread.
    int spanDepth;
    // Calls of the watch's own code under way: nothing is recorded inside them.
    int guardDepth;
    // The recording generation in which the thread last opened a span: a reset starts a new
    // one, in which every thread counts anew.
    unsigned markedGeneration;
};

// Initial-exec: reaching it never allocates, unlike the dynamic TLS model.
extern __thread CThreadState threadState __attribute__((tls_model("initial-exec")));

struct CSite
{
    // A hash of the call, its kind and its frames; 0 while the slot is free.
    std::atomic<uint64_t> key;
    // The fields below are written once, by the thread that took the slot, before this is set.
    std::atomic<bool> isReady;
    EKind kind;
    const char* call;
    int frameCount;
    void* frames[kMaxFrames];
    std::atomic<uint64_t> count;
};

// RT: true when the calling thread is inside a span and not inside the watch's own code.
inline bool IsRecording() noexcept
{
    return threadState.spanDepth > 0 && threadState.guardDepth == 0;
}

// RT: the watch's own code runs inside one of these, so that its calls are not recorded.
class CGuard
{
public:
    CGuard() noexcept { ++threadState.guardDepth; }
    ~CGuard() { --threadState.guardDepth; }
    CGuard(const CGuard&) = delete;
    CGuard& operator=(const CGuard&) = delete;
};

// RT: records one violation of kind by the function call, at the caller's call site. Only when
// IsRecording().
void Record(EKind kind, const char* call) noexcept;

// RT: records the violation when the calling thread is watched.
inline void RecordIfWatched(EKind kind, const char* call) noexcept
{
    if (IsRecording())
        Record(kind, call);
}

// RT: counts an allowed wake when the calling thread is watched.
void CountWakeIfWatched(EWake wake) noexcept;

void OpenSpan() noexcept;
void CloseSpan() noexcept;

// Not RT: remembers the address range of the watch's own code, whose frames the call sites
// leave out, and makes the first backtrace (which loads the unwinder and allocates).
void PrepareRecorder() noexcept;

uint64_t GetRecordedCount(int kind) noexcept;
uint64_t GetRecordedWakes(int wake) noexcept;
uint64_t GetSpanCount() noexcept;
uint64_t GetMarkingThreadCount() noexcept;
uint64_t GetDroppedSiteCount() noexcept;
// The site table: kMaxSites slots, some free (key 0) or not ready.
const CSite* GetSites() noexcept;

// Forgets every count and site. Only while no other thread records.
void ResetRecorder() noexcept;

} // namespace Corvex::RTWatch
