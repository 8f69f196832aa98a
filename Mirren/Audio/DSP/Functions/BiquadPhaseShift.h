// The phase curve of a second-order filter section, which biquad filters publish beside their gain.
#pragma once

#include "Mirren/Audio/DSP/Functions/BiquadFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = turns(b0 + b1·z + b2·z²) − turns(1 − a1·z − a2·z²) with z = e^{iω},
// where turns is the angle in [0, 1) of a full turn (0 for a zero value): the phase lag of the
// section in turns, in (−1, 1), read modulo one turn. Above the Nyquist frequency the result is 0.
class CBiquadPhaseShift : public CBiquadFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{EAC674E4-4C25-46bd-8D83-F9BB83604BA7}";

    CBiquadPhaseShift() = default;
    CBiquadPhaseShift(const BiquadCoefficients& coefficients, double inverseSampleRate) noexcept
        : CBiquadFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CBiquadPhaseShift(const CBiquadPhaseShift&) = default;
    CBiquadPhaseShift& operator=(const CBiquadPhaseShift&) = default;
    ~CBiquadPhaseShift() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
