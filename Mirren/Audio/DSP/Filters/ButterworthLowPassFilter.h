// The built-in Butterworth low-pass effect: a cutoff and an order of up to the constructed maximum.
#pragma once

#include "Mirren/Audio/DSP/Filters/ButterworthFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// "Frequency" defaults to 22000 Hz. Calls follow IFilter; one thread at a time.
class CButterworthLowPassFilter : public CButterworthFilter
{
public:
    explicit CButterworthLowPassFilter(const Create& create);
    // For Clone.
    CButterworthLowPassFilter(const CButterworthLowPassFilter& other) = default;
    ~CButterworthLowPassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CButterworthLowPassFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
