// Geometric travel of a parameter, rounded to the values its type can take.
#include "Mirren/DataModel/LogPositionMapper.h"

#include "Mirren/Core/ParamValue.h"

#include <cmath>

namespace Mirren::DataModel::Objects
{

CLogPositionMapper::CLogPositionMapper(int32_t type, double min, double max) noexcept
    : type(type), min(min), max(max)
{
    if (min != 0.0 && min != max)
        scale = 1.0 / std::log(max / min);
}

double CLogPositionMapper::ValueToPosition(double value) const
{
    if (min == 0.0)
        return value == max ? 1.0 : 0.0;
    const double rounded = Core::QuantizeValue(value, min, max, type);
    // From 20 to 20000, a rounded value of 200 gives ln(10) / ln(1000), a third of the travel.
    return std::log(rounded / min) * scale;
}

double CLogPositionMapper::PositionToValue(double position) const
{
    // From 20 to 20000, position 0.5 gives about 632 before rounding. With a minimum of 0 and a
    // positive maximum, positions from 0 up to 1 give 0, and 1 itself gives max, since pow(0, 0)
    // is 1.
    const double value = std::pow(min, 1.0 - position) * std::pow(max, position);
    return Core::QuantizeValue(value, min, max, type);
}

IParamPositionMapper* CLogPositionMapper::Clone() const
{
    return new CLogPositionMapper(*this);
}

} // namespace Mirren::DataModel::Objects
