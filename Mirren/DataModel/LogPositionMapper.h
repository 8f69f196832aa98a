// Geometric travel for ranges that span decades, such as frequencies: equal steps of the knob
// multiply the value by equal factors.
#pragma once

#include "Mirren/DataModel/ParamPositionMapper.h"

#include <cstdint>

namespace Mirren::DataModel::Objects
{

// value = min^(1 - position) * max^position, position = ln(value / min) / ln(max / min), both
// directions rounded to the values that the parameter type can take (Mirren::Core::QuantizeValue;
// type numbers as there). Meant for positive min and max. A minimum of 0 has no logarithm:
// the maximum then maps to position 1 and every other value to 0. Equal bounds map to 0.
class CLogPositionMapper : public IParamPositionMapper
{
public:
    CLogPositionMapper(int32_t type, double min, double max) noexcept;
    CLogPositionMapper(const CLogPositionMapper&) = default;
    CLogPositionMapper& operator=(const CLogPositionMapper&) = default;
    ~CLogPositionMapper() override = default;

    [[nodiscard]] double ValueToPosition(double value) const override;
    [[nodiscard]] double PositionToValue(double position) const override;
    [[nodiscard]] IParamPositionMapper* Clone() const override;

private:
    int32_t type;
    double min;
    double max;
    // 1 / ln(max / min), or 1 when min is 0 or equals max.
    double scale = 1.0;
};

} // namespace Mirren::DataModel::Objects
