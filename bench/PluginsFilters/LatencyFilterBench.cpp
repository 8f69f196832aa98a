// The latency filter's block as the mixer runs it: in place on the live pair, with the synced
// pair silent (the strips play live) or audible, at the delay a peer typically asks for; on
// buffer views, and on work streams as the mixer's chains hold.
#include "PluginsFilters/CorvexLatencyFilter.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "tests/Mirren/Audio/DSP/StreamTestHelpers.h"
#include "tests/Support/EffectTestDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

constexpr int32_t kDelaySamples = 700;

void LatencyFilterBlock(benchmark::State& state, bool syncedAudible)
{
    using Mirren::Audio::DSP::CAudioStream;
    const int block = static_cast<int>(state.range(0));
    PluginsFilters::CCorvexLatencyFilter filter(2, 2);
    Mirren::Testing::CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, block);
    filter.SetDelay(kDelaySamples);
    std::vector<std::vector<float>> buffers(4, std::vector<float>(static_cast<size_t>(block)));
    CAudioStream streams[4];
    for (int channel = 0; channel < 4; ++channel)
    {
        for (int sample = 0; sample < block; ++sample)
            buffers[channel][sample] =
                0.3f * std::sin(0.01f * static_cast<float>(sample + channel));
        streams[channel] = CAudioStream(buffers[channel].data(), block);
    }
    // The outputs are the live pair, as a chain hands them to every sub-filter after its first.
    Mirren::Audio::DSP::CAudioStreams inputs(4, streams, false);
    Mirren::Audio::DSP::CAudioStreams outputs(2, streams, false);
    Mirren::Audio::DSP::CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &outputs;
    context.samplesCount = block;
    for (auto _ : state)
    {
        streams[2].SetSilent(!syncedAudible);
        streams[3].SetSilent(!syncedAudible);
        filter.Process(context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// The same on work streams, as the mixer's chains hold them: the driver's inputs, the first
// pair of them also the outputs.
void LatencyFilterWorkBlock(benchmark::State& state, bool syncedAudible)
{
    const int block = static_cast<int>(state.range(0));
    PluginsFilters::CCorvexLatencyFilter filter(2, 2);
    Mirren::Testing::CEffectTestDriver driver(filter);
    driver.Initialize(-1, -1, block);
    filter.SetDelay(kDelaySamples);
    Mirren::Audio::DSP::CDynamicAudioStreams& inputs = driver.GetInputs();
    Mirren::Audio::DSP::Testing::FillStreams(
        inputs, 4, block,
        [](int channel, int sample)
        { return 0.3f * std::sin(0.01f * static_cast<float>(sample + channel)); });
    Mirren::Audio::DSP::CProcessContext context;
    context.inputs = &inputs;
    context.outputs = &inputs;
    context.samplesCount = block;
    for (auto _ : state)
    {
        inputs.GetVector()[2].SetSilent(!syncedAudible);
        inputs.GetVector()[3].SetSilent(!syncedAudible);
        filter.Process(context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void SilentSynced(benchmark::State& state)
{
    LatencyFilterBlock(state, false);
}

void AudibleSynced(benchmark::State& state)
{
    LatencyFilterBlock(state, true);
}

void WorkSilentSynced(benchmark::State& state)
{
    LatencyFilterWorkBlock(state, false);
}

void WorkAudibleSynced(benchmark::State& state)
{
    LatencyFilterWorkBlock(state, true);
}

BENCHMARK(SilentSynced)->Name("LatencyFilterBlock/SilentSynced")->Arg(64)->Arg(512);
BENCHMARK(AudibleSynced)->Name("LatencyFilterBlock/AudibleSynced")->Arg(64)->Arg(512);
BENCHMARK(WorkSilentSynced)->Name("LatencyFilterBlock/WorkStreams/SilentSynced")->Arg(64)->Arg(512);
BENCHMARK(WorkAudibleSynced)
    ->Name("LatencyFilterBlock/WorkStreams/AudibleSynced")
    ->Arg(64)
    ->Arg(512);

} // namespace
