// What an instance that nobody routes costs the host: the resident memory and the threads that
// one idle instance and sixteen of them add to the process, set up and processing as a host
// drives them, and the time of an idle instance's short block, where waking threads that have
// nothing to do would show first.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

using WorstBlockBench::CHostedMixer;

constexpr int kBlock = 512;
constexpr int kShortBlock = 32;
constexpr double kRate = 48000.0;
// Blocks every instance processes before the figures are read, so that whatever the first
// blocks start is running.
constexpr int kWarmUpBlocks = 16;
// Blocks timed per case: a few seconds of audio at the long block.
constexpr int kMeasuredBlocks = 400;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr double kBytesPerKiB = 1024.0;

// The process's resident memory in bytes and its thread count, from the kernel's status file;
// zeros when it cannot be read.
struct CProcessFigures
{
    double residentBytes = 0.0;
    int threads = 0;
};

CProcessFigures ReadProcessFigures()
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

// Instances made, started and run for the warm-up blocks; false when one refused.
bool StartIdleInstances(std::vector<std::unique_ptr<CHostedMixer>>& mixers, int count,
                        int block)
{
    for (int index = 0; index < count; ++index)
    {
        mixers.push_back(std::make_unique<CHostedMixer>());
        if (!mixers.back()->Create() || !mixers.back()->Start(block, kRate))
            return false;
    }
    int64_t position = 0;
    for (int warmUp = 0; warmUp < kWarmUpBlocks; ++warmUp, position += block)
        for (const auto& mixer : mixers)
        {
            mixer->Feed(block, position);
            mixer->GetProcessor().process(mixer->GetBlock());
        }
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
    if (!StartIdleInstances(mixers, count, kBlock))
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
    if (!StartIdleInstances(mixers, 1, kShortBlock))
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
