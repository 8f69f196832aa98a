// Lookup tables: values at the samples, between them and outside the range for the three
// interpolations in float and double, the guards that let them read past both ends, and tables
// whose size or range leaves nothing sensible to interpolate.
#include "Mirren/Core/LookupTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

namespace
{

using Mirren::Core::TLinearLookupTable;
using Mirren::Core::TNearestLookupTable;
using Mirren::Core::TSplineLookupTable;

// Carries no state; it gives the typed tests a fixture to be instantiated on.
template<class T>
class LookupTableTest : public ::testing::Test
{
};

using ValueTypes = ::testing::Types<float, double>;
// Each TYPED_TEST below runs once with TypeParam as float and once as double, so expected values
// are written as T to be rounded like the table's own.
TYPED_TEST_SUITE(LookupTableTest, ValueTypes);

// Builds a table from a range and its samples. The vector ends with this call, so the tests rely
// on SetValues having copied the values. An empty vector gives a table with a count of 0.
template<class Table>
Table MakeTable(std::vector<typename Table::ValueType> samples, typename Table::ValueType min,
                typename Table::ValueType max)
{
    Table table;
    table.SetMin(min);
    table.SetMax(max);
    table.SetValues(samples.data(), static_cast<int>(samples.size()));
    return table;
}

// One argument with the answer expected from each of the three interpolations.
template<class T>
struct SValueCase
{
    T x;
    T nearest;
    T linear;
    T spline;
};

// Samples 0, 10, 20, 40 at the arguments 1, 2, 3, 4.
TYPED_TEST(LookupTableTest, InterpolatesAtBetweenAndOutsideTheSamples)
{
    using T = TypeParam;
    // Four samples over 1 to 4 give a scale of (4 - 1) / (4 - 1) = 1, so x = 1.5 lies halfway
    // between the first two samples.
    const std::vector<T> samples = {0, 10, 20, 40};
    const auto nearest = MakeTable<TNearestLookupTable<T>>(samples, 1, 4);
    const auto linear = MakeTable<TLinearLookupTable<T>>(samples, 1, 4);
    const auto spline = MakeTable<TSplineLookupTable<T>>(samples, 1, 4);
    constexpr T kInf = std::numeric_limits<T>::infinity();
    constexpr T kNaN = std::numeric_limits<T>::quiet_NaN();
    // Halfway, a segment answers its mean plus 3/8 of the difference of its two inner control
    // offsets: 0 at the first sample (its guard repeats it), then the harmonic-mean thirds
    // (2/3)(10·10)/20 = 10/3 and (2/3)(10·20)/30 = 40/9.
    const T kSplineHalf12 = T(5) - T(0.375) * (T(10) / T(3));
    // The two halfway values come to 5 - 1.25 = 3.75 and about 15 - 0.417 = 14.583.
    const T kSplineHalf23 = T(15) + T(0.375) * (T(10) / T(3) - T(40) / T(9));
    // Nearest goes up at an exact half: 1.5 answers 10 and 2.5 answers 20, while 2.4999 still
    // answers 10. Linear at 2.4999 is 10 + 0.4999 · 10 = 14.999. The spline value there differs
    // from the one at 2.5 by far less than the tolerance.
    const SValueCase<T> kCases[] = {
        {1, 0, 0, 0},
        {2, 10, 10, 10},
        {3, 20, 20, 20},
        {4, 40, 40, 40},
        {T(1.5), 10, 5, kSplineHalf12},
        {T(2.5), 20, 15, kSplineHalf23},
        {T(2.4999), 10, T(14.999), kSplineHalf23},
        {0, 0, 0, 0}, // below min reads at min
        {-kInf, 0, 0, 0},
        {kNaN, 0, 0, 0}, // NaN reads at min
        {5, 40, 40, 40}, // above max reads at max
        {kInf, 40, 40, 40},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.x);
        // Nearest returns a stored sample, so it must match exactly; the other two calculate and
        // get a tolerance that covers float rounding.
        EXPECT_EQ(nearest.GetValue(c.x), c.nearest);
        EXPECT_NEAR(linear.GetValue(c.x), c.linear, 1e-3);
        EXPECT_NEAR(spline.GetValue(c.x), c.spline, 1e-2);
    }
}

TYPED_TEST(LookupTableTest, SplineSegmentsHaveTheConstrainedTangents)
{
    using T = TypeParam;
    // Four samples over 0 to 3 give a scale of 1, so 1.5 is the middle of the inner segment. For
    // 0, 1, 4, 9 the slopes are 1, 3, 5 and their harmonic means 1.5 and 3.75 are the tangents;
    // the middle is 2.5 + (1.5 - 3.75) / 8 = 2.21875. The expected values are exact in float.
    const struct
    {
        std::vector<T> samples;
        T halfway12;
    } kCases[] = {
        {{0, 1, 2, 3}, T(1.5)},
        {{0, 1, 4, 9}, T(2.21875)},
        {{0, 1, 0, 1}, T(0.5)}, // both ends of the segment turn: both tangents are 0
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.halfway12);
        const auto table = MakeTable<TSplineLookupTable<T>>(c.samples, 0, 3);
        EXPECT_EQ(table.GetValue(T(1.5)), c.halfway12);
    }
}

TYPED_TEST(LookupTableTest, SplineDoesNotOvershootFlatOrTurningSamples)
{
    using T = TypeParam;
    // Flat pairs next to steep steps are where an unconstrained cubic through the samples would
    // dip below 0 or rise above 10.
    const auto table = MakeTable<TSplineLookupTable<T>>({0, 0, 10, 10, 5, 5}, 0, 5);
    // The step is not exact in binary and its error adds up, so the last x may fall a little short
    // of 5.
    for (T x = 0; x <= T(5); x += T(0.01))
    {
        SCOPED_TRACE(x);
        const T value = table.GetValue(x);
        EXPECT_GE(value, T(0));
        EXPECT_LE(value, T(10));
    }
}

TYPED_TEST(LookupTableTest, DegenerateTablesAnswerWithoutReadingOutsideTheirStorage)
{
    using T = TypeParam;
    // Dividing the sample distance by a range this small overflows to infinity, and at min the
    // offset 0 times infinity would be NaN. The last two rows still expect the first and the last
    // sample.
    const T kDenormal = std::numeric_limits<T>::denorm_min();
    // Equal bounds answer the first sample on either side. With min above max, an argument above
    // max answers the last sample and one below max the first.
    const struct
    {
        const char* name;
        std::vector<T> samples;
        T min;
        T max;
        T x;
        T expected;
    } kCases[] = {
        {"empty", {}, 0, 1, T(0.5), 0},
        {"one sample", {7}, 0, 1, T(0.5), 7},
        {"one sample above max", {7}, 0, 1, 3, 7},
        {"min = max", {3, 4, 5}, 2, 2, 9, 3},
        {"min = max below", {3, 4, 5}, 2, 2, -9, 3},
        {"min above max, above max", {1, 2, 3}, 2, 0, 1, 3},
        {"min above max, below max", {1, 2, 3}, 2, 0, -1, 1},
        {"infinite scale at min", {1, 2, 3}, 0, kDenormal, 0, 1},
        {"infinite scale at max", {1, 2, 3}, 0, kDenormal, 1, 3},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each row expects a stored sample, or 0 for the empty table, so the three interpolations
        // have to agree exactly.
        EXPECT_EQ(MakeTable<TNearestLookupTable<T>>(c.samples, c.min, c.max).GetValue(c.x),
                  c.expected);
        EXPECT_EQ(MakeTable<TLinearLookupTable<T>>(c.samples, c.min, c.max).GetValue(c.x),
                  c.expected);
        EXPECT_EQ(MakeTable<TSplineLookupTable<T>>(c.samples, c.min, c.max).GetValue(c.x),
                  c.expected);
    }
}

// Adds one to its argument, so a stored sample shows at which argument it was taken: 3.5 means
// 2.5.
template<class T>
T PlusOne(T x)
{
    return x + T(1);
}

TYPED_TEST(LookupTableTest, FillSamplesTheRangeAndWritesEveryGuard)
{
    using T = TypeParam;
    // Five samples over 2 to 4 lie 0.5 apart, at 2, 2.5, 3, 3.5 and 4.
    TSplineLookupTable<T> table(5, &PlusOne<T>, 2, 4);
    EXPECT_EQ(table.GetCount(), 5);
    // The spline stores one guard before the samples and two after them: 1 + 5 + 2 = 8.
    EXPECT_EQ(table.GetStorageSize(), 8);
    const std::vector<T> stored(table.GetStorage(), table.GetStorage() + table.GetStorageSize());
    EXPECT_EQ(stored, (std::vector<T>{3, 3, T(3.5), 4, T(4.5), 5, 5, 5}));
    EXPECT_EQ(table.GetScale(), T(2));
    // (2.5 - 2) · 2 = 1 falls on the second sample, where the spline passes through the stored
    // value.
    EXPECT_EQ(table.GetValue(T(2.5)), T(3.5));

    // A single sample leaves no step to divide the range by. It is taken at min, 2 + 1 = 3, and
    // answers for the whole range, also at x = 3.
    TLinearLookupTable<T> single(1, &PlusOne<T>, 2, 4);
    EXPECT_EQ(single.GetSamples()[0], T(3));
    EXPECT_EQ(single.GetValue(3), T(3));
}

TYPED_TEST(LookupTableTest, ConstructionWithoutFunctionHoldsZeros)
{
    using T = TypeParam;
    const TSplineLookupTable<T> table(4, nullptr, 0, 3);
    const std::vector<T> stored(table.GetStorage(), table.GetStorage() + table.GetStorageSize());
    // Four samples and three guards make seven zeros, and the scale is set all the same: (4 - 1) /
    // (3 - 0) = 1.
    EXPECT_EQ(stored, std::vector<T>(7, T(0)));
    EXPECT_EQ(table.GetScale(), T(1));
}

TYPED_TEST(LookupTableTest, SetValuesRepeatsTheEndSamplesInTheGuards)
{
    using T = TypeParam;
    const auto spline = MakeTable<TSplineLookupTable<T>>({2, 5, 9}, 0, 2);
    const std::vector<T> splineStored(spline.GetStorage(),
                                      spline.GetStorage() + spline.GetStorageSize());
    EXPECT_EQ(splineStored, (std::vector<T>{2, 2, 5, 9, 9, 9}));
    const auto linear = MakeTable<TLinearLookupTable<T>>({2, 5, 9}, 0, 2);
    const std::vector<T> linearStored(linear.GetStorage(),
                                      linear.GetStorage() + linear.GetStorageSize());
    // The linear table has no guard in front and one behind, so a read at max can still touch the
    // element after the last sample.
    EXPECT_EQ(linearStored, (std::vector<T>{2, 5, 9, 9}));
}

TYPED_TEST(LookupTableTest, RangeChangesKeepTheScaleInStep)
{
    using T = TypeParam;
    // The scale is (count - 1) / (max - min): 4 / 2 = 2 here, 4 / 4 = 1 after SetMax(4) and 8 / 4
    // = 2 after SetCount(9).
    TLinearLookupTable<T> table(5, nullptr, 0, 2);
    EXPECT_EQ(table.GetScale(), T(2));
    table.SetMax(4);
    EXPECT_EQ(table.GetScale(), T(1));
    table.SetCount(9);
    EXPECT_EQ(table.GetScale(), T(2));
    table.SetMin(4); // equal bounds keep the previous scale
    EXPECT_EQ(table.GetScale(), T(2));
    // A NaN bound gives no usable range either, so the previous scale has to survive it.
    table.SetMin(std::numeric_limits<T>::quiet_NaN());
    EXPECT_EQ(table.GetScale(), T(2));
}

TYPED_TEST(LookupTableTest, SetCountKeepsTheLeadingSamples)
{
    using T = TypeParam;
    auto table = MakeTable<TLinearLookupTable<T>>({1, 2, 3, 4}, 0, 3);
    table.SetCount(2);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetSamples()[0], T(1));
    EXPECT_EQ(table.GetSamples()[1], T(2));
    // A negative count acts as 0. The linear table's one guard remains as storage, and a lookup
    // answers 0.
    table.SetCount(-3);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.GetStorageSize(), 1);
    EXPECT_EQ(table.GetValue(1), T(0));
}

TYPED_TEST(LookupTableTest, CopiesAreIndependent)
{
    using T = TypeParam;
    auto original = MakeTable<TSplineLookupTable<T>>({1, 2, 3}, 0, 2);
    const TSplineLookupTable<T> copy(original);
    const std::vector<T> other = {7, 8};
    // The original gets fewer samples and a new range after the copy was made; shared storage or
    // bounds would show up in the copy's count, max or values.
    original.SetValues(other.data(), 2);
    original.SetMax(9);
    EXPECT_EQ(copy.GetCount(), 3);
    EXPECT_EQ(copy.GetMax(), T(2));
    EXPECT_EQ(copy.GetValue(2), T(3));
    EXPECT_EQ(copy.GetValue(1), T(2));
}

TYPED_TEST(LookupTableTest, InPlaceWritesWithRebuiltGuardsReadLikeSetValues)
{
    using T = TypeParam;
    TSplineLookupTable<T> table;
    table.SetMax(3);
    table.SetCount(4);
    const T samples[] = {0, 1, 4, 9};
    // SetCount has to come first, because it makes the room that GetSamples points into. Writing
    // through that pointer leaves the guards as they were, so they must be rebuilt before the
    // first lookup near an end.
    std::copy(std::begin(samples), std::end(samples), table.GetSamples());
    table.CopyEndSamplesIntoGuards();
    const auto reference = MakeTable<TSplineLookupTable<T>>({0, 1, 4, 9}, 0, 3);
    // 0.25 is exact in binary, so the loop meets each sample, the quarters between them and the
    // upper end 3.
    for (T x = 0; x <= T(3); x += T(0.25))
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(table.GetValue(x), reference.GetValue(x));
    }
}

} // namespace
