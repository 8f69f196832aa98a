// The reverb per sample at each density, against a plain loop that makes the same interpolated
// reads and writes on rings of the same sizes: the ratio is what the network adds to its memory
// traffic (mixing, filters, gains, modulation, reflections).
#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterInitialization.h"
#include "Mirren/Audio/DSP/FilterInitConfig.h"
#include "Mirren/Audio/DSP/FilterProperties.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Audio/DSP/Filters/SimpleFDNReverb.h"
#include "Mirren/Core/CircularBuffer.h"
#include "FiltersBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Filters::CSimpleFDNReverb;

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;
// An index into the reverb's parameter values, valid only while the reverb has the parameter count
// checked below.
constexpr int kDensityParam = 0;
// ReverbPerSample stops on any other count, because the density index might then point at a
// different parameter.
constexpr int kReverbParamsCount = 9;

// Lines per density, 4 to 32.
[[nodiscard]] int LinesForDensity(int density)
{
    // Density 0 gives 4 lines, 1 gives 8, 2 gives 16 and 3 gives 32.
    return 4 << density;
}

// Shapes the streams as one channel of the given length and fills it. The fixed seed gives the
// same noise on each call, so the reverb and the plain loop work on the same input.
void FillNoise(Mirren::Audio::DSP::CDynamicAudioStreams& streams, int samples)
{
    std::minstd_rand generator(7);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    streams.SetCount(1, false);
    streams.GetVector()[0].SetSamplesCount(samples, false);
    float* data = streams.GetVector()[0].GetData();
    for (int sample = 0; sample < samples; ++sample)
        data[sample] = noise(generator);
}

void ReverbPerSample(benchmark::State& state)
{
    const int density = static_cast<int>(state.range(0));
    CSimpleFDNReverb reverb(1);
    Mirren::Audio::DSP::CFilterProperties values;
    values.InitializeFrom(reverb);
    if (values.GetParamsValues().GetCount() != kReverbParamsCount)
    {
        state.SkipWithError("unexpected parameters");
        return;
    }
    // Set before InitializeFilter, which takes these values along with the block size and channel
    // counts.
    values.GetParamsValues().SetAt(kDensityParam, density);
    Mirren::Audio::DSP::CFilterInitConfig config;
    config.maxBlockSize = kBlock;
    config.inputChannels = 1;
    config.outputChannels = 1;
    Mirren::Audio::DSP::InitializeFilter(reverb, kSampleRate, config, &values);
    // Without this check a density that was not taken up would be compared with a plain loop of
    // another number of lines.
    if (reverb.GetLinesCount() != LinesForDensity(density))
    {
        state.SkipWithError("density not applied");
        return;
    }
    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    Mirren::Audio::DSP::CDynamicAudioStreams outputs;
    FillNoise(inputs, kBlock);
    // The outputs are filled to give them the one channel and kBlock samples that the context
    // announces.
    FillNoise(outputs, kBlock);
    const Mirren::Audio::DSP::CProcessContext context{&inputs, &outputs, kBlock};
    for (auto _ : state)
    {
        reverb.Process(context);
        benchmark::DoNotOptimize(outputs.GetVector()[0].GetData());
    }
    // An item is one input sample, so the two benchmarks' rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// The reference: as many rings as lines, of the reverb's capacity, each read at two
// neighbouring points, interpolated and written once per sample.
void PlainLinesPerSample(benchmark::State& state)
{
    const int lines = LinesForDensity(static_cast<int>(state.range(0)));
    // 0.2 × 48000 × 1.1 + 2 = 10562 samples per ring.
    const auto capacity = static_cast<int32_t>(0.2 * kSampleRate * 1.1 + 2.0);
    std::vector<Mirren::Core::TCircularBuffer<double>> rings;
    std::vector<double> delays;
    for (int line = 0; line < lines; ++line)
    {
        rings.emplace_back(capacity);
        rings.back().Clear();
        delays.push_back(720.0 + 113.37 * line);
    }
    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    FillNoise(inputs, kBlock);
    const float* input = inputs.GetVector()[0].GetData();
    double feedback = 0.0;
    for (auto _ : state)
    {
        for (int sample = 0; sample < kBlock; ++sample)
        {
            double sum = 0.0;
            for (int line = 0; line < lines; ++line)
            {
                Mirren::Core::TCircularBuffer<double>& ring = rings[static_cast<size_t>(line)];
                const double delay = delays[static_cast<size_t>(line)];
                const auto whole = static_cast<int32_t>(delay);
                const double newer = ring.GetDelayed(whole);
                const double older = ring.GetDelayed(whole + 1);
                // With a delay of 833.37, whole is 833 and the result is 0.63 of the newer sample
                // plus 0.37 of the older one.
                const double value = newer + (older - newer) * (delay - whole);
                sum += value;
                // Pushed after both reads, so that they see the ring as the previous sample left
                // it. The gain of one half keeps the recirculating value bounded.
                ring.Push(input[sample] + 0.5 * value);
            }
            feedback = sum;
        }
        benchmark::DoNotOptimize(feedback);
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Both run over the same densities, giving the names ending in /0 to /3 that PrintReverbRatios
// looks up.
BENCHMARK(ReverbPerSample)->DenseRange(0, 3);
BENCHMARK(PlainLinesPerSample)->DenseRange(0, 3);

} // namespace

void FiltersBench::PrintReverbRatios(const BenchSupport::CRatioReporter& reporter)
{
    for (int density = 0; density <= 3; ++density)
    {
        const std::string suffix = "/" + std::to_string(density);
        const double ratio =
            reporter.GetRatio("ReverbPerSample" + suffix, "PlainLinesPerSample" + suffix);
        // A pair without a positive ratio prints no line.
        if (ratio > 0.0)
            std::printf("reverb with %d lines / plain interpolated lines: %.2f\n",
                        LinesForDensity(density), ratio);
    }
}
