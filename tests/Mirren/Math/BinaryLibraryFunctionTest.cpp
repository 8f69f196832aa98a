// The library surfaces: each evaluates its scalar function with x and y in order, has one shared
// instance that its clones never disturb, stores nothing but its class id and comes back from
// that id through the object factory.
#include "Mirren/Math/BinaryLibraryFunction.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeRecordEntries.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "FunctionRecords.h"
#include "LibrarySurfaces.h"
#include "MemberRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Mirren::Core::CCharString;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::GetLibrarySurfaces;
using Mirren::Math::Testing::kRecordEntry;
using Mirren::Math::Testing::ReadRecord;
using Mirren::Math::Testing::SLibrarySurface;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::CTypeSerializer;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::kTypeRecordTypeEntry;

namespace BinaryLibraryFunctionLibrary = Mirren::Math::FunctionsLibrary;

// NaN compares unequal to itself, so results built from it cannot be checked with EXPECT_EQ; the
// comparison goes through IsSameValue instead.
constexpr double kBinaryLibraryFunctionNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kBinaryLibraryFunctionInf = std::numeric_limits<double>::infinity();

// Every pair of these is evaluated in both orders, so a surface that swapped its arguments would
// differ from its scalar function wherever the function is not symmetric.
constexpr double kArguments[] = {kBinaryLibraryFunctionNaN,
                                 -kBinaryLibraryFunctionInf,
                                 -7.5,
                                 -1.0,
                                 -0.0,
                                 0.0,
                                 0.5,
                                 3.0,
                                 6.0,
                                 1e300,
                                 kBinaryLibraryFunctionInf};

// Stricter than == for zeros and looser for NaN. Two NaNs count as the same whatever their bits,
// while 0.0 and -0.0, which == holds equal, differ by their sign bit. So (NaN, NaN) is true, (0.0,
// -0.0) is false and (NaN, 1.0) is false.
bool IsSameValue(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// Walks the full square of the argument list, 11 by 11 or 121 pairs, so (3.0, 6.0) and (6.0, 3.0)
// are both tried. It takes the surface by its interface, which lets the tests pass shared
// instances, clones and objects read back from records alike.
void ExpectSameAsScalar(const IBinaryFunction& surface, const SLibrarySurface& expected)
{
    for (const double x : kArguments)
    {
        for (const double y : kArguments)
        {
            const double actual = surface.Evaluate(x, y);
            const double scalar = expected.scalar(x, y);
            // EXPECT_TRUE alone would only report "false", so the arguments and both results are
            // streamed into the message. The check is not fatal: one run lists each pair that
            // differs.
            EXPECT_TRUE(IsSameValue(actual, scalar))
                << "(" << x << ", " << y << "): " << actual << " instead of " << scalar;
        }
    }
}

TEST(BinaryLibraryFunctionTest, EverySurfaceEvaluatesItsScalarFunctionWithXFirst)
{
    for (const SLibrarySurface& surface : GetLibrarySurfaces())
    {
        // The trace adds the function's name to failures inside the helper, which otherwise would
        // not tell which surface was being compared.
        SCOPED_TRACE(surface.functionName);
        ExpectSameAsScalar(*surface.sharedInstance(), surface);
    }
    // The loop trusts the scalar function listed in the table; these literals do not depend on it.
    // The arguments are chosen so that a swap shows: 5 - 3 is 2 but 3 - 5 is -2, and 2 to the
    // power 3 is 8 but 3 to the power 2 is 9. X and Y must return exactly the argument they name.
    EXPECT_EQ(TBinaryFunction<&BinaryLibraryFunctionLibrary::Difference>().Evaluate(5.0, 3.0), 2.0);
    EXPECT_EQ(TBinaryFunction<&BinaryLibraryFunctionLibrary::Power>().Evaluate(2.0, 3.0), 8.0);
    EXPECT_EQ(TBinaryFunction<&BinaryLibraryFunctionLibrary::X>().Evaluate(4.0, 9.0), 4.0);
    EXPECT_EQ(TBinaryFunction<&BinaryLibraryFunctionLibrary::Y>().Evaluate(4.0, 9.0), 9.0);
}

TEST(BinaryLibraryFunctionTest, SharedInstanceOutlivesItsClones)
{
    for (const SLibrarySurface& surface : GetLibrarySurfaces())
    {
        SCOPED_TRACE(surface.functionName);
        // A borrowed pointer: the shared instance belongs to its class and must not be deleted
        // here.
        IBinaryFunction* const shared = surface.sharedInstance();
        // Fatal, because the following lines dereference the pointer.
        ASSERT_NE(shared, nullptr);
        // A second request must give the same address, not merely an equal object.
        EXPECT_EQ(surface.sharedInstance(), shared);
        EXPECT_STREQ(shared->GetTypeId(), surface.classId);
        {
            // Clone hands over a new object that the caller owns. The inner block ends its life
            // before the last comparison, which therefore runs on the shared instance after a
            // clone has been deleted.
            const std::unique_ptr<IBinaryFunction> clone(shared->Clone());
            ASSERT_NE(clone, nullptr);
            EXPECT_NE(clone.get(), shared);
            EXPECT_STREQ(clone->GetTypeId(), surface.classId);
            // The clone must compute the same values, not only report the same class id.
            ExpectSameAsScalar(*clone, surface);
        }
        // Deleting the clone left the shared instance intact.
        ExpectSameAsScalar(*shared, surface);
    }
}

TEST(BinaryLibraryFunctionTest, StoresNoEntryAndReadsWhateverTheStreamHolds)
{
    const TBinaryFunction<&BinaryLibraryFunctionLibrary::Power> power;
    CMemDataObject written;
    // Success with zero entries is the rule here: the function is part of the class, so there is
    // no state to write.
    EXPECT_TRUE(power.Serialize(written));
    EXPECT_EQ(written.GetEntryCount(), 0u);

    CMemDataObject unrelated;
    // An entry the surface knows nothing about. Reading must neither fail on it nor take anything
    // from it.
    ASSERT_TRUE(unrelated.WriteDouble("value", 3.0));
    TBinaryFunction<&BinaryLibraryFunctionLibrary::Power> read;
    EXPECT_TRUE(read.DeSerialize(unrelated));
    CMemDataObject empty;
    // Even a complete stream with nothing in it is accepted, unlike the constants, which require
    // their "value" entry there.
    EXPECT_TRUE(read.DeSerialize(empty));
    // 2 to the power 5 is 32, so neither read disturbed the function; swapped arguments would give
    // 25.
    EXPECT_EQ(read.Evaluate(2.0, 5.0), 32.0);
}

TEST(BinaryLibraryFunctionTest, RecordHoldsTheClassIdAndAnEmptyContent)
{
    const TBinaryFunction<&BinaryLibraryFunctionLibrary::Power> power;
    CMemDataObject record;
    ASSERT_TRUE(WriteRecord(record, &power));
    // The typed record is an object nested under kRecordEntry, and its fields are examined
    // directly rather than through the reader that normally interprets them.
    const CMemDataObject* const fields = record.FindEntry(kRecordEntry)->GetObject();
    ASSERT_NE(fields, nullptr);
    // The three fields are the null flag, the class id and the content. The content is written
    // even though it is empty.
    EXPECT_EQ(fields->GetEntryCount(), 3u);
    char* typeText = nullptr;
    // ReadString needs a non-const object, hence the cast. It hands back an array that the caller
    // must free, which the unique_ptr on the next line takes over.
    ASSERT_TRUE(const_cast<CMemDataObject*>(fields)->ReadString(kTypeRecordTypeEntry, typeText));
    const std::unique_ptr<char[]> type(typeText);
    EXPECT_STREQ(type.get(), "{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}");
    CCharString contentName;
    // The content's entry name is derived from the class id, so it has to be computed before the
    // entry can be looked up.
    CTypeSerializer::GetContentEntryName("{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", contentName);
    const auto* const content = fields->FindEntry(contentName.c_str());
    ASSERT_NE(content, nullptr);
    ASSERT_NE(content->GetObject(), nullptr);
    // The content entry exists and is an object, yet holds nothing, which matches what Serialize
    // writes on its own.
    EXPECT_EQ(content->GetObject()->GetEntryCount(), 0u);
}

TEST(BinaryLibraryFunctionTest, RecordsRoundTripThroughBinaryImagesAndXmlDocuments)
{
    for (const SLibrarySurface& surface : GetLibrarySurfaces())
    {
        SCOPED_TRACE(surface.functionName);
        // The result is a new object owned by the test. It is built from the class id in the
        // record, since the content carries nothing that could tell one surface from another.
        const std::unique_ptr<IBinaryFunction> fromBinary =
            BinaryRoundTrip<IBinaryFunction>(*surface.sharedInstance());
        ASSERT_NE(fromBinary, nullptr);
        // The factory must make a separate object; returning the shared instance would have the
        // unique_ptr delete it.
        EXPECT_NE(fromBinary.get(), surface.sharedInstance());
        EXPECT_STREQ(fromBinary->GetTypeId(), surface.classId);
        ExpectSameAsScalar(*fromBinary, surface);
        const std::unique_ptr<IBinaryFunction> fromXml =
            XmlRoundTrip<IBinaryFunction>(*surface.sharedInstance());
        ASSERT_NE(fromXml, nullptr);
        EXPECT_STREQ(fromXml->GetTypeId(), surface.classId);
        ExpectSameAsScalar(*fromXml, surface);
    }
}

TEST(BinaryLibraryFunctionTest, ReadingIntoASlotOfTheSameClassKeepsTheObject)
{
    CMemDataObject record;
    ASSERT_TRUE(
        WriteRecord(record, TBinaryFunction<&BinaryLibraryFunctionLibrary::Sum>::GetInstance()));
    // The object lives on the stack and the slot merely points at it. Because the record names the
    // same class, the read has to work in place; a replacement would change the slot's address and
    // leave a heap object without an owner.
    TBinaryFunction<&BinaryLibraryFunctionLibrary::Sum> held;
    IBinaryFunction* slot = &held;
    EXPECT_TRUE(ReadRecord(record, slot));
    EXPECT_EQ(slot, static_cast<IBinaryFunction*>(&held));
}

// Class ids are matched as exact text, so the same hexadecimal digits in another letter case name
// no class.
TEST(BinaryLibraryFunctionTest, ClassIdInAnotherLetterCaseFindsNoFactory)
{
    const struct
    {
        const char* id;
        // The control row matters: without one id that succeeds, a fault in the hand-made record
        // would make the refusals pass for the wrong reason.
        bool isCreated;
    } kCases[] = {
        {"{F9BD87B6-6B43-4678-BF35-84EB34DC47C2}", true},  // Power, exactly: the control
        {"{a5e6ba89-dbc5-4659-bcab-6cad11c0fdb3}", false}, // Sum, lower-cased
        {"{B32E9916-D75D-4A9F-B240-C07B49A87E16}", false}, // Difference, its "a" upper-cased
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.id);
        CMemDataObject record;
        ASSERT_TRUE(
            WriteHandRecord(record, kRecordEntry, c.id, [](IWriteDataStream&) { return true; }));
        // Starting from null leaves no object to reuse, so a successful read has to go through the
        // factory.
        IBinaryFunction* slot = nullptr;
        const bool isRead = ReadRecord(record, slot);
        // Takes ownership of whatever the read left in the slot; for a refused id that is null.
        const std::unique_ptr<IBinaryFunction> created(slot);
        EXPECT_EQ(isRead, c.isCreated);
        EXPECT_EQ(created != nullptr, c.isCreated);
        // Asks the factory without any record, which ties the outcome of the read to the id lookup
        // itself.
        EXPECT_EQ(CreateById<IBinaryFunction>(c.id) != nullptr, c.isCreated);
    }
}

} // namespace
