// Numbers as text in the "C" locale: streams imbued with the classic locale for writing,
// locale-explicit C functions for reading.
#include "Mirren/Core/NumberText.h"

#include "Mirren/Core/CharString.h"

#include <cstdint>
#include <cstdlib>
#include <locale>
#include <new>
#include <sstream>
#include <string>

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
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(kNumberPrecision<T>);
    if ((flags & kFormatNumberFixed) != 0)
        stream << std::fixed;
    stream << value;
    if (stream.fail())
        return false;
    const std::string text = stream.str();
    out.AssignBytes(text.c_str(), static_cast<int>(text.size()), allowShrink);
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
    // The stream's default float field with precision 20 is "%.20g".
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
