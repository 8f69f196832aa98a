// The run every decoder benchmark shares: a music-like file made once in a scratch folder, then
// decoded in turn by a reference tool and by our decoder, with the tool's time and the decoder's
// speed relative to it printed as the benchmark's counters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace DecoderBench
{

// What one decoder's comparison names; every text is the decoder's own.
struct SToolComparison
{
    // The scratch folder's name before its random number, and the two files made in it.
    const char* folderPrefix = "";
    const char* wavName = "";
    const char* encodedName = "";
    // The shell command that makes both files from their paths, and the error when it fails.
    std::string (*makeCommand)(const std::string& wavPath, const std::string& encodedPath) =
        nullptr;
    const char* makeError = "";
    // The tool's decoding of the encoded file to the null device, and the error when it fails.
    std::string (*toolCommand)(const std::string& encodedPath) = nullptr;
    const char* toolError = "";
    // Our decoder's decoding of the encoded file; true when it gave samples.
    bool (*decode)(const std::string& encodedPath) = nullptr;
    // The counters: the tool's milliseconds per file and the decoder's speed relative to it.
    const char* toolMsCounter = "";
    const char* speedCounter = "";
};

// The sox command for 60 s of stereo 16-bit material at 44.1 kHz: a sweep on one side, pink
// noise under a tone on the other; formatOptions (each followed by a space) go before the path.
[[nodiscard]] std::string MakeMusicLikeWav(const std::string& wavPath,
                                           const std::string& formatOptions);

// True when the decoder gave samples, which are then freed; the last one is kept from the
// optimiser so that the decoding cannot be left out.
[[nodiscard]] bool KeepDecoded(float* samples, unsigned channels, uint64_t frames);

// Timed by hand: the reported time is the decoder's; iterations is the count the benchmark was
// registered with, over which the tool's time is averaged (1.0 = as fast as the tool).
void RunAgainstTool(benchmark::State& state, const SToolComparison& comparison, int iterations);

} // namespace DecoderBench
