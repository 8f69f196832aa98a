// Whole-clip sample-rate conversion through libsamplerate, in one call for an interleaved clip
// and one call per channel otherwise.
#include "Mirren/Audio/IO/AudioDataResampler.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/IO/AudioData.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Mirren::Audio
{

namespace
{

constexpr int64_t kMaxChannelSamples = std::numeric_limits<int>::max();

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

[[nodiscard]] bool ResamplePlanar(const DSP::IAudioData& source, double ratio, int converter,
                                  CAudioData& target)
{
    // Channels with a stride are first gathered into contiguous buffers.
    const DSP::IConstAudioStreams& streams = source.GetStreams();
    std::unique_ptr<CAudioData> contiguous;
    for (int index = 0; index < streams.GetCount(); ++index)
    {
        if (streams.GetAt(index).GetIncrement() != 1)
        {
            contiguous = std::make_unique<CAudioData>(source);
            break;
        }
    }
    const DSP::IConstAudioStreams& input = contiguous ? contiguous->GetStreams() : streams;
    const int64_t samples = source.GetSamplesCount();
    int64_t frames = target.GetSamplesCount();
    for (int index = 0; index < input.GetCount(); ++index)
    {
        auto buffer = std::make_unique<float[]>(static_cast<size_t>(std::max<int64_t>(frames, 1)));
        long generated = 0;
        if (!Convert(input.GetAt(index).GetData(), static_cast<long>(samples), buffer.get(),
                     static_cast<long>(frames), ratio, 1, converter, generated))
            return false;
        frames = std::min<int64_t>(generated, frames);
        target.SetChannel(index, buffer.release(), static_cast<int>(frames), 0, 1, true);
        target.SetSamplesCount(frames);
    }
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
    if (samples < 0 || samples > kMaxChannelSamples)
        return nullptr;
    const double ratio = (1.0 / sourceRate) * targetRate;
    const double wanted = static_cast<double>(samples) * targetRate / sourceRate + 0.5;
    // Every channel of the result holds its count as an int.
    if (!(wanted < static_cast<double>(kMaxChannelSamples)))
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
