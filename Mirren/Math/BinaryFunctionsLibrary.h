// The scalar functions of two variables behind the library surfaces, the operators and two-argument
// built-ins of formulas, and the folds of curve arithmetic. Pure: no state, any thread.
#pragma once

namespace Mirren::Math::FunctionsLibrary
{

// Every function takes x first and y second, works on IEEE doubles without range checks and
// reports nothing: an undefined operation gives the IEEE or <cmath> result (infinity or NaN).
// Truth values are exactly 1.0 or 0.0, and an operand is true when it is unequal to zero, so a
// NaN operand is true, unequal to everything (NotEqual stays 1 - Equality) and makes every
// ordering test false.

// 1 when x and y are both true.
[[nodiscard]] double And(double x, double y) noexcept;
// 1 when x or y is true.
[[nodiscard]] double Or(double x, double y) noexcept;
// (x + y) * 0.5, added first: overflows when x + y does.
[[nodiscard]] double Average(double x, double y) noexcept;
// 1 when the integer part of x and twice the integer part of y share a set bit. The mask is 2y,
// not 2 to the power y: y = 0 selects nothing, y = 3 selects bits 1 and 2, y = -1 every bit but
// bit 0. x is truncated to 64 bits and y to 32 bits, whose doubling wraps; an operand that is NaN
// or beyond its width reads as the most negative integer of the width, so |y| >= 2^31 gives an
// empty mask.
[[nodiscard]] double BitValue(double x, double y) noexcept;
[[nodiscard]] double Difference(double x, double y) noexcept;
// |x - y|.
[[nodiscard]] double Distance(double x, double y) noexcept;
// x / y without a guard: a zero y gives an infinity or NaN.
[[nodiscard]] double Division(double x, double y) noexcept;
// Exact comparison, without tolerance: 0.1 + 0.2 is not 0.3.
[[nodiscard]] double Equality(double x, double y) noexcept;
[[nodiscard]] double NotEqual(double x, double y) noexcept;
[[nodiscard]] double GreaterThan(double x, double y) noexcept;
[[nodiscard]] double GreaterThanEqual(double x, double y) noexcept;
[[nodiscard]] double LowerThan(double x, double y) noexcept;
[[nodiscard]] double LowerThanEqual(double x, double y) noexcept;
// x when x > y, else y: equal operands (-0 against +0 included) give y, and so does a NaN x.
[[nodiscard]] double Max(double x, double y) noexcept;
// x when x < y, else y, with the same consequences as Max.
[[nodiscard]] double Min(double x, double y) noexcept;
// The length of the vector (x, y), computed as sqrt(x * x + y * y) without scaling, so it
// overflows to infinity once the sum of squares does.
[[nodiscard]] double Module(double x, double y) noexcept;
// The remainder of x / y truncated toward zero, with the sign of x (fmod); NaN for a zero y.
[[nodiscard]] double Modulo(double x, double y) noexcept;
// x to the power y (pow).
[[nodiscard]] double Power(double x, double y) noexcept;
[[nodiscard]] double Product(double x, double y) noexcept;
[[nodiscard]] double Sum(double x, double y) noexcept;
// The first variable of a two-variable formula.
[[nodiscard]] double X(double x, double y) noexcept;
// The second variable of a two-variable formula.
[[nodiscard]] double Y(double x, double y) noexcept;

} // namespace Mirren::Math::FunctionsLibrary
