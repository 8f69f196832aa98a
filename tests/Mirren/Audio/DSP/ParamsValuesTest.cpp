/*
 * Checks the fixed and the resizable vector of doubles and the resizable one of strings: reads and
 * writes at odd indexes, resizing, and copies. The copy tests change the source afterwards and
 * then read the copy, which fails if the two share storage.
 */
#include "Mirren/Audio/DSP/DynamicParamsValues.h"
#include "Mirren/Audio/DSP/DynamicStringsValues.h"
#include "Mirren/Audio/DSP/ParamsValues.h"

#include <gtest/gtest.h>

namespace Mirren::Audio::DSP
{
namespace
{

TEST(ParamsValuesTest, IndexesOutsideTheVectorAreHarmless)
{
    CParamsValues values(3, nullptr);
    ASSERT_EQ(values.GetCount(), 3);
    values.SetAt(5, 1.0);
    values.SetAt(-1, 1.0);
    // The valid indexes 0 to 2 are read as well, to show that the writes at 5 and -1 were dropped
    // and not clamped onto the last or first entry.
    for (int index : {0, 1, 2, 3, -1, 1000})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ(values.GetAt(index), 0.0);
    }
    values.SetAt(2, 0.75);
    EXPECT_EQ(values.GetAt(2), 0.75);
}

TEST(ParamsValuesTest, EmptyVectorAnswersZero)
{
    const CParamsValues values(0, nullptr);
    EXPECT_EQ(values.GetCount(), 0);
    EXPECT_EQ(values.GetAt(0), 0.0);
    const CParamsValues negative(-4, nullptr);
    EXPECT_EQ(negative.GetCount(), 0);
}

TEST(ParamsValuesTest, CopiesAreIndependent)
{
    const double source[] = {1.0, 2.0, 3.0};
    CParamsValues values(3, source);
    CParamsValues copy(values);
    values.SetAt(0, 9.0);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetAt(0), 1.0);
    EXPECT_EQ(copy.GetAt(2), 3.0);
}

TEST(DynamicParamsValuesTest, GrowingKeepsValuesAndZeroesAddedOnes)
{
    const double source[] = {0.5, -0.5};
    CDynamicParamsValues values(2, source);
    values.SetCount(5, false);
    ASSERT_EQ(values.GetCount(), 5);
    EXPECT_EQ(values.GetAt(0), 0.5);
    EXPECT_EQ(values.GetAt(1), -0.5);
    EXPECT_EQ(values.GetAt(4), 0.0);

    // A shrink that keeps the storage must not bring old values back on the next grow.
    values.SetAt(4, 7.0);
    values.SetCount(1, false);
    values.SetCount(5, false);
    EXPECT_EQ(values.GetAt(4), 0.0);

    CDynamicParamsValues copy;
    copy = values;
    // Entry 0 was 0.5 at the assignment; a shared buffer would now show 3.0 in the copy.
    values.SetAt(0, 3.0);
    EXPECT_EQ(copy.GetCount(), 5);
    EXPECT_EQ(copy.GetAt(0), 0.5);
}

TEST(DynamicStringsValuesTest, EntriesAreCopiesAndNeverNull)
{
    CDynamicStringsValues strings(2);
    EXPECT_STREQ(strings.GetAt(0), "");
    EXPECT_STREQ(strings.GetAt(1), "");

    char text[] = "connected";
    strings.SetAt(1, text);
    // Changing the caller's buffer after the store tells a copied string from a kept pointer,
    // which would now read "Xonnected".
    text[0] = 'X';
    EXPECT_STREQ(strings.GetAt(1), "connected");

    strings.SetAt(1, nullptr);
    ASSERT_NE(strings.GetAt(1), nullptr);
    EXPECT_STREQ(strings.GetAt(1), "");

    strings.SetAt(0, "kept");
    const CDynamicStringsValues copy(strings);
    strings.SetAt(0, "changed");
    EXPECT_STREQ(copy.GetAt(0), "kept");

    // Entry 0 held "changed" before this shrink; growing again has to start from an empty string.
    strings.SetCount(0, false);
    strings.SetCount(2, false);
    EXPECT_STREQ(strings.GetAt(0), "");
}

} // namespace
} // namespace Mirren::Audio::DSP
