// The built-in Butterworth all-pass effect: a cutoff and an order of up to the constructed maximum.
#pragma once

#include "Mirren/Audio/DSP/Filters/ButterworthFilter.h"

namespace Mirren::Audio::DSP::Filters
{

// "Frequency" defaults to 20 Hz; the second parameter, "Amount", is the order, so the phase shift
// grows with it. Calls follow IFilter; one thread at a time.
class CButterworthAllPassFilter : public CButterworthFilter
{
public:
    explicit CButterworthAllPassFilter(const Create& create);
    // For Clone.
    CButterworthAllPassFilter(const CButterworthAllPassFilter& other) = default;
    ~CButterworthAllPassFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CButterworthAllPassFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;
};

} // namespace Mirren::Audio::DSP::Filters
