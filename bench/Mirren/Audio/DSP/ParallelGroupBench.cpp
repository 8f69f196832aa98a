// What spreading the branches of a parallel group over the worker pool gains: a group of 8
// branches, each a bank of biquad sections on two channels, processed multi-core and
// sequentially. The ratio benchmarks alternate both modes block by block on the same group in
// the same run and report multi-core time over sequential time (below 1.0 = faster) and the
// speedup: once with every block sent to the pool (what the workers gain at each length), once
// as the group ships (short blocks stay on the calling thread). The crossover benchmark measures
// every length in one run and reports the shortest from which the pool is faster, against the
// group's default threshold. The two plain benchmarks give each mode's own figure.
#include "Mirren/Audio/DSP/BaseCoreDSPFilter.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/MultiCoreFilterParallelizer.h"
#include "Mirren/Audio/DSP/ProcessInfo.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CBaseCoreDSPFilter;
using Mirren::Audio::DSP::CDynamicAudioStreams;
using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::DSP::CFilterProductInfo;
using Mirren::Audio::DSP::CMultiCoreFilterParallelizer;
using Mirren::Audio::DSP::CProcessContext;
using Mirren::Audio::DSP::CProcessInfo;
using Mirren::Audio::DSP::IAudioStreams;
using Mirren::Audio::DSP::IConstAudioStreams;
using Mirren::Audio::DSP::IConstFilterProductInfo;
using Mirren::Audio::DSP::IConstFilterPropertiesVariations;
using Mirren::Audio::DSP::IFilter;
using Mirren::Audio::DSP::IProcessInfo;

constexpr int kBranches = 8;
constexpr int kChannels = 2;
// Enough work per branch (about what an equaliser strip costs) that a block is worth sharing.
constexpr int kSections = 24;

// A stereo bank of identical low-pass biquad sections (direct form I), standing in for a strip.
class CBiquadBankFilter : public CBaseCoreDSPFilter
{
public:
    CBiquadBankFilter() : processInfo(kChannels, kChannels) {}
    CBiquadBankFilter(const CBiquadBankFilter& other) = default;

    [[nodiscard]] IFilter* Clone() const override { return new CBiquadBankFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override
    {
        static const CFilterProductInfo info("Bench", "Biquad bank", "1.0", "", "", 13);
        return &info;
    }
    [[nodiscard]] const IProcessInfo* GetProcessInfo() const noexcept override
    {
        return &processInfo;
    }

protected:
    void ResetState() noexcept override { state = {}; }
    void ProcessAudio(const IConstAudioStreams& inputs, IAudioStreams& outputs,
                      int32_t samplesCount,
                      const IConstFilterPropertiesVariations*) noexcept override
    {
        // Coefficients of a 2 kHz low-pass at 48 kHz, Q 0.707.
        constexpr float b0 = 0.0133592f;
        constexpr float b1 = 0.0267184f;
        constexpr float b2 = 0.0133592f;
        constexpr float a1 = -1.6474600f;
        constexpr float a2 = 0.7008968f;
        for (int channel = 0; channel < kChannels; ++channel)
        {
            const float* in = inputs.GetAt(channel).GetData();
            float* out = outputs.GetAt(channel).GetData();
            for (int32_t sample = 0; sample < samplesCount; ++sample)
            {
                float value = in[sample];
                for (CSection& section : state[static_cast<size_t>(channel)])
                {
                    const float result = b0 * value + b1 * section.x1 + b2 * section.x2 -
                                         a1 * section.y1 - a2 * section.y2;
                    section.x2 = section.x1;
                    section.x1 = value;
                    section.y2 = section.y1;
                    section.y1 = result;
                    value = result;
                }
                out[sample] = value;
            }
        }
    }

private:
    struct CSection
    {
        float x1 = 0.0f;
        float x2 = 0.0f;
        float y1 = 0.0f;
        float y2 = 0.0f;
    };

    CProcessInfo processInfo;
    std::array<std::array<CSection, kSections>, kChannels> state{};
};

// The group and one block of streams for it.
class CBenchGroup
{
public:
    // minParallelSamples: the group's threshold; -1 keeps its default.
    CBenchGroup(int samples, int32_t minParallelSamples)
        : group(kBranches, Mirren::System::CWorkerThreadsPool::GetInstance()), samplesCount(samples)
    {
        if (minParallelSamples >= 0)
            group.SetMinParallelBlockSamples(minParallelSamples);
        for (int branch = 0; branch < kBranches; ++branch)
            group.AddFilter(new CBiquadBankFilter());
        CFilterInitConfig config;
        config.maxBlockSize = samples;
        config.applyDefaults = true;
        group.Initialize(48000.0, config);
        Fill(inputs);
        Fill(outputs);
    }

    void ProcessBlock(bool multiCore)
    {
        group.SetMultiCoreEnabled(multiCore);
        group.Process({&inputs, &outputs, samplesCount});
        benchmark::DoNotOptimize(outputs.GetAt(0).GetData());
    }

private:
    void Fill(CDynamicAudioStreams& streams) const
    {
        streams.SetCount(kChannels, false);
        for (int channel = 0; channel < kChannels; ++channel)
        {
            auto& stream = streams.GetVector()[channel];
            stream.SetSamplesCount(samplesCount, false);
            float* data = stream.GetData();
            for (int sample = 0; sample < samplesCount; ++sample)
                data[sample] = (sample % 64 < 32) ? 0.5f : -0.5f;
        }
    }

    CMultiCoreFilterParallelizer group;
    const int samplesCount;
    CDynamicAudioStreams inputs;
    CDynamicAudioStreams outputs;
};

// Every block to the pool, whatever its length.
constexpr int32_t kAlwaysParallel = 0;
constexpr int32_t kDefaultThreshold = -1;
constexpr int kBlockLengths[] = {64, 128, 256, 512, 1024};

void ProcessGroup(benchmark::State& state, bool multiCore)
{
    CBenchGroup group(static_cast<int>(state.range(0)), kAlwaysParallel);
    for (auto _ : state)
        group.ProcessBlock(multiCore);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Sequential(benchmark::State& state)
{
    ProcessGroup(state, false);
}

void MultiCore(benchmark::State& state)
{
    ProcessGroup(state, true);
}

using Clock = std::chrono::steady_clock;

// One sequential and one multi-core block of group; adds each one's time.
void TimeBothModes(CBenchGroup& group, double& sequentialSeconds, double& multiCoreSeconds)
{
    const Clock::time_point start = Clock::now();
    group.ProcessBlock(false);
    const Clock::time_point middle = Clock::now();
    group.ProcessBlock(true);
    const Clock::time_point end = Clock::now();
    sequentialSeconds += std::chrono::duration<double>(middle - start).count();
    multiCoreSeconds += std::chrono::duration<double>(end - middle).count();
}

// Both modes block after block, so that both see the same machine state; the iteration time is
// the multi-core block's.
void MultiCoreOverSequential(benchmark::State& state, int32_t minParallelSamples)
{
    CBenchGroup group(static_cast<int>(state.range(0)), minParallelSamples);
    double sequentialSeconds = 0.0;
    double multiCoreSeconds = 0.0;
    for (auto _ : state)
    {
        const double multiCoreBefore = multiCoreSeconds;
        TimeBothModes(group, sequentialSeconds, multiCoreSeconds);
        state.SetIterationTime(multiCoreSeconds - multiCoreBefore);
    }
    if (sequentialSeconds > 0.0 && multiCoreSeconds > 0.0)
    {
        state.counters["MultiCore/Sequential"] = multiCoreSeconds / sequentialSeconds;
        state.counters["Speedup"] = sequentialSeconds / multiCoreSeconds;
    }
    state.counters["PoolThreads"] =
        Mirren::System::CWorkerThreadsPool::GetInstance()->GetThreadCount();
}

void PoolAtEveryLength(benchmark::State& state)
{
    MultiCoreOverSequential(state, kAlwaysParallel);
}

void AsShipped(benchmark::State& state)
{
    MultiCoreOverSequential(state, kDefaultThreshold);
}

// Every length in the same run, block after block, each group sending every block to the pool;
// reports each length's ratio and the shortest length from which every longer one is faster on
// the pool (0 when none is), next to the group's default threshold.
void Crossover(benchmark::State& state)
{
    std::vector<std::unique_ptr<CBenchGroup>> groups;
    for (const int length : kBlockLengths)
        groups.push_back(std::make_unique<CBenchGroup>(length, kAlwaysParallel));
    std::vector<double> sequentialSeconds(groups.size(), 0.0);
    std::vector<double> multiCoreSeconds(groups.size(), 0.0);
    for (auto _ : state)
    {
        for (size_t index = 0; index < groups.size(); ++index)
            TimeBothModes(*groups[index], sequentialSeconds[index], multiCoreSeconds[index]);
    }
    int crossover = 0;
    bool isFasterFromHere = true;
    for (size_t index = groups.size(); index-- > 0;)
    {
        const double ratio = sequentialSeconds[index] > 0.0
                                 ? multiCoreSeconds[index] / sequentialSeconds[index]
                                 : 0.0;
        // Zero-padded, so that the columns come in the order of the lengths.
        char name[16];
        std::snprintf(name, sizeof(name), "Ratio%04d", kBlockLengths[index]);
        state.counters[name] = ratio;
        isFasterFromHere = isFasterFromHere && ratio > 0.0 && ratio < 1.0;
        if (isFasterFromHere)
            crossover = kBlockLengths[index];
    }
    state.counters["CrossoverSamples"] = crossover;
    state.counters["DefaultThreshold"] =
        CMultiCoreFilterParallelizer::kDefaultMinParallelBlockSamples;
}

void BlockLengths(benchmark::internal::Benchmark* benchmark)
{
    for (const int length : kBlockLengths)
        benchmark->Arg(length);
}

BENCHMARK(Sequential)->Name("ParallelGroup/Sequential")->Apply(BlockLengths);
BENCHMARK(MultiCore)->Name("ParallelGroup/MultiCore")->Apply(BlockLengths);
BENCHMARK(PoolAtEveryLength)
    ->Name("ParallelGroup/MultiCoreOverSequential")
    ->Apply(BlockLengths)
    ->UseManualTime();
BENCHMARK(AsShipped)
    ->Name("ParallelGroup/MultiCoreOverSequentialAsShipped")
    ->Apply(BlockLengths)
    ->UseManualTime();
BENCHMARK(Crossover)->Name("ParallelGroup/Crossover")->Iterations(4000);

} // namespace
