// The multi-channel resampler: one single-channel libsamplerate converter per channel, fed
// straight from the callers' buffers.
#include "Mirren/Audio/DSP/MultiChannelResampler.h"

#include "Mirren/Audio/DSP/AudioStream.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace Mirren::Audio::DSP
{

namespace
{

// A converter that has produced nothing after this many priming calls never will: its delay
// is far beyond any filter length.
constexpr int kMaxPrimeCalls = 1 << 16;

// Frames of a strided input gathered per call of the converter.
constexpr int kGatherFrames = 256;

int ConverterType(int32_t quality) noexcept
{
    if (quality == 0)
        return SRC_SINC_FASTEST;
    if (quality == 2)
        return SRC_SINC_BEST_QUALITY;
    return SRC_SINC_MEDIUM_QUALITY;
}

// Half-up rounding of a non-negative value, as frame counts are rounded.
int RoundFrames(double value) noexcept
{
    return static_cast<int>(std::floor(value + 0.5));
}

// Output room for inputFrames frames: the product rounded up, or the stream's length when that
// is shorter; 0 for a ratio that is not a number.
int OutputRoom(int32_t inputFrames, double ratio, int streamFrames) noexcept
{
    const double wanted = std::ceil(static_cast<double>(inputFrames) * ratio);
    if (wanted >= static_cast<double>(streamFrames))
        return streamFrames;
    return wanted > 0.0 ? static_cast<int>(wanted) : 0;
}

// Priming of one converter; −1 on failure.
double PrimeChannel(SRC_STATE* converter, double ratio, int inputFrames, int outputFrames) noexcept
{
    if (converter == nullptr)
        return -1.0;
    static constexpr float kSilence[CMultiChannelResampler::kPrimeInputFrames] = {};
    float output[CMultiChannelResampler::kPrimeOutputFrames];
    long usedFrames = 0;
    for (int call = 0; call < kMaxPrimeCalls; ++call)
    {
        SRC_DATA data{};
        data.data_in = kSilence;
        data.data_out = output;
        data.input_frames = inputFrames;
        data.output_frames = outputFrames;
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(converter, &data) != 0)
            return -1.0;
        usedFrames += data.input_frames_used;
        if (data.output_frames_gen > 0)
            return static_cast<double>(usedFrames) * ratio -
                   static_cast<double>(data.output_frames_gen);
    }
    return -1.0;
}

// RT: a strided input (a constant stream has increment 0) through a local buffer, until its
// frames are used or the room is full. Returns the frames generated, or −1 on an error.
long ConvertGathered(SRC_STATE* converter, const float* input, int increment, int inputFrames,
                     float* output, int room, double ratio) noexcept
{
    float gathered[kGatherFrames];
    long generated = 0;
    int position = 0;
    while (position < inputFrames && generated < room)
    {
        const int frames = std::min(kGatherFrames, inputFrames - position);
        for (int i = 0; i < frames; ++i)
            gathered[i] = input[static_cast<long>(position + i) * increment];
        SRC_DATA data{};
        data.data_in = gathered;
        data.data_out = output + generated;
        data.input_frames = frames;
        data.output_frames = room - generated;
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(converter, &data) != 0)
            return -1;
        generated += data.output_frames_gen;
        position += static_cast<int>(data.input_frames_used);
        if (data.input_frames_used == 0 && data.output_frames_gen == 0)
            break;
    }
    return generated;
}

} // namespace

CMultiChannelResampler::CMultiChannelResampler(int32_t channels, int32_t quality)
    : converters(std::max(channels, int32_t{0})), quality(quality)
{
    const int type = ConverterType(quality);
    for (int channel = 0; channel < converters.GetSize(); ++channel)
    {
        int error = 0;
        converters[channel] = src_new(type, 1, &error);
    }
}

CMultiChannelResampler::~CMultiChannelResampler()
{
    for (int channel = 0; channel < converters.GetSize(); ++channel)
    {
        if (converters[channel] != nullptr)
            src_delete(converters[channel]);
    }
}

int32_t CMultiChannelResampler::GetChannelsCount() const noexcept
{
    return converters.GetSize();
}

double CMultiChannelResampler::Prime(double ratio) noexcept
{
    if (converters.GetSize() == 0)
        return 0.0;
    // A ratio that is not a positive number has no frame counts; the converters refuse it.
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return -1.0;
    const int inputFrames =
        std::min(RoundFrames(std::max(ratio, 1.0 / ratio)), static_cast<int>(kPrimeInputFrames));
    const int outputFrames = std::min(RoundFrames(static_cast<double>(inputFrames) * ratio),
                                      static_cast<int>(kPrimeOutputFrames));
    double delay = 0.0;
    for (int channel = 0; channel < converters.GetSize(); ++channel)
        delay = PrimeChannel(converters[channel], ratio, inputFrames, outputFrames);
    return delay;
}

int32_t CMultiChannelResampler::Process(const Containers::IConstVector<IAudioStream>& inputs,
                                        Containers::IVector<IAudioStream>& outputs,
                                        int32_t inputFrames, double ratio) noexcept
{
    const int channels = std::min({converters.GetSize(), inputs.GetCount(), outputs.GetCount()});
    int32_t result = 0;
    for (int channel = 0; channel < channels; ++channel)
    {
        SRC_STATE* converter = converters[channel];
        const IAudioStream& input = inputs.GetAt(channel);
        IAudioStream& output = outputs.GetAt(channel);
        if (converter == nullptr || output.GetIncrement() != 1)
            continue;
        const int frames = std::clamp(inputFrames, 0, input.GetSamplesCount());
        const int room = OutputRoom(inputFrames, ratio, output.GetSamplesCount());
        const float* in = input.GetData();
        float* out = output.GetData();
        if (in == nullptr || out == nullptr)
            continue;
        if (input.GetIncrement() != 1)
        {
            const long generated =
                ConvertGathered(converter, in, input.GetIncrement(), frames, out, room, ratio);
            if (generated >= 0)
                result = static_cast<int32_t>(generated);
            continue;
        }
        SRC_DATA data{};
        data.data_in = in;
        data.data_out = out;
        data.input_frames = frames;
        data.output_frames = room;
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(converter, &data) == 0)
            result = static_cast<int32_t>(data.output_frames_gen);
    }
    return result;
}

int32_t CMultiChannelResampler::Process(const float* const* inputs, float* const* outputs,
                                        int32_t inputFrames, int32_t outputFrames,
                                        double ratio) noexcept
{
    if (inputs == nullptr || outputs == nullptr)
        return 0;
    int32_t result = 0;
    for (int channel = 0; channel < converters.GetSize(); ++channel)
    {
        if (converters[channel] == nullptr)
            continue;
        SRC_DATA data{};
        data.data_in = inputs[channel];
        data.data_out = outputs[channel];
        data.input_frames = std::max(inputFrames, int32_t{0});
        data.output_frames = std::max(outputFrames, int32_t{0});
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(converters[channel], &data) == 0)
            result = static_cast<int32_t>(data.input_frames_used);
    }
    return result;
}

} // namespace Mirren::Audio::DSP
