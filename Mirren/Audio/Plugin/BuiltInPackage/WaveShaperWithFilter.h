// The package's "Wave Shaper": the wave shaper, a low-pass filter that runs only while its slope
// is set, and an output level.
#pragma once

#include "Mirren/Audio/DSP/FilterChain.h"

#include <cstdint>

// Parameters: the wave shaper's five, "Filter Slope", "Filter Cutoff", "Out Level"; the wave
// shaper's and the level stage's outputs, none of the low-pass filter. Built completely in the
// constructor; driven as a serial chain, whose copy its clone is.
class CWaveShaperWithFilter : public Mirren::Audio::DSP::CFilterChain
{
public:
    // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
    explicit CWaveShaperWithFilter(int32_t channelsCount);
};
