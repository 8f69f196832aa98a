// Whether a gain stage's block can go channel by channel.
#include "Mirren/Audio/DSP/Filters/ConstantGainBlock.h"

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"

namespace Mirren::Audio::DSP::Filters
{

namespace
{

namespace ConstantGainBlockLocal
{

// The whole-channel loop indexes raw pointers by sample number, so a null pointer or a stride such
// as 2 has to go to the frame loop.
[[nodiscard]] bool IsContiguous(const IAudioStream& stream) noexcept
{
    return stream.GetData() != nullptr && stream.GetIncrement() == 1;
}

// With input buffers A, B and outputs B, A, channel 0 would overwrite B before channel 1 reads it.
// The test ignores order, so an output that matches an earlier channel's input is refused too.
[[nodiscard]] bool WritesOverAnotherInput(const CProcessContext& context, int32_t channels,
                                          int32_t channel) noexcept
{
    const float* output =
        static_cast<const IAudioStream&>(context.outputs->GetAt(channel)).GetData();
    for (int32_t other = 0; other < channels; ++other)
        if (other != channel && context.inputs->GetAt(other).GetData() == output)
            return true;
    return false;
}

} // namespace ConstantGainBlockLocal
} // namespace

bool HasContiguousChannels(const CFilterChannelWorkArea& area,
                           const CProcessContext& context) noexcept
{
    using namespace ConstantGainBlockLocal;
    const int32_t channels = area.GetInputsCount();
    // The pointers are tested before their counts, and the counts before GetAt below. Streams
    // beyond the area's channels are allowed and not looked at.
    if (channels != area.GetOutputsCount() || context.inputs == nullptr ||
        context.outputs == nullptr || context.inputs->GetCount() < channels ||
        context.outputs->GetCount() < channels)
        return false;
    for (int32_t channel = 0; channel < channels; ++channel)
    {
        const IAudioStream& input = context.inputs->GetAt(channel);
        const IAudioStream& output = context.outputs->GetAt(channel);
        if (!IsContiguous(input) || !IsContiguous(output) ||
            WritesOverAnotherInput(context, channels, channel))
            return false;
    }
    // Also reached with zero channels, where the caller's channel loop then has nothing to do.
    return true;
}

} // namespace Mirren::Audio::DSP::Filters
