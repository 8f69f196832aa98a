// The built-in Butterworth high-pass effect: a cutoff and an order of up to the constructed
// maximum.
#pragma once

#include "Mirren/Audio/DSP/Filters/ButterworthFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// "Frequency" defaults to 20 Hz. Calls follow IFilter; one thread at a time.
class CButterworthHighPassFilter : public CButterworthFilter
{
public:
    explicit CButterworthHighPassFilter(const Create& create);
    // For Clone.
    CButterworthHighPassFilter(const CButterworthHighPassFilter& other) = default;
    ~CButterworthHighPassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CButterworthHighPassFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
