// What the hosted VST3 processor costs a block: its Process over a plug-in with 1,000
// parameters, none of them changing, as a ratio to the plug-in's own process call made directly
// on prepared process data over the same buffers, measured in the same run. Both hand the
// plug-in 64 samples of stereo; the plug-in copies its input to its output.
#include "Mirren/Audio/PluginHost/VST3Host/VST3AudioProcessor.h"

#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/VST3Boundary/EventList.h"
#include "Mirren/Audio/VST3Boundary/ParameterChanges.h"
#include "bench/Support/RatioReport.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ControllerDouble.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/PluginDouble.h"
#include "tests/Mirren/Audio/PluginHost/VST3Host/ProcessorTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{

using Mirren::Audio::VST3Host::CVST3AudioProcessor;
using Mirren::Audio::VST3Host::Testing::CControllerDouble;
using Mirren::Audio::VST3Host::Testing::CPluginDouble;
using Mirren::Audio::VST3Host::Testing::CTestBlock;
using Mirren::Audio::VST3Host::Testing::SControllerParameter;

// The one count sizes both the controller's list in HostedProcess and the two change lists in
// DirectProcess, so a change here keeps the two sides comparable.
constexpr int kParameters = 1000;
constexpr int kBlockSamples = 64;
// A speaker arrangement has one bit per speaker: 0x3 sets bits 0 and 1, left and right, which
// gives a bus of two channels.
constexpr Steinberg::Vst::SpeakerArrangement kStereo = 0x3;

const char* const kReference = "DirectProcess";
const char* const kHosted = "HostedProcess";

// Ids run from 0 to 999, equal to the index, so no two parameters share one. Each is marked as
// automatable.
std::vector<SControllerParameter> MakeParameters()
{
    std::vector<SControllerParameter> parameters(kParameters);
    for (int index = 0; index < kParameters; ++index)
    {
        parameters[static_cast<size_t>(index)].id = static_cast<Steinberg::Vst::ParamID>(index);
        parameters[static_cast<size_t>(index)].flags = Steinberg::Vst::ParameterInfo::kCanAutomate;
    }
    return parameters;
}

void DirectProcess(benchmark::State& state)
{
    CPluginDouble plugin({kStereo}, {kStereo});
    // Set in both benchmarks alike, so the double does the same work per call on either side of
    // the ratio.
    plugin.isRecording = false;
    CTestBlock block(2, 2, kBlockSamples);
    block.FillRamp(0);
    // The bus buffers take an array of channel pointers and keep only its address, so these arrays
    // have to live as long as the loop runs.
    float* inputs[] = {block.inputData[0].data(), block.inputData[1].data()};
    float* outputs[] = {block.outputData[0].data(), block.outputData[1].data()};
    Steinberg::Vst::AudioBusBuffers inputBus{};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = inputs;
    Steinberg::Vst::AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = outputs;
    Mirren::Audio::VST3Boundary::CEventList inputEvents;
    Mirren::Audio::VST3Boundary::CEventList outputEvents;
    // Nothing is ever added to these lists here: the plug-in gets real but empty input changes,
    // which matches the hosted case with no parameter moving.
    Mirren::Audio::VST3Boundary::CParameterChanges inputChanges(kParameters);
    Mirren::Audio::VST3Boundary::CParameterChanges outputChanges(kParameters);
    Steinberg::Vst::ProcessContext context{};
    context.sampleRate = 48000.0;
    // Filled once and reused for each block, so the loop times the plug-in's call alone and none
    // of this preparation.
    Steinberg::Vst::ProcessData data;
    data.processMode = Steinberg::Vst::kRealtime;
    data.symbolicSampleSize = Steinberg::Vst::kSample32;
    data.numSamples = kBlockSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &inputChanges;
    data.outputParameterChanges = &outputChanges;
    data.inputEvents = &inputEvents;
    data.outputEvents = &outputEvents;
    data.processContext = &context;
    for (auto _ : state)
    {
        plugin.process(data);
        benchmark::DoNotOptimize(block.outputData[1].data());
    }
}

void HostedProcess(benchmark::State& state)
{
    CPluginDouble plugin({kStereo}, {kStereo});
    plugin.isRecording = false;
    CControllerDouble controller(MakeParameters());
    // The one double is passed for both of the first two arguments. The processor is declared
    // after the plug-in and the controller, so it is destroyed before them.
    CVST3AudioProcessor processor(&plugin, &plugin, &controller, nullptr);
    Mirren::Audio::DSP::CFilterInitConfig setup;
    // Must be at least the block size processed below; both come from kBlockSamples.
    setup.maxBlockSize = kBlockSamples;
    // Done ahead of the loop, so the set-up for the 1,000 parameters stays out of the measured
    // time.
    processor.Initialize(48000.0, setup);
    CTestBlock block(2, 2, kBlockSamples);
    block.FillRamp(0);
    for (auto _ : state)
    {
        processor.Process(block.context);
        benchmark::DoNotOptimize(block.outputData[1].data());
    }
}

// These names are also the keys by which PrintRatios finds the two times.
BENCHMARK(DirectProcess)->Name(kReference);
BENCHMARK(HostedProcess)->Name(kHosted);

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    // Hosted time over direct time: 60 ns against 20 ns would print 3.0, of which 1.0 is the
    // plug-in's own work.
    std::printf("\nHosted VST3 Process / the plug-in's process called directly "
                "(1000 parameters, none changing, 64 samples of stereo): %.1f\n",
                reporter.GetRatio(kHosted, kReference));
}

} // namespace

int main(int argc, char** argv)
{
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
