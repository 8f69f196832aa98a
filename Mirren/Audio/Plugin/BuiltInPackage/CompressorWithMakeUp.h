// The package's "Compressor": the compressor followed by a make-up gain stage.
#pragma once

#include "Mirren/Audio/DSP/FilterChain.h"

#include <cstdint>

// The compressor's four parameters unchanged, then "Makeup Gain" (0 to +40 dB) and the gain
// stage's two response curves under the prefix "Makeup ". Built completely in the constructor;
// driven as a serial chain, whose copy its clone is.
class CCompressorWithMakeUp : public Mirren::Audio::DSP::CFilterChain
{
public:
    // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
    explicit CCompressorWithMakeUp(int32_t channelsCount);
};
