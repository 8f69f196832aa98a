// Channel counts of a hosted processor fitted to its layout.
#include "Mirren/Audio/DSP/AutoAudioIOMapper.h"

#include "Mirren/Audio/DSP/ProcessInfo.h"

#include <algorithm>

namespace Mirren::Audio::DSP
{

// Works out the answer in a local record, copies it to the result and then adjusts the counts and
// factors there. The unadjusted answer stays at hand because the last rule is decided by it. The
// request is not read after the result is first written, so both may be the same object.
CAudioInitRequest& CAutoAudioIOMapper::MapChannels(CAudioInitRequest& out,
                                                   const IProcessInfo& layout,
                                                   const CAudioInitRequest& in) const
{
    CAudioInitRequest answer = in;
    if (inner != nullptr)
    {
        CAudioInitRequest innerAnswer;
        answer = inner->MapChannels(innerAnswer, layout, in);
    }
    out = answer;
    out.inputChannels = std::max(out.inputChannels, minimumInputs);
    out.outputChannels = std::max(out.outputChannels, minimumOutputs);
    // Taken after the minimums are applied, so a reduced side never drops below the raised other
    // side.
    const int32_t smaller = std::min(out.inputChannels, out.outputChannels);
    const int32_t processorInputs = layout.GetInputsInfo().GetCount();
    const int32_t processorOutputs = layout.GetOutputsInfo().GetCount();
    if (out.outputChannels < out.inputChannels)
    {
        // For example, 6 inputs and 2 outputs on a 2-in, 2-out processor become 2 and 2.
        if (processorInputs <= processorOutputs)
        {
            out.inputChannels = smaller;
            out.inputFactor = 1;
            out.outputFactor = 1;
        }
        else if (out.inputChannels > 0 && out.inputFactor < 2)
        {
            out.inputFactor = 2;
        }
    }
    else if (out.outputChannels > out.inputChannels)
    {
        if (processorInputs >= processorOutputs)
        {
            out.outputChannels = smaller;
            out.inputFactor = 1;
            out.outputFactor = 1;
        }
        else if (out.outputChannels > 0 && out.outputFactor < 2)
        {
            // With 2 inputs and 6 outputs the factor becomes 3; the test for 0 inputs avoids a
            // division by zero.
            out.outputFactor =
                out.inputChannels != 0 ? out.outputChannels / out.inputChannels : 2;
        }
    }
    // Looks at the counts from before the minimums and overrides whatever the branches above
    // chose.
    if (answer.inputChannels == 1 && answer.outputChannels == 2)
    {
        out.inputChannels = 2;
        out.outputChannels = 2;
        out.inputFactor = 1;
        out.outputFactor = 1;
    }
    return out;
}

} // namespace Mirren::Audio::DSP
