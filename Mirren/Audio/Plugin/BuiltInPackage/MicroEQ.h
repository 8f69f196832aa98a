// The package's "Micro EQ": three percentage controls driving a bass peak, an overall gain and a
// treble peak.
#pragma once

#include "Mirren/Audio/DSP/FilterChain.h"

#include <cstdint>

// Parameters "Bass", "Gain" and "Treble" (-100 to +100 %), each scaled by 0.15 into the decibels
// of one stage (so ±15 dB at the ends, passed on even where a stage declares less); the peaks'
// frequencies and bandwidths are fixed. No outputs. Driven as a serial chain.
class CMicroEQ : public Mirren::Audio::DSP::CFilterChain
{
public:
    // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
    explicit CMicroEQ(int32_t channelsCount);
    // A new chain with other's channel limit; its values and state are not copied.
    CMicroEQ(const CMicroEQ& other);

    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override
    {
        return new CMicroEQ(*this);
    }

private:
    void Define();

    int32_t channelsCount;
};
