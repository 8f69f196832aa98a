// The common part of the low and high shelving filters: a corner frequency and a shelf gain in
// decibels, with a shelf slope of 1.
#pragma once

#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Frequency" (Hz, 10 to 22000, default 500) and "Gain" (dB, -40 to +40, default
// 0). The frequency ramps evenly in Hz, the gain evenly in dB. Base of CLowShelfFilter and
// CHighShelfFilter.
class CShelfFilter : public CBiquadFilter
{
public:
    CShelfFilter& operator=(const CShelfFilter&) = delete;
    ~CShelfFilter() override = default;

protected:
    CShelfFilter(const Create& create, bool isHighShelf);
    CShelfFilter(const CShelfFilter& other) = default;

    // RT: a complete set, once the sample rate is known, becomes the working values and the
    // section.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void LoadRamps(const IConstVariations& variations) noexcept override;
    void AdvanceRamps(int32_t orders) noexcept override;
    void Design() noexcept override;

private:
    bool isHighShelf;
    // Radians per sample, added.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    // 10^(gain dB / 80), the square root of the shelf amplitude, multiplied.
    TRampTerms<double> r{1.0, 1.0, 1.0};
};

} // namespace Mirren::Audio::DSP::Filters
