// The built-in resonant low-pass effect: a second-order low-pass with its gain at the cutoff
// set in decibels.
#pragma once

#include "Mirren/Audio/DSP/Filters/ResonantFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// "Frequency" defaults to 2000 Hz. Calls follow IFilter; one thread at a time.
class CResonantLowPassFilter : public CResonantFilter
{
public:
    explicit CResonantLowPassFilter(const Create& create);
    // For Clone.
    CResonantLowPassFilter(const CResonantLowPassFilter& other) = default;
    ~CResonantLowPassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CResonantLowPassFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
