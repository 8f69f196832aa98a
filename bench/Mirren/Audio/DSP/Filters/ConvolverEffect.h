// The convolver effect as the convolver benchmarks run it: one channel, a response taken from a
// clip and prepared, and the host block's streams filled with noise.
#pragma once

#include "Mirren/Audio/DSP/AudioStreams.h"
#include "Mirren/Audio/DSP/Filters/Convolver.h"
#include "Mirren/Audio/DSP/ProcessContext.h"
#include "Mirren/Core/RefCountItem.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"

#include <vector>

namespace FiltersBench
{

// Decaying noise at a tenth of full scale, the same for a seed.
[[nodiscard]] std::vector<float> DecayingNoise(size_t length, unsigned seed);

class CConvolverEffect
{
public:
    // Not normalized, at 48 kHz; the preparation has finished when this returns.
    CConvolverEffect(const std::vector<float>& samples, int block);

    // False when the effect did not take the response.
    [[nodiscard]] bool IsReady() const noexcept { return isReady; }
    // One host block of the noise input.
    void ProcessBlock() { convolver.Process(context); }
    [[nodiscard]] const float* GetOutput() { return outputs.GetVector()[0].GetData(); }

private:
    // The response's clip, shared with the effect for as long as it runs.
    Mirren::Core::RefCountItemPtr<const Mirren::DataModel::Objects::IDynamicPropertyValue&>
        response;
    Mirren::Audio::DSP::Filters::CConvolver convolver{1};
    Mirren::Audio::DSP::CDynamicAudioStreams inputs;
    Mirren::Audio::DSP::CDynamicAudioStreams outputs;
    Mirren::Audio::DSP::CProcessContext context;
    bool isReady = false;
};

} // namespace FiltersBench
