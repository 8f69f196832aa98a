// Numbers as text in the "C" locale: std::to_chars for writing, locale-explicit C functions for
// reading.
#include "Mirren/Core/NumberText.h"

#include "Mirren/Core/CharString.h"

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <system_error>
#include <type_traits>

namespace Mirren::Core
{

namespace
{

// Significant digits written for each type: its exact decimal digits plus 5, so that a value
// read back is the value written.
template<class T>
constexpr int kNumberPrecision = 0;
template<>
constexpr int kNumberPrecision<int> = 14;
template<>
constexpr int kNumberPrecision<unsigned int> = 14;
template<>
constexpr int kNumberPrecision<float> = 11;
template<>
constexpr int kNumberPrecision<double> = 20;
template<>
constexpr int kNumberPrecision<int64_t> = 23;
template<>
constexpr int kNumberPrecision<bool> = 5;

// Room for the longest text written: a double in fixed notation, 309 digits before the point
// and 20 after, with its sign and point.
constexpr std::size_t kNumberTextRoom = 352;

locale_t CreateCLocale()
{
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (cLocale == static_cast<locale_t>(nullptr))
        throw std::bad_alloc();
    return cLocale;
}

template<class Value, class Convert>
Value ParseInCLocale(const char* text, const char** end, Convert convert)
{
    if (end != nullptr)
        *end = text;
    if (text == nullptr)
        return 0;
    char* stop = nullptr;
    const Value value = convert(text, &stop, GetCLocale());
    if (end != nullptr)
        *end = stop;
    return value;
}

} // namespace

template<class T>
bool FormatNumber(const T& value, CCharString& out, bool allowShrink, int flags)
{
    static_assert(kNumberPrecision<T> > 0, "FormatNumber: no precision for this type");
    // std::to_chars writes as printf does in the "C" locale ("%.*g", or "%.*f" when fixed) with
    // the type's precision: the text a stream imbued with the classic locale writes, without
    // making a stream.
    std::array<char, kNumberTextRoom> text;
    std::to_chars_result written{};
    if constexpr (std::is_floating_point_v<T>)
    {
        const std::chars_format format = (flags & kFormatNumberFixed) != 0
                                             ? std::chars_format::fixed
                                             : std::chars_format::general;
        written = std::to_chars(text.data(), text.data() + text.size(), value, format,
                                kNumberPrecision<T>);
    }
    else if constexpr (std::is_same_v<T, bool>)
    {
        written = std::to_chars(text.data(), text.data() + text.size(), value ? 1 : 0);
    }
    else
    {
        written = std::to_chars(text.data(), text.data() + text.size(), value);
    }
    if (written.ec != std::errc())
        return false;
    out.AssignBytes(text.data(), static_cast<int>(written.ptr - text.data()), allowShrink);
    return true;
}

template bool FormatNumber<int>(const int&, CCharString&, bool, int);
template bool FormatNumber<unsigned int>(const unsigned int&, CCharString&, bool, int);
template bool FormatNumber<int64_t>(const int64_t&, CCharString&, bool, int);
template bool FormatNumber<float>(const float&, CCharString&, bool, int);
template bool FormatNumber<double>(const double&, CCharString&, bool, int);
template bool FormatNumber<bool>(const bool&, CCharString&, bool, int);

bool FormatDoubleFull(double value, CCharString& out)
{
    // The general format with precision 20 is "%.20g".
    return FormatNumber(value, out);
}

locale_t GetCLocale()
{
    static const locale_t cLocale = CreateCLocale();
    return cLocale;
}

double ParseDoubleInCLocale(const char* text, const char** end)
{
    return ParseInCLocale<double>(text, end,
                                  [](const char* from, char** stop, locale_t locale)
                                  { return strtod_l(from, stop, locale); });
}

long ParseLongInCLocale(const char* text, const char** end, int base)
{
    return ParseInCLocale<long>(text, end,
                                [base](const char* from, char** stop, locale_t locale)
                                { return strtol_l(from, stop, base, locale); });
}

unsigned long ParseUnsignedLongInCLocale(const char* text, const char** end, int base)
{
    return ParseInCLocale<unsigned long>(text, end,
                                         [base](const char* from, char** stop, locale_t locale)
                                         { return strtoul_l(from, stop, base, locale); });
}

} // namespace Mirren::Core
