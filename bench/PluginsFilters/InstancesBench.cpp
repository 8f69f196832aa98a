// Whether one core carries a session's worth of the product: 32 instances, each with 8 strips, 8
// busses and the aux at work (the network switched off), driven through their VST3 processors as
// the offline host drives one, one 512-sample block each per iteration. The figure is the time
// of those 32 blocks as a share of the 512 samples' period at 48 kHz: below 1 the core keeps up.
#include "bench/PluginsFilters/HostedMixer.h"
#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "PluginsFilters/NetMixer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <string>

namespace
{

using PluginsFilters::CNetMixer;
using WorstBlockBench::CHostedMixer;

constexpr int kInstances = 32;
constexpr int kBlock = 512;
constexpr double kRate = 48000.0;
constexpr double kBlockPeriodSeconds = kBlock / kRate;

void ThirtyTwoInstances(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("instances-bench");
    std::array<CHostedMixer, kInstances> mixers;
    for (CHostedMixer& mixer : mixers)
    {
        if (!mixer.Create() || !mixer.Start(kBlock, kRate) ||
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
    for (auto _ : state)
    {
        for (CHostedMixer& mixer : mixers)
        {
            mixer.Feed(kBlock, position);
            mixer.GetProcessor().process(mixer.GetBlock());
        }
        position += kBlock;
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // The wall time of one iteration's 32 blocks over the period they stand for.
    state.counters["ShareOfPeriod"] = benchmark::Counter(
        elapsed.count() / kBlockPeriodSeconds, benchmark::Counter::kAvgIterations);
}

BENCHMARK(ThirtyTwoInstances)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
