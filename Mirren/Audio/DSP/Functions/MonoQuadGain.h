// The gain curve of a first-order filter section: the odd stage of cascades and the response of
// first-order filters.
#pragma once

#include "Mirren/Audio/DSP/Functions/MonoQuadFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = |b0 + b1·z| / |1 − a1·z| with z = e^{iω}, the linear amplitude
// ratio. Frequencies above the Nyquist frequency give the Nyquist value. The default object (all
// coefficients 0) gives 0 at every frequency.
class CMonoQuadGain : public CMonoQuadFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{6B11EF2E-A2FC-461f-8775-5CAA554B2F35}";

    CMonoQuadGain() = default;
    CMonoQuadGain(const SMonoQuadCoefficients& coefficients, double inverseSampleRate) noexcept
        : CMonoQuadFrequencyResponse(coefficients, inverseSampleRate)
    {
    }
    CMonoQuadGain(const CMonoQuadGain&) = default;
    CMonoQuadGain& operator=(const CMonoQuadGain&) = default;
    ~CMonoQuadGain() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
