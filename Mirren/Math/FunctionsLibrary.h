// The scalar functions of one argument behind the library curves, formula built-ins and
// response curves; effects also call FromdB and TodB directly. Pure, so any thread may call them.
#pragma once

namespace Mirren::Math::FunctionsLibrary
{

// Sign bit cleared.
[[nodiscard]] double Abs(double x) noexcept;
// The smallest integral value not less than x; NaN, infinities and values beyond the 64-bit
// integer range come back unchanged. Values between -1 and 0 give +0.0.
[[nodiscard]] double Ceil(double x) noexcept;
[[nodiscard]] double Cos(double x) noexcept;
[[nodiscard]] double Cosh(double x) noexcept;
[[nodiscard]] double Exp(double x) noexcept;
// The largest integral value not greater than x; NaN, infinities and values beyond the 64-bit
// integer range come back unchanged.
[[nodiscard]] double Floor(double x) noexcept;
// Decibels to a gain factor: 10 raised to (x / 20).
[[nodiscard]] double FromdB(double x) noexcept;
[[nodiscard]] double Identity(double x) noexcept;
// Natural logarithm: NaN below 0, -infinity at 0.
[[nodiscard]] double Log(double x) noexcept;
// Sign bit flipped (NaN and zeros included).
[[nodiscard]] double Negate(double x) noexcept;

// The normalised response shapes: each maps [0, 1] onto itself with f(0) = 0 and f(1) = 1, and
// NormLogN and NormExpN undo each other. No digit means base 2; digits 1, 2 and 3 mean bases 11,
// 101 and 1001, each steeper than the last.
[[nodiscard]] double NormExp(double x) noexcept;
[[nodiscard]] double NormExp1(double x) noexcept;
[[nodiscard]] double NormExp2(double x) noexcept;
[[nodiscard]] double NormExp3(double x) noexcept;
// log2(x + 1): -infinity at -1, NaN below.
[[nodiscard]] double NormLog(double x) noexcept;
[[nodiscard]] double NormLog1(double x) noexcept;
[[nodiscard]] double NormLog2(double x) noexcept;
[[nodiscard]] double NormLog3(double x) noexcept;
// A square curve mirrored about (0.5, 0.5): concave below 0.5, convex above; NormSymSquareRoot
// undoes it.
[[nodiscard]] double NormSymSquare(double x) noexcept;
[[nodiscard]] double NormSymSquareRoot(double x) noexcept;

// 1.0 when x is zero of either sign, otherwise 0.0 (NaN included).
[[nodiscard]] double Not(double x) noexcept;
// Half away from zero (2.5 gives 3, -2.5 gives -3), always an integer of the signed 32-bit range:
// results beyond it saturate at the range's ends, and NaN gives 0.
[[nodiscard]] double Round(double x) noexcept;
// x * |x|: the square with the sign of x.
[[nodiscard]] double SignedSquare(double x) noexcept;
// sqrt(|x|) with the sign of x.
[[nodiscard]] double SignedSquareRoot(double x) noexcept;
[[nodiscard]] double Sin(double x) noexcept;
[[nodiscard]] double Sinh(double x) noexcept;
[[nodiscard]] double Square(double x) noexcept;
// The square root of x where x is positive, 0 elsewhere (negative numbers, -0.0 and NaN).
[[nodiscard]] double SquareRoot(double x) noexcept;
[[nodiscard]] double Tan(double x) noexcept;
[[nodiscard]] double Tanh(double x) noexcept;
// A gain factor to decibels, 20 * log10(x), with no floor: -infinity at 0, NaN below.
[[nodiscard]] double TodB(double x) noexcept;

// The position of x between min and max: 0 at min, 1 at max. When min equals max the span is
// not divided by: the result is x - min. A NaN bound gives NaN.
[[nodiscard]] double NormalizeToRange(double x, double min, double max) noexcept;

} // namespace Mirren::Math::FunctionsLibrary
