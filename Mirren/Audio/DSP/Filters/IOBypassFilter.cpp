// The I/O bypass filter.
#include "Mirren/Audio/DSP/Filters/IOBypassFilter.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterProductInfo.h"
#include "Mirren/Audio/DSP/Filters/EffectProductInfo.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

// Copies input streams to output streams in one of two ways, picked per block from the active
// configuration, not from the streams passed in. Negative channel counts become 0 before the
// single configuration is built. The product info is one static shared by all instances.
CIOBypassFilter::CIOBypassFilter(int32_t inputsCount, int32_t outputsCount)
    : processInfo(std::max(inputsCount, 0), std::max(outputsCount, 0))
{
}

const IConstFilterProductInfo* CIOBypassFilter::GetProductInfo() const
{
    static const CFilterProductInfo info(kEffectVendor, "Bypass Filter", "1.0", kEffectCopyright,
                                         "", kEffectCategory);
    return &info;
}

void CIOBypassFilter::ProcessBlock(const CProcessContext& context) noexcept
{
    if (context.inputs == nullptr || context.outputs == nullptr)
        return;
    const IIOConfiguration* configuration = GetIOConfiguration();
    // A missing configuration counts as "no spread", so the block falls back to the
    // stream-by-stream copy.
    const bool spreadsOneInput = configuration != nullptr &&
                                 configuration->GetInputsInfo().GetCount() == 1 &&
                                 configuration->GetOutputsInfo().GetCount() > 1;
    if (!spreadsOneInput)
    {
        CopyAudioStreams(*context.inputs, *context.outputs, context.samplesCount);
        return;
    }
    // The configuration promises one input, but the block may bring none, and GetAt(0) needs one.
    if (context.inputs->GetCount() < 1)
        return;
    const IAudioStream& input = context.inputs->GetAt(0);
    for (int index = 0; index < context.outputs->GetCount(); ++index)
        CopyAudioStream(input, context.outputs->GetAt(index), context.samplesCount);
}

} // namespace Mirren::Audio::DSP::Filters
