// Whether one core carries a session's worth of the product: 32 instances, each with 8 strips, 8
// busses and the aux at work (the network switched off), driven through their VST3 processors as
// the offline host drives one, one block each per iteration, at 512 and at 64 samples. The
// figures are the time of those 32 blocks as a share of the block's period at 48 kHz: below 1
// the core keeps up. ShareOfPeriod counts wall time, CpuShareOfPeriod the processing thread's
// own CPU time, which other programs on a busy machine do not inflate.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "PluginsFilters/NetMixer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <ctime>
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

void ThirtyTwoInstances(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const double blockPeriodSeconds = block / kRate;
    BenchSupport::UseTemporaryDocuments("instances-bench");
    std::array<CHostedMixer, kInstances> mixers;
    for (CHostedMixer& mixer : mixers)
    {
        if (!mixer.Create() || !mixer.Start(block, kRate) ||
            !mixer.Set(CNetMixer::kInputsParam, CNetMixer::kStripsCount) ||
            !mixer.Set(CNetMixer::kBussesParam, CNetMixer::kNetworkBussesCount + 1) ||
            !mixer.Set(CNetMixer::kAuxParam, 1.0))
        {
            state.SkipWithError("an instance refused to start");
            return;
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
    const double cpuElapsed = ThreadCpuSeconds() - cpuStart;
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The time of one iteration's 32 blocks over the period they stand for.
    state.counters["ShareOfPeriod"] = benchmark::Counter(elapsed.count() / blockPeriodSeconds,
                                                         benchmark::Counter::kAvgIterations);
    state.counters["CpuShareOfPeriod"] =
        benchmark::Counter(cpuElapsed / blockPeriodSeconds, benchmark::Counter::kAvgIterations);
}

BENCHMARK(ThirtyTwoInstances)->Arg(512)->Arg(64)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
