// The built-in resonant high-pass effect: a second-order high-pass with its gain at the cutoff
// set in decibels.
#pragma once

#include "Mirren/Audio/DSP/Filters/ResonantFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// "Frequency" defaults to 500 Hz. Calls follow IFilter; one thread at a time.
class CResonantHighPassFilter : public CResonantFilter
{
public:
    explicit CResonantHighPassFilter(const Create& create);
    // For Clone.
    CResonantHighPassFilter(const CResonantHighPassFilter& other) = default;
    ~CResonantHighPassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CResonantHighPassFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
