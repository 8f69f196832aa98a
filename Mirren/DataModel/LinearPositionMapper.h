// Evenly spaced travel: the position mapper that every parameter description has built in.
#pragma once

#include "Mirren/DataModel/ParamPositionMapper.h"

#include <cstdint>

namespace Mirren::DataModel::Objects
{

// position = (value - min) / (max - min), with both directions rounded to the values that the
// parameter type can take (Mirren::Core::QuantizeValue). The type is a parameter type number
// (Mirren::Core::kParamTypeBoolean...); any other number is treated as real. A range of 0 or NaN
// divides by 1 instead, so an empty range maps every value to a finite position. A parameter
// description keeps its built-in mapper in step through the three setters.
class CLinearPositionMapper : public IParamPositionMapper
{
public:
    CLinearPositionMapper(int32_t type, double min, double max) noexcept;
    CLinearPositionMapper(const CLinearPositionMapper&) = default;
    CLinearPositionMapper& operator=(const CLinearPositionMapper&) = default;
    ~CLinearPositionMapper() override = default;

    [[nodiscard]] double ValueToPosition(double value) const override;
    [[nodiscard]] double PositionToValue(double position) const override;
    [[nodiscard]] IParamPositionMapper* Clone() const override;

    void SetType(int32_t newType) noexcept;
    void SetMin(double newMin) noexcept;
    void SetMax(double newMax) noexcept;

private:
    void UpdateRange() noexcept;

    int32_t type;
    double min;
    double max;
    // The divisor of ValueToPosition: max - min, or 1 when that is 0 or NaN.
    double range = 1.0;
};

} // namespace Mirren::DataModel::Objects
