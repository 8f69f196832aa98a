// The scalar functions of one argument. The transcendental ones are the standard library's
// double-precision routines, so curves match what every other part of the system computes.
#include "Mirren/Math/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Mirren::Math::FunctionsLibrary
{

namespace
{

// 2^63: doubles in [-2^63, 2^63) truncate to a signed 64-bit integer without overflow.
constexpr double kInt64Limit = 9223372036854775808.0;
// Round's results stay in the signed 32-bit range.
constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();
constexpr double kHalf = 0.5;
constexpr double kDecibelsPerDecade = 20.0;
constexpr double kDecadesPerDecibel = 0.05;
constexpr double kLn2 = 0.6931471805599453;
constexpr double kLog2OfE = 1.4426950408889634;
// The bases of the steeper normalised shapes NormLog1..3 and NormExp1..3, and their reciprocal
// slopes: NormExpN(x) = (base^x - 1) / (base - 1).
constexpr double kBase1 = 11.0;
constexpr double kBase2 = 101.0;
constexpr double kBase3 = 1001.0;
constexpr double kSlope1 = 10.0;
constexpr double kSlope2 = 100.0;
constexpr double kSlope3 = 1000.0;
constexpr double kInverseSlope1 = 0.1;
constexpr double kInverseSlope2 = 0.01;
constexpr double kInverseSlope3 = 0.001;
// NormSymSquare's centre of symmetry and the scale that keeps its ends at 0 and 1.
constexpr double kCentre = 0.5;
constexpr double kSymSquareScale = 2.0;
constexpr double kSymSquareRootScale = 0.5;

// +1 for t >= 0 (-0.0 included), -1 otherwise (NaN included).
[[nodiscard]] double SignFactor(double t) noexcept
{
    return t >= 0.0 ? 1.0 : -1.0;
}

// False for NaN, infinities and values outside [-2^63, 2^63), which are integral or not numbers.
[[nodiscard]] bool TruncateToInt64(double x, int64_t& truncated) noexcept
{
    if (!(x >= -kInt64Limit && x < kInt64Limit))
        return false;
    truncated = static_cast<int64_t>(x);
    return true;
}

[[nodiscard]] double NormExpOfBase(double x, double base, double inverseSlope) noexcept
{
    return (std::exp(std::log(base) * x) - 1.0) * inverseSlope;
}

[[nodiscard]] double NormLogOfBase(double x, double base, double slope) noexcept
{
    return std::log(slope * x + 1.0) / std::log(base);
}

} // namespace

double Abs(double x) noexcept
{
    return std::fabs(x);
}

double Ceil(double x) noexcept
{
    int64_t truncated = 0;
    if (!TruncateToInt64(x, truncated) || static_cast<double>(truncated) == x)
        return x;
    // Not integral, so |x| < 2^52 and the increment cannot overflow.
    return static_cast<double>(x > 0.0 ? truncated + 1 : truncated);
}

double Cos(double x) noexcept
{
    return std::cos(x);
}

double Cosh(double x) noexcept
{
    return std::cosh(x);
}

double Exp(double x) noexcept
{
    return std::exp(x);
}

double Floor(double x) noexcept
{
    int64_t truncated = 0;
    if (!TruncateToInt64(x, truncated) || static_cast<double>(truncated) == x)
        return x;
    return static_cast<double>(x < 0.0 ? truncated - 1 : truncated);
}

double FromdB(double x) noexcept
{
    return std::pow(10.0, x * kDecadesPerDecibel);
}

double Identity(double x) noexcept
{
    return x;
}

double Log(double x) noexcept
{
    return std::log(x);
}

double Negate(double x) noexcept
{
    return -x;
}

double NormExp(double x) noexcept
{
    return std::exp(x * kLn2) - 1.0;
}

double NormExp1(double x) noexcept
{
    return NormExpOfBase(x, kBase1, kInverseSlope1);
}

double NormExp2(double x) noexcept
{
    return NormExpOfBase(x, kBase2, kInverseSlope2);
}

double NormExp3(double x) noexcept
{
    return NormExpOfBase(x, kBase3, kInverseSlope3);
}

double NormLog(double x) noexcept
{
    return std::log(x + 1.0) * kLog2OfE;
}

double NormLog1(double x) noexcept
{
    return NormLogOfBase(x, kBase1, kSlope1);
}

double NormLog2(double x) noexcept
{
    return NormLogOfBase(x, kBase2, kSlope2);
}

double NormLog3(double x) noexcept
{
    return NormLogOfBase(x, kBase3, kSlope3);
}

double NormSymSquare(double x) noexcept
{
    const double d = x - kCentre;
    return d * d * SignFactor(d) * kSymSquareScale + kCentre;
}

double NormSymSquareRoot(double x) noexcept
{
    const double d = (x - kCentre) * kSymSquareRootScale;
    const double sign = SignFactor(d);
    return std::sqrt(sign * d) * sign + kCentre;
}

double Not(double x) noexcept
{
    return x == 0.0 ? 1.0 : 0.0;
}

double Round(double x) noexcept
{
    if (std::isnan(x))
        return 0.0;
    const double shifted = x > 0.0 ? x + kHalf : x - kHalf;
    // Truncation maps (kInt32Min - 1, kInt32Max + 1) into the range; beyond it the conversion
    // would be undefined, so the result saturates.
    if (shifted >= kInt32Max + 1.0)
        return kInt32Max;
    if (shifted <= kInt32Min - 1.0)
        return kInt32Min;
    return static_cast<double>(static_cast<int32_t>(shifted));
}

double SignedSquare(double x) noexcept
{
    return x * x * SignFactor(x);
}

double SignedSquareRoot(double x) noexcept
{
    const double sign = SignFactor(x);
    return std::sqrt(sign * x) * sign;
}

double Sin(double x) noexcept
{
    return std::sin(x);
}

double Sinh(double x) noexcept
{
    return std::sinh(x);
}

double Square(double x) noexcept
{
    return x * x;
}

double SquareRoot(double x) noexcept
{
    return std::sqrt(x > 0.0 ? x : 0.0);
}

double Tan(double x) noexcept
{
    return std::tan(x);
}

double Tanh(double x) noexcept
{
    return std::tanh(x);
}

double TodB(double x) noexcept
{
    return std::log10(x) * kDecibelsPerDecade;
}

double NormalizeToRange(double x, double min, double max) noexcept
{
    if (min == max)
        return x - min;
    return (x - min) / (max - min);
}

} // namespace Mirren::Math::FunctionsLibrary
