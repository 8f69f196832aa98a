// The product mixer's cost per block with every strip, bus and the aux at work (the network
// switched off), against a plain loop doing the same sums: eight stereo strips gained into two
// mixes, eight branches into master and aux. The mixer's input is written once and its blocks
// are timed alone, as the plain loop's are: the driver's own filling of its streams (a sine per
// sample) would otherwise weigh as much as the sums.
#include "PluginsFilters/NetMixerPlugin.h"

#include "bench/PluginsFilters/TemporaryDocuments.h"
#include "bench/Support/RatioReport.h"
#include "tests/Support/EffectTestDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

using PluginsFilters::CNetMixer;
using PluginsFilters::CNetMixerPlugin;

constexpr int kBlockSizes[] = {64, 128, 256, 512, 1024};
constexpr int kStrips = 8;
constexpr int kBranches = 8;

void MixerBlock(benchmark::State& state)
{
    BenchSupport::UseTemporaryDocuments("mixer-bench");
    const int block = static_cast<int>(state.range(0));
    auto mixer = std::make_unique<CNetMixerPlugin>();
    Mirren::Testing::CEffectTestDriver driver(*mixer);
    driver.Initialize(4, 4, block);
    driver.SetInputSignal(
        [](int channel, int sample)
        { return 0.3f * std::sin(0.01f * static_cast<float>(sample + channel)); });
    driver.SetParam(CNetMixer::kInputsParam, kStrips);
    driver.SetParam(CNetMixer::kBussesParam, kBranches);
    driver.SetParam(CNetMixer::kAuxParam, 1.0);
    driver.Process(block);
    const Mirren::Audio::DSP::CProcessContext& context = driver.GetContext();
    for (auto _ : state)
        mixer->Process(context);
    state.SetItemsProcessed(state.iterations() * block);
}

// The sums alone: each strip's stereo pair gained into "Me" and "Others", each branch's pair
// into master and aux.
void PlainSums(benchmark::State& state)
{
    const size_t block = static_cast<size_t>(state.range(0));
    std::vector<float> inputs(4 * block, 0.25f);
    std::vector<float> mixes(4 * block);
    std::vector<float> outputs(4 * block);
    float gains[kStrips];
    for (int strip = 0; strip < kStrips; ++strip)
        gains[strip] = 0.5f + 0.01f * static_cast<float>(strip);
    for (auto _ : state)
    {
        std::fill(mixes.begin(), mixes.end(), 0.0f);
        for (int strip = 0; strip < kStrips; ++strip)
            for (size_t channel = 0; channel < 2; ++channel)
                for (size_t i = 0; i < block; ++i)
                {
                    const float value = inputs[channel * block + i] * gains[strip];
                    mixes[channel * block + i] += value;
                    mixes[(2 + channel) * block + i] += value;
                }
        std::fill(outputs.begin(), outputs.end(), 0.0f);
        for (int branch = 0; branch < kBranches; ++branch)
            for (size_t channel = 0; channel < 2; ++channel)
                for (size_t i = 0; i < block; ++i)
                {
                    const float value = mixes[(branch == 0 ? channel : 2 + channel) * block + i];
                    outputs[channel * block + i] += value;
                    outputs[(2 + channel) * block + i] += value;
                }
        benchmark::DoNotOptimize(outputs.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block));
}

void BlockSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int size : kBlockSizes)
        benchmark->Arg(size);
}

BENCHMARK(MixerBlock)->Apply(BlockSizes);
BENCHMARK(PlainSums)->Apply(BlockSizes);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nMixer block / plain sums:");
    for (const int size : kBlockSizes)
    {
        const std::string suffix = "/" + std::to_string(size);
        std::printf(" %d: %.1f", size,
                    reporter.GetRatio("MixerBlock" + suffix, "PlainSums" + suffix));
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
