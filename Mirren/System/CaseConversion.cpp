// Case mapping of UTF-8 text through the C library's Unicode tables, one code point at a time.
#include "Mirren/System/CaseConversion.h"

#include "Mirren/System/UTF16Surrogates.h"
#include "Mirren/System/UTF8.h"

#include <cstring>
#include <locale.h>
#include <memory>
#include <string>
#include <string_view>
#include <wctype.h>

namespace Mirren::System
{

namespace
{

using CaseMapping = wint_t (*)(wint_t, locale_t);

// The Unicode case tables of the C library belong to a UTF-8 locale; the process locale may be
// any, so the conversions use a locale object of their own, made once and kept for the life of
// the process. Without a UTF-8 locale the "C" locale still maps ASCII letters; null only when no
// locale object can be made at all.
[[nodiscard]] locale_t MakeCaseLocale() noexcept
{
    const locale_t unicodeLocale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    if (unicodeLocale != locale_t{})
        return unicodeLocale;
    return newlocale(LC_CTYPE_MASK, "C", locale_t{});
}

[[nodiscard]] locale_t GetCaseLocale() noexcept
{
    static const locale_t locale = MakeCaseLocale();
    return locale;
}

[[nodiscard]] char32_t MapCodePoint(char32_t codePoint, CaseMapping mapping) noexcept
{
    const locale_t locale = GetCaseLocale();
    if (locale == locale_t{})
        return codePoint;
    return static_cast<char32_t>(mapping(static_cast<wint_t>(codePoint), locale));
}

void AppendCodePoint(std::u16string& text, char32_t codePoint)
{
    if (codePoint < kFirstSupplementary)
    {
        text += static_cast<char16_t>(codePoint);
        return;
    }
    const char32_t offset = codePoint - kFirstSupplementary;
    text += static_cast<char16_t>(kFirstHighSurrogate + (offset >> kSurrogatePayloadBits));
    text += static_cast<char16_t>(kFirstLowSurrogate + (offset & kSurrogatePayloadMask));
}

[[nodiscard]] char* ConvertCase(const char* text, CaseMapping mapping)
{
    if (text == nullptr)
        return nullptr;
    const std::u16string wide = UTF8ToUTF16(std::string_view(text));
    std::u16string mapped;
    mapped.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i)
    {
        char32_t codePoint = wide[i];
        if (IsHighSurrogate(codePoint) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]))
        {
            codePoint = kFirstSupplementary +
                        ((codePoint - kFirstHighSurrogate) << kSurrogatePayloadBits) +
                        (wide[i + 1] - kFirstLowSurrogate);
            ++i;
        }
        AppendCodePoint(mapped, MapCodePoint(codePoint, mapping));
    }
    const std::string narrow = UTF16ToUTF8(mapped);
    std::unique_ptr<char[]> result(new char[narrow.size() + 1]);
    std::memcpy(result.get(), narrow.c_str(), narrow.size() + 1);
    return result.release();
}

} // namespace

char* ToLowerCase(const char* text)
{
    return ConvertCase(text, towlower_l);
}

char* ToUpperCase(const char* text)
{
    return ConvertCase(text, towupper_l);
}

} // namespace Mirren::System
