// The gain curve of the feedback comb, which the feedback comb filter publishes as its frequency
// response.
#pragma once

#include "Mirren/Audio/DSP/Functions/CombFilterIIRFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = |dry + wet·g·z / (1 − g·z)| with z = e^{−iω·L}, ω = 2π·f / sample
// rate and L = delay + 1: the feedback comb's loop is one sample longer than its target delay. At
// a resonance of a loop gain of magnitude 1 the gain is limited to kMaxGain instead of infinity,
// so a drawn curve stays finite. The default object (wet 0) is 1.0 at every frequency.
class CCombFilterIIRGain : public CCombFilterIIRFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{84679B10-8113-4A83-A01B-EB03E119620A}";
    static constexpr double kMaxGain = 1.0e6;

    CCombFilterIIRGain() = default;
    CCombFilterIIRGain(const CCombFilterIIRGain&) = default;
    CCombFilterIIRGain& operator=(const CCombFilterIIRGain&) = default;
    ~CCombFilterIIRGain() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
