// Enumeration texts: one name per whole value, names and numbers read back.
#include "Mirren/DataModel/EnumToText.h"

#include "tests/Mirren/Core/CommaLocale.h"
#include "tests/Mirren/DataModel/ConvertedText.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace Mirren::DataModel::Objects
{
namespace
{

// Checks both directions of CEnumToText, numbers to names and names or numbers back to values. A
// converter takes a list of names split at semicolons and an offset, the value that belongs to the
// first name. Two tables go through rounding, bounds and parsing with a new converter for each
// case. The later tests follow one converter through its setters, then change or destroy some of a
// group of clones and ask the others. The last one reads numbers under a locale with a decimal
// comma.
constexpr double kEnumToTextNaN = std::numeric_limits<double>::quiet_NaN();
// Differs from every value the reading table expects, so a failed read that still writes to its
// result is noticed.
constexpr double kUntouched = 42.0;

// The value is rounded to a whole number, halves away from zero, and the offset is then subtracted
// to give the position in the list. With offset -1, the value -1.5 rounds to -2 and lands at
// position -1, before the first name; with offset -2 it lands at position 0, which is "A".
TEST(EnumToTextTest, ShowsTheNameOfTheRoundedValue)
{
    const struct
    {
        const char* list;
        // The value of the first name: with 10, the value 12 gives position 2, the third name,
        // while 2 gives -8 and is out of bounds.
        int32_t offset;
        double value;
        const char* text;
    } kCases[] = {
        {"Off;On", 0, 0.0, "Off"},
        {"Off;On", 0, 0.6, "On"},
        {"Off;On", 0, 0.4, "Off"},
        {"Off;On", 0, 1.49, "On"},
        {"Off;On", 0, 2.0, "Out Of Bounds"},
        {"Off;On", 0, -0.6, "Out Of Bounds"},
        // -0.4 rounds to 0, away from zero only from the half on.
        {"Off;On", 0, -0.4, "Off"},
        {"Off;On", 0, kEnumToTextNaN, "Out Of Bounds"},
        {"Off;On", 0, 1e10, "Out Of Bounds"},
        {"Off;On", 0, -1e10, "Out Of Bounds"},
        {"-Oct;Uni;+Oct", -1, -1.0, "-Oct"},
        {"-Oct;Uni;+Oct", -1, 0.0, "Uni"},
        {"-Oct;Uni;+Oct", -1, 1.0, "+Oct"},
        {"-Oct;Uni;+Oct", -1, -1.5, "Out Of Bounds"},
        {"A;B;C", -2, -1.5, "A"},
        {"A;B;C", 10, 12.0, "C"},
        {"A;B;C", 10, 2.0, "Out Of Bounds"},
        // Empty pieces are names too.
        {"a;;c", 0, 1.0, ""},
        {"a;", 0, 1.0, ""},
        {"", 0, 0.0, "Out Of Bounds"},
        {nullptr, 0, 0.0, "Out Of Bounds"},
        // The offset is subtracted without overflowing.
        {"A", -2147483647 - 1, 2147483647.0, "Out Of Bounds"},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << (c.list == nullptr ? "(null)" : c.list) << " " << c.value);
        const CEnumToText converter(c.list, c.offset, false);
        EXPECT_EQ(ConvertedText(converter, c.value), c.text);
    }
}

// A text that matches a name gives the name's position plus the offset; otherwise it is read as a
// number. Numbers need not belong to a name: "-2" and "3" are read although the lists have no such
// entry. Whole-number reading cuts off the fraction, so "1.7" gives 1 where rounding would give 2,
// and a number too large for 32 bits ends at the highest one.
TEST(EnumToTextTest, ReadsNamesAndNumbers)
{
    const struct
    {
        const char* list;
        int32_t offset;
        bool isCaseSensitive;
        bool isReadingRealNumbers;
        const char* text;
        bool isRead;
        // Counts only where isRead is true; for the other cases the result must still be
        // kUntouched.
        double value;
    } kCases[] = {
        {"Off;On", 0, false, false, "on", true, 1.0},
        {"Off;On", 0, false, false, "OFF", true, 0.0},
        {"Off;On", 0, false, false, "1", true, 1.0},
        {"Off;On", 0, false, false, "x", false, 0.0},
        // A whole number is read unless real numbers are asked for.
        {"Off;On", 0, false, false, "1.7", true, 1.0},
        {"Off;On", 0, false, true, "1.7", true, 1.7},
        {"Off;On", 0, false, false, "99999999999", true, 2147483647.0},
        {"Off;On", 0, true, false, "on", false, 0.0},
        {"Off;On", 0, true, false, "On", true, 1.0},
        {"Off;On", 0, false, false, " On", false, 0.0},
        {"-Oct;Uni;+Oct", -1, false, false, "+oct", true, 1.0},
        {"-Oct;Uni;+Oct", -1, false, false, "-OCT", true, -1.0},
        {"-Oct;Uni;+Oct", -1, false, false, "-2", true, -2.0},
        // The first of equal names wins.
        {"Same;same", 5, false, false, "SAME", true, 5.0},
        {"Same;same", 5, true, false, "same", true, 6.0},
        {"a;", 0, false, false, "", true, 1.0},
        {"", 0, false, false, "3", true, 3.0},
        {"", 0, false, false, "", false, 0.0},
        {"\xC3\xA9t\xC3\xA9;Hiver", 0, false, false, "\xC3\xA9T\xC3\xA9", true, 0.0},
        {"Off;On", 0, false, false, nullptr, false, 0.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.list << " " << (c.text == nullptr ? "(null)" : c.text));
        // Case sensitivity is not a constructor argument, so it has to be set before the text is
        // read.
        CEnumToText converter(c.list, c.offset, c.isReadingRealNumbers);
        converter.SetCaseSensitive(c.isCaseSensitive);
        double value = kUntouched;
        EXPECT_EQ(converter.TextToValue(c.text, &value), c.isRead);
        EXPECT_DOUBLE_EQ(value, c.isRead ? c.value : kUntouched);
    }
}

TEST(EnumToTextTest, SettersReplaceNamesAndTexts)
{
    CEnumToText converter("Off;On", 0, false);
    // Names and offset are replaced together: the valid values are now 1 to 3, and 0, which was
    // "Off" before, falls in front of the list.
    converter.SetItems("Low;Mid;High", 1);
    EXPECT_EQ(ConvertedText(converter, 1.0), "Low");
    EXPECT_EQ(ConvertedText(converter, 3.0), "High");
    EXPECT_EQ(ConvertedText(converter, 0.0), "Out Of Bounds");
    double value = kUntouched;
    EXPECT_TRUE(converter.TextToValue("mid", &value));
    EXPECT_EQ(value, 2.0);
    converter.SetOutOfBoundsText("?");
    EXPECT_EQ(ConvertedText(converter, 4.0), "?");
    // Null is accepted and acts as an empty text.
    converter.SetOutOfBoundsText(nullptr);
    EXPECT_EQ(ConvertedText(converter, 4.0), "");
    // A null list leaves no names, so 0 is out of bounds as well. The answer is empty because
    // SetItems keeps the out-of-bounds text set just before.
    converter.SetItems(nullptr, 0);
    EXPECT_EQ(ConvertedText(converter, 0.0), "");
}

TEST(EnumToTextTest, CloneKeepsEverySetting)
{
    // Each setting differs from what the original is given later, so a clone that still looked at
    // the original would answer differently below.
    CEnumToText original("Low;Mid;High", 1, true);
    original.SetCaseSensitive(true);
    original.SetOutOfBoundsText("none");
    const std::unique_ptr<IParamValueToText> clone(original.Clone());
    ASSERT_NE(dynamic_cast<CEnumToText*>(clone.get()), nullptr);
    // The original changes afterwards; the clone keeps what it took.
    original.SetItems("A;B", 0);
    original.SetCaseSensitive(false);
    original.SetOutOfBoundsText("");

    // Position 2 - 1 = 1 in the old list. With the original's new list and offset, 2 would be out
    // of bounds and the 0 of the next check would be "A".
    EXPECT_EQ(ConvertedText(*clone, 2.0), "Mid");
    EXPECT_EQ(ConvertedText(*clone, 0.0), "none");
    double value = kUntouched;
    EXPECT_TRUE(clone->TextToValue("High", &value));
    EXPECT_EQ(value, 3.0);
    // The clone still minds the case, although the original has stopped doing so.
    EXPECT_FALSE(clone->TextToValue("high", &value));
    // Shows that reading real numbers was cloned too; a whole-number read would give 2.
    EXPECT_TRUE(clone->TextToValue("2.5", &value));
    EXPECT_EQ(value, 2.5);
}

// Copies share their names: a copy that takes new names, or goes, leaves the others' alone.
TEST(EnumToTextTest, CopiesSharingTheirNamesStayIndependent)
{
    CEnumToText original("Off;On", 0, false);
    std::unique_ptr<IParamValueToText> first(original.Clone());
    // Cloned from a clone, so three converters now go back to the same list.
    const std::unique_ptr<IParamValueToText> second(first->Clone());
    auto* const renamed = dynamic_cast<CEnumToText*>(first.get());
    ASSERT_NE(renamed, nullptr);
    renamed->SetItems("Low;High", 0);
    EXPECT_EQ(ConvertedText(*first, 1.0), "High");
    EXPECT_EQ(ConvertedText(original, 1.0), "On");
    EXPECT_EQ(ConvertedText(*second, 1.0), "On");
    // The renamed copy goes first; the original must still have names to give to one more clone.
    first.reset();
    const std::unique_ptr<IParamValueToText> third(original.Clone());
    // Now the converter the others were cloned from changes, while second and third go on with the
    // old two names. Value 2 therefore tells them apart: out of bounds for third, "C" for the
    // original.
    original.SetItems("A;B;C", 0);
    EXPECT_EQ(ConvertedText(*second, 0.0), "Off");
    EXPECT_EQ(ConvertedText(*third, 1.0), "On");
    EXPECT_EQ(ConvertedText(*third, 2.0), "Out Of Bounds");
    EXPECT_EQ(ConvertedText(original, 2.0), "C");
}

using EnumToTextCommaLocaleTest = Core::CCommaLocaleTest;

TEST_F(EnumToTextCommaLocaleTest, ReadsRealNumbersWithPoints)
{
    const CEnumToText converter("Off;On", 0, true);
    double value = kUntouched;
    ASSERT_TRUE(converter.TextToValue("0.5", &value));
    EXPECT_DOUBLE_EQ(value, 0.5);
    // The comma ends the number even where the locale uses it as the decimal sign, so only the 0
    // in front is read, and the read still succeeds.
    ASSERT_TRUE(converter.TextToValue("0,5", &value));
    EXPECT_DOUBLE_EQ(value, 0.0);
}

} // namespace
} // namespace Mirren::DataModel::Objects
