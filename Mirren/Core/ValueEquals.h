// Equality policies of observable values: a value notifies only when the new value differs from
// the held one by its policy. Each policy is a functor called as (held, candidate).
#pragma once

#include "Mirren/Core/StringFunctions.h"

#include <type_traits>

namespace Mirren::Core
{

// Parameter values: equal unless one is less than or greater than the other. 0.0 equals -0.0,
// and a NaN equals everything, so a NaN is never stored over a value.
struct ParamFloatEquals
{
    [[nodiscard]] bool operator()(double held, double candidate) const noexcept
    {
        return !(held < candidate) && !(held > candidate);
    }
};

// Plain values: == for integers, flags and enumerations. Floating-point values compare as
// ParamFloatEquals does, a NaN included.
template<typename T>
struct DefaultEqualFunctor
{
    [[nodiscard]] bool operator()(const T& held, const T& candidate) const noexcept
    {
        if constexpr (std::is_floating_point_v<T>)
            return !(held < candidate) && !(held > candidate);
        else
            return held == candidate;
    }
};

// Texts: two nulls are equal, a null equals no text, otherwise the bytes decide.
struct StringEqualFunctor
{
    [[nodiscard]] bool operator()(const char* held, const char* candidate) const noexcept
    {
        return StringEquals(held, candidate);
    }
};

} // namespace Mirren::Core
