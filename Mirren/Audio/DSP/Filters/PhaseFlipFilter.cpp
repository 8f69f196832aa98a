// The phase flip filter.
#include "Mirren/Audio/DSP/Filters/PhaseFlipFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Negates a block of audio by copying the inputs to the outputs and then inverting those copies in
// place, so nothing is carried from one block to the next.
CPhaseFlipFilter::CPhaseFlipFilter(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount))
{
}

const IConstFilterProductInfo* CPhaseFlipFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Phase Flip", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

void CPhaseFlipFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    // Both streams are dereferenced below, so a block that lacks either one is left alone.
    if (context.inputs == nullptr || context.outputs == nullptr)
        return;
    CopyAudioStreams(*context.inputs, *context.outputs, context.samplesCount);
    // Has to follow the copy, which would otherwise overwrite the inverted samples.
    InvertAudioStreams(*context.outputs, context.samplesCount);
}

} // namespace Mirren::Audio::DSP::Filters
