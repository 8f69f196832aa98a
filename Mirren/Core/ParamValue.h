// A parameter's value seen through its type: rounding to the values the type can take, and
// writing and reading the value as text in the "C" locale.
#pragma once

#include <cstdint>

namespace Mirren::Core
{

// Parameter types, stored as 32-bit integers in the data model, documents and presets. Any
// other number is kept as it is and treated as real.
// Two states, the minimum and the maximum.
inline constexpr int32_t kParamTypeBoolean = 0;
// Whole values.
inline constexpr int32_t kParamTypeInteger = 1;
// Any value.
inline constexpr int32_t kParamTypeReal = 2;
// Two states like a boolean, for actions that fire when set to the maximum.
inline constexpr int32_t kParamTypeTrigger = 3;

// Boolean and trigger: max when value - min is greater than half the range, else min (NaN
// gives min). Integer: the nearest whole number, halves away from zero, so -2.5 gives -3; a
// value that rounds to zero gives +0; zero, NaN, infinities and values beyond the int64 range
// come back unchanged. Real and any other type: value unchanged. Values outside min..max are
// not clamped.
[[nodiscard]] double QuantizeValue(double value, double min, double max, int32_t type) noexcept;

// *out receives a new array (new char[]) with value written as "%.0f" does for boolean,
// integer and trigger and as "%.2f" does for real and any other type, always with '.' as the
// decimal point; the caller releases it with delete[]. Any double fits, 1e308 and "-inf"
// included. Nothing happens for a null out.
void FormatValueByType(double value, char** out, int32_t type);

// Reads a leading number of text in the "C" locale: integer a base-10 integer (held at the
// int32 range), real and any other type a real number; boolean and trigger a base-10 integer
// or, when no integer was read, exactly one of the words "true" and "yes" (1) or "false" and
// "no" (0), case-sensitive. True when something was read, so "7x" reads as 7; *out is written
// only then. A null text or out reads nothing.
[[nodiscard]] bool ParseValueByType(const char* text, double* out, int32_t type);

} // namespace Mirren::Core
