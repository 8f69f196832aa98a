// The phase curve of a first-order filter section.
#pragma once

#include "Mirren/Audio/DSP/Functions/MonoQuadFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = turns(b0 + b1·z) − turns(1 − a1·z) with z = e^{iω}, where turns is
// the angle in [0, 1) of a full turn (0 for a zero value): the phase lag of the section in turns,
// in (−1, 1), read modulo one turn. Above the Nyquist frequency the result is 0.
class CMonoQuadPhaseShift : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{48B0C70A-D795-4688-B588-A030C7283963}";

    CMonoQuadPhaseShift() = default;
    CMonoQuadPhaseShift(const SMonoQuadCoefficients& coefficients,
                        double inverseSampleRate) noexcept
        : CMonoQuadFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CMonoQuadPhaseShift(const CMonoQuadPhaseShift&) = default;
    CMonoQuadPhaseShift& operator=(const CMonoQuadPhaseShift&) = default;
    ~CMonoQuadPhaseShift() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
