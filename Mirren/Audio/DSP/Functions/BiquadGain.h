// The gain curve of a second-order filter section, which biquad filters publish as their
// frequency response.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = |b0 + b1·z + b2·z²| / |1 − a1·z − a2·z²| with z = e^{iω}, the linear
// amplitude ratio (1.0 is 0 dB). Frequencies above the Nyquist frequency give the Nyquist value;
// a pole on the unit circle gives infinity there. The default object is the identity section: 1.0
// at every frequency.
class CBiquadGain : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{F5A5C4CC-51D6-49ec-A269-A3B2B1E8037E}";

    CBiquadGain() = default;
    CBiquadGain(const BiquadCoefficients& coefficients, double inverseSampleRate) noexcept
        : CBiquadFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CBiquadGain(const CBiquadGain&) = default;
    CBiquadGain& operator=(const CBiquadGain&) = default;
    ~CBiquadGain() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
