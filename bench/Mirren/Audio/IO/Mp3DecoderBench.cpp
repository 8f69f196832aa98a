// Decoding a 60 s stereo 192 kbit/s MP3 file into floats, as a ratio to the mpg123 program
// decoding the same file to floats, both measured in the same run and printed as the
// benchmark's counters. The file is made with sox and encoded with lame by the benchmark itself,
// in a scratch folder it removes at the end.
#include "Mirren/Audio/IO/Mp3Decoder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace
{

using Mirren::Audio::CMp3Decoder;
using CClock = std::chrono::steady_clock;

constexpr int kIterations = 8;

[[nodiscard]] double SecondsSince(CClock::time_point start)
{
    return std::chrono::duration<double>(CClock::now() - start).count();
}

[[nodiscard]] bool DecodeWithMpg123(const std::string& path)
{
    // 32-bit floats to the null device: the program's figure is its decoding, with the cost of
    // starting a process.
    return std::system(("mpg123 -q -e f32 -s '" + path + "' > /dev/null").c_str()) == 0;
}

[[nodiscard]] bool DecodeToFloats(const std::string& path)
{
    unsigned channels = 0;
    uint64_t frames = 0;
    float* samples = CMp3Decoder::OpenFileAndReadAllFloat(path.c_str(), &channels, nullptr, &frames);
    const bool isDecoded = samples != nullptr && frames != 0;
    if (isDecoded)
        benchmark::DoNotOptimize(samples[frames * channels - 1]);
    std::free(samples);
    return isDecoded;
}

// Timed by hand: the reported time is the decoder's; the counters give mpg123's time and the
// decoder's speed relative to it (1.0 = as fast).
void Mp3DecodeAgainstMpg123(benchmark::State& state)
{
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mirren-mp3-bench-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const std::string wavPath = (folder / "stereo-60s.wav").string();
    const std::string mp3Path = (folder / "stereo-60s.mp3").string();
    // Music-like material: a sweep on one side, pink noise under a tone on the other.
    const std::string make = "sox -R -n -r 44100 -c 2 -b 16 '" + wavPath +
                             "' synth 60 sine 40-4000 pinknoise sine 440 vol 0.5 2>/dev/null" +
                             " && lame --quiet -b 192 '" + wavPath + "' '" + mp3Path + "'";
    double referenceSeconds = 0.0;
    double decoderSeconds = 0.0;
    if (std::system(make.c_str()) != 0)
        state.SkipWithError("sox and lame could not make the file");
    for (auto _ : state)
    {
        const CClock::time_point referenceStart = CClock::now();
        if (!DecodeWithMpg123(mp3Path))
        {
            state.SkipWithError("mpg123 failed");
            break;
        }
        referenceSeconds += SecondsSince(referenceStart);
        const CClock::time_point decoderStart = CClock::now();
        if (!DecodeToFloats(mp3Path))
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
        state.counters["mpg123_ms"] = 1000.0 * referenceSeconds / kIterations;
        state.counters["speed_vs_mpg123"] = referenceSeconds / decoderSeconds;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

BENCHMARK(Mp3DecodeAgainstMpg123)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

} // namespace
