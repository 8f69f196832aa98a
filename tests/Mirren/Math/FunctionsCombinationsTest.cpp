// The combinations of constants, curves and surfaces: their values, their defaults when created
// by class id, deep clones, round trips of whole formula trees, and reading from complete and
// incremental streams without ever changing, keeping or deleting a shared library object.
#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/ConstantsCombination.h"
#include "Mirren/Math/FunctionsCombination.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "MemberRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstant;
using Mirren::Math::CConstantFunction;
using Mirren::Math::CConstantsCombination;
using Mirren::Math::CFunctionsCombination;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteMember;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;

namespace FunctionsCombinationsLibrary = Mirren::Math::FunctionsLibrary;

using FunctionsCombinationsIdentity = TFunction<&FunctionsCombinationsLibrary::Identity>;
using FunctionsCombinationsSquare = TFunction<&FunctionsCombinationsLibrary::Square>;
using FunctionsCombinationsAverage = TBinaryFunction<&FunctionsCombinationsLibrary::Average>;

// The three combination classes store their members under these same names, so a hand-made record
// for one class also fits the others. The strings must match the entries that the classes read; a
// name that differs would make the entry count as absent.
constexpr char kFunc1[] = "func1";
constexpr char kFunc2[] = "func2";
constexpr char kCombineFunction[] = "combineFunction";
// Stands for a class that the reader cannot create. The test that uses it depends on nothing being
// registered under this id.
constexpr char kUnknownClassId[] = "{00000000-0000-0000-0000-000000000000}";

// A combination created by class id, as the record reader makes it, seen as its class.
template<class Combination, class Interface>
struct TFunctionsCombinationsCreated
{
    // Must stay declared before the pointer below: members are initialised in declaration order,
    // and the cast reads this one.
    std::unique_ptr<Interface> object = CreateById<Interface>(Combination::kClassId);
    // A view into the object above, which keeps the ownership. It is null when creation failed or
    // gave another class, so the tests assert it before they go through it.
    Combination* combination = dynamic_cast<Combination*>(object.get());
};

// Compares members by address with the library's shared instances. An object that refers to shared
// instances must report that it does not own them, or its destructor would delete objects that
// others use.
TEST(FunctionsCombinationsTest, CreatedByClassIdAveragesSharedDefaultsItDoesNotOwn)
{
    const TFunctionsCombinationsCreated<CFunctionsCombination, IFunction> curve;
    ASSERT_NE(curve.combination, nullptr);
    EXPECT_FALSE(curve.combination->IsOwned());
    EXPECT_EQ(curve.combination->GetFunc1(), FunctionsCombinationsIdentity::GetInstance());
    EXPECT_EQ(curve.combination->GetFunc2(), FunctionsCombinationsIdentity::GetInstance());
    EXPECT_EQ(curve.combination->GetCombineFunction(), FunctionsCombinationsAverage::GetInstance());
    // Both operands are Identity, so the result is the average of x with itself. Exact comparison
    // is fine here: even for 1e300 the sum 2e300 still fits in a double, and halving it is exact.
    for (const double x : {-3.5, 0.0, 2.0, 1e300})
        EXPECT_EQ(curve.object->Evaluate(x), x);

    // Both operands and the combine function are Average here, so (1, 2) gives 1.5 twice and their
    // average is 1.5 again. In the same way (-4, 10) gives 3.
    const TFunctionsCombinationsCreated<CBinaryFunctionsCombination, IBinaryFunction> surface;
    ASSERT_NE(surface.combination, nullptr);
    EXPECT_FALSE(surface.combination->IsOwned());
    EXPECT_EQ(surface.object->Evaluate(1.0, 2.0), 1.5);
    EXPECT_EQ(surface.object->Evaluate(-4.0, 10.0), 3.0);

    // Two operands of value zero are averaged, which gives 0.
    const TFunctionsCombinationsCreated<CConstantsCombination, IConstant> constant;
    ASSERT_NE(constant.combination, nullptr);
    EXPECT_FALSE(constant.combination->IsOwned());
    EXPECT_EQ(constant.object->GetValue(), 0.0);
}

// Each combine function here gives another result when its arguments are swapped, so a mix-up of
// the two operands cannot pass unnoticed. The final true hands the three new objects to the
// combination, which then deletes them.
TEST(FunctionsCombinationsTest, FirstOperandIsTheFirstArgumentOfTheCombineFunction)
{
    const CFunctionsCombination curve(
        new FunctionsCombinationsSquare, new CConstantFunction(3.0),
        new TBinaryFunction<&FunctionsCombinationsLibrary::Difference>, true);
    // Square gives 16 and the constant 3, so the difference is 16 - 3 = 13; swapped operands would
    // give -13.
    EXPECT_EQ(curve.Evaluate(4.0), 13.0);
    // The square of -1 is 1, and 1 - 3 = -2.
    EXPECT_EQ(curve.Evaluate(-1.0), -2.0);

    const CBinaryFunctionsCombination surface(
        new TBinaryFunction<&FunctionsCombinationsLibrary::X>,
        new TBinaryFunction<&FunctionsCombinationsLibrary::Product>,
        new TBinaryFunction<&FunctionsCombinationsLibrary::Power>, true);
    // X(2, 3) is 2 and Product(2, 3) is 6, so the result is 2 to the power 6, which is 64. Swapped
    // operands would give 6 to the power 2, which is 36.
    EXPECT_EQ(surface.Evaluate(2.0, 3.0), 64.0);

    const CConstantsCombination constant(new CConstant(2.0), new CConstant(5.0),
                                         new TBinaryFunction<&FunctionsCombinationsLibrary::Power>,
                                         true);
    // 2 to the power 5 is 32, while the swapped order would give 25.
    EXPECT_EQ(constant.GetValue(), 32.0);
}

TEST(FunctionsCombinationsTest, CloneOwnsCopiesOfEveryMember)
{
    // Held by a smart pointer rather than as a local object, so that the test can destroy it
    // before it uses the clone.
    auto original = std::make_unique<CFunctionsCombination>(
        new FunctionsCombinationsSquare, new CConstantFunction(3.0),
        new TBinaryFunction<&FunctionsCombinationsLibrary::Difference>, true);
    const std::unique_ptr<IFunction> cloned(original->Clone());
    const auto* const clone = dynamic_cast<const CFunctionsCombination*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsOwned());
    // These comparisons read the original's members, so they have to come before the reset below.
    // Different addresses show that each member was copied, not passed on.
    EXPECT_NE(clone->GetFunc1(), original->GetFunc1());
    EXPECT_NE(clone->GetFunc2(), original->GetFunc2());
    EXPECT_NE(clone->GetCombineFunction(), original->GetCombineFunction());
    // With the original and its three members gone, a clone that still pointed at one of them
    // would evaluate a deleted object on the next line.
    original.reset();
    EXPECT_EQ(clone->Evaluate(4.0), 13.0);

    // A clone of a combination of shared objects owns copies, never the shared objects.
    const TFunctionsCombinationsCreated<CBinaryFunctionsCombination, IBinaryFunction> created;
    // The source does not own its members, yet its clone does. Cloning therefore cannot just copy
    // the pointers together with the ownership flag.
    const std::unique_ptr<IBinaryFunction> clonedShared(created.object->Clone());
    const auto* const sharedClone =
        dynamic_cast<const CBinaryFunctionsCombination*>(clonedShared.get());
    ASSERT_NE(sharedClone, nullptr);
    EXPECT_TRUE(sharedClone->IsOwned());
    // An owning clone deletes its members, so holding the shared instance itself would destroy it
    // for every other user.
    EXPECT_NE(sharedClone->GetFunc1(), FunctionsCombinationsAverage::GetInstance());
    EXPECT_NE(sharedClone->GetCombineFunction(), FunctionsCombinationsAverage::GetInstance());
    EXPECT_EQ(sharedClone->Evaluate(1.0, 2.0), 1.5);
}

// Sends one tree of each kind through both formats and compares the class of each result and its
// values. The class ids matter as well as the values, since a different tree could give the same
// numbers.
TEST(FunctionsCombinationsTest, FormulaTreesRoundTripThroughBinaryImagesAndXmlDocuments)
{
    // (x * x + x) / 2, with an inner combination as the first operand.
    const CFunctionsCombination curve(
        new CFunctionsCombination(new FunctionsCombinationsSquare,
                                  new FunctionsCombinationsIdentity,
                                  new TBinaryFunction<&FunctionsCombinationsLibrary::Sum>, true),
        new CConstantFunction(2.0), new TBinaryFunction<&FunctionsCombinationsLibrary::Division>,
        true);
    const CBinaryFunctionsCombination surface(
        new TBinaryFunction<&FunctionsCombinationsLibrary::Modulo>,
        new TBinaryFunction<&FunctionsCombinationsLibrary::Y>,
        new TBinaryFunction<&FunctionsCombinationsLibrary::Max>, true);
    // The cube of -0.5 is -0.125, which a double holds exactly, so the test can compare it without
    // a tolerance.
    const CConstantsCombination constant(new CConstant(-0.5), new CConstant(3.0),
                                         new TBinaryFunction<&FunctionsCombinationsLibrary::Power>,
                                         true);

    // Both formats go through the same checks below, so neither can pass with a weaker result than
    // the other.
    const std::unique_ptr<IFunction> curves[] = {BinaryRoundTrip<IFunction>(curve),
                                                 XmlRoundTrip<IFunction>(curve)};
    for (const auto& read : curves)
    {
        const auto* const combination = dynamic_cast<const CFunctionsCombination*>(read.get());
        ASSERT_NE(combination, nullptr);
        EXPECT_TRUE(combination->IsOwned());
        // The first operand is a combination itself, so this holds only if the reader created the
        // nested object from its own class id and did not flatten it.
        EXPECT_STREQ(combination->GetFunc1()->GetTypeId(), CFunctionsCombination::kClassId);
        EXPECT_STREQ(combination->GetFunc2()->GetTypeId(), CConstantFunction::kClassId);
        EXPECT_STREQ(combination->GetCombineFunction()->GetTypeId(),
                     TBinaryFunction<&FunctionsCombinationsLibrary::Division>::kClassId);
        // The curve that was written serves as the reference. For example, x = -3 gives (9 - 3) /
        // 2 = 3 and x = 7 gives (49 + 7) / 2 = 28.
        for (const double x : {-3.0, 0.0, 0.5, 7.0})
            EXPECT_EQ(read->Evaluate(x), curve.Evaluate(x));
    }

    const std::unique_ptr<IBinaryFunction> surfaces[] = {BinaryRoundTrip<IBinaryFunction>(surface),
                                                         XmlRoundTrip<IBinaryFunction>(surface)};
    for (const auto& read : surfaces)
    {
        const auto* const combination =
            dynamic_cast<const CBinaryFunctionsCombination*>(read.get());
        ASSERT_NE(combination, nullptr);
        EXPECT_STREQ(combination->GetFunc1()->GetTypeId(),
                     TBinaryFunction<&FunctionsCombinationsLibrary::Modulo>::kClassId);
        EXPECT_STREQ(combination->GetFunc2()->GetTypeId(),
                     TBinaryFunction<&FunctionsCombinationsLibrary::Y>::kClassId);
        EXPECT_STREQ(combination->GetCombineFunction()->GetTypeId(),
                     TBinaryFunction<&FunctionsCombinationsLibrary::Max>::kClassId);
        // 7 modulo 3 is 1 and Y is 3, so Max takes the second operand.
        EXPECT_EQ(read->Evaluate(7.0, 3.0), 3.0);
        // -7 modulo -3 is -1 and Y is -3, so this time Max takes the first operand. Between them
        // the two points use both operands.
        EXPECT_EQ(read->Evaluate(-7.0, -3.0), -1.0);
    }

    const std::unique_ptr<IConstant> constants[] = {BinaryRoundTrip<IConstant>(constant),
                                                    XmlRoundTrip<IConstant>(constant)};
    for (const auto& read : constants)
    {
        ASSERT_NE(read, nullptr);
        // The value alone would not tell a combination from a plain constant of -0.125, so the
        // class is checked too.
        EXPECT_STREQ(read->GetTypeId(), CConstantsCombination::kClassId);
        EXPECT_EQ(read->GetValue(), -0.125);
    }
}

// In a complete stream an absent entry does not mean "unchanged": the member is replaced by a new
// default. The read returns false to report the gap, but the object is still whole and can be
// evaluated.
TEST(FunctionsCombinationsTest, CompleteStreamPutsDefaultsInPlaceOfMissingMembers)
{
    CMemDataObject onlyFunc2;
    ASSERT_TRUE(WriteMember(onlyFunc2, kFunc2, FunctionsCombinationsSquare()));
    TFunctionsCombinationsCreated<CFunctionsCombination, IFunction> curve;
    ASSERT_NE(curve.combination, nullptr);
    EXPECT_FALSE(curve.object->DeSerialize(onlyFunc2));
    EXPECT_TRUE(curve.combination->IsOwned());
    // The default has the class of the shared instance but, as the next check shows, not its
    // address. The combination owns its members after reading, so it needs an object that it may
    // delete.
    EXPECT_STREQ(curve.combination->GetFunc1()->GetTypeId(),
                 FunctionsCombinationsIdentity::kClassId);
    EXPECT_NE(curve.combination->GetFunc1(), FunctionsCombinationsIdentity::GetInstance());
    EXPECT_STREQ(curve.combination->GetFunc2()->GetTypeId(), FunctionsCombinationsSquare::kClassId);
    EXPECT_STREQ(curve.combination->GetCombineFunction()->GetTypeId(),
                 FunctionsCombinationsAverage::kClassId);
    EXPECT_NE(curve.combination->GetCombineFunction(), FunctionsCombinationsAverage::GetInstance());
    // Identity gives 3 and the Square that was read gives 9, and the default Average makes 6 of
    // them.
    EXPECT_EQ(curve.object->Evaluate(3.0), 6.0);

    CMemDataObject onlyConstant2;
    ASSERT_TRUE(WriteMember(onlyConstant2, kFunc2, CConstant(8.0)));
    // Starts with members that differ from the defaults, so the checks can tell a replaced member
    // from one that was kept.
    CConstantsCombination constant(new CConstant(5.0), new CConstant(1.0),
                                   new TBinaryFunction<&FunctionsCombinationsLibrary::Product>,
                                   true);
    EXPECT_FALSE(constant.DeSerialize(onlyConstant2));
    EXPECT_STREQ(constant.GetFunc1()->GetTypeId(), CConstant::kClassId);
    EXPECT_EQ(constant.GetFunc1()->GetValue(), 0.0);
    // The default 0 and the 8 that was read are averaged to 4. Had the old 5 and Product stayed,
    // the value would be 40.
    EXPECT_EQ(constant.GetValue(), 4.0);
}

// In an incremental stream an absent entry means "unchanged", so the read succeeds with a single
// entry. The shared operands still cannot stay as they are, because the combination owns its
// members afterwards; it takes clones of them.
TEST(FunctionsCombinationsTest, IncrementalStreamReadsIntoClonesOfSharedMembers)
{
    CMemDataObject onlyCombine;
    ASSERT_TRUE(WriteMember(onlyCombine, kCombineFunction,
                            TBinaryFunction<&FunctionsCombinationsLibrary::Product>()));
    {
        // The inner scope destroys the combination, and the members it owns, before the shared
        // instances are checked below.
        TFunctionsCombinationsCreated<CFunctionsCombination, IFunction> curve;
        ASSERT_NE(curve.combination, nullptr);
        CIncrementalView incremental(onlyCombine);
        EXPECT_TRUE(curve.object->DeSerialize(incremental));
        EXPECT_TRUE(curve.combination->IsOwned());
        EXPECT_NE(curve.combination->GetFunc1(), FunctionsCombinationsIdentity::GetInstance());
        EXPECT_NE(curve.combination->GetFunc2(), FunctionsCombinationsIdentity::GetInstance());
        EXPECT_STREQ(curve.combination->GetFunc1()->GetTypeId(),
                     FunctionsCombinationsIdentity::kClassId);
        // Product of the two kept Identity operands: 3 * 3 = 9. The former Average would have
        // given 3.
        EXPECT_EQ(curve.object->Evaluate(3.0), 9.0);
    }
    // The combination deleted its clones, never the shared objects.
    EXPECT_EQ(FunctionsCombinationsIdentity::GetInstance()->Evaluate(3.0), 3.0);
    // The combine function was replaced rather than cloned, and replacing it must leave the shared
    // Average usable as well.
    EXPECT_EQ(FunctionsCombinationsAverage::GetInstance()->Evaluate(3.0, 5.0), 4.0);
}

TEST(FunctionsCombinationsTest, IncrementalRecordWithoutTypeUpdatesAMemberInPlace)
{
    // Returns a writer for the content of a constant's record. The inner lambda captures the value
    // by copy, so it stays valid after this call has returned.
    const auto writeValue = [](double value)
    { return [value](IWriteDataStream& content) { return content.WriteDouble("value", value); }; };
    CMemDataObject newFunc1;
    // The null class id leaves the type out of the record. The reader then creates no new object
    // but reads the content into the member that is already there.
    ASSERT_TRUE(WriteHandRecord(newFunc1, kFunc1, nullptr, writeValue(4.0)));
    TFunctionsCombinationsCreated<CConstantsCombination, IConstant> created;
    ASSERT_NE(created.combination, nullptr);
    CIncrementalView incremental(newFunc1);
    EXPECT_TRUE(created.object->DeSerialize(incremental));
    // The first operand became 4 and the second is still 0, so the average is 2.
    EXPECT_EQ(created.object->GetValue(), 2.0);
    // The shared zero that the new combination started from is still zero.
    const TFunctionsCombinationsCreated<CConstantsCombination, IConstant> fresh;
    // If 4 had been read into the shared constant instead of a clone, each combination created
    // afterwards would start from it and this value would not be 0.
    EXPECT_EQ(fresh.object->GetValue(), 0.0);

    CMemDataObject newFunc2;
    ASSERT_TRUE(WriteHandRecord(newFunc2, kFunc2, nullptr, writeValue(10.0)));
    CConstantsCombination owned(new CConstant(2.0), new CConstant(3.0),
                                new TBinaryFunction<&FunctionsCombinationsLibrary::Sum>, true);
    // Remembered before reading, so that the address can be compared afterwards.
    const IConstant* const func2 = owned.GetFunc2();
    CIncrementalView ownedIncremental(newFunc2);
    EXPECT_TRUE(owned.DeSerialize(ownedIncremental));
    // An owned member may be changed directly, so the object stays the same and only its value
    // goes from 3 to 10. The sum is then 2 + 10 = 12.
    EXPECT_EQ(owned.GetFunc2(), func2);
    EXPECT_EQ(owned.GetValue(), 12.0);
}

// A member stored as null keeps the member it had; when that is a shared object, the combination
// keeps a clone of its own, since it owns every member after reading.
TEST(FunctionsCombinationsTest, NullMemberRecordNeverHandsOverASharedObject)
{
    // Each of the three entries is present, and a null record counts as present. That is why the
    // read from a complete stream returns true here, although it returns false when an entry is
    // absent.
    CMemDataObject record;
    ASSERT_TRUE(WriteNullRecord(record, kFunc1));
    ASSERT_TRUE(WriteMember(record, kFunc2, FunctionsCombinationsSquare()));
    ASSERT_TRUE(WriteMember(record, kCombineFunction,
                            TBinaryFunction<&FunctionsCombinationsLibrary::Sum>()));
    {
        TFunctionsCombinationsCreated<CFunctionsCombination, IFunction> curve;
        ASSERT_NE(curve.combination, nullptr);
        EXPECT_TRUE(curve.object->DeSerialize(record));
        EXPECT_TRUE(curve.combination->IsOwned());
        EXPECT_NE(curve.combination->GetFunc1(), FunctionsCombinationsIdentity::GetInstance());
        EXPECT_STREQ(curve.combination->GetFunc1()->GetTypeId(),
                     FunctionsCombinationsIdentity::kClassId);
        // The kept Identity gives 3 and the Square that was read gives 9, and their Sum is 12.
        EXPECT_EQ(curve.object->Evaluate(3.0), 12.0);
    }

    // With nothing but null records the read replaces no function at all, yet the object still
    // goes from referring to shared instances to owning clones.
    CMemDataObject allNull;
    ASSERT_TRUE(WriteNullRecord(allNull, kFunc1));
    ASSERT_TRUE(WriteNullRecord(allNull, kFunc2));
    ASSERT_TRUE(WriteNullRecord(allNull, kCombineFunction));
    {
        TFunctionsCombinationsCreated<CBinaryFunctionsCombination, IBinaryFunction> surface;
        ASSERT_NE(surface.combination, nullptr);
        EXPECT_TRUE(surface.object->DeSerialize(allNull));
        EXPECT_TRUE(surface.combination->IsOwned());
        EXPECT_NE(surface.combination->GetFunc1(), FunctionsCombinationsAverage::GetInstance());
        EXPECT_NE(surface.combination->GetFunc2(), FunctionsCombinationsAverage::GetInstance());
        EXPECT_NE(surface.combination->GetCombineFunction(),
                  FunctionsCombinationsAverage::GetInstance());
        // Average(1, 3) is 2 for both operands, and the average of 2 and 2 is 2.
        EXPECT_EQ(surface.object->Evaluate(1.0, 3.0), 2.0);
    }
    // Both combinations have been destroyed by now, so these calls would reach deleted objects if
    // either had taken over a shared instance.
    EXPECT_EQ(FunctionsCombinationsIdentity::GetInstance()->Evaluate(3.0), 3.0);
    EXPECT_EQ(FunctionsCombinationsAverage::GetInstance()->Evaluate(1.0, 3.0), 2.0);
}

// Reads one record in both modes. An entry whose class cannot be created gets the treatment of an
// absent one: a default in a complete stream, the old member in an incremental one.
TEST(FunctionsCombinationsTest, UnknownClassIdIsReadLikeAMissingEntry)
{
    CMemDataObject record;
    // The content writer adds nothing and reports success, so the class id is the only thing in
    // this record that can stop the reader.
    ASSERT_TRUE(
        WriteHandRecord(record, kFunc1, kUnknownClassId, [](IWriteDataStream&) { return true; }));
    ASSERT_TRUE(WriteMember(record, kFunc2, CConstantFunction(1.0)));
    ASSERT_TRUE(WriteMember(record, kCombineFunction,
                            TBinaryFunction<&FunctionsCombinationsLibrary::Sum>()));

    CFunctionsCombination complete(new FunctionsCombinationsSquare, new FunctionsCombinationsSquare,
                                   new TBinaryFunction<&FunctionsCombinationsLibrary::Sum>, true);
    EXPECT_FALSE(complete.DeSerialize(record));
    EXPECT_STREQ(complete.GetFunc1()->GetTypeId(), FunctionsCombinationsIdentity::kClassId);
    // The default Identity took the place of the first Square, so the result is 3 + 1 = 4.
    EXPECT_EQ(complete.Evaluate(3.0), 4.0);

    CFunctionsCombination incremental(
        new FunctionsCombinationsSquare, new FunctionsCombinationsSquare,
        new TBinaryFunction<&FunctionsCombinationsLibrary::Sum>, true);
    CIncrementalView view(record);
    EXPECT_TRUE(incremental.DeSerialize(view));
    EXPECT_STREQ(incremental.GetFunc1()->GetTypeId(), FunctionsCombinationsSquare::kClassId);
    // The first Square was kept, so the result is 9 + 1 = 10. The other two members were read from
    // the record in both modes.
    EXPECT_EQ(incremental.Evaluate(3.0), 10.0);
}

} // namespace
