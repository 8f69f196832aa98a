// The flat curve: the default curve of a description without one, and the response of effects
// whose output does not depend on the input.
#pragma once

#include "Mirren/Math/Function.h"

namespace Mirren::Math
{

// y = value for every x, NaN and infinities included. Stored as the double "value". Changes only
// through DeSerialize; evaluation only reads, so any number of threads may evaluate at once.
class CConstantFunction : public virtual IFunction
{
public:
    static constexpr const char* kClassId = "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}";

    // Value 0.0: what the object factory creates.
    CConstantFunction() = default;
    explicit CConstantFunction(double value) noexcept : value(value) {}
    CConstantFunction(const CConstantFunction&) = default;
    CConstantFunction& operator=(const CConstantFunction&) = default;
    ~CConstantFunction() override = default;

    [[nodiscard]] double Evaluate(double) const override { return value; }
    [[nodiscard]] IFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A missing "value" keeps the value and succeeds in an incremental stream; in a complete
    // stream it sets the value to 0.0 and fails.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    double value = 0.0;
};

} // namespace Mirren::Math
