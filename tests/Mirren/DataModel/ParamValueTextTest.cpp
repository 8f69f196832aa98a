// The text forms of model values through their description: the number with its unit, typed
// text read back within the range, and the name that stands for values without a text form.
#include "Mirren/DataModel/ParamValueText.h"

#include "Mirren/Core/Value.h"
#include "Mirren/Core/ValueEquals.h"
#include "Mirren/DataModel/EnumToText.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"
#include "Mirren/DataModel/StringInfo.h"

#include "tests/Mirren/Core/CommaLocale.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

// Put into the output before a read. It lies outside the ranges the reads in these tests are
// limited to, so an output that was left alone cannot be mistaken for a result.
constexpr double kParamValueTextUntouched = 42.0;

// Takes ownership of the returned array and copies it out. A null result is recorded as a failure
// and then replaced by an empty string, so that the calling test can go on to its next case.
[[nodiscard]] std::string TextWithUnit(const IConstParamInfo& info, double value)
{
    const std::unique_ptr<char[]> text(ValueToTextWithUnit(info, value));
    EXPECT_NE(text, nullptr);
    return text == nullptr ? std::string() : std::string(text.get());
}

TEST(ParamValueTextTest, AppendsTheUnit)
{
    const struct
    {
        ParamType type;
        const char* unit;
        // A new description already has a converter, so the cases without one have to remove it
        // after construction. An empty and a null unit must both leave the number without a
        // trailing space.
        bool hasConverter;
        double value;
        const char* text;
    } kCases[] = {
        {kParamTypeReal, "dB", true, 0.25, "0.25 dB"},
        {kParamTypeReal, "", true, 0.25, "0.25"},
        {kParamTypeReal, nullptr, true, 0.25, "0.25"},
        {kParamTypeInteger, "st", true, 3.0, "3 st"},
        // Without converter the number takes its type's stored form.
        {kParamTypeReal, "dB", false, 0.25, "0.25 dB"},
        {kParamTypeBoolean, "", false, 1.0, "1"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << (c.unit == nullptr ? "(null)" : c.unit)
                                        << " " << c.hasConverter);
        CParamInfo info(c.type, 0.0, 10.0, 0.0, "Gain", c.unit);
        if (!c.hasConverter)
            info.SetValueToText(nullptr, true);
        EXPECT_EQ(TextWithUnit(info, c.value), c.text);
    }
}

// A converter's off word is no amount: "Off dB" or "\u2014 ms" would read as nonsense.
TEST(ParamValueTextTest, AnOffWordTakesNoUnit)
{
    const CParamInfo latency(kParamTypeReal, -1.0, 1000.0, 0.0, "Latency", "ms", "",
                             new CParamValueToTextWithOffThreshold(-0.1, "%.1f", "\u2014", false,
                                                                   "{value}"));
    // The value -1.0 lies below the threshold of -0.1 and shows the off word alone. 12.3 lies
    // above it, is printed with "%.1f" and takes the unit.
    EXPECT_EQ(TextWithUnit(latency, -1.0), "\u2014");
    EXPECT_EQ(TextWithUnit(latency, 12.3), "12.3 ms");
}

TEST(ParamValueTextTest, UsesTheDescriptionsConverter)
{
    CParamInfo info(kParamTypeInteger, 0.0, 1.0, 0.0, "Power", "state", nullptr,
                    new CEnumToText("Off;On", 0, false));
    // The names of an enumeration are not treated as off words: "On" takes the unit like a number
    // would.
    EXPECT_EQ(TextWithUnit(info, 1.0), "On state");
    double value = kParamValueTextUntouched;
    // The typed text is in lower case while the name is "Off", so the converter's reading ignores
    // case here.
    ASSERT_TRUE(ReadParamValueFromText(info, "off", &value));
    EXPECT_EQ(value, 0.0);
}

TEST(ParamValueTextTest, ReadsWithinTheRange)
{
    const struct
    {
        // Readable text outside the range is limited, not refused: "5" gives 1 and "-3" gives -1.
        // "1.5k" ends at 1 whether or not the letter is read as a factor, since both 1.5 and 1500
        // lie above the maximum.
        const char* text;
        bool isRead;
        double value;
    } kCases[] = {
        {"0.7", true, 0.7}, {"5", true, 1.0}, {"-3", true, -1.0},    {"1.5k", true, 1.0},
        {"x", false, 0.0},  {"", false, 0.0}, {nullptr, false, 0.0}, {"-1 dB", true, -1.0},
    };
    const CParamInfo info(kParamTypeReal, -1.0, 1.0, 0.0, "Pan", "dB");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text == nullptr ? "(null)" : c.text);
        double value = kParamValueTextUntouched;
        EXPECT_EQ(ReadParamValueFromText(info, c.text, &value), c.isRead);
        // A failed read must leave the output exactly as it was.
        EXPECT_DOUBLE_EQ(value, c.isRead ? c.value : kParamValueTextUntouched);
    }
}

TEST(ParamValueTextTest, ReadsNothingWithoutConverterOrOutput)
{
    CParamInfo info(kParamTypeReal, 0.0, 1.0, 0.0);
    // The text itself is readable here; the missing output alone makes the read fail.
    EXPECT_FALSE(ReadParamValueFromText(info, "0.5", nullptr));
    // Reading needs a converter, unlike writing, which falls back to the type's stored form.
    info.SetValueToText(nullptr, true);
    double value = kParamValueTextUntouched;
    EXPECT_FALSE(ReadParamValueFromText(info, "0.5", &value));
    EXPECT_EQ(value, kParamValueTextUntouched);
}

TEST(ParamValueTextTest, MinimumIsAppliedBeforeMaximum)
{
    // A minimum above the maximum is stored as given: the maximum has the last word.
    const CParamInfo inverted(kParamTypeReal, 10.0, 0.0, 0.0);
    double value = kParamValueTextUntouched;
    // The 5 is first raised to the minimum of 10 and then cut to the maximum of 0. In the other
    // order the result would be 10.
    ASSERT_TRUE(ReadParamValueFromText(inverted, "5", &value));
    EXPECT_EQ(value, 0.0);
}

TEST(ParamValueTextTest, SetsTheValueOnlyWhenTheTextReads)
{
    const CParamInfo info(kParamTypeReal, 0.0, 10.0, 0.0);
    Core::TValue<double, Core::CEventProvider, Core::ParamFloatEquals> value(1.0);
    EXPECT_TRUE(SetParamValueFromText(info, "12", value));
    EXPECT_EQ(value.GetValue(), 10.0);
    // The value stays at the 10 that the limited "12" left behind, not at the 1 it started with.
    EXPECT_FALSE(SetParamValueFromText(info, "ten", value));
    EXPECT_EQ(value.GetValue(), 10.0);
}

TEST(ParamValueTextTest, CopiesTheDescriptionName)
{
    const CStringInfo named("Preset name", "comment", "default");
    const std::unique_ptr<char[]> text(GetTextCopy(named));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text.get(), "Preset name");
    const CStringInfo unnamed(nullptr, nullptr, nullptr);
    const std::unique_ptr<char[]> empty(GetTextCopy(unnamed));
    // A missing name gives an empty text, not a null pointer, so the caller has an array to read
    // and release in both cases.
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty.get(), "");
}

using ParamValueTextCommaLocaleTest = Core::CCommaLocaleTest;

TEST_F(ParamValueTextCommaLocaleTest, NumbersKeepThePoint)
{
    CParamInfo info(kParamTypeReal, 0.0, 10.0, 0.0, "Time", "s");
    // Under this locale plain printf would write "2,50". The check is made twice, since the text
    // with a converter and the one without it are produced in different ways.
    EXPECT_EQ(TextWithUnit(info, 2.5), "2.50 s");
    info.SetValueToText(nullptr, true);
    EXPECT_EQ(TextWithUnit(info, 2.5), "2.50 s");
    const CParamInfo withConverter(kParamTypeReal, 0.0, 10.0, 0.0);
    double value = kParamValueTextUntouched;
    // A reader that followed the locale would stop at the point and return 2.
    ASSERT_TRUE(ReadParamValueFromText(withConverter, "2.5", &value));
    EXPECT_EQ(value, 2.5);
}

} // namespace
} // namespace Mirren::DataModel::Objects
