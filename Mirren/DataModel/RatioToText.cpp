// Ratios written as "n:1" or "1:n" and read back.
#include "Mirren/DataModel/RatioToText.h"

#include "Mirren/Core/StringFunctions.h"
#include "Mirren/DataModel/DoubleFormat.h"

#include <cmath>
#include <cstring>

namespace Mirren::DataModel::Objects
{

namespace
{

constexpr const char* kInfinityText = "oo";
// Must equal the length of kInfinityText: with 3, the comparison would reach its terminator and
// "oo:1" would no longer match.
constexpr int kInfinityTextLength = 2;
constexpr const char* kInfiniteRatioText = "oo:1";
constexpr const char* kUnitRatioText = "1:1";
constexpr const char* kRatioOne = "1:";
constexpr const char* kToOne = ":1";
constexpr char kRatioSeparator = ':';

} // namespace

CRatioToText::CRatioToText(const char* numberFormat, bool isInvertingPlainNumbers)
    : numberFormat(numberFormat), isInvertingPlainNumbers(isInvertingPlainNumbers)
{
}

void CRatioToText::ValueToText(double value, char** text) const
{
    if (text == nullptr)
        return;
    Core::CCharString ratio;
    // Tested first because 0 would be divided by below, and NaN fails every comparison and would
    // reach the last branch.
    if (value == 0.0 || std::isnan(value))
    {
        ratio.Assign(kInfiniteRatioText);
    }
    else if (value > 0.0 && value < 1.0)
    {
        // With one decimal, 0.99 becomes 1.0101 and shows "1.0:1", which reads back as 1.
        FormatDouble(numberFormat.c_str(), 1.0 / value, ratio);
        ratio.Append(kToOne);
    }
    else if (value == 1.0)
    {
        ratio.Assign(kUnitRatioText);
    }
    else
    {
        Core::CCharString number;
        FormatDouble(numberFormat.c_str(), value, number);
        ratio.Assign(kRatioOne);
        ratio.Append(number);
    }
    *text = ratio.Duplicate();
}

bool CRatioToText::TextToValue(const char* text, double* value) const
{
    if (text == nullptr || value == nullptr)
        return false;
    // Only the prefix counts, so "oo" and "oo:1" both give 0.
    if (std::strncmp(text, kInfinityText, kInfinityTextLength) == 0)
    {
        *value = 0.0;
        return true;
    }
    // A pair that ReadPair rejects, such as "0:4", is still tried as a plain number; value is
    // written only on success.
    return ReadPair(text, value) || ReadPlainNumber(text, value);
}

IParamValueToText* CRatioToText::Clone() const
{
    return new CRatioToText(*this);
}

bool CRatioToText::ReadPair(const char* text, double* value) const
{
    const char* separator = std::strchr(text, kRatioSeparator);
    if (separator == nullptr)
        return false;
    Core::CCharString left;
    // The left number is copied to end it at the first colon; the right one already ends with the
    // text. "4:1" gives 1 / 4 = 0.25.
    left.AssignBytes(text, static_cast<int>(separator - text));
    double leftNumber = 0.0;
    double rightNumber = 0.0;
    // A left 0 is refused because it is the divisor; a right 0 is accepted, so "4:0" gives 0.
    if (Core::StringToDouble(left.c_str(), &leftNumber) == 0 ||
        Core::StringToDouble(separator + 1, &rightNumber) == 0 || leftNumber == 0.0)
        return false;
    *value = rightNumber / leftNumber;
    return true;
}

// With inversion on, 4 gives 0.25 while 0.5 and -2 stay as typed. Pairs never get here once read,
// so "1:4" is 4 in either mode.
bool CRatioToText::ReadPlainNumber(const char* text, double* value) const
{
    double number = 0.0;
    if (Core::StringToDouble(text, &number) == 0)
        return false;
    *value = isInvertingPlainNumbers && number > 1.0 ? 1.0 / number : number;
    return true;
}

} // namespace Mirren::DataModel::Objects
