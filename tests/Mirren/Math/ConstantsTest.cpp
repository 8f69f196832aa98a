// The constant curve, surface and number: they return their value whatever the arguments, store
// it as "value", read a missing entry as their stream kind demands, and travel as typed records.
#include "Mirren/Math/Constant.h"

#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Math/ConstantBinaryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/Function.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/DataBuffer.h"
#include "Mirren/Serialization/EmptyDataObject.h"
#include "Mirren/Serialization/IncrementalMemDataObject.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/TypeRecordEntries.h"

#include "FunctionRecords.h"
#include "MiscasedIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Mirren::Math::CConstant;
using Mirren::Math::CConstantBinaryFunction;
using Mirren::Math::CConstantFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::kRecordEntry;
using Mirren::Math::Testing::MiscasedId;
using Mirren::Math::Testing::ReadRecord;
using Mirren::Math::Testing::WriteRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CEmptyDataObject;
using Mirren::Serialization::CIncrementalMemDataObject;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::kTypeRecordContentEntry;
using Mirren::Serialization::kTypeRecordIsNullEntry;
using Mirren::Serialization::kTypeRecordTypeEntry;

// These serve as arguments that spoil most arithmetic, so a constant that let them into its result
// would usually stop returning its stored value.
constexpr double kConstantsNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kConstantsInf = std::numeric_limits<double>::infinity();
constexpr char kValueEntry[] = "value";

// What the typed tests need of each class: the interface it is created and stored as, and its
// value read through that interface with arguments that must not matter.
template<class T>
struct TConstantKind;

// One specialisation per class lets the typed tests treat curve, surface and number alike. A class
// added to ConstantClasses needs one too, because the primary template is only declared and would
// not compile.
template<>
struct TConstantKind<CConstantFunction>
{
    using Interface = IFunction;
    // Passing NaN makes each read of the value also a check that the argument is ignored.
    static double ValueOf(const IFunction& f) { return f.Evaluate(kConstantsNaN); }
};

template<>
struct TConstantKind<CConstantBinaryFunction>
{
    using Interface = IBinaryFunction;
    // Two different special values are used, so neither argument can slip into the result
    // unnoticed.
    static double ValueOf(const IBinaryFunction& f)
    {
        return f.Evaluate(kConstantsInf, kConstantsNaN);
    }
};

template<>
struct TConstantKind<CConstant>
{
    using Interface = IConstant;
    // A number takes no arguments, so its value is read directly.
    static double ValueOf(const IConstant& c) { return c.GetValue(); }
};

template<class T>
class ConstantsTest : public testing::Test
{
protected:
    using Kind = TConstantKind<T>;
    using Interface = typename Kind::Interface;

    // The cast is only correct if interfaceId names Interface, since the factory's pointer is
    // taken to be of the interface asked for. Tests that ask for a foreign interface call the
    // factory directly and compare with null. The caller owns the result.
    [[nodiscard]] static std::unique_ptr<Interface> Create(const char* classId,
                                                           const char* interfaceId)
    {
        return std::unique_ptr<Interface>(
            static_cast<Interface*>(Mirren::Runtime::CreateObject(classId, interfaceId)));
    }
};

using ConstantClasses = testing::Types<CConstantFunction, CConstantBinaryFunction, CConstant>;
// Each typed test runs once per listed class, under suite names with an index added. That is why
// the plain TEST cases can use the same suite name without sharing the fixture.
TYPED_TEST_SUITE(ConstantsTest, ConstantClasses);

TEST(ConstantsTest, EvaluationIgnoresEveryArgument)
{
    const CConstantFunction curve(3.5);
    const CConstantBinaryFunction surface(3.5);
    // Six arguments give six curve evaluations and 36 surface evaluations, with each special value
    // in both positions.
    const double kArguments[] = {kConstantsNaN, kConstantsInf, -kConstantsInf, 0.0, -0.0, -1e300};
    for (const double x : kArguments)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(curve.Evaluate(x), 3.5);
        for (const double y : kArguments)
            EXPECT_EQ(surface.Evaluate(x, y), 3.5);
    }
    EXPECT_EQ(CConstant(3.5).GetValue(), 3.5);
}

TYPED_TEST(ConstantsTest, DefaultAndFactoryObjectsHoldZero)
{
    using Kind = typename TestFixture::Kind;
    using Interface = typename TestFixture::Interface;
    // A default-constructed temporary is checked next to the factory's object: both ways of making
    // one must start from 0.
    EXPECT_EQ(Kind::ValueOf(TypeParam()), 0.0);
    // The class id selects the class and the interface id states how the pointer will be used;
    // both must match for an object to come back.
    const auto created = TestFixture::Create(TypeParam::kClassId, Interface::kInterfaceId);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Kind::ValueOf(*created), 0.0);
    EXPECT_STREQ(created->GetTypeId(), TypeParam::kClassId);
}

// The factory needs an exact match of both ids, so a known class is not handed out under an
// interface it was not registered for.
TYPED_TEST(ConstantsTest, FactoryRefusesAnotherInterfaceAndMiscasedIds)
{
    using Interface = typename TestFixture::Interface;
    const std::string miscasedClassId = MiscasedId(TypeParam::kClassId);
    const std::string miscasedInterfaceId = MiscasedId(Interface::kInterfaceId);
    // Guards the test itself: an id without letters would come back unchanged, and the requests
    // below would then be valid ones.
    ASSERT_NE(miscasedClassId, TypeParam::kClassId);
    ASSERT_NE(miscasedInterfaceId, Interface::kInterfaceId);
    // One id is wrong at a time, which shows that each of the two is matched on its own.
    EXPECT_EQ(TestFixture::Create(miscasedClassId.c_str(), Interface::kInterfaceId), nullptr);
    EXPECT_EQ(TestFixture::Create(TypeParam::kClassId, miscasedInterfaceId.c_str()), nullptr);
    const char* const kOtherInterfaces[] = {IFunction::kInterfaceId, IBinaryFunction::kInterfaceId,
                                            IConstant::kInterfaceId};
    for (const char* other : kOtherInterfaces)
    {
        // Compared as text through std::string, because comparing the two char pointers would
        // compare addresses. Skipping the class's own interface leaves two that must be refused.
        if (std::string(other) == Interface::kInterfaceId)
            continue;
        EXPECT_EQ(Mirren::Runtime::CreateObject(TypeParam::kClassId, other), nullptr);
    }
}

TEST(ConstantsTest, CurveInterfaceIdIsMatchedWithItsLowerCaseLetter)
{
    // The ids are written out rather than taken from the classes, so a change of kClassId or
    // kInterfaceId would show here. Records and callers that hold the old text depend on this
    // spelling.
    const std::unique_ptr<IFunction> created(static_cast<IFunction*>(Mirren::Runtime::CreateObject(
        "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}", "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}")));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Evaluate(1.0), 0.0);
    // Only the "c" in "421c" differs from the successful request above, so the refusal can only be
    // due to that letter's case.
    EXPECT_EQ(Mirren::Runtime::CreateObject("{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}",
                                            "{EC7456EE-AA8C-421C-B49E-3E5CA6519665}"),
              nullptr);
}

TYPED_TEST(ConstantsTest, CloneIsANewObjectWithTheSameValue)
{
    using Kind = typename TestFixture::Kind;
    using Interface = typename TestFixture::Interface;
    // A value other than the default 0, so a clone that was merely default-constructed would be
    // noticed.
    const TypeParam original(-2.75);
    const std::unique_ptr<Interface> clone(original.Clone());
    ASSERT_NE(clone, nullptr);
    // Converting the original to the interface first compares the same kind of pointer on both
    // sides.
    EXPECT_NE(clone.get(), static_cast<const Interface*>(&original));
    EXPECT_EQ(Kind::ValueOf(*clone), -2.75);
    EXPECT_STREQ(clone->GetTypeId(), TypeParam::kClassId);
}

TYPED_TEST(ConstantsTest, StoresOnlyTheDoubleValue)
{
    CMemDataObject record;
    EXPECT_TRUE(TypeParam(6.5).Serialize(record));
    // One entry and no more: the class id belongs to the surrounding typed record, not to what
    // Serialize writes.
    EXPECT_EQ(record.GetEntryCount(), 1u);
    // Starts away from the expected 6.5, so a read that left the variable untouched could not
    // pass.
    double stored = 0.0;
    EXPECT_TRUE(record.ReadDouble(kValueEntry, stored));
    EXPECT_EQ(stored, 6.5);
}

TYPED_TEST(ConstantsTest, ReadsTheValueOrHandlesItsAbsenceByStreamKind)
{
    using Kind = typename TestFixture::Kind;
    CMemDataObject completeWithValue;
    ASSERT_TRUE(completeWithValue.WriteDouble(kValueEntry, 7.25));
    CMemDataObject completeWithText;
    // The text spells a number but is not converted. A value entry of another type counts the same
    // as a missing one.
    ASSERT_TRUE(completeWithText.WriteString(kValueEntry, "7.25"));
    // This incremental stream does hold the entry, which separates "unchanged because absent" from
    // "incremental streams are not read".
    CIncrementalMemDataObject incrementalWithValue(nullptr, true, nullptr);
    ASSERT_TRUE(incrementalWithValue.WriteDouble(kValueEntry, 7.25));
    CMemDataObject completeEmpty;
    CEmptyDataObject completeNothing(nullptr, false);
    CEmptyDataObject incrementalNothing(nullptr, true);
    const struct
    {
        const char* name;
        // A reference, since the streams are of different classes; they are declared above and
        // outlive the table.
        IReadDataStream& stream;
        double expectedValue;
        bool expectedResult;
    } kCases[] = {
        {"complete with value", completeWithValue, 7.25, true},
        {"incremental with value", incrementalWithValue, 7.25, true},
        // A complete stream must hold the value: without it the constant falls back to 0.
        {"complete without value", completeEmpty, 0.0, false},
        {"complete empty object", completeNothing, 0.0, false},
        {"complete with a text value", completeWithText, 0.0, false},
        // An incremental stream without the entry means "unchanged".
        {"incremental without value", incrementalNothing, -4.0, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A fresh object for each case. Its -4 differs from the stored 7.25 and from the fallback
        // 0, so the final value tells which of the three paths was taken.
        TypeParam constant(-4.0);
        // The result and the value are checked separately because a failed read still changes the
        // object: on a complete stream it goes from -4 to 0 and returns false.
        EXPECT_EQ(constant.DeSerialize(c.stream), c.expectedResult);
        EXPECT_EQ(Kind::ValueOf(constant), c.expectedValue);
    }
}

TYPED_TEST(ConstantsTest, RecordsRoundTripThroughBinaryImagesAndXmlDocuments)
{
    using Kind = typename TestFixture::Kind;
    using Interface = typename TestFixture::Interface;
    // These values strain a number format in different ways: both zeros, a tiny and the largest
    // finite double, both infinities, and 0.1, which has no exact binary form and needs enough
    // digits in a text document to come back unchanged.
    const double kValues[] = {0.0, -0.0,          3.5,           -1e-300, 1.7976931348623157e308,
                              0.1, kConstantsInf, -kConstantsInf};
    for (const double value : kValues)
    {
        SCOPED_TRACE(value);
        const TypeParam original(value);
        const std::unique_ptr<Interface> fromBinary = BinaryRoundTrip<Interface>(original);
        ASSERT_NE(fromBinary, nullptr);
        EXPECT_STREQ(fromBinary->GetTypeId(), TypeParam::kClassId);
        EXPECT_EQ(Kind::ValueOf(*fromBinary), value);
        // EXPECT_EQ holds 0.0 and -0.0 equal, so the sign bit is compared separately to see that
        // the binary image keeps it.
        EXPECT_EQ(std::signbit(Kind::ValueOf(*fromBinary)), std::signbit(value));
        const std::unique_ptr<Interface> fromXml = XmlRoundTrip<Interface>(original);
        ASSERT_NE(fromXml, nullptr);
        EXPECT_STREQ(fromXml->GetTypeId(), TypeParam::kClassId);
        // An exact comparison: a text form that rounded 0.1 to a neighbouring double would fail
        // here.
        EXPECT_EQ(Kind::ValueOf(*fromXml), value);
    }
}

TYPED_TEST(ConstantsTest, ReadingARecordOfTheSlotsClassReusesTheSlotsObject)
{
    using Kind = typename TestFixture::Kind;
    using Interface = typename TestFixture::Interface;
    CMemDataObject record;
    const TypeParam stored(2.5);
    ASSERT_TRUE(WriteRecord(record, &stored));
    // Holds 1 so that the 2.5 from the record is recognisable. It lives on the stack, so the read
    // must not delete it.
    TypeParam held(1.0);
    Interface* slot = &held;
    EXPECT_TRUE(ReadRecord(record, slot));
    // The address is unchanged and the value is new, which means the content was read into the
    // existing object. Pointers to it kept elsewhere stay valid.
    EXPECT_EQ(slot, static_cast<Interface*>(&held));
    EXPECT_EQ(Kind::ValueOf(held), 2.5);
}

// A null slot stores only "isNull"; reading it back empties the slot and leaves the object that
// the slot held to its owner.
TYPED_TEST(ConstantsTest, NullRecordWritesOnlyIsNullAndEmptiesTheSlot)
{
    using Kind = typename TestFixture::Kind;
    using Interface = typename TestFixture::Interface;
    CMemDataObject record;
    // A null pointer is a legitimate thing to store, so writing succeeds instead of failing.
    ASSERT_TRUE(WriteRecord(record, nullptr));
    const auto* const entry = record.FindEntry(kRecordEntry);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetObject(), nullptr);
    // With nothing to describe, neither a type nor a content entry is written.
    EXPECT_EQ(entry->GetObject()->GetEntryCount(), 1u);

    TypeParam held(9.0);
    Interface* slot = &held;
    // Reading null counts as success. Callers have to look at the slot, not only at the result, to
    // know whether they have an object.
    EXPECT_TRUE(ReadRecord(record, slot));
    EXPECT_EQ(slot, nullptr);
    // The old object still exists and still holds 9. Whoever created it must delete it, because
    // the slot no longer points to it.
    EXPECT_EQ(Kind::ValueOf(held), 9.0);
}

TEST(ConstantsTest, RecordOfAConstantCurveHoldsTypeAndNamedContent)
{
    // "content" followed by the class id, in the name-safe Base64 of typed records.
    constexpr char kContentName[] = "Y29udGVudHs3MkUyRTQ3NS01MjQ4LTQxY2ItQkJFMi05RTFGMUU0QkFGMzB9";
    CMemDataObject record;
    const CConstantFunction curve(1.25);
    ASSERT_TRUE(WriteRecord(record, &curve));
    const auto* const entry = record.FindEntry(kRecordEntry);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->GetObject(), nullptr);
    // A local copy that is not const, so that the Read methods can be called on it.
    CMemDataObject fields(*entry->GetObject());
    EXPECT_EQ(fields.GetEntryCount(), 3u);
    // Set to the opposite of what is expected, so the check fails if the read does not assign it.
    bool isNull = true;
    EXPECT_TRUE(fields.ReadBool(kTypeRecordIsNullEntry, isNull));
    EXPECT_FALSE(isNull);
    char* type = nullptr;
    EXPECT_TRUE(fields.ReadString(kTypeRecordTypeEntry, type));
    // ReadString hands over an allocated array; this owner frees it. If the read failed, both
    // pointers stay null and the string comparison fails without a crash.
    const std::unique_ptr<char[]> typeOwner(type);
    EXPECT_STREQ(type, "{72E2E475-5248-41cb-BBE2-9E1F1E4BAF30}");
    const auto* const contentEntry = fields.FindEntry(kContentName);
    ASSERT_NE(contentEntry, nullptr);
    ASSERT_NE(contentEntry->GetObject(), nullptr);
    CMemDataObject content(*contentEntry->GetObject());
    // The content is exactly what Serialize writes by itself: the single "value" entry.
    EXPECT_EQ(content.GetEntryCount(), 1u);
    double value = 0.0;
    EXPECT_TRUE(content.ReadDouble(kValueEntry, value));
    EXPECT_EQ(value, 1.25);
}

// A record of another class than the slot's object gives a new object of the stored class; the
// slot's previous object stays with its owner.
TEST(ConstantsTest, ReadingIntoASlotOfAnotherClassCreatesTheStoredClass)
{
    CMemDataObject record;
    const CConstantFunction stored(4.5);
    ASSERT_TRUE(WriteRecord(record, &stored));
    TFunction<&Mirren::Math::FunctionsLibrary::Identity> held;
    IFunction* slot = &held;
    // Fatal, because the next line takes ownership of the slot. Going on after a failed read could
    // hand the stack object to the unique_ptr.
    ASSERT_TRUE(ReadRecord(record, slot));
    const std::unique_ptr<IFunction> created(slot);
    ASSERT_NE(created, nullptr);
    // The slot must have been redirected to a new object; a curve of another class cannot take in
    // this content.
    EXPECT_NE(created.get(), static_cast<IFunction*>(&held));
    EXPECT_STREQ(created->GetTypeId(), CConstantFunction::kClassId);
    EXPECT_EQ(created->Evaluate(0.0), 4.5);
    // Identity still returns its argument, so the former object was neither changed nor destroyed.
    EXPECT_EQ(held.Evaluate(3.0), 3.0);
}

// Records that cannot become an object of the expected interface leave the slot null and fail.
TEST(ConstantsTest, UnknownClassesAndOtherInterfacesLeaveTheSlotNull)
{
    // Built field by field, because WriteRecord takes its type from a real object and so cannot
    // produce an id that no class has.
    CMemDataObject unknown;
    {
        CMemDataObject fields;
        ASSERT_TRUE(fields.WriteBool(kTypeRecordIsNullEntry, false));
        ASSERT_TRUE(
            fields.WriteString(kTypeRecordTypeEntry, "{00000000-0000-0000-0000-000000000000}"));
        ASSERT_TRUE(fields.WriteObject(kTypeRecordContentEntry, CMemDataObject()));
        // Nests the finished fields under the entry that ReadRecord looks for.
        ASSERT_TRUE(unknown.WriteObject(kRecordEntry,
                                        Mirren::Serialization::CMemDataObjectWriter(fields)));
    }
    // This record and the next are well formed and name existing classes. They fail only because
    // those classes are not curves, and treating such an object as an IFunction would call through
    // the wrong interface.
    CMemDataObject surface;
    const CConstantBinaryFunction storedSurface(1.0);
    ASSERT_TRUE(WriteRecord(surface, &storedSurface));
    CMemDataObject number;
    const CConstant storedNumber(1.0);
    ASSERT_TRUE(WriteRecord(number, &storedNumber));
    const struct
    {
        const char* name;
        IReadDataStream& stream;
    } kCases[] = {
        {"unknown class id", unknown},
        {"surface read as a curve", surface},
        {"number read as a curve", number},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // A new object for each case, so a slot emptied by one case cannot influence the next.
        CConstantFunction held(8.0);
        IFunction* slot = &held;
        EXPECT_FALSE(ReadRecord(c.stream, slot));
        // The slot is cleared even though it pointed to a usable curve before. After a failed read
        // a caller cannot go on with the old object through the slot.
        EXPECT_EQ(slot, nullptr);
        // Clearing the slot does not touch the object it pointed to, which remains with its owner.
        EXPECT_EQ(held.Evaluate(0.0), 8.0);
    }
}

// A constant whose content lacks "value" in a complete stream fails to read: the new object is
// dropped and the slot left null rather than holding a made-up 0.
TEST(ConstantsTest, RecordWithoutValueInACompleteStreamFails)
{
    CMemDataObject fields;
    ASSERT_TRUE(fields.WriteBool(kTypeRecordIsNullEntry, false));
    // The class id is a known one, so unlike the unknown class above, this record does not fail
    // for lack of a class.
    ASSERT_TRUE(fields.WriteString(kTypeRecordTypeEntry, CConstant::kClassId));
    ASSERT_TRUE(fields.WriteObject(kTypeRecordContentEntry, CMemDataObject()));
    CMemDataObject record;
    ASSERT_TRUE(
        record.WriteObject(kRecordEntry, Mirren::Serialization::CMemDataObjectWriter(fields)));
    // Starts null, so there is no object to update in place and the read would have to create one.
    IConstant* slot = nullptr;
    EXPECT_FALSE(ReadRecord(record, slot));
    // With the slot null there is nothing for the caller to delete after the failure.
    EXPECT_EQ(slot, nullptr);
}

} // namespace
