// One channel's convolution.
#include "Mirren/Audio/DSP/Filters/ConvolverProcessCommand.h"

#include "Mirren/Audio/DSP/Algorithm/TwoStageFFTConvolver.h"
#include "Mirren/Audio/DSP/AudioStream.h"
#include "Mirren/Audio/DSP/AudioStreamFunctions.h"

#include <algorithm>

namespace Mirren::Audio::DSP::Filters
{

void CConvolverProcessCommand::Execute()
{
    if (input == nullptr || output == nullptr || samplesCount <= 0)
        return;
    if (convolver == nullptr)
    {
        CopyAudioStream(*input, *output, samplesCount);
        return;
    }
    if (output->GetIncrement() == 0 || output->GetData() == nullptr)
        return;
    float* const target = output->GetData();
    const float* source = input->GetData();
    // A silent stream (the empty one has no samples at all) reads as zeros: the engine keeps
    // running on them so that the tail plays out.
    if (input->GetIncrement() == 0 || source == nullptr || input->IsSilent())
    {
        std::fill_n(target, samplesCount, 0.0f);
        source = target;
    }
    output->SetSilent(false);
    convolver->Process(source, target, static_cast<size_t>(samplesCount));
}

} // namespace Mirren::Audio::DSP::Filters
