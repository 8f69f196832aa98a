// The spectrum analyzer's worker per second of audio at 48 kHz, "Precision" 7 and 10, for 1 and
// 8 channels, against the floor of its transforms: one real FFT per analysed frame.
#include "RatioReporter.h"

#include "Mirren/Audio/DSP/Algorithm/FFT.h"
#include "Mirren/Audio/DSP/Algorithm/FFTAnalyzer.h"

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace AlgorithmBench
{

namespace
{

using Analyzer =
    Mirren::Audio::DSP::Algorithm::TFFTAnalyzer<float, double,
                                                Mirren::Core::TSplineLookupTable<double>>;

// Both benchmarks take a precision and a channel count, and both get their transform size and
// frame count from ShapeFor, so the worker and its floor do matching work. The worker pushes noise
// sample by sample through one analyzer per channel, and the floor runs only the FFTs that this
// audio would trigger. PrintAnalyzerRatios then pairs the two runs by name and arguments.
const char* const kAnalysis = "AnalyzerWorkerSecond";
const char* const kFloor = "AnalyzerTransformsFloor";
constexpr int kRate = 48000;
constexpr double kDisplayHz = 22000.0;
// These lists feed both the registrations and the printed table. They must stay above the
// BENCHMARK lines, which read them during static initialization, in the order of this file.
const std::vector<int64_t> kPrecisions = {7, 10};
const std::vector<int64_t> kChannels = {1, 8};

// The settings of "Precision" p with "Speed" 100 % at 48 kHz.
struct CShape
{
    int32_t fftSize;
    // Number of frames analysed for every fftSize samples; above 1 the frames overlap.
    int32_t frames;
};

// The size grows as 2^(precision + 4), scaled from 44.1 kHz to kRate and made a power of two:
// precision 10 starts from 16384 and scales to 17833 before that last step.
CShape ShapeFor(int64_t precision)
{
    const int32_t size = Mirren::Audio::DSP::Algorithm::RoundToPowerOfTwo(
        static_cast<int32_t>((1 << (precision + 4)) * (kRate / 44100.0) + 0.5));
    // The bracket comes to 10.5 at full speed. A size of 16384 gives 3.584, rounded to 4 frames,
    // while 4096 gives 0.896, which is raised to 1 so that there is at least one frame per
    // transform length.
    const double perTransform = size * (1.0 + 100.0 * 19.0 * 0.005) / kRate;
    return {size, static_cast<int32_t>((perTransform > 1.0 ? perTransform : 1.0) + 0.5)};
}

std::vector<float> Noise(size_t length)
{
    // The fixed seed gives every run the same samples.
    std::minstd_rand generator(9);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<float> samples(length);
    for (float& sample : samples)
        sample = noise(generator);
    return samples;
}

// What the worker does with a second of audio: every sample into each channel's analyzer, then
// the curves.
void AnalyzerWorkerSecond(benchmark::State& state)
{
    const CShape shape = ShapeFor(state.range(0));
    const auto channels = static_cast<size_t>(state.range(1));
    std::vector<std::unique_ptr<Analyzer>> analyzers;
    for (size_t channel = 0; channel < channels; ++channel)
    {
        analyzers.push_back(std::make_unique<Analyzer>());
        analyzers.back()->Setup(kRate, shape.fftSize, 0, 14400, shape.frames, kDisplayHz);
    }
    const std::vector<float> audio = Noise(kRate);
    for (auto _ : state)
    {
        for (const std::unique_ptr<Analyzer>& analyzer : analyzers)
        {
            for (const float sample : audio)
                analyzer->PushSample(sample);
            // The curves are updated once per channel after the whole second has been pushed, not
            // once per frame.
            benchmark::DoNotOptimize(analyzer->UpdateCurves());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRate * static_cast<int64_t>(channels));
}

// The transforms alone: as many frames of the same size as a second of audio completes.
void AnalyzerTransformsFloor(benchmark::State& state)
{
    const CShape shape = ShapeFor(state.range(0));
    const auto channels = static_cast<int64_t>(state.range(1));
    Mirren::Audio::DSP::Algorithm::TFFT<double> transform;
    static_cast<void>(transform.SetSize(shape.fftSize));
    std::vector<double> frame(static_cast<size_t>(shape.fftSize));
    const std::vector<float> noise = Noise(frame.size());
    // The division drops an unfinished frame before the channels are multiplied in: 48000 * 4 /
    // 16384 is 11, so 8 channels make 88 transforms.
    const int64_t framesPerSecond =
        static_cast<int64_t>(kRate) * shape.frames / shape.fftSize * channels;
    for (auto _ : state)
    {
        for (int64_t index = 0; index < framesPerSecond; ++index)
        {
            // Forward is given only this one buffer, so the noise is copied in afresh for each
            // frame and widened to double; the copy is part of the floor's time.
            std::copy(noise.begin(), noise.end(), frame.begin());
            transform.Forward(frame.data());
        }
        benchmark::DoNotOptimize(frame.data());
    }
    // Counts the same samples as the worker does, so the two item rates can be compared as well.
    state.SetItemsProcessed(state.iterations() * kRate * channels);
}

BENCHMARK(AnalyzerWorkerSecond)
    ->Name(kAnalysis)
    ->ArgsProduct({kPrecisions, kChannels})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(AnalyzerTransformsFloor)
    ->Name(kFloor)
    ->ArgsProduct({kPrecisions, kChannels})
    ->Unit(benchmark::kMillisecond);

} // namespace

// Outside the unnamed namespace because the main function in BenchMain.cpp calls it.
void PrintAnalyzerRatios(const CRatioReporter& reporter)
{
    std::printf(
        "\nAnalyzer worker per second of audio / its transforms alone (48 kHz, Speed 100 %%)"
        "\n");
    for (const int64_t precision : kPrecisions)
    {
        for (const int64_t channels : kChannels)
        {
            // Rebuilds the ending that the library gives a run's name from its arguments, such as
            // "/7/8" for precision 7 and 8 channels.
            const std::string suffix =
                "/" + std::to_string(precision) + "/" + std::to_string(channels);
            const double ratio = reporter.GetRatio(kAnalysis + suffix, kFloor + suffix);
            if (ratio > 0.0)
                std::printf("  Precision %2lld, %lld channel(s): %6.2f\n",
                            static_cast<long long>(precision), static_cast<long long>(channels),
                            ratio);
        }
    }
}

} // namespace AlgorithmBench
