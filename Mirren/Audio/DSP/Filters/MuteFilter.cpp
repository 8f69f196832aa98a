// The mute filter.
#include "Mirren/Audio/DSP/Filters/MuteFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/ProcessInfoBuilders.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

namespace Mirren::Audio::DSP::Filters
{

// Produces silence in two forms: GetSteadyAction reports it as a fixed action, and ProcessBlock
// writes it to the output streams. Neither depends on the input or on earlier blocks.
CMuteFilter::CMuteFilter(int32_t channelsCount)
    : processInfo(CreateWithConfigurations(channelsCount))
{
}

const IConstFilterProductInfo* CMuteFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Mute", "1.0", kEffectCopyright, "",
                                         kEffectCategory);
    return &info;
}

bool CMuteFilter::GetSteadyAction(CGainStageAction& action, std::span<double>) const noexcept
{
    // Silence needs no factors, so the span is left unwritten and the answer is true for every
    // state.
    action = {CGainStageAction::kSilence, 0};
    return true;
}

void CMuteFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    // Without outputs there is nothing to clear.
    if (context.outputs != nullptr)
        ClearAudioStreams(*context.outputs, context.samplesCount);
}

} // namespace Mirren::Audio::DSP::Filters
