// What the two-stage convolver costs per sample at 48 kHz in blocks of 64 samples, for
// impulse responses of 1 s and 10 s, against a direct time-domain convolution of the same
// response measured in the same run.
#include "RatioReporter.h"

#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace AlgorithmBench
{

namespace
{

const char* const kConvolver = "TwoStageFFTConvolver";
const char* const kDirect = "DirectConvolution";

constexpr size_t kSampleRate = 48000;
constexpr size_t kBlockSamples = 64;
constexpr size_t kHeadBlock = 64;
constexpr size_t kTailBlock = 4096;
const std::vector<int64_t> kResponseSeconds = {1, 10};

std::vector<float> Noise(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = uniform(random);
    return x;
}

void Convolver(benchmark::State& state)
{
    const std::vector<float> ir = Noise(static_cast<size_t>(state.range(0)) * kSampleRate, 1u);
    fftconvolver::TwoStageFFTConvolver engine;
    static_cast<void>(engine.Init(kHeadBlock, kTailBlock, ir.data(), ir.size(), 1));
    // A whole tail block per iteration so that every stage's share is counted.
    const std::vector<float> input = Noise(kTailBlock, 2u);
    std::vector<float> output(kTailBlock);
    for (auto _ : state)
    {
        for (size_t done = 0; done < kTailBlock; done += kBlockSamples)
            engine.Process(input.data() + done, output.data() + done, kBlockSamples);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTailBlock));
}

// y[i] = Σ ir[k]·x[i − k] over a history ring, one block at a time.
void Direct(benchmark::State& state)
{
    const std::vector<float> ir = Noise(static_cast<size_t>(state.range(0)) * kSampleRate, 1u);
    const size_t irLength = ir.size();
    std::vector<float> history(2 * irLength, 0.0f);
    const std::vector<float> input = Noise(kBlockSamples, 2u);
    std::vector<float> output(kBlockSamples);
    size_t position = 0;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kBlockSamples; ++i)
        {
            // Written twice, so that the newest irLength samples are always contiguous.
            position = position == 0 ? irLength - 1 : position - 1;
            history[position] = input[i];
            history[position + irLength] = input[i];
            const float* recent = history.data() + position;
            float sum = 0.0f;
            for (size_t k = 0; k < irLength; ++k)
                sum += ir[k] * recent[k];
            output[i] = sum;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kBlockSamples));
}

BENCHMARK(Direct)->Name(kDirect)->ArgsProduct({kResponseSeconds})->Unit(benchmark::kMicrosecond);
BENCHMARK(Convolver)->Name(kConvolver)->ArgsProduct({kResponseSeconds})->Unit(benchmark::kMicrosecond);

} // namespace

void PrintConvolverRatios(const CRatioReporter& reporter)
{
    std::printf("\nConvolver time per sample / direct convolution time per sample "
                "(48 kHz, blocks of %zu; below 1.0 = faster)\n", kBlockSamples);
    for (const int64_t seconds : kResponseSeconds)
    {
        const std::string suffix = "/" + std::to_string(seconds);
        // The convolver runs a tail block per iteration, the direct form one host block.
        const double ratio = reporter.GetRatio(kConvolver + suffix, kDirect + suffix) *
                             static_cast<double>(kBlockSamples) / kTailBlock;
        std::printf("  IR %2lld s: %10.5f\n", static_cast<long long>(seconds), ratio);
    }
}

} // namespace AlgorithmBench
