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

// One of a run of fractional amounts (gaps, flex shares) handed out in whole pixels: the amount
// plus what the previous one left over, rounded; the new remainder is carried on, so that the run
// adds up exactly.
[[nodiscard]] inline int32_t TakeCarriedShare(double amount, double& carry)
{
    const double share = carry + amount;
    const int32_t rounded = RoundLayout(share);
    carry = share - rounded;
    return rounded;
}

} // namespace Mirren::Layout
