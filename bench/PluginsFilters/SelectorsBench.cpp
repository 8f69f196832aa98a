// The mixer's selectors' blocks as its chains run them: the strips' channels selector and the
// busses' pair selector, each the first stage of its chain, reading the chain's inputs and
// writing its own outputs.
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"
#include "tests/Support/EffectTestDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CAudioStream;

// inputs audible streams, then outputs streams, each of block samples.
struct CSelectorStreams
{
    CSelectorStreams(int inputsCount, int outputsCount, int block)
        : buffers(static_cast<size_t>(inputsCount + outputsCount),
                  std::vector<float>(static_cast<size_t>(block))),
          streams(buffers.size()), inputs(inputsCount, streams.data(), false),
          outputs(outputsCount, streams.data() + inputsCount, false)
    {
        for (size_t channel = 0; channel < buffers.size(); ++channel)
        {
            for (int sample = 0; sample < block; ++sample)
                buffers[channel][sample] = std::sin(0.01f * static_cast<float>(sample + channel));
            streams[channel] = CAudioStream(buffers[channel].data(), block);
        }
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = block;
    }

    std::vector<std::vector<float>> buffers;
    std::vector<CAudioStream> streams;
    Mirren::Audio::DSP::CAudioStreams inputs;
    Mirren::Audio::DSP::CAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
};

// A stereo strip on the first pair of four inputs.
void ChannelsSelectorBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Mirren::Audio::DSP::Filters::CChannelsSelector selector({4, 2, true});
    Mirren::Testing::CEffectTestDriver driver(selector);
    driver.Initialize(-1, -1, block);
    CSelectorStreams streams(4, 2, block);
    for (auto _ : state)
    {
        selector.Process(streams.context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// The second of two pairs of pairs: an audible live pair and a silent synced pair.
void BusSelectorBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Mirren::Audio::DSP::Filters::CBusSelector selector({2, 4});
    Mirren::Testing::CEffectTestDriver driver(selector);
    driver.SetParam(0, 1.0);
    driver.Initialize(-1, -1, block);
    CSelectorStreams streams(8, 4, block);
    for (auto _ : state)
    {
        streams.streams[6].SetSilent(true);
        streams.streams[7].SetSilent(true);
        selector.Process(streams.context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

BENCHMARK(ChannelsSelectorBlock)->Arg(64)->Arg(512);
BENCHMARK(BusSelectorBlock)->Arg(64)->Arg(512);

} // namespace
