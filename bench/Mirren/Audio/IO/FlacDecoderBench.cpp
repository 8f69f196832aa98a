// Decoding a 60 s stereo 16-bit FLAC file into floats, as a ratio to the flac tool decoding the
// same file, both measured in the same run and printed as the benchmark's counters. The folder's
// program has one main (the WAVE benchmark's), so the file is made with sox and encoded with flac
// at its default level by the benchmark itself, in a scratch folder it removes at the end.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace
{

using Mirren::Audio::CFlacDecoder;
using CClock = std::chrono::steady_clock;

constexpr int kIterations = 8;

[[nodiscard]] double SecondsSince(CClock::time_point start)
{
    return std::chrono::duration<double>(CClock::now() - start).count();
}

[[nodiscard]] bool DecodeWithFlacTool(const std::string& path)
{
    // The tool decodes to 16-bit samples and writes them to the null device: its figure is the
    // decoding, with the cost of starting a process.
    return std::system(("flac -s -d -c '" + path + "' > /dev/null").c_str()) == 0;
}

[[nodiscard]] bool DecodeToFloats(const std::string& path)
{
    std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(path.c_str());
    unsigned channels = 0;
    uint64_t frames = 0;
    float* samples = decoder ? decoder->ReadAllFloatAndClose(&channels, nullptr, &frames) : nullptr;
    const bool isDecoded = samples != nullptr && frames != 0;
    if (isDecoded)
        benchmark::DoNotOptimize(samples[frames * channels - 1]);
    std::free(samples);
    return isDecoded;
}

// Timed by hand: the reported time is the decoder's, and the counters give the tool's time and
// the decoder's speed relative to it (1.0 = as fast, the aim is at least 0.8).
void FlacDecodeAgainstFlacTool(benchmark::State& state)
{
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mirren-flac-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const std::string wavPath = (folder / "stereo-16bit-60s.wav").string();
    const std::string flacPath = (folder / "stereo-16bit-60s.flac").string();
    // Music-like material: a sweep on one side, pink noise under a tone on the other.
    const std::string make = "sox -R -n -r 44100 -c 2 -b 16 -e signed-integer '" + wavPath +
                             "' synth 60 sine 40-4000 pinknoise sine 440 vol 0.5 2>/dev/null" +
                             " && flac -s -f '" + wavPath + "' -o '" + flacPath + "'";
    double toolSeconds = 0.0;
    double decoderSeconds = 0.0;
    if (std::system(make.c_str()) != 0)
        state.SkipWithError("sox and flac could not make the file");
    for (auto _ : state)
    {
        const CClock::time_point toolStart = CClock::now();
        if (!DecodeWithFlacTool(flacPath))
        {
            state.SkipWithError("flac failed");
            break;
        }
        toolSeconds += SecondsSince(toolStart);
        const CClock::time_point decoderStart = CClock::now();
        if (!DecodeToFloats(flacPath))
        {
            state.SkipWithError("the file was not decoded");
            break;
        }
        const double seconds = SecondsSince(decoderStart);
        decoderSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    if (decoderSeconds > 0.0)
    {
        state.counters["flac_tool_ms"] = 1000.0 * toolSeconds / kIterations;
        state.counters["speed_vs_flac_tool"] = toolSeconds / decoderSeconds;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(FlacDecodeAgainstFlacTool)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

} // namespace
