// Whether one core carries a session's worth of the product: 32 instances, each with 8 strips, 8
// busses and the aux at work (the network switched off), driven through their VST3 processors as
// the offline host drives one, one block each per iteration, at 512 and at 64 samples. The
// figures are the time of those 32 blocks as a share of the block's period at 48 kHz: below 1
// the core keeps up. ShareOfPeriod counts wall time, CpuShareOfPeriod the processing thread's
// own CPU time, which other programs on a busy machine do not inflate. InstancesAtOnce runs 2, 8
// and 32 instances at 64 samples and prints the CPU time per instance and block: how much of an
// instance's block is its state coming back into the caches after the other instances' blocks.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "PluginsFilters/NetMixer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
#include <span>
#include <string>

namespace
{

using PluginsFilters::CNetMixer;
using WorstBlockBench::CHostedMixer;

constexpr int kInstances = 32;
constexpr double kRate = 48000.0;

[[nodiscard]] double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct CLoopSeconds
{
    double cpu = -1.0;
    double wall = 0.0;
};

// The blocks of the first count instances, one after another per iteration: the seconds the loop
// took (cpu negative after an error).
CLoopSeconds RunInstances(benchmark::State& state, int block, int count)
{
    BenchSupport::UseTemporaryDocuments("instances-bench");
    std::array<CHostedMixer, kInstances> all;
    const std::span<CHostedMixer> mixers(all.data(), static_cast<size_t>(count));
    for (CHostedMixer& mixer : mixers)
    {
        if (!mixer.Create() || !mixer.Start(block, kRate) ||
            !mixer.Set(CNetMixer::kInputsParam, CNetMixer::kStripsCount) ||
            !mixer.Set(CNetMixer::kBussesParam, CNetMixer::kNetworkBussesCount + 1) ||
            !mixer.Set(CNetMixer::kAuxParam, 1.0))
        {
            state.SkipWithError("an instance refused to start");
            return {};
        }
    }
    int64_t position = 0;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = ThreadCpuSeconds();
    for (auto _ : state)
    {
        for (CHostedMixer& mixer : mixers)
        {
            mixer.Feed(block, position);
            mixer.GetProcessor().process(mixer.GetBlock());
        }
        position += block;
    }
    const double cpu = ThreadCpuSeconds() - cpuStart;
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {cpu, wall.count()};
}

void ThirtyTwoInstances(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const double blockPeriodSeconds = block / kRate;
    const CLoopSeconds seconds = RunInstances(state, block, kInstances);
    if (seconds.cpu < 0.0)
        return;
    // The time of one iteration's 32 blocks over the period they stand for.
    state.counters["ShareOfPeriod"] = benchmark::Counter(seconds.wall / blockPeriodSeconds,
                                                         benchmark::Counter::kAvgIterations);
    state.counters["CpuShareOfPeriod"] =
        benchmark::Counter(seconds.cpu / blockPeriodSeconds, benchmark::Counter::kAvgIterations);
}

void InstancesAtOnce(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    const CLoopSeconds seconds = RunInstances(state, block, count);
    if (seconds.cpu < 0.0)
        return;
    state.counters["CpuMicrosecondsPerInstanceBlock"] = benchmark::Counter(
        seconds.cpu * 1e6 / count, benchmark::Counter::kAvgIterations);
}

BENCHMARK(ThirtyTwoInstances)->Arg(512)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(InstancesAtOnce)
    ->Args({64, 2})
    ->Args({64, 8})
    ->Args({64, kInstances})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
