// Ring curves: the shifted and wrapped position, the valid window, resizing, fields read from
// incomplete or untrusted records, and the older ring form with its real offset.
#include "Mirren/Math/CircularLUTFunction.h"

#include "Mirren/Math/DeprecatedCircularLUTFunction.h"
#include "Mirren/Math/LUTFunction.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{

using Mirren::Core::TLinearLookupTable;
using Mirren::Core::TSplineLookupTable;
using Mirren::Math::TCircularLUTFunction;
using Mirren::Math::TDeprecatedCircularLUTFunction;
using Mirren::Math::TLUTFunction;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;

using CRing = TCircularLUTFunction<TLinearLookupTable<float>>;

// A ring of 10 samples on [0, 9] (one position per unit) whose sample k is k, so that every answer
// names the position it was read at.
CRing MakeRing(int offset, int currentIndex, int limit)
{
    // Ten samples over a range of length 9 give a step of exactly 1, so position p falls on sample
    // p and a position between two samples interpolates to itself: 3.5 lies halfway between 3 and
    // 4 and reads 3.5.
    CRing ring(10, nullptr, 0.0f, 9.0f);
    std::vector<float> samples(10);
    std::iota(samples.begin(), samples.end(), 0.0f);
    ring.GetTable().SetValues(samples.data(), 10);
    ring.SetOffset(offset);
    ring.SetCurrentIndex(currentIndex);
    ring.SetLimit(limit);
    return ring;
}

// The position is the clamped x plus the offset, wrapped by the range's length of 9. With offset
// 4, x = 7.5 gives 11.5, which wraps to 2.5, and NaN is taken as min and reads 4. The window
// starts at currentIndex and stops before limit; outside it the sample at currentIndex is
// returned. With window 7..3, x = 1 is inside and x = 5 answers 7. Equal bounds, as in 0..0, leave
// the whole ring valid.
TEST(CircularLUTFunctionTest, ShiftsWrapsAndAnswersOutsideTheWindow)
{
    const struct
    {
        int offset;
        int currentIndex;
        int limit;
        double x;
        double expected;
    } kCases[] = {
        {0, 0, 0, 3.5, 3.5}, {4, 0, 0, 4.0, 8.0},
        {4, 0, 0, 4.5, 8.5}, {4, 0, 0, 5.0, 0.0},  // position 9 coincides with position 0
        {4, 0, 0, 7.5, 2.5}, {4, 0, 0, -3.0, 4.0}, // clamped to min before the shift
        {4, 0, 0, NAN, 4.0}, {0, 2, 5, 3.0, 3.0},
        {0, 2, 5, 4.5, 4.5}, {0, 2, 5, 5.0, 2.0}, // the limit itself is outside the window
        {0, 2, 5, 7.0, 2.0}, {0, 2, 5, 1.0, 2.0},
        {0, 7, 3, 8.0, 8.0}, // a window that runs around the end of the ring
        {0, 7, 3, 1.0, 1.0}, {0, 7, 3, 2.5, 2.5},
        {0, 7, 3, 3.0, 7.0}, {0, 7, 3, 5.0, 7.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << ", window " << c.currentIndex
                                          << ".." << c.limit << ", x " << c.x);
        // Exact comparison works because the samples and the halves between them are represented
        // exactly in both float and double.
        EXPECT_EQ(MakeRing(c.offset, c.currentIndex, c.limit).Evaluate(c.x), c.expected);
    }
}

// Positions must stay within the table's real samples whatever the four integers in a record say.
TEST(CircularLUTFunctionTest, UntrustedFieldsNeverReadOutsideTheTable)
{
    const struct
    {
        int offset;
        int currentIndex;
        int count;
        int limit;
    } kCases[] = {
        {1000, 0, 10, 0}, {-1000, 0, 10, 0}, {0, 1000, 10, 5}, {0, -1000, 10, 5},
        {3, 0, 1000, 0},  {3, 0, -5, 0},     {3, 0, 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(::testing::Message()
                     << c.offset << " " << c.currentIndex << " " << c.count << " " << c.limit);
        CMemDataObject record;
        // Starts from a well-formed record so that the table itself is intact, then writes the
        // four integers again with the values of the case.
        CRing source = MakeRing(0, 0, 0);
        ASSERT_TRUE(source.Serialize(record));
        ASSERT_TRUE(record.WriteInt32("offset", c.offset));
        ASSERT_TRUE(record.WriteInt32("currentIndex", c.currentIndex));
        ASSERT_TRUE(record.WriteInt32("count", c.count));
        ASSERT_TRUE(record.WriteInt32("limit", c.limit));
        CRing ring;
        EXPECT_TRUE(ring.DeSerialize(record));
        // The stored count is kept as it is, even 1000 or -5, while the table read from the record
        // has ten samples. Evaluate therefore cannot take the count as a bound for the table.
        EXPECT_EQ(ring.GetCount(), c.count);
        // Arguments below, inside, at the end of and above the range. The samples run from 0 to 9
        // and linear interpolation cannot leave that interval, so a value outside it, or NaN,
        // would reveal a read from elsewhere.
        for (const double x : {-1.0, 0.0, 2.5, 8.9, 9.0, 20.0})
        {
            const double value = ring.Evaluate(x);
            EXPECT_GE(value, 0.0);
            EXPECT_LE(value, 9.0);
        }
    }
}

TEST(CircularLUTFunctionTest, SetCountResizesTheRingAndResetsAnIndexBeyondIt)
{
    CRing ring = MakeRing(3, 7, 2);
    // Shrinking to five samples makes index 7 invalid, so it returns to 0. Offset 3 and limit 2
    // are left alone, and the table is resized together with the count.
    ring.SetCount(5);
    EXPECT_EQ(ring.GetCount(), 5);
    EXPECT_EQ(ring.GetTable().GetCount(), 5);
    EXPECT_EQ(ring.GetCurrentIndex(), 0);
    EXPECT_EQ(ring.GetOffset(), 3);
    EXPECT_EQ(ring.GetLimit(), 2);
    ring.SetCurrentIndex(4);
    // Growing keeps index 4, since it is still below the new count of 8. Only an index that no
    // longer fits is reset.
    ring.SetCount(8);
    EXPECT_EQ(ring.GetCurrentIndex(), 4);
}

// The ring's record without "limit", and with the other fields changed.
bool WriteRecordWithoutLimit(IWriteDataStream& stream, const CRing& source)
{
    // The ring stores its table wrapped in a function object under "function", so the sample table
    // is copied into such an object to write the same layout by hand.
    TLUTFunction<TLinearLookupTable<float>> function;
    function.GetTable() = source.GetTable();
    return stream.WriteObject("function", function) && stream.WriteInt32("offset", 6) &&
           stream.WriteInt32("currentIndex", 1) && stream.WriteInt32("count", 10);
}

// A missing "limit" fails a complete read and is accepted by an incremental one, but the fields
// end up the same: the entries present are applied and limit stays as it was.
TEST(CircularLUTFunctionTest, MissingEntriesKeepTheirFields)
{
    CMemDataObject record;
    ASSERT_TRUE(WriteRecordWithoutLimit(record, MakeRing(0, 0, 0)));
    const struct
    {
        const char* name;
        bool isIncremental;
        bool expectedResult;
    } kCases[] = {
        {"complete", false, false},
        {"incremental", true, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The starting fields differ from the record in offset (2 against 6) and index (3 against
        // 1), which shows that those were read, while limit 8 can only come from before the read.
        CRing ring = MakeRing(2, 3, 8);
        CIncrementalView incremental(record);
        const bool result =
            c.isIncremental ? ring.DeSerialize(incremental) : ring.DeSerialize(record);
        EXPECT_EQ(result, c.expectedResult);
        EXPECT_EQ(ring.GetLimit(), 8);
        EXPECT_EQ(ring.GetOffset(), 6);
        EXPECT_EQ(ring.GetCurrentIndex(), 1);
        EXPECT_EQ(ring.GetCount(), 10);
    }
}

using CDeprecatedRing = TDeprecatedCircularLUTFunction<TSplineLookupTable<float>>;

// Here the offset is a real number added to x. One range length is subtracted if the sum exceeds
// max, and the result is then limited to the range. For x = 0.9 the sum 1.15 wraps to 0.15; for x
// = 5.0 the sum 5.25 wraps to 4.25 and is read at 1.0.
TEST(DeprecatedCircularLUTFunctionTest, ShiftsTheArgumentAndWrapsItOnce)
{
    CDeprecatedRing ring;
    const float samples[] = {1.0f, 3.0f, 2.0f, 5.0f, 4.0f};
    ring.GetTable().SetMax(1.0f);
    ring.GetTable().SetValues(samples, 5);
    ring.SetOffsetValue(0.25f);
    const auto& table = ring.GetTable();
    const struct
    {
        double x;
        // The position at which the table must be read, not the expected value: the table's own
        // GetValue supplies that, so the test does not depend on how the spline interpolates. The
        // positions are spelled out as float sums so that they round as the ring's arithmetic
        // does, since the comparison is exact.
        float readAt;
    } kCases[] = {
        {0.9, 0.9f + 0.25f - 1.0f},
        {0.75, 1.0f}, // exactly max: no wrap
        {0.1, 0.1f + 0.25f},
        {-2.0, 0.0f}, // below min after the shift: read at min
        {5.0, 1.0f},  // still above max after one wrap: read at max
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(ring.Evaluate(c.x), static_cast<double>(table.GetValue(c.readAt)));
    }
}

TEST(DeprecatedCircularLUTFunctionTest, NeedsBothEntriesWhateverTheStream)
{
    CMemDataObject record;
    // A table without samples is enough here: the entry must be present and readable, with a null
    // pointer allowed for zero bytes. "offsetValue" is left out at first.
    ASSERT_TRUE(record.WriteObject("table", CWriteFunction(
                                                [](IWriteDataStream& table)
                                                {
                                                    return table.WriteFloat("min", 0.0f) &&
                                                           table.WriteFloat("max", 1.0f) &&
                                                           table.WriteInt32("valuesCount", 0) &&
                                                           table.WriteBytes("values", nullptr, 0);
                                                })));
    CIncrementalView incremental(record);
    CDeprecatedRing ring;
    ring.SetOffsetValue(0.5f);
    // Unlike the newer ring, this form does not take a missing entry of an incremental stream as
    // "unchanged" and reports failure.
    EXPECT_FALSE(ring.DeSerialize(incremental));
    // A failed read leaves the earlier offset in place.
    EXPECT_EQ(ring.GetOffsetValue(), 0.5f);
    // With the second entry added to the same record the read succeeds, so the missing offset was
    // the cause of the failure.
    ASSERT_TRUE(record.WriteFloat("offsetValue", 0.125f));
    EXPECT_TRUE(ring.DeSerialize(record));
    EXPECT_EQ(ring.GetOffsetValue(), 0.125f);
}

} // namespace
