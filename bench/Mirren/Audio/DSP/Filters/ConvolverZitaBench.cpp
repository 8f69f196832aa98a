// The convolver effect per host block of 256 samples at 48 kHz against a uniformly partitioned
// reference convolver (zita-convolver, one partition size equal to the block), for responses of
// 0.1 s and 1 s, both in the same run. Each is timed by the CPU time of the whole process, since
// the reference hands its partitions to a thread of its own.
#include "ConvolverEffect.h"
#include "FiltersBench.h"

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using FiltersBench::DecayingNoise;

constexpr int kBlock = 256;
constexpr double kSampleRate = 48000.0;
const std::vector<int64_t> kResponseMs = {100, 1000};
const char* const kEffect = "ConvolverEffectAt256";
const char* const kReference = "ZitaConvolverAt256";
// Blocks per iteration, so that the reference's uneven blocks average out.
constexpr int kBlocksPerIteration = 64;

double ProcessSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::vector<float> Response(int64_t milliseconds)
{
    return DecayingNoise(static_cast<size_t>(milliseconds * kSampleRate / 1000.0), 1u);
}

void Effect(benchmark::State& state)
{
    FiltersBench::CConvolverEffect effect(Response(state.range(0)), kBlock);
    if (!effect.IsReady())
    {
        state.SkipWithError("the response was not taken");
        return;
    }
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        for (int block = 0; block < kBlocksPerIteration; ++block)
            effect.ProcessBlock();
        benchmark::DoNotOptimize(effect.GetOutput());
        state.SetIterationTime(ProcessSeconds() - start);
    }
}

// One partition size, so that every partition is processed in the calling thread, as ours are.
void Reference(benchmark::State& state)
{
    std::vector<float> response = Response(state.range(0));
    Convproc convolver;
    const auto length = static_cast<uint32_t>(response.size());
    if (convolver.configure(1, 1, length, kBlock, kBlock, kBlock, 0.0f) != 0 ||
        convolver.impdata_create(0, 0, 1, response.data(), 0, static_cast<int32_t>(length)) != 0 ||
        convolver.start_process(0, 0) != 0)
    {
        state.SkipWithError("the reference could not be set up");
        return;
    }
    const std::vector<float> input = DecayingNoise(kBlock, 3u);
    for (auto _ : state)
    {
        const double start = ProcessSeconds();
        for (int block = 0; block < kBlocksPerIteration; ++block)
        {
            std::copy(input.begin(), input.end(), convolver.inpdata(0));
            convolver.process(true);
        }
        benchmark::DoNotOptimize(convolver.outdata(0));
        state.SetIterationTime(ProcessSeconds() - start);
    }
    convolver.stop_process();
    convolver.cleanup();
}

BENCHMARK(Effect)
    ->Name(kEffect)
    ->ArgsProduct({kResponseMs})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)
    ->Name(kReference)
    ->ArgsProduct({kResponseMs})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

void FiltersBench::PrintConvolverReferenceRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nConvolver effect / uniformly partitioned reference convolver, blocks of %d "
                "(1.0 = as fast)\n",
                kBlock);
    for (const int64_t milliseconds : kResponseMs)
    {
        const std::string suffix = "/" + std::to_string(milliseconds) + "/manual_time";
        const double ratio = reporter.GetRatio(kEffect + suffix, kReference + suffix);
        if (ratio > 0.0)
            std::printf("  IR %5lld ms: %6.2f\n", static_cast<long long>(milliseconds), ratio);
    }
}
