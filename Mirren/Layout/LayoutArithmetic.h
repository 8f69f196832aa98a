// The rounding every layout computation shares, so that rows, columns and tables agree to the
// pixel.
#pragma once

#include <cstdint>

namespace Mirren::Layout
{

// Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
[[nodiscard]] inline int32_t RoundLayout(double value)
{
    return static_cast<int32_t>(value >= 0.0 ? value + 0.5 : value - 0.5);
}

// Toward zero: a fraction of 0.5 of 101 pixels is 50.
[[nodiscard]] inline int32_t TruncateLayout(double value)
{
    return static_cast<int32_t>(value);
}

} // namespace Mirren::Layout
