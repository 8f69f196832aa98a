// Travel of a parameter shaped by a pair of curves, rounded to the values its type can take.
#include "Mirren/DataModel/FunctionPositionMapper.h"

#include "Mirren/Core/ParamValue.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel::Objects
{

namespace
{

// A null curve stays null in the copy, so a clone keeps treating that direction as the identity.
[[nodiscard]] Math::IFunction* CloneFunction(const std::unique_ptr<Math::IFunction>& function)
{
    return function ? function->Clone() : nullptr;
}

[[nodiscard]] double EvaluateOrIdentity(const std::unique_ptr<Math::IFunction>& function, double x)
{
    return function ? function->Evaluate(x) : x;
}

} // namespace

CFunctionPositionMapper::CFunctionPositionMapper(int32_t type, double min, double max,
                                                 Math::IFunction* toValueFunction,
                                                 Math::IFunction* toPositionFunction)
    : type(type), min(min), max(max), toValueFunction(toValueFunction),
      toPositionFunction(toPositionFunction)
{
    // An empty range leaves scale at its initial 1.0 and so avoids a division by zero; a range of
    // -12 to 12 gives 1 / 24.
    if (max - min != 0.0)
        scale = 1.0 / (max - min);
}

// The curves sit in unique_ptr members, which cannot be copied, so each is cloned and each mapper
// deletes only its own.
CFunctionPositionMapper::CFunctionPositionMapper(const CFunctionPositionMapper& other)
    : IParamPositionMapper(), type(other.type), min(other.min), max(other.max), scale(other.scale),
      toValueFunction(CloneFunction(other.toValueFunction)),
      toPositionFunction(CloneFunction(other.toPositionFunction))
{
}

// Defined here, where the curve type is complete, so that the owners can delete it.
CFunctionPositionMapper::~CFunctionPositionMapper() = default;

double CFunctionPositionMapper::ValueToPosition(double value) const
{
    // Rounding comes before the curve, so values that round to the same one share a position.
    const double rounded = Core::QuantizeValue(value, min, max, type);
    return EvaluateOrIdentity(toPositionFunction, (rounded - min) * scale);
}

double CFunctionPositionMapper::PositionToValue(double position) const
{
    // Rounding comes last here, after the curve. With min 20, max 220 and a curve result of 0.25,
    // the value is 20 + 200 * 0.25 = 70 before QuantizeValue.
    const double value = min + (max - min) * EvaluateOrIdentity(toValueFunction, position);
    return Core::QuantizeValue(value, min, max, type);
}

IParamPositionMapper* CFunctionPositionMapper::Clone() const
{
    return new CFunctionPositionMapper(*this);
}

} // namespace Mirren::DataModel::Objects
