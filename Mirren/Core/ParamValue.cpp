// A parameter's value seen through its type: rounding, and text in the "C" locale.
#include "Mirren/Core/ParamValue.h"

#include "Mirren/Core/NumberText.h"
#include "Mirren/Core/StringFunctions.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace Mirren::Core
{

namespace
{

// The decimals of the "%.2f" that real values are written with.
constexpr int kRealDecimals = 2;
// "%.0f" writes up to 309 integer digits for the largest doubles; "%.2f" adds the point and the
// decimals. One byte each for the sign and the terminator.
constexpr size_t kMaxFormattedBytes =
    1 + (std::numeric_limits<double>::max_exponent10 + 1) + 1 + kRealDecimals + 1;
// 2^63: the smallest double beyond the int64 range (its negative is the int64 minimum).
constexpr double kInt64Bound = 9223372036854775808.0;
constexpr int kDecimalBase = 10;
constexpr double kTwoStateThreshold = 0.5;

// While alive, the calling thread formats in the "C" locale; the locale that the thread used
// before (its own or the process-wide one) comes back when it goes. Other threads and the
// process locale are never touched.
class CThreadCLocale
{
public:
    CThreadCLocale() : previous(uselocale(GetCLocale())) {}
    ~CThreadCLocale() { uselocale(previous); }
    CThreadCLocale(const CThreadCLocale&) = delete;
    CThreadCLocale& operator=(const CThreadCLocale&) = delete;

private:
    locale_t previous;
};

[[nodiscard]] bool IsTwoStateType(int32_t type) noexcept
{
    return type == kParamTypeBoolean || type == kParamTypeTrigger;
}

[[nodiscard]] bool IsWholeValueType(int32_t type) noexcept
{
    return IsTwoStateType(type) || type == kParamTypeInteger;
}

[[nodiscard]] double RoundHalfAwayFromZero(double value) noexcept
{
    const bool isInInt64Range = value >= -kInt64Bound && value < kInt64Bound;
    if (value == 0.0 || !isInInt64Range)
        return value;
    // Through an integer so that a value rounding to zero gives +0, never "-0" as text.
    return static_cast<double>(std::llround(value));
}

[[nodiscard]] bool ParseInteger(const char* text, double* out)
{
    int32_t value = 0;
    if (StringToInt(text, &value, kDecimalBase) == 0)
        return false;
    *out = value;
    return true;
}

[[nodiscard]] bool ParseReal(const char* text, double* out)
{
    double value = 0.0;
    if (StringToDouble(text, &value) == 0)
        return false;
    *out = value;
    return true;
}

[[nodiscard]] bool ParseStateWord(const char* text, double* out)
{
    if (StringEquals(text, "true") || StringEquals(text, "yes"))
    {
        *out = 1.0;
        return true;
    }
    if (StringEquals(text, "false") || StringEquals(text, "no"))
    {
        *out = 0.0;
        return true;
    }
    return false;
}

} // namespace

double QuantizeValue(double value, double min, double max, int32_t type) noexcept
{
    if (IsTwoStateType(type))
        return value - min > (max - min) * kTwoStateThreshold ? max : min;
    if (type == kParamTypeInteger)
        return RoundHalfAwayFromZero(value);
    return value;
}

void FormatValueByType(double value, char** out, int32_t type)
{
    if (out == nullptr)
        return;
    char text[kMaxFormattedBytes];
    {
        const CThreadCLocale cLocale;
        if (IsWholeValueType(type))
            std::snprintf(text, sizeof text, "%.0f", value);
        else
            std::snprintf(text, sizeof text, "%.2f", value);
    }
    *out = StringDuplicate(text);
}

bool ParseValueByType(const char* text, double* out, int32_t type)
{
    if (text == nullptr || out == nullptr)
        return false;
    if (type == kParamTypeInteger)
        return ParseInteger(text, out);
    if (!IsTwoStateType(type))
        return ParseReal(text, out);
    return ParseInteger(text, out) || ParseStateWord(text, out);
}

} // namespace Mirren::Core
