// Encoding and decoding one block of stereo float audio as the network road does (a fresh
// encoder per block, very high mode with extra processing 1), per sample, as a ratio to the
// wavpack and wvunpack tools on the same 10 s of audio in the same modes, measured in the same
// run. The audio is written at start to a scratch folder and removed at the end.
#include "Mirren/Audio/IO/TCPIO/WavpackStreamBaseEncoder.h"

#include "Mirren/Audio/IO/AudioData.h"

#include "NetworkFiltersBench.h"
#include "StreamBufferFloodBench.h"
#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::CAudioData;
using Mirren::Audio::DSP::WavpackStreamBaseEncoder;
using Mirren::Audio::DSP::WavpackStreamSingleFrameEncoder;

constexpr double kRate = 48000.0;
// Ten seconds at 48 kHz. The same count is the divisor that turns a tool's time for the whole file
// into a time per sample.
constexpr int kFrames = 480000;
constexpr int kBlockSizes[] = {64, 256, 1024, 4096};
// The hybrid mode compared: "Lossy" on the network road, 9.33 bits per sample.
constexpr double kHybridQuality = 2.0 / 3.0;
const char* const kHybridBitrateOption = "-b9.33";
constexpr int kVeryHighMode = 3;

// main fills these before any benchmark runs. Blocks from BlockAt point into the two channel
// vectors, so neither may be resized while a block is in use.
std::vector<float> gLeft;
std::vector<float> gRight;
std::string gWavPath;
std::string gLosslessPath;
std::string gHybridPath;

// A view of frames [offset, offset + count) of the audio.
std::unique_ptr<CAudioData> BlockAt(int offset, int count)
{
    auto block = std::make_unique<CAudioData>();
    block->SetSampleRate(kRate);
    block->SetSamplesCount(count);
    block->SetChannelsCount(2);
    block->SetChannel(0, gLeft.data() + offset, count, 0, 1, false);
    block->SetChannel(1, gRight.data() + offset, count, 0, 1, false);
    return block;
}

// Shared by Encode and Decode so that both work in the same mode for a given flag.
void Configure(WavpackStreamBaseEncoder& encoder, bool isHybrid, int samples)
{
    encoder.SetRate(kRate, samples);
    if (isHybrid)
        encoder.Lossy(kHybridQuality, kVeryHighMode);
    else
        encoder.Lossless(kVeryHighMode);
}

// Building the block view and the encoder lies inside the timed loop, so their cost is part of
// each block's time. The destination is declared outside it, so its memory is reused after the
// first iteration.
void Encode(benchmark::State& state, bool isHybrid)
{
    const int samples = static_cast<int>(state.range(0));
    std::vector<uint8_t> destination;
    int offset = 0;
    for (auto _ : state)
    {
        const auto block = BlockAt(offset, samples);
        WavpackStreamSingleFrameEncoder encoder(2);
        Configure(encoder, isHybrid, samples);
        destination.resize(encoder.MaxEncodedSize(samples));
        const size_t written =
            encoder.Encode(*block, destination.data(), destination.size(), samples);
        // Zero bytes written is taken as failure and ends the benchmark with an error instead of a
        // misleadingly short time.
        if (written == 0)
        {
            state.SkipWithError("a block was not encoded");
            return;
        }
        benchmark::DoNotOptimize(written);
        // The modulus keeps offset + samples below kFrames, so a block never reads past the audio.
        // With 4096 samples the offset climbs to 475136, and the next step gives 479232 % 475904 =
        // 3328, so the second lap cuts the audio at other places than the first.
        offset = (offset + samples) % (kFrames - samples);
    }
}

// Encodes one block before timing starts and then decodes those same bytes in every iteration, so
// only decoding is measured.
void Decode(benchmark::State& state, bool isHybrid)
{
    const int samples = static_cast<int>(state.range(0));
    WavpackStreamSingleFrameEncoder encoder(2);
    Configure(encoder, isHybrid, samples);
    std::vector<uint8_t> encoded(encoder.MaxEncodedSize(samples));
    // The block is taken from the middle of the audio, frame 240000. The buffer starts at the
    // largest possible size and is then shrunk to the bytes written, so encoded.size() below is
    // the real length of the data.
    encoded.resize(
        encoder.Encode(*BlockAt(kFrames / 2, samples), encoded.data(), encoded.size(), samples));
    // Kept across iterations so that Decode can reuse the same vector.
    std::vector<int32_t> scratch;
    for (auto _ : state)
    {
        const auto decoded =
            WavpackStreamBaseEncoder::Decode(encoded.data(), encoded.size(), scratch, samples);
        if (decoded == nullptr)
        {
            state.SkipWithError("a block was not decoded");
            return;
        }
        benchmark::DoNotOptimize(decoded->GetSamplesCount());
    }
}

void EncodeLossless(benchmark::State& state)
{
    Encode(state, false);
}
void EncodeHybrid(benchmark::State& state)
{
    Encode(state, true);
}
void DecodeLossless(benchmark::State& state)
{
    Decode(state, false);
}
void DecodeHybrid(benchmark::State& state)
{
    Decode(state, true);
}

// Each iteration starts a shell and the tool, so the measured time includes process start and file
// access, spread over the 480000 frames. A non-zero status stops the benchmark with the command in
// the message.
void RunTool(benchmark::State& state, const std::string& command)
{
    for (auto _ : state)
    {
        if (std::system(command.c_str()) != 0)
        {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
}

// The tools in the modes the encoder uses: very high (-hh) with extra processing 1 (-x1).
void WavpackLossless(benchmark::State& state)
{
    // The -y option lets the tool overwrite its output, which the repeated iterations need because
    // they all write the same path.
    RunTool(state, "wavpack -q -y -hh -x1 '" + gWavPath + "' -o '" + gLosslessPath + "'");
}
void WavpackHybrid(benchmark::State& state)
{
    RunTool(state, std::string("wavpack -q -y -hh -x1 ") + kHybridBitrateOption + " '" + gWavPath +
                       "' -o '" + gHybridPath + "'");
}
void WvunpackLossless(benchmark::State& state)
{
    // Decoded audio goes to standard output and is discarded, so writing a file to disk is not
    // part of the time.
    RunTool(state, "wvunpack -q -y '" + gLosslessPath + "' -o - > /dev/null");
}
void WvunpackHybrid(benchmark::State& state)
{
    RunTool(state, "wvunpack -q -y '" + gHybridPath + "' -o - > /dev/null");
}

// The parameter shares its name with the library's namespace. Before :: only namespaces and types
// are looked up, so benchmark::kMicrosecond still refers to the library.
void ApplyBlockSizes(benchmark::internal::Benchmark* benchmark)
{
    for (const int size : kBlockSizes)
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kMicrosecond);
}

// The references first: the decoders read what the encoders wrote.
BENCHMARK(WavpackLossless)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5);
// Wall time is used for the tools because they run in child processes, whose CPU time does not
// show up in this process's own.
BENCHMARK(WavpackHybrid)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5);
BENCHMARK(WvunpackLossless)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5);
BENCHMARK(WvunpackHybrid)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(5);
// No iteration count is fixed here, so the library picks one and the names end with the block
// size, as in EncodeLossless/256. PrintRatios relies on that form.
BENCHMARK(EncodeLossless)->Apply(ApplyBlockSizes);
BENCHMARK(EncodeHybrid)->Apply(ApplyBlockSizes);
BENCHMARK(DecodeLossless)->Apply(ApplyBlockSizes);
BENCHMARK(DecodeHybrid)->Apply(ApplyBlockSizes);

// Brings both sides to time per stereo sample before dividing. If a tool took 480 ms for the file,
// that is 1000 ns per sample; a 256-sample block taking 128 us is 500 ns per sample, printed as
// 0.50.
void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    const struct
    {
        const char* name;
        const char* reference;
    } kPairs[] = {{"EncodeLossless", "WavpackLossless"},
                  {"EncodeHybrid", "WavpackHybrid"},
                  {"DecodeLossless", "WvunpackLossless"},
                  {"DecodeHybrid", "WvunpackHybrid"}};
    std::printf("\nTime per stereo sample, one block per encoder, as a ratio to the tool on 10 s "
                "(below 1.0 = faster)\n");
    for (const auto& pair : kPairs)
    {
        const double referencePerSample =
            reporter.GetTime(std::string(pair.reference) + "/iterations:5/real_time") / kFrames;
        for (const int size : kBlockSizes)
        {
            const double perSample =
                reporter.GetTime(std::string(pair.name) + "/" + std::to_string(size)) / size;
            // A reference without a time, for instance one left out by a filter or failed, prints
            // 0.00 instead of dividing by zero.
            std::printf("  %-16s %5d samples: %7.2f of %s\n", pair.name, size,
                        referencePerSample > 0.0 ? perSample / referencePerSample : 0.0,
                        pair.reference);
        }
    }
}

void MakeAudio()
{
    gLeft.resize(kFrames);
    gRight.resize(kFrames);
    // The fixed seed gives the same noise on every run with the same standard library, so results
    // can be compared between runs.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.01f, 0.01f);
    for (int index = 0; index < kFrames; ++index)
    {
        const double time = index / kRate;
        // The peaks stay below full scale: at most 0.4 + 0.2 + 0.01 = 0.61 on the left and 0.51 on
        // the right. The channels have different tones and separate noise draws, so neither is a
        // copy of the other.
        gLeft[index] = static_cast<float>(0.4 * std::sin(2.0 * M_PI * 220.0 * time) +
                                          0.2 * std::sin(2.0 * M_PI * 1375.0 * time)) +
                       noise(random);
        gRight[index] =
            static_cast<float>(0.5 * std::sin(2.0 * M_PI * 330.0 * time)) + noise(random);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The library removes its own flags from argv first; what remains is unknown and ends the
    // program before any folder is created.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::random_device device;
    // The random number in the name keeps runs at the same time from sharing files.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("mirren-wavpack-bench-" + std::to_string(device()));
    std::filesystem::create_directories(folder);
    gWavPath = (folder / "stereo-float-10s.wav").string();
    gLosslessPath = (folder / "lossless.wv").string();
    gHybridPath = (folder / "hybrid.wv").string();
    // The audio must exist before BlockAt is called on it, and the WAV file before the tools run.
    MakeAudio();
    const bool isMade = Mirren::Audio::SaveAudioDataAsWav(gWavPath.c_str(), *BlockAt(0, kFrames));
    if (isMade)
    {
        BenchSupport::CRatioReporter reporter;
        // Runs the benchmarks registered in all the linked files, so this one reporter holds the
        // times that the three PrintRatios functions read afterwards.
        benchmark::RunSpecifiedBenchmarks(&reporter);
        PrintRatios(reporter);
        NetworkFiltersBench::PrintRatios(reporter);
        StreamBufferFloodBench::PrintRatios(reporter);
    }
    else
    {
        std::fprintf(stderr, "the benchmark audio could not be written\n");
    }
    benchmark::Shutdown();
    std::error_code ignored;
    // Reached whether or not the audio was written. The error_code overload reports failure
    // without throwing, so a failed clean-up does not change the exit status.
    std::filesystem::remove_all(folder, ignored);
    return isMade ? 0 : 1;
}
