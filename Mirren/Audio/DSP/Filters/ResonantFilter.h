// The common part of the resonant low-pass and high-pass filters: a cutoff frequency and the
// gain at the cutoff, which for these designs is their quality factor.
#pragma once

#include "Mirren/Audio/DSP/Filters/BiquadFilter.h"
#include "Mirren/Audio/DSP/Filters/RampTerms.h"

namespace Mirren::Audio::DSP::Filters
{

// Parameters "Frequency" (Hz) and "Reso Boost" (dB, -3 to +20). The frequency ramps evenly in
// Hz, the boost evenly in dB. Base of CResonantLowPassFilter and CResonantHighPassFilter.
class CResonantFilter : public CBiquadFilter
{
public:
    CResonantFilter& operator=(const CResonantFilter&) = delete;
    ~CResonantFilter() override = default;

    // Not RT: the parameter table with the given default cutoff.
    [[nodiscard]] static CParamInfos MakeParamsInfo(double defaultHz);

protected:
    CResonantFilter(const Create& create, bool isHighPass, const CParamInfos& paramsInfo);
    CResonantFilter(const CResonantFilter& other) = default;

    // RT: a complete set, once the sample rate is known, becomes the working values and the
    // section.
    void OnInputsChanged(const Containers::IConstValueVector<double>& values) noexcept override;
    void LoadRamps(const IConstVariations& variations) noexcept override;
    void AdvanceRamps(int32_t orders) noexcept override;
    void Design() noexcept override;

private:
    bool isHighPass;
    // Radians per sample, added.
    TRampTerms<double> w{0.0, 0.0, 0.0};
    // The gain at the cutoff as a factor, multiplied.
    TRampTerms<double> q{1.0, 1.0, 1.0};
};

} // namespace Mirren::Audio::DSP::Filters
