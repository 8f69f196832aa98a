// The unity shortcut of the gain stages.
#include "Mirren/Audio/DSP/Filters/UnityGainCopy.h"

#include "Mirren/Audio/DSP/AudioStreamFunctions.h"
#include "Mirren/Audio/DSP/FilterChannelWorkArea.h"
#include "Mirren/Audio/DSP/ProcessContext.h"

namespace Mirren::Audio::DSP::Filters
{

void CopyAtUnityGain(const CFilterChannelWorkArea& area, const CProcessContext& context) noexcept
{
    // Both stream counts are checked before the first write, so a block that does not fit leaves
    // every output as it was. A missing stream list is accepted when its count is 0.
    const int32_t inputs = area.GetInputsCount();
    const int32_t outputs = area.GetOutputsCount();
    if (inputs > 0 && (context.inputs == nullptr || context.inputs->GetCount() < inputs))
        return;
    if (outputs > 0 && (context.outputs == nullptr || context.outputs->GetCount() < outputs))
        return;
    for (int32_t index = 0; index < outputs; ++index)
    {
        // With 1 input and 2 outputs, output 0 is a copy and output 1 is cleared.
        IAudioStream& output = context.outputs->GetAt(index);
        if (index < inputs)
            CopyAudioStream(context.inputs->GetAt(index), output, context.samplesCount);
        else
            ClearAudioStream(output, context.samplesCount);
    }
}

} // namespace Mirren::Audio::DSP::Filters
