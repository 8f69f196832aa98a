// Decoding a 60 s stereo 192 kbit/s MP3 file into floats, as a ratio to the mpg123 program
// decoding the same file to floats, both measured in the same run and printed as the
// benchmark's counters. The file is made with sox and encoded with lame by the benchmark itself,
// in a scratch folder it removes at the end.
#include "Mirren/Audio/IO/Mp3Decoder.h"

#include "bench/Mirren/Audio/IO/DecoderAgainstTool.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using Mirren::Audio::CMp3Decoder;

constexpr int kIterations = 8;

[[nodiscard]] std::string MakeFiles(const std::string& wavPath, const std::string& mp3Path)
{
    return DecoderBench::MakeMusicLikeWav(wavPath, "") + " && lame --quiet -b 192 '" + wavPath +
           "' '" + mp3Path + "'";
}

[[nodiscard]] std::string DecodeWithMpg123(const std::string& path)
{
    // 32-bit floats to the null device: the program's figure is its decoding, with the cost of
    // starting a process.
    return "mpg123 -q -e f32 -s '" + path + "' > /dev/null";
}

[[nodiscard]] bool DecodeToFloats(const std::string& path)
{
    unsigned channels = 0;
    uint64_t frames = 0;
    float* samples = CMp3Decoder::OpenFileAndReadAllFloat(path.c_str(), &channels, nullptr, &frames);
    return DecoderBench::KeepDecoded(samples, channels, frames);
}

// The counters give mpg123's time and the decoder's speed relative to it (1.0 = as fast).
void Mp3DecodeAgainstMpg123(benchmark::State& state)
{
    DecoderBench::SToolComparison comparison;
    comparison.folderPrefix = "mirren-mp3-bench-";
    comparison.wavName = "stereo-60s.wav";
    comparison.encodedName = "stereo-60s.mp3";
    comparison.makeCommand = &MakeFiles;
    comparison.makeError = "sox and lame could not make the file";
    comparison.toolCommand = &DecodeWithMpg123;
    comparison.toolError = "mpg123 failed";
    comparison.decode = &DecodeToFloats;
    comparison.toolMsCounter = "mpg123_ms";
    comparison.speedCounter = "speed_vs_mpg123";
    DecoderBench::RunAgainstTool(state, comparison, kIterations);
}

BENCHMARK(Mp3DecodeAgainstMpg123)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

} // namespace
