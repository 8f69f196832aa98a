// When a new model value counts as a change: the equality policies of the five kinds of model
// value. Each policy is a functor called as (held, candidate); a value holder stores and notifies
// only when its policy calls the two different.
#pragma once

#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/DynamicPropertyValue.h"
#include "Mirren/DataModel/MathFunctionEquals.h"

namespace Mirren::DataModel::Objects
{

// Parameters: a NaN on either side counts as equal, so a NaN never replaces a stored number.
using ParamFloatEquals = Core::ParamFloatEquals;

// Strings: byte for byte; a null text equals only a null text. Being a type, this name hides the
// free function Core::StringEquals inside this namespace: call that one qualified.
using StringEquals = Core::StringEqualFunctor;

// Curves and surfaces: the same object (MathFunctionEquals, MathBinaryFunctionEquals). Two
// distinct function objects are always different values, whatever they compute.

// Custom properties: the held value decides with its IsEqual. held is null while nothing is held,
// and then no value is equal.
struct DynamicPropertyValueEquals
{
    [[nodiscard]] bool operator()(const IDynamicPropertyValue* held,
                                  const IDynamicPropertyValue& candidate) const
    {
        return held != nullptr && held->IsEqual(candidate);
    }
};

} // namespace Mirren::DataModel::Objects
