// The convolver effect per sample at 48 kHz, for responses of 1 s and 10 s in host blocks of 64
// and 512 samples, against (a) a plain overlap-add convolution with one FFTW transform pair of
// the whole response per block and (b) the floor of its partitions: each stage's forward and
// inverse transform with our FFT, once per block of that stage's size.
#include "Mirren/Audio/DSP/Algorithm/OouraFFT.h"
#include "Mirren/Audio/DSP/Filters/ImpulseResponsePreparation.h"
#include "ConvolverEffect.h"
#include "FiltersBench.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <complex>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace
{

using FiltersBench::DecayingNoise;

constexpr double kSampleRate = 48000.0;
const std::vector<int64_t> kSeconds = {1, 10};
const std::vector<int64_t> kBlocks = {64, 512};
const char* const kEffect = "ConvolverEffect";
const char* const kFFTW = "FFTWOverlapAdd";
const char* const kFloor = "PartitionTransformsFloor";

// The tail block the preparation chooses for a response of this length.
int32_t TailBlock(int64_t seconds, int64_t block)
{
    return Mirren::Audio::DSP::Filters::GetTailBlockSize(
        static_cast<int32_t>(block), static_cast<int32_t>(seconds * kSampleRate));
}

void Effect(benchmark::State& state)
{
    const int64_t seconds = state.range(0);
    const auto block = static_cast<int>(state.range(1));
    FiltersBench::CConvolverEffect effect(
        DecayingNoise(static_cast<size_t>(seconds * kSampleRate), 1u), block);
    if (!effect.IsReady())
    {
        state.SkipWithError("the response was not taken");
        return;
    }
    // A whole far-tail block per iteration, so that every stage's share is counted.
    const int32_t tailBlock = TailBlock(seconds, block);
    for (auto _ : state)
    {
        for (int32_t done = 0; done < tailBlock; done += block)
            effect.ProcessBlock();
        benchmark::DoNotOptimize(effect.GetOutput());
    }
    state.SetItemsProcessed(state.iterations() * tailBlock);
}

// One real transform of the whole response plus a block, per block: the plain convolution.
void FFTWOverlapAdd(benchmark::State& state)
{
    const int64_t seconds = state.range(0);
    const auto block = static_cast<size_t>(state.range(1));
    const std::vector<float> response =
        DecayingNoise(static_cast<size_t>(seconds * kSampleRate), 1u);
    size_t size = 1;
    while (size < response.size() + block - 1)
        size *= 2;
    std::vector<float> time(size, 0.0f);
    std::vector<std::complex<float>> spectrum(size / 2 + 1);
    std::vector<std::complex<float>> responseSpectrum(size / 2 + 1);
    auto* complexData = reinterpret_cast<fftwf_complex*>(spectrum.data());
    fftwf_plan forward =
        fftwf_plan_dft_r2c_1d(static_cast<int>(size), time.data(), complexData, FFTW_ESTIMATE);
    fftwf_plan inverse =
        fftwf_plan_dft_c2r_1d(static_cast<int>(size), complexData, time.data(), FFTW_ESTIMATE);
    std::copy(response.begin(), response.end(), time.begin());
    fftwf_execute(forward);
    responseSpectrum = spectrum;
    std::vector<float> accumulator(size, 0.0f);
    const std::vector<float> input = DecayingNoise(block, 3u);
    const float scale = 1.0f / static_cast<float>(size);
    for (auto _ : state)
    {
        std::fill(time.begin(), time.end(), 0.0f);
        std::copy(input.begin(), input.end(), time.begin());
        fftwf_execute(forward);
        for (size_t bin = 0; bin < spectrum.size(); ++bin)
            spectrum[bin] *= responseSpectrum[bin] * scale;
        fftwf_execute(inverse);
        // Overlap-add, then the oldest block leaves the accumulator.
        for (size_t k = 0; k < size; ++k)
            accumulator[k] += time[k];
        std::copy(accumulator.begin() + static_cast<std::ptrdiff_t>(block), accumulator.end(),
                  accumulator.begin());
        std::fill(accumulator.end() - static_cast<std::ptrdiff_t>(block), accumulator.end(), 0.0f);
        benchmark::DoNotOptimize(accumulator.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(block));
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
}

// The head and near-tail stages transform a block of twice the head size in and out once per
// head block, the far tail one of twice the tail size once per tail block.
void PartitionTransformsFloor(benchmark::State& state)
{
    const int64_t seconds = state.range(0);
    const auto head = static_cast<size_t>(state.range(1));
    const auto tail = static_cast<size_t>(TailBlock(seconds, static_cast<int64_t>(head)));
    audiofft::OouraFFT headFFT;
    audiofft::OouraFFT tailFFT;
    headFFT.Init(2 * head);
    tailFFT.Init(2 * tail);
    std::vector<float> headData = DecayingNoise(2 * head, 4u);
    std::vector<float> tailData = DecayingNoise(2 * tail, 5u);
    std::vector<float> re(tail + 1);
    std::vector<float> im(tail + 1);
    for (auto _ : state)
    {
        for (size_t done = 0; done < tail; done += head)
        {
            for (int stage = 0; stage < 2; ++stage)
            {
                headFFT.Forward(headData.data(), re.data(), im.data());
                headFFT.Inverse(headData.data(), re.data(), im.data());
            }
        }
        tailFFT.Forward(tailData.data(), re.data(), im.data());
        tailFFT.Inverse(tailData.data(), re.data(), im.data());
        benchmark::DoNotOptimize(tailData.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tail));
}

BENCHMARK(Effect)->Name(kEffect)->ArgsProduct({kSeconds, kBlocks})->Unit(benchmark::kMicrosecond);
BENCHMARK(FFTWOverlapAdd)
    ->Name(kFFTW)
    ->ArgsProduct({kSeconds, kBlocks})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PartitionTransformsFloor)
    ->Name(kFloor)
    ->ArgsProduct({kSeconds, kBlocks})
    ->Unit(benchmark::kMicrosecond);

// Time per sample: an iteration of the effect and of the floor covers a tail block, one of the
// plain convolution a host block.
double PerSample(const BenchSupport::CRatioReporter& reporter, const std::string& name,
                 double samples)
{
    return reporter.GetTime(name) / samples;
}

} // namespace

void FiltersBench::PrintConvolverRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf(
        "\nConvolver effect per sample (48 kHz) / reference per sample; below 1 = faster\n");
    for (const int64_t seconds : kSeconds)
    {
        for (const int64_t block : kBlocks)
        {
            const std::string suffix = "/" + std::to_string(seconds) + "/" + std::to_string(block);
            const double tail = TailBlock(seconds, block);
            const double effect = PerSample(reporter, kEffect + suffix, tail);
            const double fftw = PerSample(reporter, kFFTW + suffix, static_cast<double>(block));
            const double floor = PerSample(reporter, kFloor + suffix, tail);
            if (effect <= 0.0 || fftw <= 0.0 || floor <= 0.0)
                continue;
            std::printf("  IR %2lld s, blocks of %3lld: / FFTW overlap-add %8.4f, / partition "
                        "transforms floor %6.2f\n",
                        static_cast<long long>(seconds), static_cast<long long>(block),
                        effect / fftw, effect / floor);
        }
    }
}
