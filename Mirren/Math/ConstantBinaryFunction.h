// The flat surface: the default surface of a description without one.
#pragma once

#include "Mirren/Math/BinaryFunction.h"

namespace Mirren::Math
{

// z = value for every (x, y), NaN and infinities included. Stored as the double "value". Changes
// only through DeSerialize; evaluation only reads, so any number of threads may evaluate at once.
class CConstantBinaryFunction : public virtual IBinaryFunction
{
public:
    static constexpr const char* kClassId = "{D21815E0-885C-4996-B493-90E08E953055}";

    // Value 0.0: what the object factory creates.
    CConstantBinaryFunction() = default;
    explicit CConstantBinaryFunction(double value) noexcept : value(value) {}
    CConstantBinaryFunction(const CConstantBinaryFunction&) = default;
    CConstantBinaryFunction& operator=(const CConstantBinaryFunction&) = default;
    ~CConstantBinaryFunction() override = default;

    [[nodiscard]] double Evaluate(double, double) const override { return value; }
    [[nodiscard]] IBinaryFunction* Clone() const override;
    [[nodiscard]] const char* GetTypeId() const override { return kClassId; }
    [[nodiscard]] bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // A missing "value" keeps the value and succeeds in an incremental stream; in a complete
    // stream it sets the value to 0.0 and fails.
    [[nodiscard]] bool DeSerialize(Serialization::IReadDataStream& stream) override;

private:
    double value = 0.0;
};

} // namespace Mirren::Math
