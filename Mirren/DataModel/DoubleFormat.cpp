// One double written through a printf format in the "C" locale.
#include "Mirren/DataModel/DoubleFormat.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/NumberText.h"

#include <locale.h>

#include <cstdio>
#include <cstring>

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr const char* kFlagCharacters = "-+ #0'";
constexpr const char* kDigitCharacters = "0123456789";
constexpr const char* kDoubleConversions = "fFeEgGaA";
constexpr char kDoubleLengthModifier = 'l';

// While alive, the calling thread formats in the "C" locale; the locale the thread used before
// (its own or the process one) comes back when it goes.
class CThreadCLocale
{
public:
    CThreadCLocale() : previous(uselocale(Core::GetCLocale())) {}
    ~CThreadCLocale() { uselocale(previous); }
    CThreadCLocale(const CThreadCLocale&) = delete;
    CThreadCLocale& operator=(const CThreadCLocale&) = delete;

private:
    locale_t previous;
};

// Reads one conversion that starts after its '%'; returns the bytes it takes
// (the conversion letter included), or 0 when it is not a conversion of one double.
[[nodiscard]] size_t MeasureDoubleConversion(const char* conversionText) noexcept
{
    size_t length = std::strspn(conversionText, kFlagCharacters);
    length += std::strspn(conversionText + length, kDigitCharacters);
    if (conversionText[length] == '.')
    {
        ++length;
        length += std::strspn(conversionText + length, kDigitCharacters);
    }
    if (conversionText[length] == kDoubleLengthModifier)
        ++length;
    const char conversion = conversionText[length];
    if (conversion == 0 || std::strchr(kDoubleConversions, conversion) == nullptr)
        return 0;
    return length + 1;
}

} // namespace

bool IsDoubleFormat(const char* format) noexcept
{
    if (format == nullptr)
        return true;
    int numConversions = 0;
    const char* cursor = format;
    while ((cursor = std::strchr(cursor, '%')) != nullptr)
    {
        ++cursor;
        if (*cursor == '%')
        {
            ++cursor;
            continue;
        }
        const size_t length = MeasureDoubleConversion(cursor);
        if (length == 0 || ++numConversions > 1)
            return false;
        cursor += length;
    }
    return true;
}

void FormatDouble(const char* format, double value, Core::CCharString& text)
{
    const char* usedFormat = IsDoubleFormat(format) ? format : kDefaultDoubleFormat;
    if (usedFormat == nullptr)
    {
        text.Clear();
        return;
    }
    char buffer[kMaxDoubleTextLength + 1];
    {
        const CThreadCLocale cLocale;
        // The format was checked above: it reads at most this one double.
        const int written = std::snprintf(buffer, sizeof buffer, usedFormat, value);
        if (written < 0)
            buffer[0] = 0;
    }
    text.Assign(buffer);
}

} // namespace Mirren::DataModel::Objects
