// The decoder benchmarks' scratch file, their two timings and their counters.
#include "bench/Mirren/Audio/IO/DecoderAgainstTool.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace DecoderBench
{
namespace
{

using CClock = std::chrono::steady_clock;

[[nodiscard]] double SecondsSince(CClock::time_point start)
{
    return std::chrono::duration<double>(CClock::now() - start).count();
}

} // namespace

// The -R option makes sox's random numbers repeatable, so the noise is the same from run to run.
// The redirection covers sox alone: callers append their encoder with &&, and its messages still
// show.
std::string MakeMusicLikeWav(const std::string& wavPath, const std::string& formatOptions)
{
    return "sox -R -n -r 44100 -c 2 -b 16 " + formatOptions + "'" + wavPath +
           "' synth 60 sine 40-4000 pinknoise sine 440 vol 0.5 2>/dev/null";
}

// The last float is at frames × channels - 1, for example 199 for 100 stereo frames. The buffer is
// released with free even when no frames came, and a null pointer is harmless there.
bool KeepDecoded(float* samples, unsigned channels, uint64_t frames)
{
    const bool isDecoded = samples != nullptr && frames != 0;
    if (isDecoded)
        benchmark::DoNotOptimize(samples[frames * channels - 1]);
    std::free(samples);
    return isDecoded;
}

void RunAgainstTool(benchmark::State& state, const SToolComparison& comparison, int iterations)
{
    std::random_device random;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        (std::string(comparison.folderPrefix) + std::to_string(random()));
    std::filesystem::create_directories(folder);
    const std::string wavPath = (folder / comparison.wavName).string();
    const std::string encodedPath = (folder / comparison.encodedName).string();
    const std::string toolCommand = comparison.toolCommand(encodedPath);
    double toolSeconds = 0.0;
    double decoderSeconds = 0.0;
    // Skipping before the loop keeps its body from running, and control still reaches the removal
    // of the folder.
    if (std::system(comparison.makeCommand(wavPath, encodedPath).c_str()) != 0)
        state.SkipWithError(comparison.makeError);
    for (auto _ : state)
    {
        const CClock::time_point toolStart = CClock::now();
        if (std::system(toolCommand.c_str()) != 0)
        {
            state.SkipWithError(comparison.toolError);
            // SkipWithError does not leave the loop by itself; break, unlike return, still reaches
            // the cleanup.
            break;
        }
        toolSeconds += SecondsSince(toolStart);
        const CClock::time_point decoderStart = CClock::now();
        if (!comparison.decode(encodedPath))
        {
            state.SkipWithError("the file was not decoded");
            break;
        }
        const double seconds = SecondsSince(decoderStart);
        decoderSeconds += seconds;
        // Only the decoder's time is reported; the tool's goes into the counters.
        state.SetIterationTime(seconds);
    }
    if (decoderSeconds > 0.0)
    {
        // With 8 iterations, 2.4 s in the tool and 1.2 s in the decoder give 300 ms per file and a
        // speed of 2.0.
        state.counters[comparison.toolMsCounter] = 1000.0 * toolSeconds / iterations;
        state.counters[comparison.speedCounter] = toolSeconds / decoderSeconds;
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing.
    std::filesystem::remove_all(folder, ignored);
}

} // namespace DecoderBench
