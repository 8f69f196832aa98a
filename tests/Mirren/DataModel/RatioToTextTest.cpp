// Ratio texts: "n:1" below 1, "1:n" above, "oo:1" for 0, and the forms read back.
#include "Mirren/DataModel/RatioToText.h"

#include "tests/Mirren/Core/CommaLocale.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

constexpr double kRatioToTextNaN = std::numeric_limits<double>::quiet_NaN();
// Differs from each value expected below, so an output that still holds it was not written.
constexpr double kRatioToTextUntouched = 42.0;

TEST(RatioToTextTest, WritesRatios)
{
    // Below 1 the left number is the inverse, 1 / 0.3 = 3.33 written as "3.3:1". The value 1
    // bypasses the format and has no decimals, and NaN is written like 0. -2.0 keeps the "1:n"
    // form although it is below 1.
    const struct
    {
        double value;
        const char* text;
    } kCases[] = {
        {1.0, "1:1"},
        {0.0, "oo:1"},
        {kRatioToTextNaN, "oo:1"},
        {0.25, "4.0:1"},
        {4.0, "1:4.0"},
        {-2.0, "1:-2.0"},
        {0.3, "3.3:1"},
        {1.5, "1:1.5"},
        // So small that its inverse overflows.
        {1e-320, "inf:1"},
    };
    const CRatioToText converter("%.1f", false);
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ConvertedText(converter, c.value), c.text);
    }
}

TEST(RatioToTextTest, ReadsRatiosAndPlainNumbers)
{
    // A ratio a:b reads as b / a, so " 3 : 6 " gives 2. Inversion touches only plain numbers above
    // 1: "4" becomes 0.25, "0.5" stays, and "4:1" is not inverted a second time. "1:x" has no
    // right number and falls back to the plain number 1.
    const struct
    {
        bool isInvertingPlainNumbers;
        const char* text;
        bool isRead;
        double value;
    } kCases[] = {
        {false, "oo", true, 0.0},
        {false, "oo:1", true, 0.0},
        {false, "2:1", true, 0.5},
        {false, "4:1", true, 0.25},
        {false, "1:4", true, 4.0},
        {false, "4.0:1", true, 0.25},
        {false, " 3 : 6 ", true, 2.0},
        {false, "4", true, 4.0},
        {true, "4", true, 0.25},
        {true, "0.5", true, 0.5},
        {true, "1", true, 1.0},
        {true, "4:1", true, 0.25},
        // A left number of 0 is no ratio; the text is then read as a plain number.
        {false, "0:1", true, 0.0},
        {false, "1:x", true, 1.0},
        {false, "x:1", false, 0.0},
        {false, "x", false, 0.0},
        {false, "", false, 0.0},
        {false, "o", false, 0.0},
        {false, nullptr, false, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        const CRatioToText converter("%.1f", c.isInvertingPlainNumbers);
        double value = kRatioToTextUntouched;
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.isRead);
        // A failed read must leave the caller's value as it was.
        EXPECT_DOUBLE_EQ(value, c.isRead ? c.value : kRatioToTextUntouched);
    }
}

TEST(RatioToTextTest, TextsReadBackAsTheirValues)
{
    const CRatioToText converter("%.3f", false);
    // The values below 1 have inverses that three decimals hold exactly; 0.3 would be written as
    // 3.333 and read back as 0.30003.
    for (const double value : {0.0, 0.25, 0.5, 1.0, 2.0, 4.0, 20.0, -3.0})
    {
        SCOPED_TRACE(value);
        double readBack = kRatioToTextUntouched;
        ASSERT_TRUE(converter.TextToValue(ConvertedText(converter, value).c_str(), &readBack));
        EXPECT_DOUBLE_EQ(readBack, value);
    }
}

TEST(RatioToTextTest, CloneKeepsFormatAndInversion)
{
    // Writing 0.5 as "2.00:1" shows the copied format, and reading "8" as 1 / 8 the copied
    // inversion.
    const CRatioToText original("%.2f", true);
    const std::unique_ptr<IParamValueToText> clone(original.Clone());
    ASSERT_NE(dynamic_cast<CRatioToText*>(clone.get()), nullptr);
    EXPECT_EQ(ConvertedText(*clone, 0.5), "2.00:1");
    double value = kRatioToTextUntouched;
    ASSERT_TRUE(clone->TextToValue("8", &value));
    EXPECT_DOUBLE_EQ(value, 0.125);
}

TEST(RatioToTextTest, UnusableFormatFallsBackToOneDecimal)
{
    // "%s" would make the formatter take a number for a pointer, so it must not be used.
    const CRatioToText converter("%s", false);
    EXPECT_EQ(ConvertedText(converter, 4.0), "1:4.0");
}

using RatioToTextCommaLocaleTest = Core::CCommaLocaleTest;

TEST_F(RatioToTextCommaLocaleTest, WritesAndReadsPoints)
{
    // A locale's decimal comma must not leak in either way: a reader that stopped at the point
    // would take "2.5:1" for 2 and could not return 0.4.
    const CRatioToText converter("%.1f", false);
    EXPECT_EQ(ConvertedText(converter, 0.4), "2.5:1");
    double value = kRatioToTextUntouched;
    ASSERT_TRUE(converter.TextToValue("2.5:1", &value));
    EXPECT_DOUBLE_EQ(value, 0.4);
}

} // namespace
} // namespace Mirren::DataModel::Objects
