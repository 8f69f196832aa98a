// Parameter values by type: rounding at the range ends and halfway points, text written and read
// in the "C" locale also when the process or the calling thread uses a decimal comma.
#include "Mirren/Core/ParamValue.h"

#include "tests/Mirren/Core/CommaLocale.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <thread>

namespace Mirren::Core
{
namespace
{

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// 2^63, the first double beyond the int64 range.
constexpr double kInt64Bound = 9223372036854775808.0;
// A type value that the tests expect to be treated like a real one, as -1 is too.
constexpr int32_t kOtherType = 7;

// FormatValueByType hands over a char array that the caller must free with delete[], which the
// unique_ptr does on each way out. Starting from null shows whether anything was written; if not,
// the check fails and an empty string is returned.
std::string ParamValueFormatted(double value, int32_t type)
{
    char* text = nullptr;
    FormatValueByType(value, &text, type);
    const std::unique_ptr<char[]> owned(text);
    EXPECT_NE(text, nullptr);
    return text == nullptr ? std::string() : std::string(text);
}

TEST(ParamValueTest, TwoStateTypesTakeMinOrMax)
{
    // A value above the middle of the range gives max, any other gives min: for 10 to 20 the
    // middle is 15, so 15 gives 10 and 15.5 gives 20. NaN is not above anything and gives min.
    const struct
    {
        double value;
        double min;
        double max;
        double quantized;
    } kCases[] = {
        {0.5, 0.0, 1.0, 0.0},  // exactly half is not above half
        {0.51, 0.0, 1.0, 1.0},
        {0.0, 0.0, 1.0, 0.0},
        {1.0, 0.0, 1.0, 1.0},
        {0.49, 0.0, 1.0, 0.0},
        {7.0, 0.0, 1.0, 1.0},  // outside the range: not clamped first, still a state
        {-7.0, 0.0, 1.0, 0.0},
        {0.0, -1.0, 1.0, -1.0},
        {0.01, -1.0, 1.0, 1.0},
        {15.0, 10.0, 20.0, 10.0},
        {15.5, 10.0, 20.0, 20.0},
        {kNaN, 0.0, 1.0, 0.0},
        {kInfinity, 0.0, 1.0, 1.0},
    };
    // Both two-state types have to give the same results for every row.
    for (const int32_t type : {kParamTypeBoolean, kParamTypeTrigger})
    {
        for (const auto& c : kCases)
        {
            SCOPED_TRACE(std::to_string(type) + ": " + std::to_string(c.value) + " in " +
                         std::to_string(c.min) + ".." + std::to_string(c.max));
            EXPECT_EQ(QuantizeValue(c.value, c.min, c.max, type), c.quantized);
        }
    }
}

TEST(ParamValueTest, IntegersRoundHalvesAwayFromZero)
{
    // Rounding must not lose precision near its limits: 2.4999999999999996 is the double just
    // below 2.5 and stays at 2. Near 2^63 the doubles lie 1024 apart, so kInt64Bound - 1024 is the
    // largest one that still fits an int64.
    const struct
    {
        double value;
        double quantized;
    } kCases[] = {
        {2.5, 3.0},
        {-2.5, -3.0},
        {0.5, 1.0},
        {-0.5, -1.0},
        {2.4999999999999996, 2.0},
        {0.49999999999999994, 0.0},  // adding 0.5 and flooring would give 1
        {-1.5, -2.0},
        {7.0, 7.0},
        {4503599627370495.5, 4503599627370496.0},  // 2^52 - 0.5, the last half a double holds
        {9007199254740993.0, 9007199254740993.0},
        {-kInt64Bound, -kInt64Bound},
        {kInt64Bound - 1024.0, kInt64Bound - 1024.0},
        {kInt64Bound, kInt64Bound},  // beyond the int64 range: unchanged
        {1e300, 1e300},
        {-1e300, -1e300},
        {kInfinity, kInfinity},
        {-kInfinity, -kInfinity},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        // Most of the large values lie far outside -10 to 10 and still come back, so the integer
        // type does not clamp to the range.
        EXPECT_EQ(QuantizeValue(c.value, -10.0, 10.0, kParamTypeInteger), c.quantized);
    }
    // NaN is unequal to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(QuantizeValue(kNaN, 0.0, 1.0, kParamTypeInteger)));
    // A value that rounds to zero is +0, so that it reads "0" and not "-0" as text.
    EXPECT_FALSE(std::signbit(QuantizeValue(-0.4, -1.0, 1.0, kParamTypeInteger)));
    EXPECT_EQ(
        ParamValueFormatted(QuantizeValue(-0.4, -1.0, 1.0, kParamTypeInteger), kParamTypeInteger),
        "0");
    // Zero itself comes back as it is.
    EXPECT_TRUE(std::signbit(QuantizeValue(-0.0, -1.0, 1.0, kParamTypeInteger)));
}

TEST(ParamValueTest, RealAndOtherTypesKeepTheValue)
{
    for (const int32_t type : {kParamTypeReal, kOtherType, int32_t{-1}})
    {
        SCOPED_TRACE(type);
        EXPECT_EQ(QuantizeValue(2.5, 0.0, 1.0, type), 2.5);
        // The value keeps its full precision here, although its text is written with two decimals.
        EXPECT_EQ(QuantizeValue(0.123456789, 0.0, 1.0, type), 0.123456789);
        EXPECT_EQ(QuantizeValue(-kInfinity, 0.0, 1.0, type), -kInfinity);
    }
}

// Called in the plain and in the comma locale, so each text has to be the same in both.
void ExpectFormattedTexts()
{
    // Formatting does not quantize first: 0.5 as an integer reads "0", while QuantizeValue makes
    // it 1. Real values get two decimals, with exact halves going to the even digit: 0.125 gives
    // 0.12 and 0.375 gives 0.38. NaN and infinity are written as words, whatever the type.
    const struct
    {
        double value;
        int32_t type;
        const char* text;
    } kCases[] = {
        {1.0, kParamTypeBoolean, "1"},
        {0.0, kParamTypeTrigger, "0"},
        {42.0, kParamTypeInteger, "42"},
        {0.5, kParamTypeInteger, "0"},  // "%.0f" rounds exact halves to even
        {1.5, kParamTypeInteger, "2"},
        {2.5, kParamTypeInteger, "2"},
        {-0.4, kParamTypeInteger, "-0"},
        {-2147483648.0, kParamTypeInteger, "-2147483648"},
        {1.5, kParamTypeReal, "1.50"},
        {-0.001, kParamTypeReal, "-0.00"},
        {0.125, kParamTypeReal, "0.12"},
        {0.375, kParamTypeReal, "0.38"},
        {2.675, kParamTypeReal, "2.67"},  // held just below the half in binary
        {1234567.891, kParamTypeReal, "1234567.89"},
        {1.5, kOtherType, "1.50"},
        {1.5, -1, "1.50"},
        {kInfinity, kParamTypeInteger, "inf"},
        {-kInfinity, kParamTypeReal, "-inf"},
        {kNaN, kParamTypeReal, "nan"},
        {kNaN, kParamTypeBoolean, "nan"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " type " + std::to_string(c.type));
        EXPECT_EQ(ParamValueFormatted(c.value, c.type), c.text);
    }

    // The longest texts any double gives are written whole.
    const std::string largest = ParamValueFormatted(-DBL_MAX, kParamTypeReal);
    // A sign, 309 digits, the point and two decimals make 313 characters. The start and the end
    // are compared too, so a cut text or made-up digits would be noticed.
    EXPECT_EQ(largest.size(), 313u);
    EXPECT_EQ(largest.substr(0, 21), "-17976931348623157081");
    EXPECT_EQ(largest.substr(largest.size() - 9), "858368.00");
    const std::string huge = ParamValueFormatted(1e308, kParamTypeInteger);
    // 1e308 has 309 digits, and the nearest double differs from it from the 18th digit on, which
    // the exact text shows.
    EXPECT_EQ(huge.size(), 309u);
    EXPECT_EQ(huge.substr(0, 22), "1000000000000000010979");
    EXPECT_EQ(huge.substr(huge.size() - 9), "223118336");

    // Without a place for the text the call has to return quietly; reaching the next line is the
    // whole check.
    FormatValueByType(1.0, nullptr, kParamTypeReal);
}

TEST(ParamValueTest, FormatsByType)
{
    ExpectFormattedTexts();
}

// Checks which texts are accepted, the value read from each and that a refused text leaves the
// output alone. It runs in both locales.
void ExpectParsedValues()
{
    // Two-state types take the four words or else a whole number, so "0.9" reads as 0. Whole
    // numbers outside the int32 range are held at its ends: 2147483648 becomes 2147483647.
    // Trailing characters after a number are ignored, but a text without any number is refused.
    const struct
    {
        const char* text;
        int32_t type;
        bool isParsed;
        double value;
    } kCases[] = {
        {"no", kParamTypeBoolean, true, 0.0},
        {"false", kParamTypeBoolean, true, 0.0},
        {"yes", kParamTypeBoolean, true, 1.0},
        {"true", kParamTypeTrigger, true, 1.0},
        {"Yes", kParamTypeBoolean, false, 0.0},  // the words are case-sensitive
        {"TRUE", kParamTypeTrigger, false, 0.0},
        {"yes ", kParamTypeBoolean, false, 0.0},  // and exact
        {"noon", kParamTypeBoolean, false, 0.0},
        {"1", kParamTypeBoolean, true, 1.0},
        {" 5", kParamTypeBoolean, true, 5.0},  // a number is kept; quantizing makes it a state
        {"0.9", kParamTypeBoolean, true, 0.0},
        {"7x", kParamTypeInteger, true, 7.0},
        {"-12", kParamTypeInteger, true, -12.0},
        {"2147483648", kParamTypeInteger, true, 2147483647.0},
        {"-99999999999", kParamTypeInteger, true, -2147483648.0},
        {"0x10", kParamTypeInteger, true, 0.0},  // base 10 only
        {"true", kParamTypeInteger, false, 0.0},
        {"12abc", kParamTypeReal, true, 12.0},
        {"-2.5e-1", kParamTypeReal, true, -0.25},
        {"1,5", kParamTypeReal, true, 1.0},  // the comma ends the number
        {"inf", kParamTypeReal, true, kInfinity},
        {"2.75", kOtherType, true, 2.75},
        {"yes", kParamTypeReal, false, 0.0},
        {"abc", kParamTypeReal, false, 0.0},
        {"", kParamTypeReal, false, 0.0},
        {"", kParamTypeBoolean, false, 0.0},
        {"", kParamTypeInteger, false, 0.0},
    };
    // Differs from every expected value, so an output that was written by mistake is noticed.
    constexpr double kUntouched = -1234.5;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
        double value = kUntouched;
        EXPECT_EQ(ParseValueByType(c.text, &value, c.type), c.isParsed);
        // The output is written only on success.
        EXPECT_EQ(value, c.isParsed ? c.value : kUntouched);
    }
    double value = kUntouched;
    // A null text and a null output are both refused with false, and the first leaves the value
    // untouched.
    EXPECT_FALSE(ParseValueByType(nullptr, &value, kParamTypeReal));
    EXPECT_EQ(value, kUntouched);
    EXPECT_FALSE(ParseValueByType("1", nullptr, kParamTypeReal));
}

TEST(ParamValueTest, ParsesByType)
{
    ExpectParsedValues();
}

TEST(ParamValueTest, FormattedValuesReadBack)
{
    // Each value has at most two decimals, so the real text loses nothing.
    for (const double value : {0.0, 1.25, -3.5, 99999.99, -1e9})
    {
        for (const int32_t type : {kParamTypeInteger, kParamTypeReal})
        {
            SCOPED_TRACE(std::to_string(value) + " type " + std::to_string(type));
            // NaN compares unequal to everything, so a result that was not written could not pass.
            double read = kNaN;
            ASSERT_TRUE(ParseValueByType(ParamValueFormatted(value, type).c_str(), &read, type));
            // Text rounds halves to even and QuantizeValue rounds them away from zero. The two
            // agree for these values, as -3.5 gives -4 either way; 2.5 would give 2 and 3, so it
            // cannot be added to the list.
            const double expected =
                type == kParamTypeInteger ? QuantizeValue(value, 0.0, 1.0, type) : value;
            EXPECT_EQ(read, expected);
        }
    }
}

using ParamValueCommaLocaleTest = CCommaLocaleTest;

TEST_F(ParamValueCommaLocaleTest, TextsStayInCLocale)
{
    // The same expectations as in the plain tests, now with a process locale that would write and
    // read a comma.
    ExpectFormattedTexts();
    ExpectParsedValues();
    // The process locale is back after each conversion.
    char check[16];
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5");
}

TEST_F(ParamValueCommaLocaleTest, ThreadKeepsItsOwnLocale)
{
    // A thread with a locale of its own gets that locale back, not the process one.
    const locale_t threadLocale =
        newlocale(LC_ALL_MASK, kCommaLocale, static_cast<locale_t>(nullptr));
    ASSERT_NE(threadLocale, static_cast<locale_t>(nullptr));
    // Puts the process back to the point, so that a comma seen in the worker can come only from
    // its own locale.
    std::setlocale(LC_ALL, "C");
    std::string text;
    locale_t localeAfter = static_cast<locale_t>(nullptr);
    std::string ownFormat;
    std::thread worker(
        [&]
        {
            uselocale(threadLocale);
            text = ParamValueFormatted(2.5, kParamTypeReal);
            // Asks for the current handle without changing it, right after the conversion.
            localeAfter = uselocale(static_cast<locale_t>(nullptr));
            char check[16];
            // Also formats with plain printf, to show that the restored locale is really in effect
            // and not just the same handle.
            std::snprintf(check, sizeof check, "%.1f", 1.5);
            ownFormat = check;
            // Leaves the locale before the thread ends, because it is freed after join.
            uselocale(LC_GLOBAL_LOCALE);
        });
    worker.join();
    freelocale(threadLocale);
    // The value text has a point even though the thread's own printf wrote a comma.
    EXPECT_EQ(text, "2.50");
    EXPECT_EQ(localeAfter, threadLocale);
    EXPECT_EQ(ownFormat, "1,5");
}

} // namespace
} // namespace Mirren::Core
