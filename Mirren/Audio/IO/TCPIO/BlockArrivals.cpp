// The arrival records of a receive buffer's newest blocks, and the fill a start keeps by them.
#include "Mirren/Audio/IO/TCPIO/BlockArrivals.h"

#include "Mirren/System/PerformanceCounter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Mirren::Audio::IO::TCPIO
{

namespace
{

// A block that came within a pull's length and this long before the newest counts as come with
// it: the threads that carry blocks run a little late and catch up. No more, or the start plays
// those blocks later than the latency shown.
constexpr double kArrivalGraceSeconds = 0.003;

} // namespace

void CBlockArrivals::Note(int64_t end, int lateSamples) noexcept
{
    const uint64_t count = recordCount.load(std::memory_order_relaxed);
    CRecord& record = records[count % kRecords];
    record.end.store(end, std::memory_order_relaxed);
    record.arrivalCount.store(System::GetSystemPerformanceCounter().GetCount(),
                              std::memory_order_relaxed);
    record.lateSamples.store(std::max(lateSamples, 0), std::memory_order_relaxed);
    recordCount.store(count + 1, std::memory_order_release);
}

void CBlockArrivals::Rebase(int riseSamples) noexcept
{
    for (CRecord& record : records)
    {
        const int64_t late = record.lateSamples.load(std::memory_order_relaxed);
        record.lateSamples.store(
            static_cast<int>(std::clamp<int64_t>(late - riseSamples, 0,
                                                 std::numeric_limits<int>::max())),
            std::memory_order_relaxed);
    }
}

int CBlockArrivals::GetNewestLate(int64_t write) const noexcept
{
    if (firstStartLate < 0)
        return 0;
    const uint64_t noted = recordCount.load(std::memory_order_acquire);
    for (uint64_t index = noted; index > 0 && noted - index < kRecords; --index)
    {
        const CRecord& record = records[(index - 1) % kRecords];
        if (record.end.load(std::memory_order_relaxed) <= write)
            return std::max(record.lateSamples.load(std::memory_order_relaxed) - firstStartLate, 0);
    }
    return 0;
}

int CBlockArrivals::GetPlayableFill(int64_t write, int target, int count,
                                    double sampleRate) noexcept
{
    if (sampleRate <= 0.0)
        return target;
    const double countsPerSample = System::kPerformanceCountsPerSecond / sampleRate;
    int64_t kept = target;
    // Times count from the newest block's arrival, not from this pull: a consumer held up on a
    // busy machine plays its blocks back to back afterwards and loses none of that time.
    int64_t newest = -1;
    const uint64_t noted = recordCount.load(std::memory_order_acquire);
    if (firstStartLate < 0 && noted > 0)
    {
        // What a busy machine's threads run late by (two blocks and the grace), no more: a new
        // connection still in its slow start brings its blocks later than its first, and a start
        // that took that for the stream's lag would play so much later than it, until the
        // catch-up's excess was brought down again.
        const auto threadsLate = static_cast<int>(
            2 * count + std::lround(kArrivalGraceSeconds * sampleRate));
        firstStartLate = std::min(
            records[(noted - 1) % kRecords].lateSamples.load(std::memory_order_relaxed),
            threadsLate);
    }
    const int baseline = std::max(firstStartLate, 0);
    // From the newest block back, while the blocks lie in what would be kept: a sample of a
    // block plays as late as the block came, plus how long before the newest it came, plus its
    // place after the first sample kept; a block that would play later than the target's lag
    // is cut off with everything before it.
    for (uint64_t index = noted; index > 0 && noted - index < kRecords; --index)
    {
        const CRecord& record = records[(index - 1) % kRecords];
        const int64_t end = record.end.load(std::memory_order_relaxed);
        if (end > write)
            continue;
        if (end <= write - kept)
            break;
        const int64_t arrival = record.arrivalCount.load(std::memory_order_relaxed);
        if (newest < 0)
            newest = arrival;
        const double cameAgo =
            std::max(static_cast<double>(newest - arrival) / countsPerSample -
                         (count + kArrivalGraceSeconds * sampleRate),
                     0.0);
        const double late =
            std::max(record.lateSamples.load(std::memory_order_relaxed) - baseline, 0);
        const double bound = target - late - cameAgo + static_cast<double>(write - end);
        if (bound < static_cast<double>(kept))
            kept = std::max(static_cast<int64_t>(std::lround(bound)), write - end);
    }
    return static_cast<int>(std::clamp<int64_t>(kept, 0, target));
}

} // namespace Mirren::Audio::IO::TCPIO
