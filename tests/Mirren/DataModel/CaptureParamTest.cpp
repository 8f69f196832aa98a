// Parameters: limiting to the range, switching the limit off, description changes, and the value
// as text in both directions.
#include "Mirren/DataModel/CaptureParam.h"

#include "Mirren/DataModel/ParamValueToText.h"

#include "CaptureProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CEventCounter;
using Testing::TakeText;

// Sends numbers and texts into a parameter and checks what is stored, which events fire and how
// the value reads back as text. A number given to SetValue passes the range limit unless
// isClamping is off, typed text is limited either way, and ApplyValue skips the limit. The range
// lives in the writable description, and changing it leaves the stored value alone, so the tests
// set the range first and the value second. Event counters are created after that setup, so they
// count just the calls under test.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A fresh parameter has the range 0..0, so with clamping on, a set made before this call would
// store 0.
void SetRange(CCaptureParam& param, double min, double max)
{
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
}

TEST(CaptureParamTest, StartsAsARealParameterAtZero)
{
    const CCaptureParam param;
    const IConstParamInfo& info = param.GetInfo();

    EXPECT_EQ(info.GetType(), kParamTypeReal);
    EXPECT_EQ(info.GetMin(), 0.0);
    EXPECT_EQ(info.GetMax(), 0.0);
    EXPECT_EQ(info.GetDefault(), 0.0);
    EXPECT_STREQ(info.GetName(), "");
    EXPECT_STREQ(info.GetUnit(), "");
    EXPECT_EQ(param.GetValue(), 0.0);
    EXPECT_TRUE(param.isClamping);
    EXPECT_FALSE(param.IsCaptured());
}

TEST(CaptureParamTest, SetValueLimitsToTheRange)
{
    const struct
    {
        double min;
        double max;
        ParamType type;
        double value;
        double stored;
    } kCases[] = {
        {0.0, 1.0, kParamTypeReal, 0.25, 0.25},
        {0.0, 1.0, kParamTypeReal, 5.0, 1.0},
        {0.0, 1.0, kParamTypeReal, -3.0, 0.0},
        {0.0, 1.0, kParamTypeReal, kNaN, 1.0},
        {0.0, 1.0, kParamTypeReal, -std::numeric_limits<double>::infinity(), 0.0},
        // A minimum above the maximum sends every value to the maximum.
        {2.0, 1.0, kParamTypeReal, 0.0, 1.0},
        {2.0, 1.0, kParamTypeReal, 1.5, 1.0},
        {2.0, 1.0, kParamTypeReal, 5.0, 1.0},
        {2.0, 1.0, kParamTypeReal, kNaN, 1.0},
        // Storing only limits: the type's rounding belongs to those who show or map the value.
        {0.0, 1.0, kParamTypeBoolean, 0.3, 0.3},
        {0.0, 10.0, kParamTypeInteger, 2.6, 2.6},
        {0.0, 10.0, kParamTypeInteger, 12.4, 10.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.min << ".." << c.max << " type " << c.type << " value " << c.value);
        CCaptureParam param;
        param.GetWritableInfo().SetType(c.type);
        SetRange(param, c.min, c.max);
        param.SetValue(c.value);
        // Exact comparison is right here: limiting gives back either the given number or one of
        // the bounds, with no arithmetic that could round it. It would also catch a stored NaN,
        // which is not equal even to itself.
        EXPECT_EQ(param.GetValue(), c.stored);
    }
}

TEST(CaptureParamTest, WithClampingOffSetValueStoresAsGivenButTextIsStillLimited)
{
    CCaptureParam param;
    SetRange(param, 0.0, 1.0);
    param.isClamping = false;

    param.SetValue(5.0);
    EXPECT_EQ(param.GetValue(), 5.0);
    param.SetValue(-3.0);
    EXPECT_EQ(param.GetValue(), -3.0);

    // Text takes its own way through the limit: 5 is stored as 1.0, though SetValue(5.0) above
    // kept 5.0 under the same flag.
    param.SetValueFromText("5");
    EXPECT_EQ(param.GetValue(), 1.0);
}

// Typed text is limited as a set with clamping on limits, whatever the flag: a typed "nan" is
// not a number, which the limit replaces by the maximum.
TEST(CaptureParamTest, WithClampingOffTypedNaNBecomesTheMaximum)
{
    CCaptureParam param;
    SetRange(param, 0.0, 1.0);
    param.isClamping = false;
    // The start value differs from the expected maximum, so a text that was ignored would show as
    // 0.5.
    param.SetValue(0.5);

    param.SetValueFromText("nan");

    EXPECT_EQ(param.GetValue(), 1.0);
}

TEST(CaptureParamTest, WithClampingOffANaNNeverReplacesTheValue)
{
    CCaptureParam param;
    SetRange(param, 0.0, 1.0);
    param.isClamping = false;
    param.SetValue(0.5);
    CEventCounter set(param.GetSetEvent());
    CEventCounter changed(param.GetValueChangedEvent());

    // NaN is unequal to every number, so a plain inequality test would see a change here. The set
    // is still announced, but the value stays and the change event is silent.
    param.SetValue(kNaN);

    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 1);
}

TEST(CaptureParamTest, NarrowingTheRangeKeepsTheValueUntilTheNextSet)
{
    CCaptureParam param;
    SetRange(param, 0.0, 1.0);
    param.SetValue(0.8);
    CEventCounter set(param.GetSetEvent());
    CEventCounter changed(param.GetValueChangedEvent());

    param.GetWritableInfo().SetMax(0.5);

    EXPECT_EQ(param.GetValue(), 0.8);
    EXPECT_EQ(changed.GetCount(), 0);
    EXPECT_EQ(set.GetCount(), 0);

    // The same number again counts as a change, because it is now limited to 0.5 while 0.8 is
    // still stored.
    param.SetValue(0.8);
    EXPECT_EQ(param.GetValue(), 0.5);
    EXPECT_EQ(changed.GetCount(), 1);
}

TEST(CaptureParamTest, ApplyValueIsNotLimited)
{
    CCaptureParam param;
    SetRange(param, 0.0, 1.0);

    // Clamping is on here, as in any new parameter, so 7.0 survives because of the method and not
    // the flag.
    param.ApplyValue(7.0);

    EXPECT_EQ(param.GetValue(), 7.0);
}

TEST(CaptureParamTest, CreatorFillsTheDescriptionThenSetsTheDefault)
{
    const CParamInfo source(kParamTypeInteger, -10.0, 10.0, 4.0, "Steps", "st");
    CCaptureParam param;

    param.GetWritableInfo().CopyFrom(&source);
    // The description must be filled first: against the starting range 0..0 the default of 4 would
    // be limited to 0.
    param.SetValue(param.GetInfo().GetDefault());

    EXPECT_EQ(param.GetValue(), 4.0);
    EXPECT_STREQ(param.GetInfo().GetName(), "Steps");
    // The integer type drops the decimals, so 4.0 reads "4", followed by a space and the unit.
    EXPECT_EQ(TakeText(param.GetValueAsText()), "4 st");
}

TEST(CaptureParamTest, SetValueFromTextReadsLimitsAndSets)
{
    const struct
    {
        const char* text;
        double stored;
    } kCases[] = {
        {"0.25", 0.25},
        {"-4", 0.0},
        {"3e2", 1.0},
        {"0.75 dB", 0.75},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CCaptureParam param;
        SetRange(param, 0.0, 1.0);
        param.SetValue(0.5);
        CEventCounter set(param.GetSetEvent());

        // "3e2" is read as 300 and limited to 1.0, "-4" is raised to 0.0, and in "0.75 dB" the
        // leading number counts while the rest is passed over.
        param.SetValueFromText(c.text);

        EXPECT_EQ(param.GetValue(), c.stored);
        EXPECT_EQ(set.GetCount(), 1);
    }
}

TEST(CaptureParamTest, UnreadableTextChangesNothingAndFiresNothing)
{
    const char* const kTexts[] = {"abc", "", nullptr};
    for (const char* text : kTexts)
    {
        SCOPED_TRACE(text == nullptr ? "(null)" : text);
        CCaptureParam param;
        SetRange(param, 0.0, 1.0);
        param.SetValue(0.5);
        CEventCounter set(param.GetSetEvent());
        CEventCounter changed(param.GetValueChangedEvent());

        // Text without a number leads to no set, so even the set event stays silent, unlike a NaN
        // given to SetValue, which fires it.
        param.SetValueFromText(text);

        EXPECT_EQ(param.GetValue(), 0.5);
        EXPECT_EQ(set.GetCount(), 0);
        EXPECT_EQ(changed.GetCount(), 0);
    }
}

TEST(CaptureParamTest, GetValueAsTextWritesTheNumberAndTheUnit)
{
    const struct
    {
        const char* unit;
        double value;
        const char* text;
    } kCases[] = {
        {"dB", -6.0, "-6.00 dB"},
        {"", 0.5, "0.50"},
        {"Hz", 440.0, "440.00 Hz"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        CCaptureParam param;
        // Wide enough for -6 and 440 to be stored unlimited, so the text shows the number as
        // given.
        SetRange(param, -1000.0, 1000.0);
        param.GetWritableInfo().SetUnit(c.unit);
        param.SetValue(c.value);
        // A real value gets two decimals, and an empty unit leaves no trailing space: 0.5 reads
        // "0.50".
        EXPECT_EQ(TakeText(param.GetValueAsText()), c.text);
    }
}

TEST(CaptureParamTest, TextFollowsTheDescriptionsConverter)
{
    CCaptureParam param;
    SetRange(param, 0.0, 100.0);
    param.GetWritableInfo().SetUnit("%");
    // The converter's format takes the place of the usual two decimals, so 12.34 becomes "12.3".
    // Its template names just the value, yet the unit still follows.
    param.GetWritableInfo().SetValueToText(new CParamValueToText("%.1f", false, "{value}"), true);
    param.SetValue(12.34);

    EXPECT_EQ(TakeText(param.GetValueAsText()), "12.3 %");
}

} // namespace
} // namespace Mirren::DataModel::Objects
