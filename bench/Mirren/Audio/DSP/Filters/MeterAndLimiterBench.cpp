// The mixer's stereo peak meter and limiter a block at a time, with their default settings (the
// mixer's): the meter over noise, the limiter over noise below its knee (the block passes whole)
// and above it (every frame is limited), each block from the state the last one left.
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterInitialization.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Mirren/Audio/DSP/Filters/PeakMeter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

namespace
{

using Mirren::Audio::DSP::CDynamicAudioStreams;
using Mirren::Audio::DSP::CFilterInitConfig;
using Mirren::Audio::DSP::CFilterProperties;
using Mirren::Audio::DSP::CProcessContext;
using Mirren::Audio::DSP::IFilter;
using Mirren::Audio::DSP::Filters::CBrickwallLimiter;
using Mirren::Audio::DSP::Filters::CPeakMeter;

constexpr double kSampleRate = 48000.0;
constexpr int kMaxBlock = 512;

// Two streams of samples of noise up to peak.
void FillStereoNoise(CDynamicAudioStreams& streams, int samples, float peak)
{
    std::minstd_rand generator(11);
    std::uniform_real_distribution<float> noise(-peak, peak);
    streams.SetCount(2, false);
    for (int channel = 0; channel < 2; ++channel)
    {
        streams.GetVector()[channel].SetSamplesCount(samples, false);
        float* data = streams.GetVector()[channel].GetData();
        for (int sample = 0; sample < samples; ++sample)
            data[sample] = noise(generator);
    }
}

// filter initialized for stereo with its default settings.
void InitializeStereo(IFilter& filter, int inputs, int outputs)
{
    CFilterProperties values;
    values.InitializeFrom(filter);
    CFilterInitConfig config;
    config.maxBlockSize = kMaxBlock;
    config.inputChannels = inputs;
    config.outputChannels = outputs;
    Mirren::Audio::DSP::InitializeFilter(filter, kSampleRate, config, &values);
}

// range(0): samples per block; range(1): 0 for noise below the knee, 1 for noise above full
// scale.
void LimiterStereoBlock(benchmark::State& state)
{
    const auto samples = static_cast<int>(state.range(0));
    CBrickwallLimiter limiter({2, true});
    InitializeStereo(limiter, 2, 2);
    const bool isLoud = state.range(1) != 0;
    CDynamicAudioStreams inputs;
    FillStereoNoise(inputs, samples, isLoud ? 1.6f : 0.3f);
    // Outputs apart from the inputs, so that every block reads the same samples.
    CDynamicAudioStreams outputs;
    FillStereoNoise(outputs, samples, 0.0f);
    const CProcessContext context{&inputs, &outputs, samples};
    for (auto _ : state)
    {
        limiter.Process(context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * samples);
}

// range(0): samples per block.
void PeakMeterStereoBlock(benchmark::State& state)
{
    const auto samples = static_cast<int>(state.range(0));
    CPeakMeter::Config config;
    config.channelCount = 2;
    config.connectedOnly = false;
    CPeakMeter meter(config);
    InitializeStereo(meter, 2, 0);
    CDynamicAudioStreams inputs;
    FillStereoNoise(inputs, samples, 0.5f);
    CDynamicAudioStreams outputs;
    const CProcessContext context{&inputs, &outputs, samples};
    for (auto _ : state)
    {
        meter.Process(context);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * samples);
}

BENCHMARK(LimiterStereoBlock)->ArgsProduct({{64, 512}, {0, 1}});
BENCHMARK(PeakMeterStereoBlock)->Arg(64)->Arg(512);

} // namespace
