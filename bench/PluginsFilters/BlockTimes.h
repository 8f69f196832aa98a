// The block times of the worst-block run: one timed call with what the calling thread did during
// it (allocations, frees, waits, preemptions, page faults, processor time), and the summary of a
// series of them as ratios to its median block, per phase of the run.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace WorstBlockBench
{

using Clock = std::chrono::steady_clock;

// One call as the calling thread saw it.
struct CBlockRecord
{
    int64_t ns = 0;
    // When the call began, from the start of the run.
    int64_t startNs = 0;
    // The thread's own processor time. The hypervisor of a virtual machine can hold the
    // processor without the guest knowing: the time then counts as the thread's own.
    int64_t cpuNs = 0;
    int32_t allocations = 0;
    int32_t frees = 0;
    // Voluntary context switches (the thread blocked), involuntary ones (it was preempted) and
    // page faults (memory touched for the first time, or given back and touched again).
    int32_t waits = 0;
    int32_t preemptions = 0;
    int32_t pageFaults = 0;
    int32_t phase = 0;
    // The host's main thread was saving a state when the call began or ended.
    bool duringSave = false;
};

[[nodiscard]] inline int64_t ThreadCpuNs() noexcept
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return int64_t{time.tv_sec} * 1000000000 + time.tv_nsec;
}

// RT apart from the two usage reads, which the timed span leaves out: one call of work, timed
// on the steady clock. counter counts the calling thread's allocations and frees.
template<class TWork, class TCounter>
void TimeCall(TWork&& work, const TCounter& counter, Clock::time_point runStart, int phase,
              const std::atomic<bool>& isSaving, CBlockRecord& record)
{
    rusage before{};
    rusage after{};
    getrusage(RUSAGE_THREAD, &before);
    const int allocations = counter.GetAllocationsCount();
    const int frees = counter.GetFreesCount();
    const bool wasSaving = isSaving.load();
    const int64_t cpuStart = ThreadCpuNs();
    const Clock::time_point start = Clock::now();
    work();
    const Clock::time_point end = Clock::now();
    record.cpuNs = ThreadCpuNs() - cpuStart;
    record.duringSave = wasSaving || isSaving.load();
    getrusage(RUSAGE_THREAD, &after);
    record.ns = std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    record.startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start - runStart).count();
    record.allocations = counter.GetAllocationsCount() - allocations;
    record.frees = counter.GetFreesCount() - frees;
    record.waits = static_cast<int32_t>(after.ru_nvcsw - before.ru_nvcsw);
    record.preemptions = static_cast<int32_t>(after.ru_nivcsw - before.ru_nivcsw);
    record.pageFaults = static_cast<int32_t>(after.ru_minflt + after.ru_majflt - before.ru_minflt -
                                             before.ru_majflt);
    record.phase = phase;
}

// RT: the median time of records[0, count), through scratch, which holds at least count.
[[nodiscard]] inline int64_t MedianNs(const std::vector<CBlockRecord>& records, size_t count,
                                      std::vector<int64_t>& scratch) noexcept
{
    count = std::min({count, records.size(), scratch.size()});
    if (count == 0)
        return 0;
    for (size_t index = 0; index < count; ++index)
        scratch[index] = records[index].ns;
    const auto middle = scratch.begin() + static_cast<ptrdiff_t>(count / 2);
    std::nth_element(scratch.begin(), middle, scratch.begin() + static_cast<ptrdiff_t>(count));
    return *middle;
}

struct CSeriesSummary
{
    double medianUs = 0.0;
    double percentileRatio = 0.0;
    double maxRatio = 0.0;
    int blocks = 0;
    int overAim = 0;
    int overAimDuringSave = 0;
    int blocksDuringSave = 0;
    // Every phase's, the unmeasured first one included.
    std::vector<double> phaseMaxRatio;
    std::vector<int> phaseOverAim;
    int64_t allocations = 0;
    int64_t frees = 0;
    // The slowest measured blocks, slowest first.
    std::vector<CBlockRecord> slowest;
};

// The blocks of every phase but the first (which makes the connections) as ratios to their
// median: the percentile, the maximum, the blocks beyond aim times the median, in all and per
// phase, and the slowestCount slowest blocks; allocations and frees over every block.
[[nodiscard]] inline CSeriesSummary Summarize(const std::vector<CBlockRecord>& records,
                                              int phasesCount, double percentile, double aim,
                                              size_t slowestCount)
{
    CSeriesSummary summary;
    summary.phaseMaxRatio.assign(static_cast<size_t>(phasesCount), 0.0);
    summary.phaseOverAim.assign(static_cast<size_t>(phasesCount), 0);
    std::vector<CBlockRecord> measured;
    for (const CBlockRecord& record : records)
    {
        summary.allocations += record.allocations;
        summary.frees += record.frees;
        if (record.phase > 0)
            measured.push_back(record);
    }
    if (measured.empty())
        return summary;
    std::vector<int64_t> times;
    for (const CBlockRecord& record : measured)
        times.push_back(record.ns);
    std::sort(times.begin(), times.end());
    const double median = static_cast<double>(std::max<int64_t>(times[times.size() / 2], 1));
    const auto percentileIndex =
        static_cast<size_t>(percentile * static_cast<double>(times.size() - 1) + 0.5);
    summary.medianUs = median / 1000.0;
    summary.percentileRatio = static_cast<double>(times[percentileIndex]) / median;
    summary.maxRatio = static_cast<double>(times.back()) / median;
    summary.blocks = static_cast<int>(measured.size());
    for (const CBlockRecord& record : records)
    {
        const double ratio = static_cast<double>(record.ns) / median;
        const auto phase = static_cast<size_t>(record.phase);
        const bool isOver = ratio > aim;
        summary.phaseMaxRatio[phase] = std::max(summary.phaseMaxRatio[phase], ratio);
        summary.phaseOverAim[phase] += isOver ? 1 : 0;
        if (record.phase == 0)
            continue;
        summary.overAim += isOver ? 1 : 0;
        summary.overAimDuringSave += isOver && record.duringSave ? 1 : 0;
        summary.blocksDuringSave += record.duringSave ? 1 : 0;
    }
    const size_t listed = std::min(slowestCount, measured.size());
    std::partial_sort(measured.begin(), measured.begin() + static_cast<ptrdiff_t>(listed),
                      measured.end(),
                      [](const CBlockRecord& a, const CBlockRecord& b) { return a.ns > b.ns; });
    summary.slowest.assign(measured.begin(), measured.begin() + static_cast<ptrdiff_t>(listed));
    return summary;
}

} // namespace WorstBlockBench
