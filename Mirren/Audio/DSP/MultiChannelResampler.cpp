// The multi-channel resampler: one libsamplerate converter for all channels, fed through
// interleaved buffers of a fixed size.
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

// Frames that go through the interleaved buffers per call of the converter; at least the
// priming's counts, which use the same buffers.
constexpr int32_t kPassFrames = 1024;
// Prime hands the converter the same buffers with its own frame counts, so a pass size below
// either constant would let it run past their ends.
static_assert(kPassFrames >= CMultiChannelResampler::kPrimeInputFrames &&
              kPassFrames >= CMultiChannelResampler::kPrimeOutputFrames);

// Values other than 0 and 2, negative ones included, give the medium converter.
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
// is shorter.
int OutputRoom(int32_t inputFrames, double ratio, int streamFrames) noexcept
{
    // 100 frames at ratio 0.333 make 33.3, so room for 34. The comparison is done in double, so
    // that a product too large for int is never cast.
    const double wanted = std::ceil(static_cast<double>(inputFrames) * ratio);
    if (wanted >= static_cast<double>(streamFrames))
        return streamFrames;
    return wanted > 0.0 ? static_cast<int>(wanted) : 0;
}

} // namespace

// A negative channel count becomes 0, and the buffers are sized from that clamped count: two
// channels take 2048 interleaved samples each way. With no channels no converter is created.
CMultiChannelResampler::CMultiChannelResampler(int32_t channels, int32_t quality)
    : channelsCount(std::max(channels, int32_t{0})), quality(quality),
      interleavedInput(kPassFrames * channelsCount), interleavedOutput(kPassFrames * channelsCount),
      channelInputs(channelsCount), channelIncrements(channelsCount), channelOutputs(channelsCount)
{
    if (channelsCount == 0)
        return;
    int error = 0;
    // src_new returns null when it fails; the error code is not kept, as the null converter alone
    // makes Prime return -1 and both Process overloads return 0.
    converter = src_new(ConverterType(quality), channelsCount, &error);
}

CMultiChannelResampler::~CMultiChannelResampler()
{
    if (converter != nullptr)
        src_delete(converter);
}

int32_t CMultiChannelResampler::GetChannelsCount() const noexcept
{
    return channelsCount;
}

// Feeds silence until the first output frames appear and returns the converter's delay in output
// frames: what the input used so far should have produced, less what did come out. With 40 frames
// used at ratio 2 and 4 generated, that is 76. No channels give 0, a failure -1. The converter
// keeps the silence it took, so a later Convert continues behind it.
double CMultiChannelResampler::Prime(double ratio) noexcept
{
    if (channelsCount == 0)
        return 0.0;
    // A ratio that is not a positive number has no frame counts; the converter refuses it.
    if (converter == nullptr || !(ratio > 0.0) || !std::isfinite(ratio))
        return -1.0;
    // Sized so that the smaller side of the conversion is about one frame or more: ratio 0.5
    // offers 2 frames for 1, ratio 2 offers 2 for 4, unless the priming limits cut them.
    const int inputFrames =
        std::min(RoundFrames(std::max(ratio, 1.0 / ratio)), static_cast<int>(kPrimeInputFrames));
    const int outputFrames = std::min(RoundFrames(static_cast<double>(inputFrames) * ratio),
                                      static_cast<int>(kPrimeOutputFrames));
    std::fill_n(interleavedInput.GetData(), static_cast<size_t>(inputFrames) * channelsCount,
                0.0f);
    long usedFrames = 0;
    for (int call = 0; call < kMaxPrimeCalls; ++call)
    {
        SRC_DATA data{};
        data.data_in = interleavedInput.GetData();
        data.data_out = interleavedOutput.GetData();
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

// Works on the channel pointers and increments that a Process overload has just set. It runs
// passes of at most kPassFrames until the input is used up or the room is full; used and generated
// count frames per channel, not samples. With no input or no room it succeeds without calling the
// converter.
bool CMultiChannelResampler::Convert(int32_t inputFrames, int32_t room, double ratio, long& used,
                                     long& generated) noexcept
{
    const int channels = channelsCount;
    float* in = interleavedInput.GetData();
    float* out = interleavedOutput.GetData();
    used = 0;
    generated = 0;
    while (used < inputFrames && generated < room)
    {
        // No more input than the room left needs, so that a call for a few frames gathers a
        // few frames (the converter keeps what it takes but has not used yet).
        const double needed = std::ceil(static_cast<double>(room - generated) / ratio) + 1.0;
        // For 10 frames of room left at ratio 2, needed is 5 + 1, so 6 frames are offered even
        // when hundreds are waiting.
        const int offered = static_cast<int>(std::min<double>(
            {static_cast<double>(kPassFrames), static_cast<double>(inputFrames - used), needed}));
        for (int channel = 0; channel < channels; ++channel)
        {
            const float* source = channelInputs[channel];
            const long increment = channelIncrements[channel];
            float* frame = in + channel;
            // The converter takes all channels interleaved, so a channel without a source still
            // has to fill its slots, or samples of an earlier pass would be converted again.
            if (source == nullptr)
            {
                for (int i = 0; i < offered; ++i, frame += channels)
                    *frame = 0.0f;
                continue;
            }
            // Starts from the frames really used, not those offered: whatever the converter left
            // in the last pass is interleaved again.
            source += used * increment;
            for (int i = 0; i < offered; ++i, frame += channels, source += increment)
                *frame = *source;
        }
        SRC_DATA data{};
        data.data_in = in;
        data.data_out = out;
        data.input_frames = offered;
        data.output_frames = std::min<long>(kPassFrames, room - generated);
        // Zero keeps the stream open, so that the next pass or the next block continues from the
        // converter's state.
        data.end_of_input = 0;
        data.src_ratio = ratio;
        if (src_process(converter, &data) != 0)
            return false;
        for (int channel = 0; channel < channels; ++channel)
        {
            float* destination = channelOutputs[channel];
            // A channel without a destination is still converted and its result dropped, which
            // keeps all channels at the same position.
            if (destination == nullptr)
                continue;
            destination += generated;
            const float* frame = out + channel;
            for (long i = 0; i < data.output_frames_gen; ++i, frame += channels)
                destination[i] = *frame;
        }
        used += data.input_frames_used;
        generated += data.output_frames_gen;
        // A pass that neither takes nor gives anything would repeat unchanged forever.
        if (data.input_frames_used == 0 && data.output_frames_gen == 0)
            break;
    }
    return true;
}

// Returns the frames generated per channel. The shortest input stream that has data limits the
// frames read, and the shortest writable output limits the room, so one count holds for all
// channels. An output whose input is absent or has no data is not written.
int32_t CMultiChannelResampler::Process(const Containers::IConstVector<IAudioStream>& inputs,
                                        Containers::IVector<IAudioStream>& outputs,
                                        int32_t inputFrames, double ratio) noexcept
{
    // Checked before Convert, which divides by the ratio.
    if (converter == nullptr || src_is_valid_ratio(ratio) == 0)
        return 0;
    const int written = std::min(channelsCount, outputs.GetCount());
    int frames = std::max(inputFrames, int32_t{0});
    int room = 0;
    bool isAnyWritten = false;
    for (int channel = 0; channel < channelsCount; ++channel)
    {
        channelInputs[channel] = nullptr;
        channelIncrements[channel] = 1;
        channelOutputs[channel] = nullptr;
        if (channel < inputs.GetCount() && inputs.GetAt(channel).GetData() != nullptr)
        {
            const IAudioStream& input = inputs.GetAt(channel);
            channelInputs[channel] = input.GetData();
            channelIncrements[channel] = input.GetIncrement();
            frames = std::min(frames, input.GetSamplesCount());
        }
        if (channel >= written || channelInputs[channel] == nullptr)
            continue;
        IAudioStream& output = outputs.GetAt(channel);
        // Convert writes its results to consecutive samples, so an output with another increment
        // is passed over.
        if (output.GetIncrement() != 1 || output.GetData() == nullptr)
            continue;
        channelOutputs[channel] = output.GetData();
        const int streamRoom = OutputRoom(inputFrames, ratio, output.GetSamplesCount());
        // The first writable output sets the room; taking the minimum with the initial 0 would
        // leave none.
        room = isAnyWritten ? std::min(room, streamRoom) : streamRoom;
        isAnyWritten = true;
    }
    // With nothing to write to, the converter is not fed either and its state stays as it was.
    if (!isAnyWritten)
        return 0;
    long used = 0;
    long generated = 0;
    if (!Convert(std::max(frames, 0), room, ratio, used, generated))
        return 0;
    return static_cast<int32_t>(generated);
}

// Returns the input frames used, whereas the stream overload returns the frames generated. Both
// arrays need an entry for each channel, but an entry may be null: a null input is read as
// silence, a null output is dropped. When the output room fills first, the result is below
// inputFrames and the rest was not taken.
int32_t CMultiChannelResampler::Process(const float* const* inputs, float* const* outputs,
                                        int32_t inputFrames, int32_t outputFrames,
                                        double ratio) noexcept
{
    if (inputs == nullptr || outputs == nullptr || converter == nullptr ||
        src_is_valid_ratio(ratio) == 0)
        return 0;
    for (int channel = 0; channel < channelsCount; ++channel)
    {
        channelInputs[channel] = inputs[channel];
        channelIncrements[channel] = 1;
        channelOutputs[channel] = outputs[channel];
    }
    long used = 0;
    long generated = 0;
    // Negative counts become 0, for which Convert does nothing and the result is 0.
    if (!Convert(std::max(inputFrames, int32_t{0}), std::max(outputFrames, int32_t{0}), ratio,
                 used, generated))
        return 0;
    return static_cast<int32_t>(used);
}

} // namespace Mirren::Audio::DSP
