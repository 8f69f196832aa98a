// The peaking equaliser band: boosts or cuts a band around a centre frequency by a gain in
// decibels, for the equalisers that stack such bands.
#pragma once

#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Frequency" (Hz, default 650), "Bandwidth" (octaves, default 1) and "Gain" (dB,
// -40 to +40, default 0). The gain ramps evenly in decibels. Calls follow IFilter; one thread
// at a time.
class CPeakFilter : public CBiquadFilter
{
public:
    explicit CPeakFilter(const Create& create);
    // For Clone.
    CPeakFilter(const CPeakFilter& other) = default;
    ~CPeakFilter() override = default;

    [[nodiscard]] IFilter* Clone() const override { return new CPeakFilter(*this); }
    [[nodiscard]] const IConstFilterProductInfo* GetProductInfo() const override;

    // RT: the band's section for other effects: w in radians per sample, k half the bandwidth
    // in octaves, a = 10^(gain dB / 40) (gain a² at w).
    static void Design(double w, double k, double a, Functions::BiquadCoefficients& out) noexcept;

protected:
    // RT: a complete set, once the sample rate is known, becomes the working values and the
    // section.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void LoadRamps(const IConstVariations& variations) noexcept override;
    void AdvanceRamps(int32_t orders) noexcept override;
    void Design() noexcept override;

private:
    // Radians per sample, added.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    // Half the bandwidth in octaves, added.
    TRampTerms<double> k{0.0, 0.0, 0.0};
    // The square root of the centre gain, multiplied.
    TRampTerms<double> a{1.0, 1.0, 1.0};
};

} // namespace Mirren::Audio::DSP::Filters
