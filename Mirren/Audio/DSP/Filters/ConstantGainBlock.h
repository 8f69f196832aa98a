// The block of a gain stage whose factors hold still: one multiplication per sample over each
// contiguous channel instead of the frame loop's gather and scatter, to the same bits.
#pragma once

#include "Mirren/Audio/DSP/Algorithm/DenormalFlush.h"
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/FrameLoop.h"
#include "Mirren/Audio/DSP/GainStage.h"
#include "Mirren/Audio/DSP/ProcessContext.h"

#include <cstdint>
#include <span>

namespace Mirren::Audio::DSP::Filters
{

// RT: whether the block can go channel by channel instead of frame by frame: the area has as
// many inputs as outputs, every one of those streams has samples at a stride of 1, and no
// output is another channel's input (a frame reads every input before it writes, so a channel
// written first must not be one that a later channel reads; its own, in place, is fine).
[[nodiscard]] bool HasContiguousChannels(const CFilterChannelWorkArea& area,
                                         const CProcessContext& context) noexcept;

// RT: the block of a float frame effect whose frame is output j = FlushDenormal(input j ×
// factorOf(j)), the product taken in the wider of float and the factor's type and stored as a
// float. Without ramps, when isScalable and HasContiguousChannels allow it, each channel is
// scaled whole with the factors read after the block-start values are in; otherwise the frame
// loop runs. Either way the output is the same to the bit.
template<class Effect, class FactorOf>
void ProcessAtSteadyFactors(IFilter& filter, CFilterChannelWorkArea& area,
                            const CProcessContext& context, Effect& effect, bool isScalable,
                            FactorOf factorOf) noexcept
{
    int32_t rampOrders = 0;
    if (!TFrameLoop<float>::PrepareBlock(filter, area, context, effect, rampOrders))
        return;
    if (rampOrders > 0 || !isScalable || !HasContiguousChannels(area, context))
    {
        TFrameLoop<float>::RunFrames(area, context.samplesCount, rampOrders, effect);
        TFrameLoop<float>::FinishBlock(filter, context);
        return;
    }
    const int32_t samples = context.samplesCount;
    for (int32_t channel = 0; channel < area.GetOutputsCount(); ++channel)
    {
        const float* input = context.inputs->GetAt(channel).GetData();
        float* output = context.outputs->GetAt(channel).GetData();
        const auto factor = factorOf(channel);
        for (int32_t sample = 0; sample < samples; ++sample)
            output[sample] = Algorithm::FlushDenormal(static_cast<float>(input[sample] * factor));
    }
    TFrameLoop<float>::FinishBlock(filter, context);
}

// RT: the steady action (see IGainStage) of a stage whose block without input changes copies
// at unity (isUnity) and otherwise runs ProcessAtSteadyFactors: kPass at unity, kScale by
// factorOf(j) over the area's outputs when isScalable. False when the area has not as many
// inputs as outputs (its blocks clear or zero the extra outputs), when the frames would only
// be written back unscaled (not isScalable), or when factors is too short.
template<class FactorOf>
[[nodiscard]] bool DescribeSteadyFactors(const CFilterChannelWorkArea& area, bool isUnity,
                                         bool isScalable, FactorOf factorOf,
                                         CGainStageAction& action,
                                         std::span<double> factors) noexcept
{
    const int32_t channels = area.GetOutputsCount();
    if (area.GetInputsCount() != channels)
        return false;
    if (isUnity)
    {
        action = {CGainStageAction::kPass, 0};
        return true;
    }
    if (!isScalable || factors.size() < static_cast<size_t>(channels))
        return false;
    for (int32_t channel = 0; channel < channels; ++channel)
        factors[static_cast<size_t>(channel)] = static_cast<double>(factorOf(channel));
    action = {CGainStageAction::kScale, channels};
    return true;
}

} // namespace Mirren::Audio::DSP::Filters
