// Reading a 60 s stereo 24-bit WAVE file into floats, as a ratio to sox converting the same file
// to raw floats, both measured in the same run. The file is made with sox at start in a scratch
// folder and removed at the end.
#include "Mirren/Audio/IO/WavReader.h"

#include "Mirren/Audio/IO/AudioData.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::CWavReader;

const char* const kSoxReference = "SoxToRawFloats";
const char* const kReadAllFloat = "ReadAllFloat";
const char* const kLoadAudioData = "LoadAudioData";

// The file every benchmark reads, set in main before they run.
std::string gFilePath;

void SoxToRawFloats(benchmark::State& state)
{
    // sox decodes and converts to 32-bit floats, discarding them as the reader's caller would
    // keep them in memory: the figure is its decoding and conversion.
    const std::string command = "sox '" + gFilePath + "' -t f32 /dev/null";
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError("sox failed");
            return;
        }
    }
}

void ReadAllFloat(benchmark::State& state)
{
    for (auto _ : state)
    {
        unsigned channels = 0;
        uint64_t frames = 0;
        float* samples =
            CWavReader::OpenFileAndReadAllFloat(gFilePath.c_str(), &channels, nullptr, &frames);
        if (samples == nullptr)
        {
            state.SkipWithError("the file was not read");
            return;
        }
        benchmark::DoNotOptimize(samples[frames * channels - 1]);
        std::free(samples);
    }
}

void LoadAudioData(benchmark::State& state)
{
    for (auto _ : state)
    {
        const std::unique_ptr<CAudioData> audio(Mirren::Audio::LoadAudioData(gFilePath.c_str()));
        if (!audio)
        {
            state.SkipWithError("the file was not loaded");
            return;
        }
        benchmark::DoNotOptimize(audio->GetSamplesCount());
    }
}

BENCHMARK(SoxToRawFloats)->Name(kSoxReference)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadAllFloat)->Name(kReadAllFloat)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadAudioData)->Name(kLoadAudioData)->Unit(benchmark::kMillisecond)->UseRealTime();

// Timed by the wall clock, since sox spends its time in a child process.
[[nodiscard]] double GetRealTime(const BenchSupport::CRatioReporter& reporter, const char* name)
{
    return reporter.GetTime(std::string(name) + "/real_time");
}

void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const double reference = GetRealTime(reporter, kSoxReference);
    std::printf("\n60 s stereo 24-bit WAVE to floats, ratio to sox (below 1.0 = faster)\n");
    for (const char* name : {kReadAllFloat, kLoadAudioData})
    {
        const double time = GetRealTime(reporter, name);
        std::printf("  %-16s %6.2f\n", name, reference > 0.0 ? time / reference : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mirren-wav-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    gFilePath = (folder / "stereo-24bit-60s.wav").string();
    const std::string make = "sox -n -r 48000 -c 2 -b 24 -e signed-integer '" + gFilePath +
                             "' synth 60 sine 440 sine 660 vol 0.5";
    const bool isMade = std::system(make.c_str()) == 0;
    if (isMade)
    {
        BenchSupport::CRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintRatios(reporter);
    }
    else
    {
        std::fprintf(stderr, "sox could not make the benchmark file\n");
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return isMade ? 0 : 1;
}
