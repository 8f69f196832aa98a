// The gain curve of the feed-forward comb, which the comb filter publishes as its frequency
// response.
#pragma once

#include "Mirren/Audio/DSP/Functions/CombFilterFrequencyResponse.h"

namespace Mirren::Audio::DSP::Functions
{

// Evaluate(frequency in Hz) = |dry + wet·e^{−iω·delay}| with ω = 2π·f / sample rate, the linear
// amplitude ratio. The default object (wet 0) is 1.0 at every frequency.
class CCombFilterGain : public CCombFilterFrequencyResponse
{
public:
    static constexpr const char* kClassId = "{79A2BB67-F753-4ab1-AB12-B4F6B41116AD}";

    CCombFilterGain() = default;
    CCombFilterGain(const CCombFilterGain&) = default;
    CCombFilterGain& operator=(const CCombFilterGain&) = default;
    ~CCombFilterGain() override = default;

    [[nodiscard]] double Evaluate(double frequencyHz) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
};

} // namespace Mirren::Audio::DSP::Functions
