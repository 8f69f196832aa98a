// The package's "Phase Shifter": the Butterworth all-pass filter up to order 100 under a name of
// its own.
#pragma once

#include "Mirren/Audio/DSP/Filters/ButterworthAllPassFilter.h"

#include <cstdint>

// "Frequency" and "Amount" (0 to 100) of the all-pass filter, whose processing it keeps. Its
// clone is a phase shifter too, so a copy still reports "Phase Shifter".
class CPhaseShifter : public Mirren::Audio::DSP::Filters::CButterworthAllPassFilter
{
public:
    // Configurations 1 in / 1 out up to channelsCount in / channelsCount out.
    explicit CPhaseShifter(int32_t channelsCount);
    CPhaseShifter(const CPhaseShifter& other) = default;

    [[nodiscard]] Mirren::Audio::DSP::IFilter* Clone() const override
    {
        return new CPhaseShifter(*this);
    }
    [[nodiscard]] const Mirren::Audio::DSP::IConstFilterProductInfo* GetProductInfo()
        const override;
};
