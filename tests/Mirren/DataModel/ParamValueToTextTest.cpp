// The template-and-printf converter: templates, unit prefixes, significant digits, trailing
// zeros, formats, reading back, change events and clones.
#include "Mirren/DataModel/ParamValueToText.h"

#include "tests/Mirren/Core/CommaLocale.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;

constexpr double kParamValueToTextNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kParamValueToTextInfinity = std::numeric_limits<double>::infinity();

TEST(ParamValueToTextTest, ExpandsTemplates)
{
    const struct
    {
        // Only the exact, lower-case "{value}" is replaced, and a doubled opening brace stands for
        // one literal brace. Scanning goes from left to right: in "{{{value}" the first two braces
        // become "{" and the rest is a complete placeholder, giving "{2.0". In "{{value}" the pair
        // is used up first, so "value}" stays as plain text. Unknown or unclosed names are copied
        // unchanged, and a null template acts like an empty one.
        const char* valueTemplate;
        double value;
        const char* text;
    } kCases[] = {
        {"{value} dB", -3.5, "-3.5 dB"},
        {"{{value}", 1.0, "{value}"},
        {"a{b", 1.0, "a{b"},
        {"{x}{value}", 2.0, "{x}2.0"},
        {"{{{value}", 2.0, "{2.0"},
        {"{value}{value}", 1.0, "1.01.0"},
        {"Gain {value", 1.0, "Gain {value"},
        {"{}", 1.0, "{}"},
        {"x{{", 1.0, "x{"},
        {"{VALUE}", 1.0, "{VALUE}"},
        {"", 1.0, ""},
        {nullptr, 1.0, ""},
        {"{value", 1.0, "{value"},
        {"{", 1.0, "{"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.valueTemplate == nullptr ? "(null)" : c.valueTemplate);
        const CParamValueToText converter("%.1f", false, c.valueTemplate);
        EXPECT_EQ(ConvertedText(converter, c.value), c.text);
    }
}

TEST(ParamValueToTextTest, FormatsNumbers)
{
    const struct
    {
        const char* printfFormat;
        // Scales the number and adds a prefix letter. The step is log10 of the value, truncated,
        // then divided by 3 and truncated again: 1500 gives 3.17, 3 and 1, so "1.50k"; 999 gives
        // 2.99, 2 and 0, so no letter. Truncation goes toward zero, which is why 0.002 (-2.69, -2,
        // 0) stays unscaled and shows "0.00". Zero, negative numbers, NaN and infinity take no
        // letter, so -1500 is written whole.
        bool hasValueSuffix;
        // A value of -1 leaves the number unrounded. Rounding and the printed decimals are
        // separate steps: 123.45 at two digits becomes 120 and is then printed by "%.2f" as
        // "120.00".
        int32_t significantDigits;
        // Only zeros behind the decimal point are dropped, and the point goes with them when
        // nothing is left: "2.000" becomes "2", but "100" keeps its zeros. The exponent in
        // "1.5e+03" is not touched either.
        bool isDroppingTrailingZeros;
        // The space stands between the number and the prefix letter, and is written even when
        // there is no letter, as in "12.00 ".
        bool isAddingSpace;
        double value;
        const char* text;
    } kCases[] = {
        {"%.2f", true, -1, false, true, 1500.0, "1.50 k"},
        {"%.2f", true, -1, false, true, 12.0, "12.00 "},
        {"%.2f", true, -1, false, true, 0.0000005, "0.50 u"},
        // log10 is -5.7, truncated to -5, and -5 / 3 truncates to -1: milli.
        {"%.2f", true, -1, false, true, 0.000002, "0.00 m"},
        {"%.2f", true, -1, false, false, 999.0, "999.00"},
        {"%.2f", true, -1, false, false, 0.0005, "0.50m"},
        {"%.2f", true, -1, false, false, 0.002, "0.00"},
        {"%.2f", true, -1, false, false, -500.0, "-500.00"},
        {"%.2f", true, -1, false, false, -1500.0, "-1500.00"},
        {"%.2f", true, -1, false, false, 0.0, "0.00"},
        {"%.2f", true, -1, false, false, 2e6, "2.00M"},
        {"%.2f", true, -1, false, false, 3.3e9, "3.30G"},
        {"%.2f", true, -1, false, false, 2.5e12, "2.50T"},
        // Beyond tera there is no letter: the number is shown whole.
        {"%.0f", true, -1, false, false, 5e15, "5000000000000000"},
        {"%.2f", true, -1, false, false, 4.7e-10, "0.47n"},
        {"%.2f", true, -1, false, false, kParamValueToTextNaN, "nan"},
        {"%.2f", true, -1, false, false, kParamValueToTextInfinity, "inf"},
        {"%.3f", false, -1, true, false, 2.0, "2"},
        {"%.3f", false, -1, true, false, 2.5, "2.5"},
        {"%.3f", false, -1, true, false, 10.0, "10"},
        {"%.3f", false, -1, true, false, 100.01, "100.01"},
        {"%.3f", false, -1, true, false, -1.25, "-1.25"},
        {"%.0f", false, -1, true, false, 100.0, "100"},
        {"%.3f", true, -1, true, true, 1500.0, "1.5 k"},
        {"%.2f", false, 2, false, false, 123.45, "120.00"},
        {"%.2f", false, 3, false, false, 0.012345, "0.01"},
        {"%.4f", false, 3, false, false, 0.012345, "0.0120"},
        // The zeros up to the index of the significant digits stay.
        {"%.2f", false, 3, true, false, 1.0, "1.00"},
        {"%.4f", false, 3, true, false, 1.5, "1.50"},
        {"%.2f", true, 2, false, false, 1234.0, "1.20k"},
        {"%.2f", false, 3, false, false, kParamValueToTextInfinity, "inf"},
        {"%.2f", false, 3, false, false, -kParamValueToTextInfinity, "-inf"},
        {"%.1e", false, -1, true, false, 1500.0, "1.5e+03"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.printfFormat << " " << c.value);
        CParamValueToText converter(c.printfFormat, c.hasValueSuffix, "{value}");
        converter.SetSignificantDigits(c.significantDigits);
        converter.SetDropTrailingZeros(c.isDroppingTrailingZeros);
        converter.SetAddSpaceAfterValue(c.isAddingSpace);
        EXPECT_EQ(ConvertedText(converter, c.value), c.text);
        Core::CCharString number;
        // The template is just "{value}", so the bare number has to equal the whole converted text
        // in each case.
        converter.FormatValue(c.value, number);
        EXPECT_STREQ(number.c_str(), c.text);
    }
}

TEST(ParamValueToTextTest, FormatValueLeavesOutTheTemplate)
{
    const CParamValueToText converter("%.1f", false, "Gain {value} dB");
    Core::CCharString number("previous text");
    // The string already holds text, which shows that FormatValue replaces the content and does
    // not append to it.
    converter.FormatValue(-6.0, number);
    EXPECT_STREQ(number.c_str(), "-6.0");
}

TEST(ParamValueToTextTest, RoundsToSignificantDigits)
{
    const struct
    {
        double value;
        // The digits before the point count first and the rest become decimals: 123.456 at three
        // digits leaves none and gives 123, while 9.96 at two digits leaves one and gives 10.0.
        // When there are more whole digits than asked for, the surplus is rounded away, so 123.45
        // at two digits gives 120. Zero or a negative count rounds to a whole number, with halves
        // going away from zero: 2.5 gives 3 and -2.5 gives -3.
        int32_t numDigits;
        double rounded;
    } kCases[] = {
        {123.456, 3, 123.0},
        {0.123456, 3, 0.123},
        // Below 0.1 the count starts at the first decimal.
        {0.012345, 3, 0.012},
        {-123.456, 3, -123.0},
        {9.96, 2, 10.0},
        {123.45, 2, 120.0},
        {0.0, 3, 0.0},
        {1e30, 3, 1e30},
        {2.5, 0, 3.0},
        {2.4, -1, 2.0},
        {-2.5, 0, -3.0},
        {0.5, 0, 1.0},
        // Too large for a 64-bit integer: left unrounded.
        {1.5e20, 0, 1.5e20},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.numDigits);
        EXPECT_DOUBLE_EQ(RoundToSignificantDigits(c.value, c.numDigits), c.rounded);
    }
    // NaN does not compare equal even to itself, so it cannot be a row of the table and is checked
    // with isnan.
    EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kParamValueToTextNaN, 3)));
    EXPECT_EQ(RoundToSignificantDigits(kParamValueToTextInfinity, 3), kParamValueToTextInfinity);
    EXPECT_EQ(RoundToSignificantDigits(-kParamValueToTextInfinity, 0), -kParamValueToTextInfinity);
}

TEST(ParamValueToTextTest, KeepsValueAndPrintfFormatsInStep)
{
    // Each step runs on the converter as the previous steps left it.
    const struct
    {
        // Each step gives one of the two formats and leaves the other null. A value format is
        // wrapped to make the printf format, so ".3" becomes "%.3f". An invalid one counts as
        // empty, and going from a set format to an empty one selects "%.1f".
        const char* valueFormat;
        const char* printfFormat;
        const char* expectedPrintfFormat;
        // Setting a printf format derives this one by removing the "%" and the "f", provided that
        // the remainder is a valid value format: "%5.1f" gives "5.1". "%.2f dB" has text after the
        // conversion and gives an empty one.
        const char* expectedValueFormat;
        // One call fires at most once, even when it changes both formats.
        int expectedNotifications;
    } kSteps[] = {
        // A new converter has an empty value format: an invalid one changes nothing.
        {"abc", nullptr, "%.2f", "", 0},
        {".3", nullptr, "%.3f", ".3", 1},
        {".3", nullptr, "%.3f", ".3", 0},
        {"abc", nullptr, "%.1f", "", 1},
        {".2s", nullptr, "%.1f", "", 0},
        {"+08.2", nullptr, "%+08.2f", "+08.2", 1},
        {nullptr, "%.2f", "%.2f", ".2", 1},
        {nullptr, "%.2f", "%.2f", ".2", 0},
        {nullptr, "%f", "%f", "", 1},
        {nullptr, "%5.1f", "%5.1f", "5.1", 1},
        {nullptr, "%.2f dB", "%.2f dB", "", 1},
        {nullptr, "", "", "", 1},
        {nullptr, "", "", "", 0},
    };
    CParamValueToText converter("%.2f", false, "{value}");
    int step = 0;
    for (const auto& s : kSteps)
    {
        SCOPED_TRACE(step++);
        // A new counter for each step, so the count covers this step alone while the converter
        // carries its state on.
        const CEventCounter counter(converter.GetChangedEvent());
        // An empty printf format is a real setting and takes this branch; only null means that the
        // step sets the value format.
        if (s.printfFormat != nullptr)
            converter.SetPrintfFormat(s.printfFormat);
        else
            converter.SetValueFormat(s.valueFormat);
        EXPECT_STREQ(converter.GetPrintfFormat(), s.expectedPrintfFormat);
        EXPECT_STREQ(converter.GetValueFormat(), s.expectedValueFormat);
        EXPECT_EQ(counter.GetCount(), s.expectedNotifications);
    }
}

TEST(ParamValueToTextTest, NewValueFormatChangesTheText)
{
    CParamValueToText converter("%.2f", false, "{value} Hz");
    converter.SetValueFormat(".3");
    EXPECT_EQ(ConvertedText(converter, 1.23456), "1.235 Hz");
    // The empty format differs from the ".3" in force, so this is a change and moves the printf
    // format to "%.1f". On a new converter, whose value format is already empty, the same call
    // would change nothing.
    converter.SetValueFormat("");
    EXPECT_EQ(ConvertedText(converter, 1.23456), "1.2 Hz");
}

TEST(ParamValueToTextTest, ValidatesValueFormats)
{
    const struct
    {
        // Digits, the point, the space and the signs "#", "+" and "-" are accepted, in any order,
        // and so are null and an empty text. The "%" and the "f" are refused because the converter
        // adds them itself.
        const char* text;
        bool isValid;
    } kCases[] = {
        {nullptr, true}, {"", true},
        {".2", true},    {"#+- 0123456789.", true},
        {"abc", false},  {".2s", false},
        {"%.2", false},  {"5.1f", false},
        {"*", false},    {".2\xC3\xA9", false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        EXPECT_EQ(CParamValueToText::IsValidValueFormat(c.text), c.isValid);
    }
}

TEST(ParamValueToTextTest, UnusableFormatsFallBackToOneDecimal)
{
    const struct
    {
        // A usable format has at most one conversion, and it must take a double. Formats that ask
        // for a string, an integer, a long double, a second argument or a width passed as an
        // argument would make printf read arguments that were not supplied. A format without any
        // conversion, such as "Off", is printed as it stands, and "%%" prints one percent sign.
        const char* printfFormat;
        const char* text;
    } kCases[] = {
        {"%s", "1.5"},        {"%d", "1.5"},       {"%.2f%.2f", "1.5"},     {"%n", "1.5"},
        {"%*f", "1.5"},       {"%.*f", "1.5"},     {"%Lf", "1.5"},          {"%1$f", "1.5"},
        {"%", "1.5"},         {"%.2f %", "1.5"},   {"100%%", "100%"},       {"%.2f %%", "1.50 %"},
        {"Off", "Off"},       {"%lf", "1.500000"}, {"%+08.2f", "+0001.50"}, {"%g", "1.5"},
        {"%.2e", "1.50e+00"}, {"%'.1f", "1.5"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.printfFormat);
        const CParamValueToText converter(c.printfFormat, false, "{value}");
        EXPECT_EQ(ConvertedText(converter, 1.5), c.text);
    }
}

TEST(ParamValueToTextTest, CutsLongNumbers)
{
    const CParamValueToText converter("%.600f", false, "<{value}>");
    const std::string text = ConvertedText(converter, 1.0);
    // The number alone would have 602 characters: the 1, the point and 600 decimals. It is cut to
    // 511, and the template's two brackets are added afterwards, so the closing one is still
    // there.
    EXPECT_EQ(text.size(), 511u + 2u);
    EXPECT_EQ(text.substr(0, 6), "<1.000");
    EXPECT_EQ(text.back(), '>');
}

TEST(ParamValueToTextTest, ReadsText)
{
    const struct
    {
        // Decides whether a prefix letter in the text scales the number. With it "3k" reads as
        // 3000, without it as 3. The letter may be followed by more text, so "1.5 kHz" gives 1500
        // and "5ms" gives 0.005.
        bool hasValueSuffix;
        // The number must come first, after optional spaces; "Gain: 5" is refused. In "1,5k" the
        // number ends at the comma, and the search for a letter then passes over ",5" and finds
        // the k, which gives 1000. In "1e3k" the e belongs to the number but ends that search, so
        // the result is 1000 and not a million.
        const char* text;
        bool isRead;
        double value;
    } kCases[] = {
        {true, "3k", true, 3000.0},
        // Prefix letters are case-sensitive: K is none.
        {true, "3 K", true, 3.0},
        {true, "5ms", true, 0.005},
        {true, "1.5 kHz", true, 1500.0},
        {true, "2.5m", true, 0.0025},
        // The exponent's letter ends the search for a prefix.
        {true, "1e3k", true, 1000.0},
        {true, "2G", true, 2e9},
        {true, "1T", true, 1e12},
        {true, "4M", true, 4e6},
        {true, "7u", true, 7e-6},
        {true, "9n", true, 9e-9},
        {true, "-2 k", true, -2000.0},
        {true, "  12", true, 12.0},
        // The comma is no decimal separator, but it may stand before the prefix.
        {true, "1,5k", true, 1000.0},
        {true, "Gain: 5", false, 0.0},
        {true, "", false, 0.0},
        {false, "3k", true, 3.0},
        {false, "-3.5 dB", true, -3.5},
        {false, "1e-3", true, 0.001},
        {false, "inf", true, std::numeric_limits<double>::infinity()},
        {false, "abc", false, 0.0},
        {false, "k", false, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        // The texts that are read do not contain the template's "Gain ", so reading does not
        // depend on the template.
        const CParamValueToText converter("%.2f", c.hasValueSuffix, "Gain {value}");
        constexpr double kUntouched = -42.0;
        double value = kUntouched;
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.isRead);
        // On failure the output must keep the value it had before the call.
        EXPECT_DOUBLE_EQ(value, c.isRead ? c.value : kUntouched);
    }
}

TEST(ParamValueToTextTest, ReadingNullReadsNothing)
{
    const CParamValueToText converter("%.2f", true, "{value}");
    double value = 1.0;
    EXPECT_FALSE(converter.TextToValue(nullptr, &value));
    EXPECT_EQ(value, 1.0);
    EXPECT_FALSE(converter.TextToValue("2", nullptr));
    // There is nothing to check afterwards: the call only has to return without writing through
    // the null output.
    converter.ValueToText(1.0, nullptr);
}

TEST(ParamValueToTextTest, TextsReadBackAsTheirValues)
{
    CParamValueToText converter("%.3f", true, "{value}");
    converter.SetAddSpaceAfterValue(true);
    // The values cover zero, a negative number, the last whole number before the k, and prefixes
    // from u to M. For example, 3.3e-7 is written as "0.330 u" and read back from that.
    for (const double value : {0.0, 1.5, -7.25, 999.0, 1500.0, 0.00025, 4.7e6, 3.3e-7})
    {
        SCOPED_TRACE(value);
        const std::string text = ConvertedText(converter, value);
        double readBack = 0.0;
        ASSERT_TRUE(converter.TextToValue(text.c_str(), &readBack));
        // The tolerance is relative, one part in a thousand, so for zero it is zero and the value
        // must come back exactly.
        EXPECT_NEAR(readBack, value, std::abs(value) * 1e-3);
    }
}

TEST(ParamValueToTextTest, SettersNotifyOnlyOnChange)
{
    const struct
    {
        const char* name;
        // Each entry sets something that differs from the converter built in the loop, so the
        // first call has to fire. The second call repeats the same setting and must not.
        std::function<void(CParamValueToText&)> change;
    } kSetters[] = {
        {"value suffix", [](CParamValueToText& c) { c.SetValueSuffix(true); }},
        {"significant digits", [](CParamValueToText& c) { c.SetSignificantDigits(3); }},
        {"trailing zeros", [](CParamValueToText& c) { c.SetDropTrailingZeros(true); }},
        {"space", [](CParamValueToText& c) { c.SetAddSpaceAfterValue(true); }},
        {"value format", [](CParamValueToText& c) { c.SetValueFormat(".4"); }},
        {"printf format", [](CParamValueToText& c) { c.SetPrintfFormat("%.4e"); }},
    };
    for (const auto& s : kSetters)
    {
        SCOPED_TRACE(s.name);
        CParamValueToText converter("%.2f", false, "{value}");
        const CEventCounter counter(converter.GetChangedEvent());
        s.change(converter);
        EXPECT_EQ(counter.GetCount(), 1);
        s.change(converter);
        EXPECT_EQ(counter.GetCount(), 1);
    }
    // The settings a new converter starts with are no change.
    CParamValueToText converter("%.2f", true, "{value}");
    // The counter is attached after construction, so it sees only the setters below. They pass the
    // constructor's own arguments and the starting settings: no rounding, zeros kept, no space.
    const CEventCounter counter(converter.GetChangedEvent());
    converter.SetValueSuffix(true);
    converter.SetSignificantDigits(-1);
    converter.SetDropTrailingZeros(false);
    converter.SetAddSpaceAfterValue(false);
    converter.SetPrintfFormat("%.2f");
    EXPECT_EQ(counter.GetCount(), 0);
}

TEST(ParamValueToTextTest, CloneKeepsSettingsButNotListeners)
{
    CParamValueToText original("%.4f", false, "<{value}>");
    original.SetValueSuffix(true);
    original.SetSignificantDigits(3);
    original.SetDropTrailingZeros(true);
    original.SetAddSpaceAfterValue(true);
    // This also turns the printf format from "%.4f" into "%.3f", which is the one the clone has to
    // report below.
    original.SetValueFormat(".3");
    const CEventCounter originalCounter(original.GetChangedEvent());

    const std::unique_ptr<IParamValueToText> clone(original.Clone());
    // Clone returns the interface, and the format getters and setters used below belong to the
    // concrete class.
    auto* copy = dynamic_cast<CParamValueToText*>(clone.get());
    ASSERT_NE(copy, nullptr);
    for (const double value : {1234.5678, 0.0123, 5.0, -3.25})
    {
        SCOPED_TRACE(value);
        EXPECT_EQ(ConvertedText(*copy, value), ConvertedText(original, value));
    }
    // The steps combine as follows: 1234.5678 is scaled to 1.2345678, rounded to three digits as
    // 1.23, printed as "1.230", stripped of its zero, and followed by the space and the k.
    EXPECT_EQ(ConvertedText(*copy, 1234.5678), "<1.23 k>");
    EXPECT_STREQ(copy->GetPrintfFormat(), "%.3f");
    // The value format is derived again only by its setters.
    EXPECT_STREQ(copy->GetValueFormat(), "");

    const CEventCounter copyCounter(copy->GetChangedEvent());
    // The change goes to the copy alone. Its own listener is told, the original's counter stays at
    // zero, and the original still rounds to three digits, so the two share neither settings nor
    // listeners.
    copy->SetSignificantDigits(5);
    EXPECT_EQ(copyCounter.GetCount(), 1);
    EXPECT_EQ(originalCounter.GetCount(), 0);
    EXPECT_EQ(ConvertedText(original, 1234.5678), "<1.23 k>");
}

using ParamValueToTextCommaLocaleTest = Core::CCommaLocaleTest;

TEST_F(ParamValueToTextCommaLocaleTest, WritesAndReadsPoints)
{
    CParamValueToText converter("%.2f", true, "{value} Hz");
    converter.SetAddSpaceAfterValue(true);
    // The two spaces have different sources: one is added after the value, even though there is no
    // prefix letter, and the other belongs to the template.
    EXPECT_EQ(ConvertedText(converter, 1.5), "1.50  Hz");
    EXPECT_EQ(ConvertedText(converter, 1500.0), "1.50 k Hz");
    double value = 0.0;
    ASSERT_TRUE(converter.TextToValue("2.5 k", &value));
    EXPECT_DOUBLE_EQ(value, 2500.0);
    // Even where the locale uses the comma as its decimal separator, reading stops at it and gives
    // 2.
    ASSERT_TRUE(converter.TextToValue("2,5", &value));
    EXPECT_DOUBLE_EQ(value, 2.0);
    // The process keeps its own locale.
    char check[16];
    // Checked after the conversions, so a converter that switched the locale for its own work and
    // did not restore it would show a point here.
    std::snprintf(check, sizeof check, "%.1f", 1.5);
    EXPECT_STREQ(check, "1,5");
}

} // namespace
} // namespace Mirren::DataModel::Objects
