// Travel shaped by any pair of curves: one from the position to the normalized value, its
// inverse from the normalized value back to the position.
#pragma once

#include "Mirren/DataModel/ParamPositionMapper.h"

#include <cstdint>
#include <memory>

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::DataModel::Objects
{

// value = min + (max - min) * toValue(position); position = toPosition((value - min) /
// (max - min)); both directions rounded to the values that the parameter type can take
// (Mirren::Core::QuantizeValue; type numbers as there). An empty range divides by 1. The user
// chooses the curves and is responsible for them being inverses of each other. A null curve
// stands for the identity. The mapper owns both curves; a clone owns clones of them.
class CFunctionPositionMapper : public IParamPositionMapper
{
public:
    // Takes ownership of both curves.
    CFunctionPositionMapper(int32_t type, double min, double max, Math::IFunction* toValueFunction,
                            Math::IFunction* toPositionFunction);
    CFunctionPositionMapper(const CFunctionPositionMapper& other);
    CFunctionPositionMapper& operator=(const CFunctionPositionMapper&) = delete;
    ~CFunctionPositionMapper() override;

    [[nodiscard]] double ValueToPosition(double value) const override;
    [[nodiscard]] double PositionToValue(double position) const override;
    [[nodiscard]] IParamPositionMapper* Clone() const override;

private:
    int32_t type;
    double min;
    double max;
    // 1 / (max - min), or 1 when max equals min.
    double scale = 1.0;
    std::unique_ptr<Math::IFunction> toValueFunction;
    std::unique_ptr<Math::IFunction> toPositionFunction;
};

} // namespace Mirren::DataModel::Objects
