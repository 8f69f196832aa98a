// What copying and mixing channels through the stream functions costs, for 2 to 64 channels and
// blocks of 32 to 4096 samples, each as a ratio to a plain memcpy or add loop over the same
// buffers measured in the same run: the ratio is the price of the stream interface (virtual
// access, silent flags, strides) over the bare arithmetic.
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include "bench/Support/RatioReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Audio::DSP::CAudioStream;
using Mirren::Audio::DSP::CAudioStreams;

// Both lists feed the BENCHMARK registrations and the loops in PrintRatios, so a value added here
// is measured and printed alike. They must stay above the registrations: objects at namespace
// scope are initialized in order of definition, and the registrations read these vectors at that
// time.
const std::vector<int64_t> kChannelCounts = {2, 8, 64};
const std::vector<int64_t> kBlockSizes = {32, 512, 4096};

// Each name is used twice, to register a benchmark and to look up its time in PrintRatios; sharing
// the constant keeps the two from drifting apart.
const char* const kCopyStreams = "CopyAudioStreams";
const char* const kCopyReference = "MemcpyLoop";
const char* const kMixStreams = "AddAudioStreams";
const char* const kMixReference = "AddLoop";

// Planar channels, source and target, with the stream vectors over them. Every sample is
// audible, so no silent-flag shortcut applies.
class CChannels
{
public:
    // Members are initialized in the order they are declared, whatever the order of this list. The
    // counts come first because MakeStreams and Offset read them, then the sample vectors, then
    // the streams that point into them.
    CChannels(int channels, int samples)
        : channelsCount(channels), samplesCount(samples),
          sourceData(static_cast<size_t>(channels) * static_cast<size_t>(samples), 0.25f),
          targetData(sourceData.size(), 0.5f),
          source(channels, MakeStreams(sourceData.data()), true),
          target(channels, MakeStreams(targetData.data()), true)
    {
    }

    float* SourceChannel(int channel) { return sourceData.data() + Offset(channel); }
    float* TargetChannel(int channel) { return targetData.data() + Offset(channel); }

    const int channelsCount;
    const int samplesCount;

private:
    // Channels lie end to end in one buffer: with 512 samples per channel, channel 3 starts at 3 *
    // 512 = 1536. Both factors are widened before the multiplication so that it is done in size_t.
    [[nodiscard]] size_t Offset(int channel) const
    {
        return static_cast<size_t>(channel) * static_cast<size_t>(samplesCount);
    }

    // Builds one stream per channel over the given buffer without copying samples, so the buffer
    // must neither move nor be resized afterwards. The unique_ptr frees the array if filling it
    // throws; after release the array belongs to the receiver of the pointer.
    CAudioStream* MakeStreams(float* data)
    {
        auto streams = std::make_unique<CAudioStream[]>(static_cast<size_t>(channelsCount));
        for (int channel = 0; channel < channelsCount; ++channel)
            streams[channel] = CAudioStream(data + Offset(channel), samplesCount);
        return streams.release();
    }

    std::vector<float> sourceData;
    std::vector<float> targetData;

public:
    // Declared after the vectors on purpose: the streams are built once the buffers exist and are
    // destroyed before them.
    CAudioStreams source;
    CAudioStreams target;
};

void SetCounters(benchmark::State& state, const CChannels& channels)
{
    // Counts each sample once, not once for the read and again for the write: 2 channels of 32
    // samples make 256 bytes per iteration with 4-byte floats. Starting from the 64-bit iteration
    // count keeps the whole product in 64 bits.
    state.SetBytesProcessed(state.iterations() * channels.channelsCount * channels.samplesCount *
                            static_cast<int64_t>(sizeof(float)));
}

void CopyStreams(benchmark::State& state)
{
    CChannels channels(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        Mirren::Audio::DSP::CopyAudioStreams(channels.source, channels.target,
                                             channels.samplesCount);
        // Makes the compiler assume that all memory may be read here, so the stores of each
        // iteration cannot be dropped or merged with those of the next.
        benchmark::ClobberMemory();
    }
    SetCounters(state, channels);
}

void CopyReference(benchmark::State& state)
{
    CChannels channels(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    // Size of one channel, worked out before the timed loop: 512 samples give 2048 bytes.
    const size_t bytes = sizeof(float) * static_cast<size_t>(channels.samplesCount);
    for (auto _ : state)
    {
        for (int channel = 0; channel < channels.channelsCount; ++channel)
            std::memcpy(channels.TargetChannel(channel), channels.SourceChannel(channel), bytes);
        benchmark::ClobberMemory();
    }
    SetCounters(state, channels);
}

void MixStreams(benchmark::State& state)
{
    CChannels channels(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        Mirren::Audio::DSP::AddAudioStreams(channels.source, channels.target,
                                            channels.samplesCount);
        benchmark::ClobberMemory();
    }
    SetCounters(state, channels);
}

// The target is not reset between iterations, which would add to the measured time. It climbs 0.5,
// 0.75, 1.0 and so on, and stops at 4194304, where a float can no longer take up another 0.25, so
// it never reaches infinity.
void MixReference(benchmark::State& state)
{
    CChannels channels(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state)
    {
        for (int channel = 0; channel < channels.channelsCount; ++channel)
        {
            const float* source = channels.SourceChannel(channel);
            float* target = channels.TargetChannel(channel);
            for (int k = 0; k < channels.samplesCount; ++k)
                target[k] += source[k];
        }
        benchmark::ClobberMemory();
    }
    SetCounters(state, channels);
}

// The first list becomes range(0), the channels, and the second range(1), the samples; GetRunName
// has to join them in the same order.
BENCHMARK(CopyReference)->Name(kCopyReference)->ArgsProduct({kChannelCounts, kBlockSizes});
BENCHMARK(CopyStreams)->Name(kCopyStreams)->ArgsProduct({kChannelCounts, kBlockSizes});
BENCHMARK(MixReference)->Name(kMixReference)->ArgsProduct({kChannelCounts, kBlockSizes});
BENCHMARK(MixStreams)->Name(kMixStreams)->ArgsProduct({kChannelCounts, kBlockSizes});

[[nodiscard]] std::string GetRunName(const char* name, int64_t channels, int64_t samples)
{
    // Rebuilds the name the library gives a run, such as MemcpyLoop/8/512. Options that extend
    // that name, like UseManualTime with its /manual_time suffix, would have to be added here too.
    return std::string(name) + "/" + std::to_string(channels) + "/" + std::to_string(samples);
}

// One line per layout: stream copy over memcpy, stream mix over the add loop.
void PrintRatios(const BenchSupport::CRatioReporter& reporter)
{
    std::printf("\nStream function / plain loop ratios (1.0 = as fast as the plain loop)\n");
    std::printf("  %8s %8s %10s %10s\n", "channels", "samples", "copy", "mix");
    for (const int64_t channels : kChannelCounts)
    {
        for (const int64_t samples : kBlockSizes)
        {
            const double copyReference =
                reporter.GetTime(GetRunName(kCopyReference, channels, samples));
            const double copy = reporter.GetTime(GetRunName(kCopyStreams, channels, samples));
            const double mixReference =
                reporter.GetTime(GetRunName(kMixReference, channels, samples));
            const double mix = reporter.GetTime(GetRunName(kMixStreams, channels, samples));
            // A reference time that is not positive prints as 0.00 instead of being divided by.
            // Otherwise 30 ns over a reference of 20 ns prints 1.50.
            const double copyRatio = copyReference > 0.0 ? copy / copyReference : 0.0;
            const double mixRatio = mixReference > 0.0 ? mix / mixReference : 0.0;
            std::printf("  %8lld %8lld %10.2f %10.2f\n", static_cast<long long>(channels),
                        static_cast<long long>(samples), copyRatio, mixRatio);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // PrintRatios is passed as a callback because it needs the times of finished runs.
    return BenchSupport::RunWithRatios(argc, argv, PrintRatios);
}
