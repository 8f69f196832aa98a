// Decoding a 60 s stereo 16-bit FLAC file into floats, as a ratio to the flac tool decoding the
// same file, both measured in the same run and printed as the benchmark's counters. The folder's
// program has one main (the WAVE benchmark's), so the file is made with sox and encoded with flac
// at its default level by the benchmark itself, in a scratch folder it removes at the end.
#include "Mirren/Audio/IO/FlacDecoder.h"

#include "bench/Mirren/Audio/IO/DecoderAgainstTool.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

using Mirren::Audio::CFlacDecoder;

constexpr int kIterations = 8;

[[nodiscard]] std::string MakeFiles(const std::string& wavPath, const std::string& flacPath)
{
    return DecoderBench::MakeMusicLikeWav(wavPath, "-e signed-integer ") + " && flac -s -f '" +
           wavPath + "' -o '" + flacPath + "'";
}

[[nodiscard]] std::string DecodeWithFlacTool(const std::string& path)
{
    // The tool decodes to 16-bit samples and writes them to the null device: its figure is the
    // decoding, with the cost of starting a process.
    return "flac -s -d -c '" + path + "' > /dev/null";
}

[[nodiscard]] bool DecodeToFloats(const std::string& path)
{
    std::unique_ptr<CFlacDecoder> decoder = CFlacDecoder::OpenFile(path.c_str());
    unsigned channels = 0;
    uint64_t frames = 0;
    float* samples = decoder ? decoder->ReadAllFloatAndClose(&channels, nullptr, &frames) : nullptr;
    return DecoderBench::KeepDecoded(samples, channels, frames);
}

// The counters give the tool's time and the decoder's speed relative to it (1.0 = as fast, the
// aim is at least 0.8).
void FlacDecodeAgainstFlacTool(benchmark::State& state)
{
    DecoderBench::SToolComparison comparison;
    comparison.folderPrefix = "mirren-flac-bench-";
    comparison.wavName = "stereo-16bit-60s.wav";
    comparison.encodedName = "stereo-16bit-60s.flac";
    comparison.makeCommand = &MakeFiles;
    comparison.makeError = "sox and flac could not make the file";
    comparison.toolCommand = &DecodeWithFlacTool;
    comparison.toolError = "flac failed";
    comparison.decode = &DecodeToFloats;
    comparison.toolMsCounter = "flac_tool_ms";
    comparison.speedCounter = "speed_vs_flac_tool";
    DecoderBench::RunAgainstTool(state, comparison, kIterations);
}

BENCHMARK(FlacDecodeAgainstFlacTool)
    ->UseManualTime()
    ->Iterations(kIterations)
    ->Unit(benchmark::kMillisecond);

} // namespace
