// The template-and-printf converter of parameter values: unit prefixes, significant digits,
// trailing zeros, and reading the number back.
#include "Mirren/DataModel/ParamValueToText.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/DoubleFormat.h"

#include <cmath>
#include <cstring>

namespace Mirren::DataModel::Objects
{

namespace
{

// Turns a parameter value into display text and reads typed text back. ValueToText hands over to
// ExpandTemplate, which copies the template and calls FormatValue at each value placeholder; there
// the number is rounded, scaled to a unit prefix, printed, cut of zeros and given its space and
// letter, in that order. TextToValue goes the other way without looking at the template: leading
// number first, then a prefix letter. The setters change the settings that these const methods
// read, and fire the change event after a real change.
constexpr const char* kValuePlaceholder = "{value}";
constexpr int kValuePlaceholderLength = 7;
// Bytes a valid value format may hold: printf flags, width and precision.
constexpr const char* kValueFormatCharacters = ".#+- 0123456789";
// What may stand between a typed number and its unit prefix letter.
constexpr const char* kNumberCharacters = "0123456789.,+- ";
// A unit prefix stands for a power of 1000.
constexpr int kDigitsPerPrefix = 3;
constexpr double kValueRoundingHalf = 0.5;
// 2^63: the smallest double beyond the int64 range.
constexpr double kInt64Bound = 9223372036854775808.0;

struct UnitPrefix
{
    // The power of 1000 that the letter stands for.
    int thousands;
    char letter;
    // 1000^thousands, as typed text is scaled back.
    double multiplier;
};

// There is no row for 0 thousands, which is how values such as 20 end up without a letter; 1e15
// gives 5, finds no row either and is printed unscaled.
constexpr UnitPrefix kUnitPrefixes[] = {
    {4, 'T', 1e12},  {3, 'G', 1e9},   {2, 'M', 1e6},   {1, 'k', 1e3},
    {-1, 'm', 1e-3}, {-2, 'u', 1e-6}, {-3, 'n', 1e-9},
};

[[nodiscard]] const UnitPrefix* FindPrefixByThousands(int thousands) noexcept
{
    for (const UnitPrefix& prefix : kUnitPrefixes)
    {
        if (prefix.thousands == thousands)
            return &prefix;
    }
    return nullptr;
}

[[nodiscard]] const UnitPrefix* FindPrefixByLetter(char letter) noexcept
{
    for (const UnitPrefix& prefix : kUnitPrefixes)
    {
        if (prefix.letter == letter)
            return &prefix;
    }
    return nullptr;
}

// The prefix for value and value scaled to it; null, with value unchanged, when the value needs
// none (below 1000 and from 0.001 on, or 0, negative, NaN, infinite, or beyond the letters).
[[nodiscard]] const UnitPrefix* ScaleToUnitPrefix(double& value) noexcept
{
    const double logarithm = std::log10(value);
    // log10 gives minus infinity for 0 and NaN for negative values; converting those to int below
    // would be undefined, so they leave here without a prefix.
    if (!std::isfinite(logarithm))
        return nullptr;
    // Both steps cut toward zero: 1500 has logarithm 3.18, so 3 / 3 = 1 and k; 0.0005 has -3.30,
    // so -3 / 3 = -1 and m (shown as 0.5); 0.02 has -1.70, so -1 / 3 = 0 and no prefix.
    const int thousands = static_cast<int>(std::trunc(logarithm)) / kDigitsPerPrefix;
    const UnitPrefix* prefix = FindPrefixByThousands(thousands);
    if (prefix == nullptr)
        return nullptr;
    // The power is taken in single precision, which decides how halfway texts round: 1.5 k is
    // shown from 1500 * 0.001f, slightly above 1.5.
    const float scale = std::pow(10.0f, static_cast<float>(-kDigitsPerPrefix * thousands));
    value *= static_cast<double>(scale);
    return prefix;
}

[[nodiscard]] double FloorThroughInt64(double value) noexcept
{
    // The cast below is undefined outside the int64 range. The test is negated so that NaN, which
    // fails both comparisons, is returned as well; doubles this large have no fraction to cut
    // anyway.
    if (!(value > -kInt64Bound && value < kInt64Bound))
        return value;
    const double truncated = static_cast<double>(static_cast<int64_t>(value));
    // The cast cuts toward zero, so a negative fraction lands one too high: -2.5 becomes -2 and is
    // lowered to -3.
    return truncated > value ? truncated - 1.0 : truncated;
}

} // namespace

double RoundToSignificantDigits(double value, int32_t numDigits) noexcept
{
    if (value == 0.0 || !std::isfinite(value))
        return value;
    // Rounding the magnitude sends halves away from zero: with 0 digits -2.5 gives -3, where
    // flooring -2.5 + 0.5 would give -2. It also keeps the argument of log10 positive.
    if (value < 0.0)
        return -RoundToSignificantDigits(-value, numDigits);
    if (numDigits <= 0)
        return FloorThroughInt64(value + kValueRoundingHalf);
    // For 1234 and 2 digits this is 4, the scale is 10^-2, 12.34 + 0.5 is floored to 12 and the
    // division gives 1200.
    const int integerDigits = static_cast<int>(std::trunc(std::log10(value) + 1.0));
    const double scale = std::pow(10.0, numDigits - integerDigits);
    return FloorThroughInt64(value * scale + kValueRoundingHalf) / scale;
}

CParamValueToText::CParamValueToText(const char* printfFormat, bool hasValueSuffix,
                                     const char* valueTemplate)
    : valueTemplate(valueTemplate), printfFormat(printfFormat), hasValueSuffix(hasValueSuffix)
{
}

CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(), valueTemplate(other.valueTemplate), printfFormat(other.printfFormat),
      hasValueSuffix(other.hasValueSuffix), significantDigits(other.significantDigits),
      isDroppingTrailingZeros(other.isDroppingTrailingZeros),
      isAddingSpaceAfterValue(other.isAddingSpaceAfterValue)
{
}

void CParamValueToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    Core::CCharString expanded;
    ExpandTemplate(value, expanded);
    *text = expanded.Duplicate();
}

bool CParamValueToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    double number = 0.0;
    if (Core::StringToDouble(text, &number) == 0)
        return false;
    if (hasValueSuffix)
    {
        // The letter e of an exponent ends the search too, so "1e3k" stays 1000.
        const UnitPrefix* prefix = FindPrefixByLetter(text[std::strspn(text, kNumberCharacters)]);
        if (prefix != nullptr)
            number *= prefix->multiplier;
    }
    *value = number;
    return true;
}

IParamValueToText* CParamValueToText::Clone() const
{
    return new CParamValueToText(*this);
}

void CParamValueToText::FormatValue(double value, Core::CCharString& text) const
{
    double number = value;
    // Rounding comes before scaling, so a value that rounds up to 1000 gets its prefix: 999.7 with
    // 3 digits becomes 1000 and is shown in k.
    if (significantDigits > 0)
        number = RoundToSignificantDigits(number, significantDigits);
    const UnitPrefix* prefix = hasValueSuffix ? ScaleToUnitPrefix(number) : nullptr;
    FormatDouble(printfFormat.c_str(), number, text);
    // Zeros are cut while the number still ends the text; behind a space or letter the loop would
    // not find them.
    if (isDroppingTrailingZeros)
        DropTrailingZeros(text);
    // Added with or without a prefix, so "{value}Hz" can give both "15.0 Hz" and "1.5 kHz".
    if (isAddingSpaceAfterValue)
        text.Append(" ");
    if (prefix != nullptr)
        text.Append(&prefix->letter, 1);
}

void CParamValueToText::SetValueFormat(const char* newValueFormat)
{
    const char* accepted = IsValidValueFormat(newValueFormat) ? newValueFormat : "";
    if (valueFormat.Equals(accepted))
        return;
    valueFormat.Assign(accepted);
    if (valueFormat.IsEmpty())
    {
        printfFormat.Assign(kDefaultDoubleFormat);
    }
    else
    {
        printfFormat.Assign("%");
        printfFormat.Append(valueFormat);
        printfFormat.Append("f");
    }
    changedEvent.Notify();
}

void CParamValueToText::SetPrintfFormat(const char* newPrintfFormat)
{
    if (printfFormat.Equals(newPrintfFormat))
        return;
    printfFormat.Assign(newPrintfFormat);
    // What lies between the '%' and the conversion letter of a plain "%<flags><width>.<p>f".
    const int length = printfFormat.GetLength();
    // "%.2f dB" gives ".2f d", which fails the check below, so the value format is empty while the
    // printf format keeps the whole text.
    if (length >= 3)
        valueFormat.AssignSubString(printfFormat, 1, length - 2);
    else
        valueFormat.Clear();
    if (!IsValidValueFormat(valueFormat.c_str()))
        valueFormat.Clear();
    changedEvent.Notify();
}

bool CParamValueToText::IsValidValueFormat(const char* text) noexcept
{
    if (text == nullptr)
        return true;
    return text[std::strspn(text, kValueFormatCharacters)] == 0;
}

void CParamValueToText::SetValueSuffix(bool newHasValueSuffix)
{
    if (hasValueSuffix == newHasValueSuffix)
        return;
    hasValueSuffix = newHasValueSuffix;
    changedEvent.Notify();
}

void CParamValueToText::SetSignificantDigits(int32_t numDigits)
{
    if (significantDigits == numDigits)
        return;
    significantDigits = numDigits;
    changedEvent.Notify();
}

void CParamValueToText::SetDropTrailingZeros(bool isDropping)
{
    if (isDroppingTrailingZeros == isDropping)
        return;
    isDroppingTrailingZeros = isDropping;
    changedEvent.Notify();
}

void CParamValueToText::SetAddSpaceAfterValue(bool isAdding)
{
    if (isAddingSpaceAfterValue == isAdding)
        return;
    isAddingSpaceAfterValue = isAdding;
    changedEvent.Notify();
}

void CParamValueToText::ExpandTemplate(double value, Core::CCharString& text) const
{
    text.Clear();
    const char* source = valueTemplate.c_str();
    const int length = valueTemplate.GetLength();
    int position = 0;
    while (position < length)
    {
        const int open = valueTemplate.FindChar('{', position);
        if (open < 0)
            break;
        text.Append(source + position, open - position);
        // Looking one past the brace works at the end of the template too, where c_str() supplies
        // the terminator. Closing braces are not paired: "{{{value}}" writes "{", the number and
        // "}".
        if (source[open + 1] == '{')
        {
            text.Append("{");
            position = open + 2;
            continue;
        }
        const int close = valueTemplate.FindChar('}', open + 1);
        if (close < 0)
        {
            // An unclosed brace is ordinary text; stepping back to it lets the final Append write
            // it with the rest.
            position = open;
            break;
        }
        const int placeholderLength = close - open + 1;
        const bool isValue = placeholderLength == kValuePlaceholderLength &&
                             std::strncmp(source + open, kValuePlaceholder, placeholderLength) == 0;
        if (isValue)
        {
            Core::CCharString number;
            FormatValue(value, number);
            text.Append(number);
        }
        else
        {
            text.Append(source + open, placeholderLength);
        }
        position = close + 1;
    }
    text.Append(source + position, length - position);
}

void CParamValueToText::DropTrailingZeros(Core::CCharString& number) const
{
    if (number.FindChar('.') < 0)
        return;
    // With significant digits the zeros that count as digits stay: "1.00" keeps its zeros for 3.
    const int keptIndex = significantDigits > 0 ? significantDigits : 0;
    const char* digits = number.c_str();
    int length = number.GetLength();
    // With 3 digits the cut stops at index 3: "1.5000" becomes "1.50". Without significant digits
    // the point itself ends the loop: "10.00" becomes "10.".
    while (length > 0 && length - 1 > keptIndex && digits[length - 1] == '0')
        --length;
    // A bare point left over goes too: "100.0" with 3 digits is "100." here and ends as "100".
    if (length > 0 && digits[length - 1] == '.')
        --length;
    number.Truncate(length);
}

} // namespace Mirren::DataModel::Objects
