// Sampled curves, plain and as rings: values, clones, creation by class id, typed records through
// binary images and XML, the stored table's entries, and stored records that must be refused.
#include "Mirren/Math/LUTFunction.h"

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/CircularLUTFunction.h"
#include "Mirren/Math/DeprecatedCircularLUTFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/LookupTableSerializer.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "MiscasedIds.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Core::TLinearLookupTable;
using Mirren::Core::TNearestLookupTable;
using Mirren::Core::TSplineLookupTable;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::TCircularLUTFunction;
using Mirren::Math::TDeprecatedCircularLUTFunction;
using Mirren::Math::TLUTFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IDeSerialize;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::kMaxStoredLookupTableCount;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;

// Reads a nested object with a function, for looking at stored entries.
class CReadFunction : public virtual IDeSerialize
{
public:
    // Taken by value and moved, so a lambda can be passed directly and lives as long as this
    // object.
    explicit CReadFunction(std::function<bool(IReadDataStream&)> read) : read(std::move(read)) {}
    // The function's own result is returned unchanged, which lets an inspecting lambda report a
    // mismatch by returning false.
    [[nodiscard]] bool DeSerialize(IReadDataStream& stream) override { return read(stream); }

private:
    std::function<bool(IReadDataStream&)> read;
};

// Returns null both when the factory creates nothing and when the object is of another class than
// Function, so one null check in the caller covers both.
template<class Function>
std::unique_ptr<Function> CreateById(const char* classId, const char* interfaceId)
{
    // The cast is unchecked: interfaceId must be that of IFunction, otherwise the pointer would be
    // read as the wrong type.
    auto* const created =
        static_cast<IFunction*>(Mirren::Runtime::CreateObject(classId, interfaceId));
    // Ownership is taken before the type is examined, so an object of an unexpected class is
    // destroyed on return.
    std::unique_ptr<IFunction> owner(created);
    auto* const typed = dynamic_cast<Function*>(created);
    // Released only after the cast has succeeded, because two owners of one object would delete it
    // twice.
    if (typed != nullptr)
        owner.release();
    return std::unique_ptr<Function>(typed);
}

// Fills the curve with samples that no interpolation gets right by accident, on [-2, 3], and
// gives the rings fields other than their defaults.
template<class Table>
void Prepare(Table& table)
{
    using T = typename Table::ValueType;
    // Six samples on [-2, 3] lie (3 - -2) / 5 = 1 apart, with 0.1 at -2 and 4.25 at 3. 0.1 and
    // 1e-3 have no exact binary form, so a detour through the other precision tends to show in the
    // bits.
    const std::vector<T> samples = {T(0.1), -3, T(7.5), 2, T(1e-3), T(4.25)};
    table.SetMin(-2);
    table.SetMax(3);
    table.SetValues(samples.data(), static_cast<int>(samples.size()));
}

// For a curve object this overload is more specialized than Prepare(Table&) and is chosen over it;
// the inner call then reaches the table version. The table version must stay declared before the
// wrappers.
template<class Table>
void Prepare(TLUTFunction<Table>& function)
{
    Prepare(function.GetTable());
}

template<class Table>
void Prepare(TCircularLUTFunction<Table>& ring)
{
    // The count equals the number of samples stored next, so the index 4 and the offset 2 set
    // below both lie inside the ring.
    ring.SetCount(6);
    Prepare(ring.GetTable());
    ring.SetOffset(2);
    ring.SetCurrentIndex(4);
    ring.SetLimit(1);
}

template<class Table>
void Prepare(TDeprecatedCircularLUTFunction<Table>& function)
{
    Prepare(function.GetTable());
    // 0.75 is exact in float, so a difference after a round trip cannot be blamed on converting
    // this value.
    function.SetOffsetValue(0.75f);
}

// Compares class, table and evaluated values. Ring fields and offsets are not read directly; a
// change in them is noticed through Evaluate.
template<class Function>
void ExpectSameCurve(const Function& expected, const IFunction* actual)
{
    const auto* const typed = dynamic_cast<const Function*>(actual);
    // The fatal assertion leaves this helper before a null pointer is used. It ends only the
    // helper, and the calling test continues.
    ASSERT_NE(typed, nullptr);
    EXPECT_STREQ(typed->GetTypeId(), expected.GetTypeId());
    const auto& expectedTable = expected.GetTable();
    const auto& actualTable = typed->GetTable();
    // Must be fatal and come before the memcmp, whose length is taken from the expected table and
    // would overrun a smaller one.
    ASSERT_EQ(actualTable.GetCount(), expectedTable.GetCount());
    EXPECT_EQ(actualTable.GetMin(), expectedTable.GetMin());
    EXPECT_EQ(actualTable.GetMax(), expectedTable.GetMax());
    // Comparing bytes is stricter than comparing numbers, as it also tells 0.0 from -0.0. The
    // element size comes from the pointer, which serves float and double tables alike.
    EXPECT_EQ(std::memcmp(actualTable.GetStorage(), expectedTable.GetStorage(),
                          sizeof(*expectedTable.GetStorage()) * expectedTable.GetStorageSize()),
              0);
    // The range reaches two units past both ends of [-2, 3], so reads outside the bounds are
    // compared too. The step 0.125 is a power of two, which keeps every x exact and lets the loop
    // reach 5.0.
    for (double x = -4.0; x <= 5.0; x += 0.125)
    {
        SCOPED_TRACE(x);
        // No tolerance is needed: the same code working on the same bits must give the same
        // result.
        EXPECT_EQ(typed->Evaluate(x), expected.Evaluate(x));
    }
}

// Holds no state; it exists to carry the type parameter, and each test builds its own curves.
template<class Function>
class LUTFunctionKindsTest : public ::testing::Test
{
};

using LUTFunctionKinds = ::testing::Types<
    TLUTFunction<TNearestLookupTable<float>>, TLUTFunction<TLinearLookupTable<float>>,
    TLUTFunction<TSplineLookupTable<float>>, TLUTFunction<TNearestLookupTable<double>>,
    TLUTFunction<TLinearLookupTable<double>>, TLUTFunction<TSplineLookupTable<double>>,
    TCircularLUTFunction<TNearestLookupTable<float>>,
    TCircularLUTFunction<TLinearLookupTable<float>>,
    TCircularLUTFunction<TSplineLookupTable<float>>,
    TCircularLUTFunction<TSplineLookupTable<double>>,
    TDeprecatedCircularLUTFunction<TSplineLookupTable<float>>>;
TYPED_TEST_SUITE(LUTFunctionKindsTest, LUTFunctionKinds);

// A new curve has no samples and both bounds at zero. Evaluate must then give 0 for any argument
// tried, NaN included, without reading a sample or dividing by the empty range.
TYPED_TEST(LUTFunctionKindsTest, CreatedByClassIdAsAnEmptyCurve)
{
    const auto created = CreateById<TypeParam>(TypeParam::kClassId, IFunction::kInterfaceId);
    ASSERT_NE(created, nullptr);
    EXPECT_STREQ(created->GetTypeId(), TypeParam::kClassId);
    EXPECT_EQ(created->GetTable().GetCount(), 0);
    EXPECT_EQ(created->GetTable().GetMin(), 0);
    EXPECT_EQ(created->GetTable().GetMax(), 0);
    EXPECT_EQ(created->Evaluate(1.0), 0.0);
    EXPECT_EQ(created->Evaluate(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TYPED_TEST(LUTFunctionKindsTest, FactoryComparesIdsByteForByte)
{
    const std::string miscased = MiscasedId(TypeParam::kClassId);
    EXPECT_EQ(Mirren::Runtime::CreateObject(miscased.c_str(), IFunction::kInterfaceId), nullptr);
    // A known class id is not enough: asked for under the two-argument interface, these curves
    // must not be created.
    EXPECT_EQ(Mirren::Runtime::CreateObject(TypeParam::kClassId, IBinaryFunction::kInterfaceId),
              nullptr);
}

TYPED_TEST(LUTFunctionKindsTest, TypedRecordsRoundTripThroughBinaryAndXml)
{
    TypeParam written;
    Prepare(written);
    {
        SCOPED_TRACE("binary");
        // The caller names just the interface, so the concrete class has to come from the record;
        // the type check in ExpectSameCurve confirms it.
        const std::unique_ptr<IFunction> read = BinaryRoundTrip<IFunction>(written);
        ExpectSameCurve(written, read.get());
    }
    {
        SCOPED_TRACE("XML");
        const std::unique_ptr<IFunction> read = XmlRoundTrip<IFunction>(written);
        ExpectSameCurve(written, read.get());
    }
}

TYPED_TEST(LUTFunctionKindsTest, ClonesAreIndependent)
{
    TypeParam original;
    Prepare(original);
    // The expectation is copied before the original changes, since the original cannot serve for
    // comparison afterwards.
    const TypeParam reference(original);
    const std::unique_ptr<IFunction> clone(original.Clone());
    const typename TypeParam::T other[] = {9, 8, 7};
    // Three samples replace six, so a clone still tied to the original's table would differ in
    // count as well as in values.
    original.GetTable().SetValues(other, 3);
    ExpectSameCurve(reference, clone.get());
}

TEST(LUTFunctionTest, EvaluatesTheTableInItsPrecision)
{
    TLUTFunction<TLinearLookupTable<float>> function;
    Prepare(function);
    const float x = 0.3f;
    // The argument is narrowed to float before the lookup and the result widened afterwards. The
    // expectation takes the same path, because 0.3 and 0.3f are different numbers.
    EXPECT_EQ(function.Evaluate(0.3), static_cast<double>(function.GetTable().GetValue(x)));
    // Below min the first sample is read. It is compared with 0.1f, as the float sample widened to
    // double is not equal to 0.1.
    EXPECT_EQ(function.Evaluate(-7.0), 0.1f);
    EXPECT_EQ(function.Evaluate(1e300), 4.25f); // beyond float range: read at max
}

TEST(LUTFunctionTest, StoresTheTableAsFourEntries)
{
    TLUTFunction<TSplineLookupTable<double>> function;
    Prepare(function);
    CMemDataObject record;
    ASSERT_TRUE(function.Serialize(record));
    CReadFunction inspect(
        [](IReadDataStream& table)
        {
            double min = 0.0;
            double max = 0.0;
            int32_t count = 0;
            // Starts as null so that the owner below has nothing to free if the read leaves it
            // untouched.
            void* values = nullptr;
            uint64_t size = 0;
            EXPECT_TRUE(table.ReadDouble("min", min));
            EXPECT_TRUE(table.ReadDouble("max", max));
            EXPECT_TRUE(table.ReadInt32("valuesCount", count));
            EXPECT_TRUE(table.ReadBytes("values", values, size));
            // ReadBytes hands its buffer to the caller. Wrapping it at once frees it on every way
            // out of the lambda.
            const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(values));
            EXPECT_EQ(min, -2.0);
            EXPECT_EQ(max, 3.0);
            EXPECT_EQ(count, 6);
            // The samples without guards, little-endian IEEE 754: 0.1 and -3.0 lead.
            const uint8_t kLeadingBytes[] = {0x9a, 0x99, 0x99, 0x99, 0x99, 0x99, 0xb9, 0x3f,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0xc0};
            EXPECT_EQ(size, 6u * sizeof(double));
            // The size is tested first so that memcmp cannot run past a short buffer or touch a
            // missing one.
            return size >= sizeof(kLeadingBytes) &&
                   std::memcmp(values, kLeadingBytes, sizeof(kLeadingBytes)) == 0;
        });
    EXPECT_TRUE(record.ReadObject("table", inspect));

    TLUTFunction<TLinearLookupTable<float>> floatFunction;
    Prepare(floatFunction);
    CMemDataObject floatRecord;
    ASSERT_TRUE(floatFunction.Serialize(floatRecord));
    CReadFunction inspectFloat(
        [](IReadDataStream& table)
        {
            float min = 0.0f;
            double asDouble = 0.0;
            void* values = nullptr;
            uint64_t size = 0;
            // A float table stores float bounds, and reading one as double must fail rather than
            // convert. Bounds and samples therefore both follow the table's precision, giving 24
            // bytes of samples here and 48 above.
            EXPECT_FALSE(table.ReadDouble("min", asDouble));
            EXPECT_TRUE(table.ReadBytes("values", values, size));
            const std::unique_ptr<uint8_t[]> owner(static_cast<uint8_t*>(values));
            EXPECT_EQ(size, 6u * sizeof(float));
            return table.ReadFloat("min", min) && min == -2.0f;
        });
    EXPECT_TRUE(floatRecord.ReadObject("table", inspectFloat));
}

// A "table" object written by hand with the given entries.
using TableEntries = std::function<bool(IWriteDataStream&)>;

bool WriteTable(IWriteDataStream& stream, TableEntries entries)
{
    return stream.WriteObject("table", CWriteFunction(std::move(entries)));
}

// The lambda copies its arguments because it runs later, after this call has returned. count is
// written as given, independent of values.size(), which is how the records with a wrong count are
// made.
TableEntries Entries(int32_t count, std::vector<double> values, bool hasBounds = true)
{
    return [count, values, hasBounds](IWriteDataStream& table)
    {
        bool isWritten = true;
        if (hasBounds)
        {
            // With bounds 0 and 2, three samples lie 1 apart, so Evaluate(1.0) reads the middle
            // one: 5 for {4, 5, 6}.
            isWritten &= table.WriteDouble("min", 0.0);
            isWritten &= table.WriteDouble("max", 2.0);
        }
        isWritten &= table.WriteInt32("valuesCount", count);
        isWritten &= table.WriteBytes("values", values.data(), values.size() * sizeof(double));
        return isWritten;
    };
}

TEST(LUTFunctionTest, ReadsOnlySoundTables)
{
    // A refused record still changes the table. A count that is negative or above the cap leaves
    // it empty; an acceptable count is kept, and samples that do not fit it read as 0. Without
    // bounds the samples are taken and 1.0 gives the first one, 4. The previous bounds [-2, 3]
    // would have given position 3 / 5 * 2 = 1.2 and so 5.2, which shows that they are not kept.
    const struct
    {
        const char* name;
        TableEntries entries;
        bool expectedResult;
        int expectedCount;
        double expectedAtOne;
    } kCases[] = {
        {"sound", Entries(3, {4, 5, 6}), true, 3, 5},
        {"negative count", Entries(-1, {}), false, 0, 0},
        {"count above the cap", Entries(kMaxStoredLookupTableCount + 1, {1, 2}), false, 0, 0},
        {"count of INT32_MAX", Entries(std::numeric_limits<int32_t>::max(), {1}), false, 0, 0},
        {"fewer values than counted", Entries(4, {1, 2, 3}), false, 4, 0},
        {"more values than counted", Entries(2, {1, 2, 3}), false, 2, 0},
        {"empty object", [](IWriteDataStream&) { return true; }, false, 0, 0},
        {"no bounds", Entries(3, {4, 5, 6}, false), false, 3, 4},
        {"values of another type",
         [](IWriteDataStream& table)
         {
             return table.WriteDouble("min", 0.0) && table.WriteDouble("max", 2.0) &&
                    table.WriteInt32("valuesCount", 3) && table.WriteDouble("values", 1.0);
         },
         false, 3, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CMemDataObject record;
        ASSERT_TRUE(WriteTable(record, c.entries));
        TLUTFunction<TLinearLookupTable<double>> function;
        Prepare(function);
        // Three zeros replace the prepared samples, so a nonzero value after the read can come
        // only from the record.
        function.GetTable().SetCount(3);
        for (int k = 0; k < 3; ++k)
            function.GetTable().GetSamples()[k] = 0.0;
        EXPECT_EQ(function.DeSerialize(record), c.expectedResult);
        EXPECT_EQ(function.GetTable().GetCount(), c.expectedCount);
        EXPECT_EQ(function.Evaluate(1.0), c.expectedAtOne);
        // Whatever was read, evaluation stays inside the table.
        for (const double x : {-1.0, 0.0, 0.5, 2.0, 3.0})
            EXPECT_TRUE(std::isfinite(function.Evaluate(x)));
    }
}

TEST(LUTFunctionTest, IncrementalRecordKeepsWhatItLacks)
{
    CMemDataObject record;
    ASSERT_TRUE(
        WriteTable(record, [](IWriteDataStream& table) { return table.WriteDouble("max", 8.0); }));
    // The view makes the same kind of record count as an update: entries it lacks keep their
    // present value, where a plain read of an incomplete table returns false.
    CIncrementalView incremental(record);
    TLUTFunction<TLinearLookupTable<double>> function;
    Prepare(function);
    EXPECT_TRUE(function.DeSerialize(incremental));
    EXPECT_EQ(function.GetTable().GetMin(), -2.0);
    EXPECT_EQ(function.GetTable().GetMax(), 8.0);
    EXPECT_EQ(function.GetTable().GetCount(), 6);
    // The six samples now spread over [-2, 8], 2 apart, and the last one, 4.25, sits at the new
    // max.
    EXPECT_EQ(function.Evaluate(8.0), 4.25);
}

} // namespace
