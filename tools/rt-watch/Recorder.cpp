// The watch's recording: span depths, counts and the lock-free table of call sites.
#include "tools/rt-watch/Recorder.h"

#include "tools/rt-watch/ObjectRange.h"

#include <execinfo.h>

#include <cstring>

namespace Corvex::RTWatch
{

// Counts what a watched thread does and keeps the distinct call sites in a fixed table that
// threads share without locks. OpenSpan and CloseSpan move the thread's depth, which decides
// through IsRecording whether a call is recorded; Record then counts the kind, takes a backtrace
// and finds or claims a slot by hash. PrepareRecorder has to run before the first Record, or the
// watch's own frames are not recognised and stay in the call sites. The report reads the totals
// and the table through the getters.
__thread CThreadState threadState __attribute__((tls_model("initial-exec"))) = {0, 0, 0};

namespace
{
// Frames taken by backtrace: the watch's own (the record call and the replaced function) and
// the kept ones.
constexpr int kCapturedFrames = kMaxFrames + 6;
constexpr int kKindCount = static_cast<int>(EKind::Count);
constexpr int kWakeCount = static_cast<int>(EWake::Count);
// A key is never 0, which marks a free slot.
constexpr uint64_t kFreeKey = 0;

std::atomic<uint64_t> kindCounts[kKindCount];
std::atomic<uint64_t> wakeCounts[kWakeCount];
std::atomic<uint64_t> spanCount{0};
std::atomic<uint64_t> markingThreadCount{0};
std::atomic<uint64_t> droppedSiteCount{0};
// Starts at 1, so that a thread's state of 0 means it never marked.
std::atomic<unsigned> generation{1};
// Static storage starts zeroed, so the slots begin free and not ready.
CSite sites[kMaxSites];

// The watch's own code, whose frames lead every backtrace.
CAddressRange ownCode;

// FNV-1a over the words of the site.
uint64_t Mix(uint64_t hash, uint64_t word) noexcept
{
    constexpr uint64_t kPrime = 1099511628211ull;
    for (int byte = 0; byte < 8; ++byte)
        hash = (hash ^ ((word >> (8 * byte)) & 0xff)) * kPrime;
    return hash;
}

uint64_t KeyOf(EKind kind, const char* call, void* const* frames, int frameCount) noexcept
{
    constexpr uint64_t kOffsetBasis = 14695981039346656037ull;
    uint64_t hash = Mix(kOffsetBasis, static_cast<uint64_t>(kind));
    // The pointer is hashed, not the text, so equal names at different addresses make different
    // sites.
    hash = Mix(hash, reinterpret_cast<uintptr_t>(call));
    for (int index = 0; index < frameCount; ++index)
        hash = Mix(hash, reinterpret_cast<uintptr_t>(frames[index]));
    return hash == kFreeKey ? 1 : hash;
}

// Finds the site of key or takes a free slot for it; null when the table is full.
CSite* FindSite(uint64_t key, bool& isNew) noexcept
{
    isNew = false;
    for (int probe = 0; probe < kMaxSites; ++probe)
    {
        // Linear probing that wraps: a key with remainder 4095 tries slot 4095, then 0, then 1.
        CSite& site = sites[(key + static_cast<uint64_t>(probe)) % kMaxSites];
        uint64_t existing = site.key.load(std::memory_order_acquire);
        // When another thread takes the slot first, the failed exchange loads that thread's key
        // into existing, so the test below still finds a slot just taken for the same site.
        if (existing == kFreeKey &&
            site.key.compare_exchange_strong(existing, key, std::memory_order_acq_rel))
        {
            isNew = true;
            return &site;
        }
        if (existing == key)
            return &site;
    }
    return nullptr;
}
} // namespace

void Record(EKind kind, const char* call) noexcept
{
    CGuard guard;
    // Counted before the table is searched, so the totals include recordings that find no slot.
    kindCounts[static_cast<int>(kind)].fetch_add(1, std::memory_order_relaxed);
    void* captured[kCapturedFrames];
    const int capturedCount = backtrace(captured, kCapturedFrames);
    // The call site starts after the watch's last frame: a sanitizer's interceptor of
    // backtrace may come first.
    int first = 0;
    for (int index = 0; index < capturedCount; ++index)
    {
        // With own frames at 1 and 2 behind an interceptor at 0, first ends at 3.
        if (ownCode.Contains(captured[index]))
            first = index + 1;
    }
    const int frameCount = capturedCount - first < kMaxFrames ? capturedCount - first : kMaxFrames;
    const uint64_t key = KeyOf(kind, call, captured + first, frameCount);
    bool isNew = false;
    CSite* site = FindSite(key, isNew);
    if (site == nullptr)
    {
        droppedSiteCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (isNew)
    {
        site->kind = kind;
        site->call = call;
        site->frameCount = frameCount;
        std::memcpy(site->frames, captured + first,
                    sizeof(void*) * static_cast<size_t>(frameCount));
        // Release pairs with the acquire in ReadySites: a reader that sees true also sees the
        // fields above.
        site->isReady.store(true, std::memory_order_release);
    }
    // Also reached by threads that found the site while its fields are still being written, so
    // count may be above 0 before isReady is set.
    site->count.fetch_add(1, std::memory_order_relaxed);
}

void CountWakeIfWatched(EWake wake) noexcept
{
    if (IsRecording())
        wakeCounts[static_cast<int>(wake)].fetch_add(1, std::memory_order_relaxed);
}

void OpenSpan() noexcept
{
    const unsigned current = generation.load(std::memory_order_relaxed);
    if (threadState.markedGeneration != current)
    {
        threadState.markedGeneration = current;
        markingThreadCount.fetch_add(1, std::memory_order_relaxed);
    }
    // Begin, begin, end, end adds one span, as only the step from depth 0 counts.
    if (threadState.spanDepth++ == 0)
        spanCount.fetch_add(1, std::memory_order_relaxed);
}

void CloseSpan() noexcept
{
    if (threadState.spanDepth > 0)
        --threadState.spanDepth;
}

void PrepareRecorder() noexcept
{
    CGuard guard;
    // Its own address serves as a sample of the watch's code.
    ownCode = FindObjectRange(reinterpret_cast<void*>(&PrepareRecorder));
    void* frames[kCapturedFrames];
    backtrace(frames, kCapturedFrames);
}

uint64_t GetRecordedCount(int kind) noexcept
{
    if (kind >= 0 && kind < kKindCount)
        return kindCounts[kind].load(std::memory_order_relaxed);
    if (kind != kAllKinds)
        return 0;
    uint64_t total = 0;
    for (const auto& count : kindCounts)
        total += count.load(std::memory_order_relaxed);
    return total;
}

uint64_t GetRecordedWakes(int wake) noexcept
{
    return wake >= 0 && wake < kWakeCount ? wakeCounts[wake].load(std::memory_order_relaxed) : 0;
}

uint64_t GetSpanCount() noexcept
{
    return spanCount.load(std::memory_order_relaxed);
}

uint64_t GetMarkingThreadCount() noexcept
{
    return markingThreadCount.load(std::memory_order_relaxed);
}

uint64_t GetDroppedSiteCount() noexcept
{
    return droppedSiteCount.load(std::memory_order_relaxed);
}

const CSite* GetSites() noexcept
{
    return sites;
}

void ResetRecorder() noexcept
{
    for (auto& count : kindCounts)
        count.store(0, std::memory_order_relaxed);
    for (auto& count : wakeCounts)
        count.store(0, std::memory_order_relaxed);
    spanCount.store(0, std::memory_order_relaxed);
    markingThreadCount.store(0, std::memory_order_relaxed);
    // Makes markedGeneration stale in the threads, so a thread's next OpenSpan counts it again.
    generation.fetch_add(1, std::memory_order_relaxed);
    droppedSiteCount.store(0, std::memory_order_relaxed);
    for (CSite& site : sites)
    {
        site.isReady.store(false, std::memory_order_relaxed);
        site.count.store(0, std::memory_order_relaxed);
        // Freed last and with release, so a thread that sees the free key also sees the cleared
        // flag and count.
        site.key.store(kFreeKey, std::memory_order_release);
    }
}

} // namespace Corvex::RTWatch
