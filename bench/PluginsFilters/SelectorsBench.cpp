// The mixer's selectors' blocks as its chains run them: the strips' channels selector and the
// busses' pair selector, each the first stage of its chain, reading the chain's inputs and
// writing its own outputs; on buffer views, and on work streams as the mixer's chains hold.
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filters/BusSelector.h"
#include "Mirren/Audio/DSP/Filters/ChannelsSelector.h"
#include "tests/Mirren/Audio/DSP/StreamTestHelpers.h"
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

    void SetInputSilent(int input, bool silent) { streams[input].SetSilent(silent); }

    std::vector<std::vector<float>> buffers;
    std::vector<CAudioStream> streams;
    Mirren::Audio::DSP::CAudioStreams inputs;
    Mirren::Audio::DSP::CAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
};

// The same on work streams.
struct CWorkSelectorStreams
{
    CWorkSelectorStreams(int inputsCount, int outputsCount, int block)
    {
        const auto signal = [](int channel, int sample)
        { return std::sin(0.01f * static_cast<float>(sample + channel)); };
        Mirren::Audio::DSP::Testing::FillStreams(inputs, inputsCount, block, signal);
        Mirren::Audio::DSP::Testing::FillStreams(outputs, outputsCount, block,
                                                 [inputsCount, &signal](int channel, int sample)
                                                 { return signal(inputsCount + channel, sample); });
        context.inputs = &inputs;
        context.outputs = &outputs;
        context.samplesCount = block;
    }

    void SetInputSilent(int input, bool silent) { inputs.GetVector()[input].SetSilent(silent); }

    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    Mirren::Audio::DSP::CDynamicAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
};

// A stereo strip on the first pair of four inputs.
template<class Streams>
void ChannelsSelectorBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Mirren::Audio::DSP::Filters::CChannelsSelector selector({4, 2, true});
    Mirren::Testing::CEffectTestDriver driver(selector);
    driver.Initialize(-1, -1, block);
    Streams streams(4, 2, block);
    for (auto _ : state)
    {
        selector.Process(streams.context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

// The second of two pairs of pairs: an audible live pair and a silent synced pair.
template<class Streams>
void BusSelectorBlock(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Mirren::Audio::DSP::Filters::CBusSelector selector({2, 4});
    Mirren::Testing::CEffectTestDriver driver(selector);
    driver.SetParam(0, 1.0);
    driver.Initialize(-1, -1, block);
    Streams streams(8, 4, block);
    for (auto _ : state)
    {
        streams.SetInputSilent(6, true);
        streams.SetInputSilent(7, true);
        selector.Process(streams.context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * block);
}

BENCHMARK(ChannelsSelectorBlock<CSelectorStreams>)
    ->Name("ChannelsSelectorBlock")
    ->Arg(64)
    ->Arg(512);
BENCHMARK(BusSelectorBlock<CSelectorStreams>)->Name("BusSelectorBlock")->Arg(64)->Arg(512);
BENCHMARK(ChannelsSelectorBlock<CWorkSelectorStreams>)
    ->Name("ChannelsSelectorBlock/WorkStreams")
    ->Arg(64)
    ->Arg(512);
BENCHMARK(BusSelectorBlock<CWorkSelectorStreams>)
    ->Name("BusSelectorBlock/WorkStreams")
    ->Arg(64)
    ->Arg(512);

} // namespace
