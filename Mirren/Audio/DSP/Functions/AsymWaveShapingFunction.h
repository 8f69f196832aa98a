// A transfer curve for wave shaping with its own shape for each sign of the input.
#pragma once

#include "Mirren/Audio/DSP/Functions/WaveShapingFunction.h"

namespace Mirren::Audio::DSP::Functions
{

// f(x) = positive(x) for x ≥ 0 and −negative(−x) below: odd-symmetric when both curves are the
// same. Both start as the identity. Stored as the nested objects "positiveFunction" and
// "negativeFunction". One thread at a time.
class CAsymWaveShapingFunction : public virtual Math::IFunction
{
public:
    static constexpr const char* kClassId = "{F1C8A05E-D89E-4400-85C0-5983F727E7AF}";
    static constexpr const char* kInterfaceId = kClassId;

    CAsymWaveShapingFunction() = default;
    CAsymWaveShapingFunction(const CAsymWaveShapingFunction&) = default;
    CAsymWaveShapingFunction& operator=(const CAsymWaveShapingFunction&) = default;
    ~CAsymWaveShapingFunction() override = default;

    [[nodiscard]] double Evaluate(double x) const override;
    [[nodiscard]] Math::IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    // Writes both curves; true only when both writes succeeded.
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads both curves (both reads are attempted); true only when both were read.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

    [[nodiscard]] CWaveShapingFunction& GetPositive() noexcept { return positive; }
    [[nodiscard]] CWaveShapingFunction& GetNegative() noexcept { return negative; }
    [[nodiscard]] const CWaveShapingFunction& GetPositive() const noexcept { return positive; }
    [[nodiscard]] const CWaveShapingFunction& GetNegative() const noexcept { return negative; }

private:
    CWaveShapingFunction positive;
    CWaveShapingFunction negative;
};

} // namespace Mirren::Audio::DSP::Functions
