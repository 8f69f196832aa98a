// One double written through a printf format in the "C" locale: the number of the text
// converters, safe whatever format a skin or a caller hands over.
#pragma once

namespace Mirren::Core
{
class CCharString;
}

namespace Mirren::DataModel::Objects
{

// What a format that FormatDouble cannot use is replaced with.
inline constexpr const char* kDefaultDoubleFormat = "%.1f";
// The longest number text FormatDouble writes; longer output is cut.
inline constexpr int kMaxDoubleTextLength = 511;

// True when format reads at most one argument and that one as a double: "%%" and at most one
// conversion f, F, e, E, g, G, a or A with flags "-+ #0'", a width and a precision written in
// digits and the length modifier l. A null format reads as "".
[[nodiscard]] bool IsDoubleFormat(const char* format) noexcept;

// text becomes value written by format with '.' as the decimal point whatever locale the thread
// or the process uses, cut at kMaxDoubleTextLength bytes; a format that IsDoubleFormat refuses is
// replaced by kDefaultDoubleFormat. Only the calling thread's locale is switched, for the call.
void FormatDouble(const char* format, double value, Core::CCharString& text);

} // namespace Mirren::DataModel::Objects
