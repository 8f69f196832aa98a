// Response curves: the shapes by which a link, a parameter connection, a control or a MIDI
// controller mapping bends a normalized movement, chosen by a small number that skins name with
// a word.
#pragma once

#include <cstdint>

namespace Mirren::Math
{
class IFunction;
}

namespace Mirren::Containers
{
class IConstNamedAttributes;
}

namespace Mirren::DataModel
{

// The number stored for a response curve. The numbers are part of saved settings and skins'
// exposed parameters, so they never change; numbers without a curve of their own (3, 9 and any
// other) give the identity.
using ResponseCurve = int32_t;
inline constexpr ResponseCurve kResponseCurveLog3 = 0;
inline constexpr ResponseCurve kResponseCurveLog2 = 1;
inline constexpr ResponseCurve kResponseCurveLog1 = 2;
inline constexpr ResponseCurve kResponseCurveSquareRoot = 4;
inline constexpr ResponseCurve kResponseCurveLog = 5;
// What a skin gets for an unknown word or no word at all: the identity.
inline constexpr ResponseCurve kResponseCurveLinear = 6;
inline constexpr ResponseCurve kResponseCurveExp = 7;
inline constexpr ResponseCurve kResponseCurveSquare = 8;
inline constexpr ResponseCurve kResponseCurveExp1 = 10;
inline constexpr ResponseCurve kResponseCurveExp2 = 11;
inline constexpr ResponseCurve kResponseCurveExp3 = 12;

// A curve and the curve that undoes it, both shared library curves: never null, never deleted
// by whoever asks for them (keep a Clone to own one).
struct ResponseCurveFunctions
{
    Math::IFunction* forward;
    Math::IFunction* inverse;
};

// Any number is accepted; those without a curve give the identity both ways. Any thread.
[[nodiscard]] ResponseCurveFunctions GetResponseCurveFunctions(ResponseCurve curve);

// The curve named by the skin word in the attribute: "log3", "log2", "log1", "square_root",
// "log", "exp", "square", "exp1", "exp2" or "exp3", matched exactly (case included). Any other
// word, or no such attribute, gives kResponseCurveLinear.
[[nodiscard]] ResponseCurve ReadResponseCurve(const Containers::IConstNamedAttributes& attributes,
                                              const char* name);

} // namespace Mirren::DataModel
