// Whole numbers taken from parameter values: a mode, an index, a count or a stage number.
#pragma once

#include <cmath>
#include <cstdint>

namespace Mirren::Audio::DSP::Filters
{

// RT: value limited to [minimum, maximum] first (aggregates pass values unclamped, and the
// conversion of a NaN or of a double beyond the int32 range is undefined), NaN reading as the
// minimum, then rounded half away from zero. minimum must not be above maximum.
[[nodiscard]] inline int32_t ParamToInteger(double value, int32_t minimum, int32_t maximum) noexcept
{
    if (std::isnan(value) || value <= minimum)
        return minimum;
    if (value >= maximum)
        return maximum;
    return static_cast<int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

} // namespace Mirren::Audio::DSP::Filters
