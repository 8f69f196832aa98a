// What the pitch effects cost per input sample: the pitch shifter in each mode with and without
// antialiasing, and the pitch bender at four times the rate, each beside a plain loop that makes
// the same number of interpolated delay-line reads per input sample on a ring of the same size,
// measured in the same run. The ratio says how much the windows, the oversampling filters and the
// frame loop add to the reads themselves.
#include "FiltersBench.h"

#include "Mirren/Audio/DSP/Filters/PitchBender.h"
#include "Mirren/Audio/DSP/Filters/SimplePitchShifter.h"
#include "tests/Support/EffectTestDriver.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::DSP::Filters::CPitchBender;
using Mirren::Audio::DSP::Filters::CSimplePitchShifter;
using Mirren::Testing::CEffectTestDriver;

constexpr int kBlock = 256;
constexpr double kRate = CEffectTestDriver::kSampleRate;
// The histories at 48 kHz: the shifter's hold 3 × 160 ms, the bender's 3 × 320 ms, rounded up.
constexpr int64_t kShifterRing = 32768;
constexpr int64_t kBenderRing = 65536;

float Signal(int, int sample)
{
    return static_cast<float>(0.5 * std::sin(0.05 * sample));
}

// The shifter's parameters "Antialias" and "Mode".
constexpr int kShiftParam = 0;
constexpr int kAntialiasParam = 5;
constexpr int kModeParam = 6;

void BM_PitchShifter(benchmark::State& state)
{
    CSimplePitchShifter shifter(1);
    CEffectTestDriver driver(shifter);
    driver.SetParam(kShiftParam, 7.0);
    driver.SetParam(kModeParam, static_cast<double>(state.range(0)));
    driver.SetParam(kAntialiasParam, static_cast<double>(state.range(1)));
    driver.Initialize(1, 1, kBlock);
    driver.SetInputSignal(Signal);
    for (auto _ : state)
        driver.Process(kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PitchShifter)->ArgsProduct({{0, 1, 2}, {0, 1}});

void BM_PitchBender(benchmark::State& state)
{
    CPitchBender bender(1);
    CEffectTestDriver driver(bender);
    // Regular mode with Position 100 % and Hi Shift +7.
    driver.SetParam(0, 100.0);
    driver.SetParam(2, 7.0);
    driver.Initialize(1, 1, kBlock);
    driver.SetInputSignal(Signal);
    for (auto _ : state)
        driver.Process(kBlock);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PitchBender);

// The reference: per input sample one write and reads interpolated reads at delays that move by a
// fraction of a sample per read, on a power-of-two ring; the input comes from the same kind of
// streams through the same driver-sized block of floats.
void BM_PlainReads(benchmark::State& state)
{
    const auto reads = static_cast<int>(state.range(0));
    const auto ringSize = static_cast<int32_t>(state.range(1));
    const int32_t mask = ringSize - 1;
    std::vector<double> ring(static_cast<size_t>(ringSize), 0.0);
    std::vector<float> input(kBlock);
    std::vector<float> output(kBlock);
    for (int n = 0; n < kBlock; ++n)
        input[static_cast<size_t>(n)] = Signal(0, n);
    int32_t write = 0;
    double delay = 100.0;
    for (auto _ : state)
    {
        for (int n = 0; n < kBlock; ++n)
        {
            write = (write + 1) & mask;
            ring[static_cast<size_t>(write)] = input[static_cast<size_t>(n)];
            double sum = 0.0;
            for (int r = 0; r < reads; ++r)
            {
                delay += 0.37;
                if (delay >= ringSize / 2)
                    delay -= ringSize / 2 - 100;
                const auto offset = static_cast<int32_t>(delay) + 1;
                const double fraction = offset - delay;
                const double a = ring[static_cast<size_t>((write - offset) & mask)];
                const double b = ring[static_cast<size_t>((write - offset + 1) & mask)];
                sum += a + (b - a) * fraction;
            }
            output[static_cast<size_t>(n)] = static_cast<float>(sum);
        }
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PlainReads)
    ->Args({2, kShifterRing})
    ->Args({3, kShifterRing})
    ->Args({4, kShifterRing})
    ->Args({6, kShifterRing})
    ->Args({8, kBenderRing});

std::string ReadsName(int reads, int64_t ring)
{
    return "BM_PlainReads/" + std::to_string(reads) + "/" + std::to_string(ring);
}

} // namespace

void FiltersBench::PrintPitchShiftRatios(const BenchSupport::CRatioReporter& reporter)
{
    static const char* const kModes[] = {"Fast", "Regular", "Smooth"};
    for (int mode = 0; mode <= 2; ++mode)
    {
        for (int antialias = 0; antialias <= 1; ++antialias)
        {
            const int taps = mode == 2 ? 3 : 2;
            const int reads = taps * (antialias + 1);
            const std::string name =
                "BM_PitchShifter/" + std::to_string(mode) + "/" + std::to_string(antialias);
            std::printf("pitch shifter %s, antialias %s: %.2f x %d plain reads per sample\n",
                        kModes[mode], antialias != 0 ? "on" : "off",
                        reporter.GetRatio(name, ReadsName(reads, kShifterRing)), reads);
        }
    }
    std::printf("pitch bender, Regular at four times the rate: %.2f x 8 plain reads per sample\n",
                reporter.GetRatio("BM_PitchBender", ReadsName(8, kBenderRing)));
}
