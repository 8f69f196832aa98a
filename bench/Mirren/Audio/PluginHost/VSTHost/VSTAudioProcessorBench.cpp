// The cost of the VST2 processor around a hosted effect: its Process against the effect's own
// processReplacing called on the same buffers, with Debian's 3-band EQ in 64-sample blocks.
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTAudioProcessor.h"
#include "Mirren/Audio/PluginHost/VSTHost/VSTPluginAdapter.h"
#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

using Mirren::Audio::VSTHost::CVSTPluginAdapter;

// When nothing can be loaded from this path, both benchmarks are skipped with an error.
constexpr const char* kEqualizerPath = "/usr/lib/vst/3BandEQ-vst.so";
constexpr int kBlock = 64;
constexpr int kChannels = 2;
constexpr const char* kDirect = "processReplacing";
constexpr const char* kAdapter = "adapter Process";

// One loaded equalizer and two channels in and out, shared by both benchmarks.
struct SEqualizer
{
    // A failed load returns early and leaves adapter null and the streams unset, so a benchmark
    // has to test adapter before it uses anything else here.
    SEqualizer()
    {
        adapter = Mirren::Audio::VSTHost::LoadVSTPlugin(kEqualizerPath, 0);
        if (adapter == nullptr)
            return;
        Mirren::Audio::DSP::CFilterInitConfig setup;
        setup.maxBlockSize = kBlock;
        adapter->GetAudioProcessor()->Initialize(48000.0, setup);
        for (int channel = 0; channel < kChannels; ++channel)
        {
            // A repeatable signal between 0 and 12/13. Channel 0 starts 0, 7/13, 1/13 (14 % 13 =
            // 1), and channel 1 is one step ahead with 1/13, 8/13, 2/13, so the channels differ.
            for (int sample = 0; sample < kBlock; ++sample)
                input[channel][sample] = static_cast<float>((sample * 7 + channel) % 13) / 13.0f;
            inputStreams.emplace_back(input[channel], kBlock);
            outputStreams.emplace_back(output[channel], kBlock);
        }
        // The vectors' data() is taken only after both channels are in, since a growing vector
        // moves its elements and would leave an earlier pointer dangling.
        inputs = std::make_unique<Mirren::Audio::DSP::CAudioStreams>(kChannels, inputStreams.data(),
                                                                     false);
        outputs = std::make_unique<Mirren::Audio::DSP::CAudioStreams>(kChannels,
                                                                      outputStreams.data(), false);
        // The context gets plain pointers; the unique_ptr members own the streams and have to
        // outlive its use.
        context.inputs = inputs.get();
        context.outputs = outputs.get();
        context.samplesCount = kBlock;
    }

    std::unique_ptr<CVSTPluginAdapter> adapter;
    float input[kChannels][kBlock] = {};
    float output[kChannels][kBlock] = {};
    std::vector<Mirren::Audio::DSP::CAudioStream> inputStreams;
    std::vector<Mirren::Audio::DSP::CAudioStream> outputStreams;
    std::unique_ptr<Mirren::Audio::DSP::CAudioStreams> inputs;
    std::unique_ptr<Mirren::Audio::DSP::CAudioStreams> outputs;
    Mirren::Audio::DSP::CProcessContext context;
};

// The effect is loaded on the first call, inside whichever benchmark runs first. The library may
// call a benchmark function several times to settle its iterations, and the static keeps that to
// one load and one effect for both.
SEqualizer& GetEqualizer()
{
    static SEqualizer equalizer;
    return equalizer;
}

void Direct(benchmark::State& state)
{
    SEqualizer& equalizer = GetEqualizer();
    if (equalizer.adapter == nullptr)
    {
        state.SkipWithError("the 3-band EQ (dpf-plugins-vst) is not installed");
        return;
    }
    float* inputs[kChannels] = {equalizer.input[0], equalizer.input[1]};
    float* outputs[kChannels] = {equalizer.output[0], equalizer.output[1]};
    AEffect* const hosted = equalizer.adapter->GetEffect();
    for (auto _ : state)
    {
        // A VST2 effect is a C struct of function pointers, so it has to be passed to its own
        // function as the first argument.
        hosted->processReplacing(hosted, inputs, outputs, kBlock);
        benchmark::DoNotOptimize(equalizer.output);
    }
}

void Adapter(benchmark::State& state)
{
    SEqualizer& equalizer = GetEqualizer();
    if (equalizer.adapter == nullptr)
    {
        state.SkipWithError("the 3-band EQ (dpf-plugins-vst) is not installed");
        return;
    }
    for (auto _ : state)
    {
        // GetAudioProcessor is called for each block, so its cost counts towards the adapter's
        // time.
        equalizer.adapter->GetAudioProcessor()->Process(equalizer.context);
        benchmark::DoNotOptimize(equalizer.output);
    }
}

BENCHMARK(Direct)->Name(kDirect);
BENCHMARK(Adapter)->Name(kAdapter);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    // A ratio of 1.00 would mean that the adapter adds nothing; 1.25 means a quarter more time
    // than the effect alone.
    std::printf("\nVST2 adapter Process / processReplacing, 3-band EQ, %d-sample blocks: %.2f\n",
                kBlock, reporter.GetRatio(kAdapter, kDirect));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
