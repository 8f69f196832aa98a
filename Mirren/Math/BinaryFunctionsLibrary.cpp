// The scalar functions of two variables.
#include "Mirren/Math/BinaryFunctionsLibrary.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Mirren::Math::FunctionsLibrary
{
namespace
{

constexpr double kTrue = 1.0;
constexpr double kFalse = 0.0;

// 2^63 and 2^31: the first doubles beyond the signed 64-bit and 32-bit ranges. The lower ends,
// -2^63 and -2^31, are the ranges' own most negative values.
constexpr double kInt64Bound = 9223372036854775808.0;
constexpr double kInt32Limit = 2147483648.0;

[[nodiscard]] constexpr double ToTruth(bool condition) noexcept
{
    return condition ? kTrue : kFalse;
}

[[nodiscard]] constexpr bool IsTrue(double operand) noexcept
{
    return operand != 0.0;
}

// Truncation toward zero, where a value outside the range (NaN included) would be undefined
// behaviour: it reads as the most negative value instead.
[[nodiscard]] int64_t TruncateToInt64(double value) noexcept
{
    if (!(value >= -kInt64Bound && value < kInt64Bound))
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

[[nodiscard]] int32_t TruncateToInt32(double value) noexcept
{
    // Values in (-2^31 - 1, -2^31] still truncate to the most negative value.
    if (!(value > -kInt32Limit - 1.0 && value < kInt32Limit))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Twice value in 32-bit two's-complement arithmetic: the doubling wraps instead of overflowing.
[[nodiscard]] int32_t DoubleWrapping(int32_t value) noexcept
{
    const uint32_t doubled = static_cast<uint32_t>(value) << 1U;
    return static_cast<int32_t>(doubled);
}

} // namespace

double And(double x, double y) noexcept
{
    return ToTruth(IsTrue(x) && IsTrue(y));
}

double Or(double x, double y) noexcept
{
    return ToTruth(IsTrue(x) || IsTrue(y));
}

double Average(double x, double y) noexcept
{
    return (x + y) * 0.5;
}

double BitValue(double x, double y) noexcept
{
    const int64_t bits = TruncateToInt64(x);
    // Widened with its sign, so a negative mask keeps all its upper bits.
    const int64_t mask = DoubleWrapping(TruncateToInt32(y));
    return ToTruth((bits & mask) != 0);
}

double Difference(double x, double y) noexcept
{
    return x - y;
}

double Distance(double x, double y) noexcept
{
    return std::fabs(x - y);
}

double Division(double x, double y) noexcept
{
    return x / y;
}

double Equality(double x, double y) noexcept
{
    return ToTruth(x == y);
}

double NotEqual(double x, double y) noexcept
{
    return ToTruth(x != y);
}

double GreaterThan(double x, double y) noexcept
{
    return ToTruth(x > y);
}

double GreaterThanEqual(double x, double y) noexcept
{
    return ToTruth(x >= y);
}

double LowerThan(double x, double y) noexcept
{
    return ToTruth(x < y);
}

double LowerThanEqual(double x, double y) noexcept
{
    return ToTruth(x <= y);
}

double Max(double x, double y) noexcept
{
    return x > y ? x : y;
}

double Min(double x, double y) noexcept
{
    return x < y ? x : y;
}

double Module(double x, double y) noexcept
{
    return std::sqrt(x * x + y * y);
}

double Modulo(double x, double y) noexcept
{
    return std::fmod(x, y);
}

double Power(double x, double y) noexcept
{
    return std::pow(x, y);
}

double Product(double x, double y) noexcept
{
    return x * y;
}

double Sum(double x, double y) noexcept
{
    return x + y;
}

double X(double x, double /*y*/) noexcept
{
    return x;
}

double Y(double /*x*/, double y) noexcept
{
    return y;
}

} // namespace Mirren::Math::FunctionsLibrary
