// The block-wise peak follower over a stereo block, as a meter or a limiter runs it: both
// channels in turn or as a pair, each from the level the last block left, for both vector
// passes.
#include "Mirren/Audio/DSP/Algorithm/PeakBlockFollower.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace AlgorithmBench
{

namespace
{

using Mirren::Audio::DSP::Algorithm::CPeakBlockFollower;
using Mirren::Audio::DSP::Algorithm::EPeakFollowerKernels;

// The mixer's meters: 400 ms release at 48 kHz, 20 dB per release time.
constexpr double kReleaseCoeff = 0.99988;

// range(0): samples per block; range(1): 0 for the widest pass, 1 for the SSE2 pass;
// range(2): 0 for the channels in turn, 1 for the pair run together.
void PeakFollowerStereoBlock(benchmark::State& state)
{
    const auto samples = static_cast<int32_t>(state.range(0));
    CPeakBlockFollower follower(state.range(1) == 0 ? EPeakFollowerKernels::kWidest
                                                    : EPeakFollowerKernels::kBaseline);
    follower.SetReleaseCoeff(kReleaseCoeff);
    std::minstd_rand generator(5);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    std::vector<float> left(static_cast<size_t>(samples));
    std::vector<float> right(static_cast<size_t>(samples));
    for (size_t index = 0; index < left.size(); ++index)
    {
        left[index] = noise(generator);
        right[index] = noise(generator);
    }
    const bool isPair = state.range(2) != 0;
    double leftLevel = 0.0;
    double rightLevel = 0.0;
    for (auto _ : state)
    {
        if (isPair)
        {
            const auto levels =
                follower.RunPair({leftLevel, rightLevel}, {left.data(), right.data()}, samples);
            leftLevel = levels[0].level;
            rightLevel = levels[1].level;
        }
        else
        {
            leftLevel = follower.Run(leftLevel, left.data(), samples).level;
            rightLevel = follower.Run(rightLevel, right.data(), samples).level;
        }
        benchmark::DoNotOptimize(leftLevel);
        benchmark::DoNotOptimize(rightLevel);
    }
    state.SetItemsProcessed(state.iterations() * 2 * samples);
}

BENCHMARK(PeakFollowerStereoBlock)->ArgsProduct({{64, 512}, {0, 1}, {0, 1}});

} // namespace

} // namespace AlgorithmBench
