// Whole-clip sample-rate conversion through libsamplerate, one converter for all channels: in
// one call for an interleaved clip, in passes through interleaving buffers otherwise.
#include "Mirren/Audio/IO/AudioDataResampler.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioData.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace Mirren::Audio
{

namespace
{

constexpr int64_t kMaxResampledChannelSamples = std::numeric_limits<int>::max();
// Frames that go through the converter per call when a planar clip is converted.
constexpr long kPassFrames = 4096;

[[nodiscard]] int GetConverter(int quality) noexcept
{
    switch (quality)
    {
    case 0:
        return SRC_SINC_FASTEST;
    case 2:
        return SRC_SINC_BEST_QUALITY;
    default:
        return SRC_SINC_MEDIUM_QUALITY;
    }
}

// True when one call can convert every channel: one buffer, frames of exactly one sample per
// channel.
[[nodiscard]] bool IsPackedInterleaved(const DSP::IConstAudioStreams& streams) noexcept
{
    const int count = streams.GetCount();
    if (count < 2 || DSP::GetInterleavedBuffer(streams) == nullptr)
        return false;
    for (int index = 0; index < count; ++index)
    {
        if (streams.GetAt(index).GetIncrement() != count)
            return false;
    }
    return true;
}

[[nodiscard]] bool Convert(const float* input, long inputFrames, float* output, long outputFrames,
                           double ratio, int channels, int converter, long& generated)
{
    SRC_DATA data = {};
    data.data_in = input;
    data.data_out = output;
    data.input_frames = inputFrames;
    data.output_frames = outputFrames;
    data.src_ratio = ratio;
    if (src_simple(&data, converter, channels) != 0)
        return false;
    generated = data.output_frames_gen;
    return true;
}

[[nodiscard]] bool ResampleInterleaved(const DSP::IConstAudioStreams& streams, int64_t samples,
                                       double ratio, int converter, CAudioData& target)
{
    const int channels = streams.GetCount();
    const int64_t frames = target.GetSamplesCount();
    auto buffer = std::make_unique<float[]>(static_cast<size_t>(frames) * channels);
    long generated = 0;
    if (!Convert(DSP::GetInterleavedBuffer(streams), static_cast<long>(samples), buffer.get(),
                 static_cast<long>(frames), ratio, channels, converter, generated))
        return false;
    const int count = static_cast<int>(std::min<int64_t>(generated, frames));
    float* shared = buffer.release();
    // Channels keep their place in the frame, so a source whose channels are not in frame order
    // keeps every channel's samples on that channel.
    for (int index = 0; index < channels; ++index)
        target.SetChannel(index, shared, count, DSP::GetInterleavedOffset(streams, index), channels,
                          index == 1);
    target.SetSamplesCount(count);
    return true;
}

struct CConverterDeleter
{
    void operator()(SRC_STATE* state) const noexcept { src_delete(state); }
};

// Gathers offered frames of every channel, from frame `first` on, into one interleaved pass.
void GatherFrames(const DSP::IConstAudioStreams& streams, long first, long offered,
                  float* interleaved) noexcept
{
    const int channels = streams.GetCount();
    for (int index = 0; index < channels; ++index)
    {
        const DSP::IAudioStream& stream = streams.GetAt(index);
        const long increment = stream.GetIncrement();
        const float* source = stream.GetData() + first * increment;
        float* frame = interleaved + index;
        for (long k = 0; k < offered; ++k, frame += channels, source += increment)
            *frame = *source;
    }
}

// Every channel through one converter for all of them, a pass of interleaved frames at a time,
// into one block that holds the channels one after the other.
[[nodiscard]] bool ResamplePlanar(const DSP::IAudioData& source, double ratio, int converter,
                                  CAudioData& target)
{
    const DSP::IConstAudioStreams& streams = source.GetStreams();
    const int channels = streams.GetCount();
    const long samples = static_cast<long>(source.GetSamplesCount());
    const long frames = static_cast<long>(target.GetSamplesCount());
    int error = 0;
    const std::unique_ptr<SRC_STATE, CConverterDeleter> state(
        src_new(converter, channels, &error));
    if (!state || src_is_valid_ratio(ratio) == 0)
        return false;
    for (int index = 0; index < channels; ++index)
    {
        const DSP::IAudioStream& stream = streams.GetAt(index);
        if (stream.GetData() == nullptr || stream.GetSamplesCount() < samples)
            return false;
    }
    auto block = std::make_unique_for_overwrite<float[]>(
        static_cast<size_t>(std::max(frames, 1L)) * channels);
    std::vector<float> input(static_cast<size_t>(kPassFrames) * channels);
    std::vector<float> output(static_cast<size_t>(kPassFrames) * channels);
    long read = 0;
    long written = 0;
    while (written < frames)
    {
        // No more input than the output room left needs: the converter keeps what it takes.
        const double needed = std::ceil(static_cast<double>(frames - written) / ratio) + 1.0;
        const long offered = static_cast<long>(std::min<double>(
            {static_cast<double>(kPassFrames), static_cast<double>(samples - read), needed}));
        GatherFrames(streams, read, offered, input.data());
        SRC_DATA data = {};
        data.data_in = input.data();
        data.data_out = output.data();
        data.input_frames = offered;
        data.output_frames = std::min(kPassFrames, frames - written);
        data.end_of_input = read + offered == samples ? 1 : 0;
        data.src_ratio = ratio;
        if (src_process(state.get(), &data) != 0)
            return false;
        for (int index = 0; index < channels; ++index)
        {
            float* plane = block.get() + static_cast<size_t>(index) * frames + written;
            for (long k = 0; k < data.output_frames_gen; ++k)
                plane[k] = output[static_cast<size_t>(k * channels + index)];
        }
        read += data.input_frames_used;
        written += data.output_frames_gen;
        if (data.output_frames_gen == 0 && (data.end_of_input != 0 || data.input_frames_used == 0))
            break;
    }
    float* shared = block.release();
    for (int index = 0; index < channels; ++index)
        target.SetChannel(index, shared, static_cast<int>(written),
                          static_cast<int>(static_cast<long>(index) * frames), 1, index == 0);
    target.SetSamplesCount(written);
    return true;
}

} // namespace

CAudioData* ResampleAudioData(const DSP::IAudioData& source, double targetRate, int quality)
{
    const double sourceRate = source.GetSampleRate();
    const DSP::IConstAudioStreams& streams = source.GetStreams();
    if (!(sourceRate > 0.0) || !std::isfinite(sourceRate) || streams.GetCount() == 0 ||
        !(targetRate > 0.0) || !std::isfinite(targetRate))
        return nullptr;
    const int64_t samples = source.GetSamplesCount();
    if (samples < 0 || samples > kMaxResampledChannelSamples)
        return nullptr;
    const double ratio = (1.0 / sourceRate) * targetRate;
    const double wanted = static_cast<double>(samples) * targetRate / sourceRate + 0.5;
    // Every channel of the result holds its count as an int.
    if (!(wanted < static_cast<double>(kMaxResampledChannelSamples)))
        return nullptr;
    auto target = std::make_unique<CAudioData>();
    target->SetSampleRate(targetRate);
    target->SetSamplesCount(static_cast<int64_t>(wanted));
    target->SetChannelsCount(streams.GetCount());
    // Nothing to convert: the converter refuses empty input, but the clip is merely empty.
    if (samples == 0)
    {
        target->SetSamplesCount(0);
        return target.release();
    }
    const int converter = GetConverter(quality);
    const bool isConverted = IsPackedInterleaved(streams)
                                 ? ResampleInterleaved(streams, samples, ratio, converter, *target)
                                 : ResamplePlanar(source, ratio, converter, *target);
    return isConverted ? target.release() : nullptr;
}

} // namespace Mirren::Audio
