// Evenly spaced travel of a parameter, rounded to the values its type can take.
#include "Mirren/DataModel/LinearPositionMapper.h"

#include "Mirren/Core/ParamValue.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{

CLinearPositionMapper::CLinearPositionMapper(int32_t type, double min, double max) noexcept
    : type(type), min(min), max(max)
{
    UpdateRange();
}

double CLinearPositionMapper::ValueToPosition(double value) const
{
    return (Core::QuantizeValue(value, min, max, type) - min) / range;
}

double CLinearPositionMapper::PositionToValue(double position) const
{
    // Uses max - min and not range: with both bounds at 5 every position gives 5, whereas the
    // substitute divisor 1 would give 5.5 at position 0.5.
    return Core::QuantizeValue((max - min) * position + min, min, max, type);
}

IParamPositionMapper* CLinearPositionMapper::Clone() const
{
    return new CLinearPositionMapper(*this);
}

void CLinearPositionMapper::SetType(int32_t newType) noexcept
{
    // range depends on the bounds alone, so a new type needs no update.
    type = newType;
}

void CLinearPositionMapper::SetMin(double newMin) noexcept
{
    min = newMin;
    UpdateRange();
}

void CLinearPositionMapper::SetMax(double newMax) noexcept
{
    max = newMax;
    UpdateRange();
}

void CLinearPositionMapper::UpdateRange() noexcept
{
    const double difference = max - min;
    // NaN compares unequal to 0, so it needs its own test; it comes from a NaN bound or from two
    // equal infinite bounds.
    range = (difference == 0.0 || std::isnan(difference)) ? 1.0 : difference;
}

} // namespace Mirren::DataModel::Objects
