// Numbers as text in the "C" locale whatever locale the host application set: '.' is always the
// decimal separator, so documents, presets and network texts read the same on every machine.
#pragma once

#include <locale.h>

namespace Mirren::Core
{

class CCharString;

// Bit of FormatNumber's flags: fixed notation (a fixed count of digits after the point) instead
// of the default float field.
inline constexpr int kFormatNumberFixed = 1;

// Writes value to out in the "C" locale, with as many significant digits as the type holds
// exactly plus 5: int and unsigned int 14, float 11, double 20, int64_t 23, bool 5 (a bool is
// written as 1 or 0). Defined for int, unsigned int, int64_t, float, double and bool. False,
// with out unchanged, when the text does not fit (never for these types).
template<class T>
bool FormatNumber(const T& value, CCharString& out, bool allowShrink = true, int flags = 0);

// value as printf's "%.20g" writes it in the "C" locale: 20 significant digits, fixed or
// exponent notation whichever is shorter (1.0 / 3 gives 0.33333333333333331483). False, with out
// unchanged, when the text does not fit.
bool FormatDoubleFull(double value, CCharString& out);

// The conversions below use locale-explicit C functions on one shared "C" locale object, so no
// thread's locale and not the process locale is ever switched: any thread may call them at any
// time. They behave as strtod, strtol and strtoul (leading blanks skipped, errno set to ERANGE
// on overflow); *end, when end is not null, receives the first byte not consumed, which is text
// itself when nothing was parsed. A null text parses nothing and gives 0.

// The shared "C" locale object, for other locale-explicit functions (strtof_l, strtoull_l...).
// Lives as long as the process; throws std::bad_alloc if it cannot be created.
[[nodiscard]] locale_t GetCLocale();

double ParseDoubleInCLocale(const char* text, const char** end);
long ParseLongInCLocale(const char* text, const char** end, int base = 10);
unsigned long ParseUnsignedLongInCLocale(const char* text, const char** end, int base = 10);

} // namespace Mirren::Core
