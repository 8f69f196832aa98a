// The built-in band-pass effect: a second-order band-pass of unity gain at its centre
// frequency, with a bandwidth in octaves.
#pragma once

#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Frequency" (Hz, default 650) and "Bandwidth" (octaves, 0.01 to 5, default 1);
// both ramp evenly. Calls follow IFilter; one thread at a time.
class CBandFilter : public CBiquadFilter
{
public:
    explicit CBandFilter(const Create& create);
    // For Clone.
    CBandFilter(const CBandFilter& other) = default;
    ~CBandFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CBandFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;

protected:
    // RT: a complete set, once the sample rate is known, becomes the working values and the
    // section.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void LoadRamps(const IConstVariations& variations) noexcept override;
    void AdvanceRamps(int32_t orders) noexcept override;
    void Design() noexcept override;

private:
    // Radians per sample.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    // Half the bandwidth in octaves (1 / 2Q).
    TRampTerms<double> k{0.0, 0.0, 0.0};
};

} // namespace Mirren::Audio::DSP::Filters
