// The converters that show an off text beyond a limit: at and below a threshold, or at and above
// a ceiling.
#include "Mirren/DataModel/ParamValueToTextWithOffCeiling.h"
#include "Mirren/DataModel/ParamValueToTextWithOffThreshold.h"

#include "tests/Mirren/DataModel/ConvertedText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>
#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

// NaN compares false with every number, so the two tables below pin which result it falls to: the
// off text under the threshold, a printed number under the ceiling.
constexpr double kParamValueToTextWithOffNaN = std::numeric_limits<double>::quiet_NaN();

struct TextCase
{
    double value;
    const char* text;
};

struct ReadCase
{
    const char* text;
    bool isRead;
    double value;
};

// The traced value names the failing row, since the comparison runs in a shared loop.
void ExpectTexts(const IParamValueToText& converter, const TextCase* cases, size_t count)
{
    for (size_t index = 0; index < count; ++index)
    {
        SCOPED_TRACE(cases[index].value);
        EXPECT_EQ(ConvertedText(converter, cases[index].value), cases[index].text);
    }
}

void ExpectReads(const IParamValueToText& converter, const ReadCase* cases, size_t count)
{
    for (size_t index = 0; index < count; ++index)
    {
        const ReadCase& c = cases[index];
        SCOPED_TRACE(c.text);
        // No row expects 42, so a converter that writes to the output and then reports failure is
        // caught.
        constexpr double kUntouched = 42.0;
        double value = kUntouched;
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.isRead);
        // In a row with isRead false the table's value is only a filler; the check is that the
        // output still holds 42.
        EXPECT_DOUBLE_EQ(value, c.isRead ? c.value : kUntouched);
    }
}

TEST(ParamValueToTextWithOffTest, ThresholdShowsOffAtAndBelowTheLimit)
{
    // The "{value} dB" pattern wraps numbers alone: -59.9 gives "-59.9 dB", while -60 gives a bare
    // "Off".
    const CParamValueToTextWithOffThreshold converter(-60.0, "%.1f", "Off", false, "{value} dB");
    const TextCase kTexts[] = {
        {-60.0, "Off"},
        {-59.9, "-59.9 dB"},
        {-100.0, "Off"},
        {0.0, "0.0 dB"},
        {kParamValueToTextWithOffNaN, "Off"},
    };
    ExpectTexts(converter, kTexts, std::size(kTexts));
    // The off text must match exactly: a lower-case "off" or a trailing space is refused, and so
    // is a null text. The unit is accepted after a number.
    const ReadCase kReads[] = {
        {"Off", true, -60.0}, {"off", false, 0.0},   {"-12.5 dB", true, -12.5},
        {"Off ", false, 0.0}, {nullptr, false, 0.0},
    };
    ExpectReads(converter, kReads, std::size(kReads));
}

TEST(ParamValueToTextWithOffTest, CeilingShowsOffAtAndAboveTheLimit)
{
    const CParamValueToTextWithOffCeiling converter(100.0, "%.0f", "100+", false, "{value}");
    const TextCase kTexts[] = {
        {100.0, "100+"},
        {99.0, "99"},
        {150.0, "100+"},
        {-5.0, "-5"},
        {kParamValueToTextWithOffNaN, "nan"},
    };
    ExpectTexts(converter, kTexts, std::size(kTexts));
    // "100+" reads as the limit itself. Reading does not clamp: "120" gives 120, although that
    // value would be shown as "100+".
    const ReadCase kReads[] = {
        {"100+", true, 100.0},
        {"120", true, 120.0},
        {"x", false, 0.0},
    };
    ExpectReads(converter, kReads, std::size(kReads));
}

TEST(ParamValueToTextWithOffTest, OffVariantsUseTheBaseSettings)
{
    // With true as the fourth argument, 1500 becomes 1.50 with the prefix "k", and dropping the
    // trailing zero leaves "1.5kHz". Reading takes "2k" without the unit as 2000.
    CParamValueToTextWithOffThreshold converter(0.0, "%.2f", "Off", true, "{value}Hz");
    converter.SetDropTrailingZeros(true);
    EXPECT_EQ(ConvertedText(converter, 1500.0), "1.5kHz");
    double value = 0.0;
    ASSERT_TRUE(converter.TextToValue("2k", &value));
    EXPECT_DOUBLE_EQ(value, 2000.0);
}

TEST(ParamValueToTextWithOffTest, ClonesKeepOffTextAndLimit)
{
    CParamValueToTextWithOffThreshold threshold(-60.0, "%.3f", "-inf", false, "{value}");
    threshold.SetDropTrailingZeros(true);
    CParamValueToTextWithOffCeiling ceiling(10.0, "%.3f", "max", false, "{value}");
    ceiling.SetDropTrailingZeros(true);
    // The rows refer to the converters above and do not copy them, so those must stay alive while
    // the table is used.
    const struct
    {
        const IParamValueToText& original;
        TextCase offCase;
        TextCase numberCase;
        const char* offText;
        double limit;
    } kCases[] = {
        {threshold, {-70.0, "-inf"}, {-1.5, "-1.5"}, "-inf", -60.0},
        {ceiling, {11.0, "max"}, {2.5, "2.5"}, "max", 10.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.offText);
        // Clone returns a raw pointer that the caller must free.
        const std::unique_ptr<IParamValueToText> clone(c.original.Clone());
        ASSERT_NE(clone, nullptr);
        EXPECT_EQ(ConvertedText(*clone, c.offCase.value), c.offCase.text);
        // "%.3f" alone would give "-1.500" and "2.500"; the short texts prove that the clone also
        // took over the setting that drops trailing zeros.
        EXPECT_EQ(ConvertedText(*clone, c.numberCase.value), c.numberCase.text);
        double value = 0.0;
        ASSERT_TRUE(clone->TextToValue(c.offText, &value));
        EXPECT_EQ(value, c.limit);
    }
    // The temporary owner frees this clone right after the comparison, so the cast pointer must
    // not be kept.
    EXPECT_NE(dynamic_cast<CParamValueToTextWithOffThreshold*>(
                  std::unique_ptr<IParamValueToText>(threshold.Clone()).get()),
              nullptr);
}

} // namespace
} // namespace Mirren::DataModel::Objects
