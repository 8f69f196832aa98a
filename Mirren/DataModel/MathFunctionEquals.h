// Equality policies of curve and surface values: identity, since two function objects cannot be
// compared by shape. A value notifies whenever it is given another object.
#pragma once

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/Function.h"

namespace Mirren::DataModel::Objects
{

// Called as (held, candidate); held is null while the value holds nothing, and then no
// candidate is equal.
struct MathFunctionEquals
{
    [[nodiscard]] bool operator()(const Math::IFunction* held,
                                  const Math::IFunction& candidate) const noexcept
    {
        return held == &candidate;
    }
};

struct MathBinaryFunctionEquals
{
    [[nodiscard]] bool operator()(const Math::IBinaryFunction* held,
                                  const Math::IBinaryFunction& candidate) const noexcept
    {
        return held == &candidate;
    }
};

} // namespace Mirren::DataModel::Objects
