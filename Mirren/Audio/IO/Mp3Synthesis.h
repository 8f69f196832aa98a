// The polyphase synthesis filterbank of MPEG audio: 32 subband samples in, 32 PCM samples out,
// with the 1024-value history of each channel carried from one call to the next.
#pragma once

#include <cstddef>

namespace Mirren::Audio
{

class CMp3Synthesis
{
public:
    void Reset() noexcept;

    // One time slot of channel (0 or 1): the 32 subband samples give 32 output samples, written
    // outputStride floats apart. Full scale in is full scale out; nothing is clipped.
    void Synthesize(unsigned channel, const float* subbands, float* output,
                    size_t outputStride) noexcept;

private:
    float history[2][1024]{};
    unsigned offset[2]{};
};

} // namespace Mirren::Audio
