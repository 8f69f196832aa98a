// What an instance that nobody routes costs the host: the resident memory and the threads that
// one idle instance and sixteen of them add to the process, set up and processing as a host
// drives them, with where the memory of each instance after the first goes (aim: at most
// 12 MiB), and the time of an idle instance's short block, where waking threads that have
// nothing to do would show first.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/ProcessFigures.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using BenchSupport::CProcessFigures;
using BenchSupport::kBytesPerMiB;
using BenchSupport::ReadProcessFigures;
using WorstBlockBench::CHostedMixer;

constexpr int kBlock = 512;
constexpr int kShortBlock = 32;
constexpr double kRate = 48000.0;
// Blocks every instance processes before the figures are read, so that whatever the first
// blocks start is running.
constexpr int kWarmUpBlocks = 16;
// Blocks timed per case: a few seconds of audio at the long block.
constexpr int kMeasuredBlocks = 400;
// The stages of an instance's life that the breakdown separates.
enum EStage
{
    // The module's creation and initialisation: the mixer's filters and chains, their parameter
    // tables and texts, the plug-in core's model and the VST3 adapters.
    kStageMade,
    // Bus layouts, processing set-up and activation: the buffers sized for the block and rate
    // (delays, network, MIDI and recording queues).
    kStageSetUp,
    // The first blocks: whatever processing touches for the first time.
    kStageFirstBlocks,
    kStagesCount
};

constexpr std::array<const char*, kStagesCount> kStageNames = {
    "made (filters, parameter tables and texts, VST3 adapters)",
    "set up for processing (buffers for the block and rate)",
    "first blocks (pages processing touches first)"};

// What each instance added to the process, per stage: the resident memory and the allocator's
// bytes in use (which leaves out pages allocated but never written).
struct CStageFigures
{
    double residentBytes = 0.0;
    double heapBytes = 0.0;
};

// The allocator's bytes in use: small blocks and whole mappings.
double ReadHeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The memory that the instances after the first added, per stage and instance; the first is
// left out, since it also pays what the process makes once for every instance.
class CMemoryBreakdown
{
public:
    void Begin()
    {
        lastResident = ReadProcessFigures().residentBytes;
        lastHeap = ReadHeapBytes();
    }
    // Charges share of what the process gained since the last mark to stage: 0 for the first
    // instance's own stages, 1 for another's, the others' part of a stage they all went through.
    void Mark(EStage stage, double share)
    {
        const double resident = ReadProcessFigures().residentBytes;
        const double heap = ReadHeapBytes();
        stages[stage].residentBytes += (resident - lastResident) * share;
        stages[stage].heapBytes += (heap - lastHeap) * share;
        lastResident = resident;
        lastHeap = heap;
    }
    // Turns the sums into figures per instance after the first, of instances in all.
    void Divide(int instances)
    {
        for (CStageFigures& figures : stages)
        {
            figures.residentBytes /= instances - 1;
            figures.heapBytes /= instances - 1;
        }
    }
    [[nodiscard]] double GetResidentBytes() const
    {
        double total = 0.0;
        for (const CStageFigures& figures : stages)
            total += figures.residentBytes;
        return total;
    }
    void Print() const
    {
        std::printf("\nMemory per idle instance after the first (MiB resident, MiB of heap):\n");
        for (int stage = 0; stage < kStagesCount; ++stage)
            std::printf("  %-62s %7.2f %7.2f\n", kStageNames[static_cast<size_t>(stage)],
                        stages[static_cast<size_t>(stage)].residentBytes / kBytesPerMiB,
                        stages[static_cast<size_t>(stage)].heapBytes / kBytesPerMiB);
    }

private:
    std::array<CStageFigures, kStagesCount> stages{};
    double lastResident = 0.0;
    double lastHeap = 0.0;
};

// The aim: the resident memory each idle instance after the first adds.
constexpr double kAimPerInstanceMiB = 12.0;

// Instances made, started and run for the warm-up blocks, what each stage added charged to
// breakdown; false when one refused.
bool StartIdleInstances(std::vector<std::unique_ptr<CHostedMixer>>& mixers, int count,
                        int block, CMemoryBreakdown& breakdown)
{
    for (int index = 0; index < count; ++index)
    {
        // The first instance's figures include what the process makes once.
        const double counted = index == 0 ? 0.0 : 1.0;
        breakdown.Begin();
        mixers.push_back(std::make_unique<CHostedMixer>());
        if (!mixers.back()->Create())
            return false;
        breakdown.Mark(kStageMade, counted);
        if (!mixers.back()->Start(block, kRate))
            return false;
        breakdown.Mark(kStageSetUp, counted);
    }
    breakdown.Begin();
    int64_t position = 0;
    for (int warmUp = 0; warmUp < kWarmUpBlocks; ++warmUp, position += block)
        for (const auto& mixer : mixers)
        {
            mixer->Feed(block, position);
            mixer->GetProcessor().process(mixer->GetBlock());
        }
    // Every instance's first blocks run together: the others' part is theirs.
    breakdown.Mark(kStageFirstBlocks, static_cast<double>(count - 1) / count);
    return true;
}

// Counters: the process's resident memory (MiB) and threads with the instances running, and
// what the instances added to both since before the first was made. Each is best read from a
// run of its own (--benchmark_filter=IdleInstances/16/), since memory the allocator keeps after
// an earlier case is reused by the next.
void IdleInstances(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("idle-instances-bench");
    const int count = static_cast<int>(state.range(0));
    const CProcessFigures before = ReadProcessFigures();
    std::vector<std::unique_ptr<CHostedMixer>> mixers;
    CMemoryBreakdown breakdown;
    if (!StartIdleInstances(mixers, count, kBlock, breakdown))
    {
        state.SkipWithError("an instance refused to start");
        return;
    }
    const CProcessFigures running = ReadProcessFigures();
    int64_t position = kWarmUpBlocks * kBlock;
    for (auto _ : state)
    {
        for (const auto& mixer : mixers)
        {
            mixer->Feed(kBlock, position);
            mixer->GetProcessor().process(mixer->GetBlock());
        }
        position += kBlock;
    }
    state.counters["ProcessRSSMiB"] = running.residentBytes / kBytesPerMiB;
    state.counters["AddedRSSMiB"] = (running.residentBytes - before.residentBytes) / kBytesPerMiB;
    state.counters["ProcessThreads"] = running.threads;
    state.counters["AddedThreads"] = running.threads - before.threads;
    if (count < 2)
        return;
    breakdown.Divide(count);
    const double perInstanceMiB = breakdown.GetResidentBytes() / kBytesPerMiB;
    state.counters["PerInstanceRSSMiB"] = perInstanceMiB;
    breakdown.Print();
    std::printf("Resident memory per instance after the first: %.1f MiB; within %.0f MiB: %s\n\n",
                perInstanceMiB, kAimPerInstanceMiB,
                perInstanceMiB <= kAimPerInstanceMiB ? "yes" : "NO");
}

// A fixed count of iterations runs each case once, so that its figures are not those of a
// run that follows the library's trial runs.
BENCHMARK(IdleInstances)
    ->Arg(1)
    ->Arg(16)
    ->Iterations(kMeasuredBlocks)
    ->Unit(benchmark::kMicrosecond);

// One idle instance's 32-sample block: the mixer's fixed cost per block, which is all an idle
// instance's work.
void IdleShortBlock(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("idle-instances-bench");
    std::vector<std::unique_ptr<CHostedMixer>> mixers;
    CMemoryBreakdown breakdown;
    if (!StartIdleInstances(mixers, 1, kShortBlock, breakdown))
    {
        state.SkipWithError("the instance refused to start");
        return;
    }
    CHostedMixer& mixer = *mixers.front();
    int64_t position = kWarmUpBlocks * kShortBlock;
    for (auto _ : state)
    {
        mixer.Feed(kShortBlock, position);
        mixer.GetProcessor().process(mixer.GetBlock());
        position += kShortBlock;
    }
}

BENCHMARK(IdleShortBlock)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
