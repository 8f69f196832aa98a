// A list of names typed as a string turns a parameter's description into an enumeration: the
// names, the value of the first name, the maximum, and the fallback text for an empty list.
#include "Mirren/DataModel/ParamTextEnumValueBuilderString.h"

#include "Mirren/DataModel/CaptureTypeInfo.h"
#include "Mirren/DataModel/ParamInfo.h"
#include "Mirren/DataModel/ParamValueToText.h"
#include "Mirren/DataModel/StringInfo.h"

#include "CaptureProbes.h"
#include "ConvertedText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using Mirren::DataModel::TICaptureObject;
using Mirren::DataModel::Objects::ConvertedText;
using Mirren::DataModel::Objects::CParamInfo;
using Mirren::DataModel::Objects::CParamTextEnumValueBuilderString;
using Mirren::DataModel::Objects::CParamValueToText;
using Mirren::DataModel::Objects::IConstStringInfo;
using Mirren::DataModel::Objects::IParamValueToText;
using Mirren::DataModel::Objects::kParamTypeInteger;
using Mirren::DataModel::Testing::CEventCounter;

// The text a builder's converter gives for values without a name, as long as SetOutOfBoundsText
// has not been called.
constexpr char kOutOfBounds[] = "Out Of Bounds";

// The minimum decides where the names begin. The maximum is often just a starting value, which a
// list overwrites.
CParamInfo MakeInfo(double min, double max)
{
    return CParamInfo(kParamTypeInteger, min, max, min);
}

// The null check only records a failure and the test runs on, so the function must return before
// it would dereference the pointer. ASSERT_NE cannot be used here because the function returns a
// value.
std::string TextAt(const CParamInfo& info, double value)
{
    const IParamValueToText* const converter = info.GetValueToText();
    EXPECT_NE(converter, nullptr);
    return converter == nullptr ? std::string() : ConvertedText(*converter, value);
}

TEST(ParamTextEnumValueBuilderStringTest, NamesStartAtTheRoundedMinimum)
{
    // The first name sits at the rounded minimum, and the maximum is that value plus the number of
    // names minus one. 2.4 rounds to 2, so three names end at 4; -0.5 rounds to -1, so they end at
    // 1.
    const struct
    {
        double min;
        const char* list;
        double firstValue;
        double max;
    } kCases[] = {
        {0.0, "Off;Low;High", 0.0, 2.0},   {-1.0, "Off;Low;High", -1.0, 1.0},
        {0.5, "Off;Low;High", 1.0, 3.0}, // halves round away from zero
        {-0.5, "Off;Low;High", -1.0, 1.0}, {2.4, "Off;Low;High", 2.0, 4.0},
        {0.0, "Single", 0.0, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.list) + " from " + std::to_string(c.min));
        CParamInfo info = MakeInfo(c.min, 10.0);
        CParamTextEnumValueBuilderString builder(&info, nullptr);
        builder.SetValue(c.list);
        EXPECT_STREQ(builder.GetValue(), c.list);
        EXPECT_EQ(info.GetMax(), c.max);
        // Rounding only serves the numbering; the minimum itself stays as it was given, 0.5 for
        // example.
        EXPECT_EQ(info.GetMin(), c.min);
        const std::string list = c.list;
        // For "Single", find returns npos and substr then takes the whole string.
        const std::string firstName = list.substr(0, list.find(';'));
        EXPECT_EQ(TextAt(info, c.firstValue), firstName);
        EXPECT_EQ(TextAt(info, c.firstValue - 1.0), kOutOfBounds);
        EXPECT_EQ(TextAt(info, c.max + 1.0), kOutOfBounds);
    }
}

TEST(ParamTextEnumValueBuilderStringTest, EachNameShowsForItsValueAndReadsBack)
{
    CParamInfo info = MakeInfo(0.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("Off;Low;High");
    const char* const kNames[] = {"Off", "Low", "High"};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kNames[i]);
        EXPECT_EQ(TextAt(info, i), kNames[i]);
        // -1 belongs to none of the names, so a conversion that reports success without storing a
        // value is noticed.
        double value = -1.0;
        ASSERT_TRUE(info.GetValueToText()->TextToValue(kNames[i], &value));
        EXPECT_EQ(value, i);
    }
}

TEST(ParamTextEnumValueBuilderStringTest, TrailingSeparatorAddsAnEmptyName)
{
    // The maximum starts below the minimum, which the list puts right. "a;b;" counts as three
    // names at 3, 4 and 5, the last one empty, so the maximum is 5.
    CParamInfo info = MakeInfo(3.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("a;b;");
    EXPECT_EQ(info.GetMax(), 5.0);
    EXPECT_EQ(TextAt(info, 4.0), "b");
    EXPECT_EQ(TextAt(info, 5.0), "");
}

TEST(ParamTextEnumValueBuilderStringTest, FallbackStandsForTheEmptyList)
{
    CParamInfo info = MakeInfo(0.0, 7.0);
    // The pointer is kept only for comparison: the same object has to be installed, not a copy.
    // The test does not delete it.
    auto* const fallback = new CParamValueToText("%.1f", false, "{value} steps");
    CParamTextEnumValueBuilderString builder(&info, fallback);
    // Installed at once, before any list was given; the maximum stays.
    EXPECT_EQ(info.GetValueToText(), fallback);
    EXPECT_EQ(info.GetMax(), 7.0);

    builder.SetValue("x;y");
    EXPECT_EQ(TextAt(info, 1.0), "y");
    EXPECT_EQ(info.GetMax(), 1.0);

    const char* const kEmptyLists[] = {"", nullptr};
    for (const char* empty : kEmptyLists)
    {
        SCOPED_TRACE(empty == nullptr ? "null" : "empty");
        // A list is set again before each empty one, so that both "" and null have to bring the
        // fallback back from a real enumeration.
        builder.SetValue("x;y");
        builder.SetValue(empty);
        EXPECT_EQ(info.GetValueToText(), fallback);
        EXPECT_EQ(TextAt(info, 2.0), "2.0 steps");
        // The maximum stays at the 1 that "x;y" gave it: with a fallback, an empty list neither
        // sets a new maximum nor restores the original 7.
        EXPECT_EQ(info.GetMax(), 1.0);
    }
}

TEST(ParamTextEnumValueBuilderStringTest, EmptyListWithoutFallbackLeavesNoNames)
{
    // 1.6 rounds to 2, and without a fallback the empty list pulls the maximum down from 9 to that
    // value. Even 2 itself has no name then.
    CParamInfo info = MakeInfo(1.6, 9.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("");
    EXPECT_EQ(info.GetMax(), 2.0);
    EXPECT_EQ(TextAt(info, 2.0), kOutOfBounds);
}

TEST(ParamTextEnumValueBuilderStringTest, NewMinimumRebasesTheNamesButKeepsTheMaximum)
{
    CParamInfo info = MakeInfo(0.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("Off;Low;High");
    ASSERT_EQ(info.GetMax(), 2.0);

    // The builder follows the description's minimum: "Off" moves from 0 to 1 and "High" from 2 to
    // 3. The maximum stays at 2, so "High" now lies above it until another list is set.
    info.SetMin(1.0);
    EXPECT_EQ(TextAt(info, 1.0), "Off");
    EXPECT_EQ(TextAt(info, 3.0), "High");
    EXPECT_EQ(info.GetMax(), 2.0);
    EXPECT_EQ(TextAt(info, 0.0), kOutOfBounds);

    // The next list counts from the new minimum.
    builder.SetValue("A;B");
    // Two names from 1 on: 1 + 2 - 1 = 2.
    EXPECT_EQ(info.GetMax(), 2.0);
    EXPECT_EQ(TextAt(info, 1.0), "A");
}

TEST(ParamTextEnumValueBuilderStringTest, OutOfBoundsTextAndCaseSensitivity)
{
    CParamInfo info = MakeInfo(0.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("Off;On");
    // Takes effect on the converter already in use, without the list being set again.
    builder.SetOutOfBoundsText("--");
    EXPECT_EQ(TextAt(info, 5.0), "--");

    // Fetched once and used on both sides of SetCaseSensitive, so the setting has to act on the
    // installed converter and not on a replacement.
    const IParamValueToText* const converter = info.GetValueToText();
    double value = -1.0;
    EXPECT_TRUE(converter->TextToValue("ON", &value));
    EXPECT_EQ(value, 1.0);
    builder.SetCaseSensitive(true);
    // Reset, so that the 1.0 of the earlier conversion cannot pass for a result of the later one.
    value = -1.0;
    EXPECT_FALSE(converter->TextToValue("ON", &value));
    EXPECT_TRUE(converter->TextToValue("On", &value));
    EXPECT_EQ(value, 1.0);
}

TEST(ParamTextEnumValueBuilderStringTest, WorksAsAWritableStringValue)
{
    CParamInfo info = MakeInfo(0.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    EXPECT_STREQ(builder.GetValue(), "");
    CEventCounter changes(builder.GetValueChangedEvent());
    // From here on the builder is used through the general interface, as a caller that knows only
    // string values would do.
    TICaptureObject<const char*, IConstStringInfo>& value = builder;

    value.SetValueFromText("a;b;c");
    EXPECT_EQ(info.GetMax(), 2.0);
    EXPECT_EQ(changes.GetCount(), 1);
    // The same text again is no change, so the event count stays at 1.
    value.SetValue("a;b;c");
    EXPECT_EQ(changes.GetCount(), 1);
    // The caller owns the returned text, which is an array and therefore needs the array form of
    // unique_ptr.
    const std::unique_ptr<const char[]> text(value.GetValueAsText());
    EXPECT_STREQ(text.get(), "a;b;c");

    value.BeginCapture();
    EXPECT_TRUE(value.IsCaptured());
    value.EndCapture();
    EXPECT_FALSE(value.IsCaptured());
}

TEST(ParamTextEnumValueBuilderStringTest, DisconnectedBuilderLeavesTheDescriptionAlone)
{
    CParamInfo info = MakeInfo(0.0, 0.0);
    CParamTextEnumValueBuilderString builder(&info, nullptr);
    builder.SetValue("Off;On");
    builder.Disconnect();
    // A second call is allowed and has no further effect.
    builder.Disconnect();

    // The builder still stores its string, but the description keeps the two names and the maximum
    // of "Off;On"; four names would have made it 3.
    builder.SetValue("a;b;c;d");
    EXPECT_STREQ(builder.GetValue(), "a;b;c;d");
    EXPECT_EQ(info.GetMax(), 1.0);
    EXPECT_EQ(TextAt(info, 1.0), "On");
    // A builder that still followed the minimum would move "On" to -4 and leave 1 without a name.
    info.SetMin(-5.0);
    EXPECT_EQ(TextAt(info, 1.0), "On");
}

TEST(ParamTextEnumValueBuilderStringTest, DescriptionOutlivesTheBuilderWithItsConverter)
{
    // Whichever converter is in use when the builder goes, the one with the names or the fallback,
    // has to keep working for the description.
    const struct
    {
        const char* list;
        double value;
        const char* text;
    } kCases[] = {
        {"Off;On", 1.0, "On"}, {"", 3.0, "3.0 steps"}, // the fallback was installed
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.list);
        CParamInfo info = MakeInfo(0.0, 4.0);
        {
            // The inner block destroys the builder before the description is read.
            CParamTextEnumValueBuilderString builder(
                &info, new CParamValueToText("%.1f", false, "{value} steps"));
            builder.SetValue(c.list);
        }
        EXPECT_EQ(TextAt(info, c.value), c.text);
    }
}

TEST(ParamTextEnumValueBuilderStringTest, WithoutDescriptionItIsAPlainString)
{
    // A null description is accepted even together with a fallback, which then has nowhere to be
    // installed. The setters must cope with that, and the string is stored as usual.
    CParamTextEnumValueBuilderString builder(nullptr, new CParamValueToText("%.1f", false, ""));
    builder.SetValue("a;b");
    builder.SetOutOfBoundsText("?");
    EXPECT_STREQ(builder.GetValue(), "a;b");
}

} // namespace
