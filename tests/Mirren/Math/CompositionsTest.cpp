// The compositions of a curve with a constant or a surface: their values, their defaults when
// created by class id, deep clones, round trips, and the member reader that owns what it reads
// and never changes or deletes an object the composition does not own.
#include "Mirren/Math/BinaryFunctionComposition.h"
#include "Mirren/Math/ConstantComposition.h"

#include "Mirren/Math/BinaryFunctionsCombination.h"
#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/Constant.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "MemberRecords.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Math::CBinaryFunctionComposition;
using Mirren::Math::CBinaryFunctionsCombination;
using Mirren::Math::CConstant;
using Mirren::Math::CConstantComposition;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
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

namespace CompositionsLibrary = Mirren::Math::FunctionsLibrary;

using Identity = TFunction<&CompositionsLibrary::Identity>;
using Square = TFunction<&CompositionsLibrary::Square>;
using Negate = TFunction<&CompositionsLibrary::Negate>;
using Average = TBinaryFunction<&CompositionsLibrary::Average>;

// The member names as they appear in the records. The hand-written streams below must use exactly
// these, or the reader would see the member as missing.
constexpr char kFunction[] = "function";
constexpr char kConstFunction[] = "constFunction";
constexpr char kBinaryFunction[] = "binaryFunction";

// Creates a composition through the factory and keeps two views of it: the owning interface
// pointer and the concrete class for the ownership queries.
template<class Composition, class Interface>
struct TCreated
{
    std::unique_ptr<Interface> object = CreateById<Interface>(Composition::kClassId);
    // Must stay declared after object, because members are initialised in declaration order and
    // this one reads it. It does not own anything. If creation fails, the cast of a null pointer
    // is null too, so the tests need to check only this one.
    Composition* composition = dynamic_cast<Composition*>(object.get());
};

using CreatedConstant = TCreated<CConstantComposition, IConstant>;
using CreatedSurface = TCreated<CBinaryFunctionComposition, IBinaryFunction>;

// The two compositions differ in what they start with. The constant owns its own Identity and
// constant, while the surface borrows the shared Identity and Average instances.
TEST(CompositionsTest, CreatedByClassIdHoldTheirDefaults)
{
    const CreatedConstant constant;
    ASSERT_NE(constant.composition, nullptr);
    // Identity applied to a default constant of 0 gives 0.
    EXPECT_EQ(constant.object->GetValue(), 0.0);
    EXPECT_TRUE(constant.composition->IsFunctionOwned());
    EXPECT_TRUE(constant.composition->IsConstFunctionOwned());
    EXPECT_STREQ(constant.composition->GetFunction()->GetTypeId(), Identity::kClassId);
    // Same class as the shared Identity, but another object, as an owned member must be: deleting
    // the shared one with the composition would break its other users.
    EXPECT_NE(constant.composition->GetFunction(), Identity::GetInstance());

    const CreatedSurface surface;
    ASSERT_NE(surface.composition, nullptr);
    // Identity of the average of 1 and 2 is 1.5.
    EXPECT_EQ(surface.object->Evaluate(1.0, 2.0), 1.5);
    EXPECT_FALSE(surface.composition->IsFunctionOwned());
    EXPECT_FALSE(surface.composition->IsBinaryFunctionOwned());
    EXPECT_EQ(surface.composition->GetFunction(), Identity::GetInstance());
    EXPECT_EQ(surface.composition->GetBinaryFunction(), Average::GetInstance());
}

TEST(CompositionsTest, FunctionIsEvaluatedAtTheInnerValue)
{
    // The final true hands both new objects to the composition, which deletes them. The inner
    // constant comes first: -3 squared is 9.
    const CConstantComposition constant(new Square, new CConstant(-3.0), true);
    EXPECT_EQ(constant.GetValue(), 9.0);
    const CBinaryFunctionComposition surface(
        new Negate, new TBinaryFunction<&CompositionsLibrary::Difference>, true);
    // Negate is applied to x - y, so (5, 2) gives -3 and the swapped pair gives 3. Both the order
    // of the arguments and the order of the two functions show in the sign.
    EXPECT_EQ(surface.Evaluate(5.0, 2.0), -3.0);
    EXPECT_EQ(surface.Evaluate(2.0, 5.0), 3.0);
}

TEST(CompositionsTest, CloneOwnsCopiesOfBothMembers)
{
    // The source borrows both of its members, which makes it the telling case: copying its
    // pointers and flags would yield a clone that owns nothing.
    const CreatedSurface created;
    ASSERT_NE(created.composition, nullptr);
    const std::unique_ptr<IBinaryFunction> cloned(created.object->Clone());
    const auto* const clone = dynamic_cast<const CBinaryFunctionComposition*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    // Owning copies make the clone independent of whoever owned the source's members.
    EXPECT_TRUE(clone->IsFunctionOwned());
    EXPECT_TRUE(clone->IsBinaryFunctionOwned());
    EXPECT_NE(clone->GetFunction(), Identity::GetInstance());
    EXPECT_NE(clone->GetBinaryFunction(), Average::GetInstance());
    EXPECT_EQ(clone->Evaluate(1.0, 2.0), 1.5);

    auto original = std::make_unique<CConstantComposition>(new Square, new CConstant(4.0), true);
    const std::unique_ptr<IConstant> constantClone(original->Clone());
    // The original and its members are destroyed before the clone is used. A clone that shared
    // them would now read freed memory; with its own copies it still gives 4 squared, 16.
    original.reset();
    EXPECT_EQ(constantClone->GetValue(), 16.0);
}

TEST(CompositionsTest, RoundTripThroughBinaryImagesAndXmlDocuments)
{
    // The expected value after reading is -2.5; losing Negate would give 2.5 and losing the
    // constant 0.
    const CConstantComposition constant(new Negate, new CConstant(2.5), true);
    // -(x - y) squared, with a combination inside.
    const CBinaryFunctionComposition surface(
        new Square,
        new CBinaryFunctionsCombination(new TBinaryFunction<&CompositionsLibrary::X>,
                                        new TBinaryFunction<&CompositionsLibrary::Y>,
                                        new TBinaryFunction<&CompositionsLibrary::Difference>,
                                        true),
        true);

    // Both formats are read first and then pass the same checks, so the rebuilt objects must not
    // depend on which one carried them.
    const std::unique_ptr<IConstant> constants[] = {BinaryRoundTrip<IConstant>(constant),
                                                    XmlRoundTrip<IConstant>(constant)};
    for (const auto& read : constants)
    {
        const auto* const composition = dynamic_cast<const CConstantComposition*>(read.get());
        // The record's class id has to restore the composition itself, not just some constant with
        // the same value.
        ASSERT_NE(composition, nullptr);
        EXPECT_STREQ(composition->GetFunction()->GetTypeId(), Negate::kClassId);
        EXPECT_STREQ(composition->GetConstFunction()->GetTypeId(), CConstant::kClassId);
        EXPECT_EQ(read->GetValue(), -2.5);
    }

    const std::unique_ptr<IBinaryFunction> surfaces[] = {BinaryRoundTrip<IBinaryFunction>(surface),
                                                         XmlRoundTrip<IBinaryFunction>(surface)};
    for (const auto& read : surfaces)
    {
        const auto* const composition = dynamic_cast<const CBinaryFunctionComposition*>(read.get());
        ASSERT_NE(composition, nullptr);
        // Whatever the ownership before writing, members created by the reader belong to the
        // composition that was read.
        EXPECT_TRUE(composition->IsFunctionOwned());
        EXPECT_TRUE(composition->IsBinaryFunctionOwned());
        EXPECT_STREQ(composition->GetFunction()->GetTypeId(), Square::kClassId);
        // Records nest: the combination is a member with its own class id and members, and it has
        // to be restored before the outer function can be evaluated.
        EXPECT_STREQ(composition->GetBinaryFunction()->GetTypeId(),
                     CBinaryFunctionsCombination::kClassId);
        // X and Y feed Difference, and the result is squared: (5 - 2) squared is 9, and (-1 - 3)
        // squared is 16.
        EXPECT_EQ(read->Evaluate(5.0, 2.0), 9.0);
        EXPECT_EQ(read->Evaluate(-1.0, 3.0), 16.0);
    }
}

// A failed complete read still leaves an object that can be evaluated. The previous members are
// dropped, not kept, and defaults take their place.
TEST(CompositionsTest, CompleteStreamPutsDefaultsInPlaceOfMissingMembers)
{
    CMemDataObject empty;
    CConstantComposition constant(new Square, new CConstant(3.0), true);
    EXPECT_FALSE(constant.DeSerialize(empty));
    // The default function is the shared instance and is therefore borrowed; the ownership flag
    // must change from true to false along with the pointer. The default constant, by contrast, is
    // owned.
    EXPECT_EQ(constant.GetFunction(), Identity::GetInstance());
    EXPECT_FALSE(constant.IsFunctionOwned());
    EXPECT_TRUE(constant.IsConstFunctionOwned());
    // Identity of the default constant gives 0, where the old members would have given 9.
    EXPECT_EQ(constant.GetValue(), 0.0);

    CBinaryFunctionComposition surface(new Square,
                                       new TBinaryFunction<&CompositionsLibrary::Product>, true);
    EXPECT_FALSE(surface.DeSerialize(empty));
    EXPECT_EQ(surface.GetFunction(), Identity::GetInstance());
    EXPECT_EQ(surface.GetBinaryFunction(), Average::GetInstance());
    EXPECT_FALSE(surface.IsBinaryFunctionOwned());
    // Average gives 1.5; the former Square of the product would have given 4.
    EXPECT_EQ(surface.Evaluate(1.0, 2.0), 1.5);
}

// A missing entry of an incremental stream means "unchanged" for both compositions alike.
TEST(CompositionsTest, IncrementalStreamKeepsMissingMembersAndSucceeds)
{
    CMemDataObject onlyConstFunction;
    ASSERT_TRUE(WriteMember(onlyConstFunction, kConstFunction, CConstant(5.0)));
    CConstantComposition constant(new Square, new CConstant(3.0), true);
    // Remembered so that the check after the read can tell the same object from an equal new one.
    const auto* const function = constant.GetFunction();
    CIncrementalView constantView(onlyConstFunction);
    EXPECT_TRUE(constant.DeSerialize(constantView));
    EXPECT_EQ(constant.GetFunction(), function);
    // The kept Square is applied to the newly read 5, giving 25. A function reset to Identity
    // would give 5.
    EXPECT_EQ(constant.GetValue(), 25.0);

    CMemDataObject onlyBinaryFunction;
    ASSERT_TRUE(WriteMember(onlyBinaryFunction, kBinaryFunction,
                            TBinaryFunction<&CompositionsLibrary::Product>()));
    {
        // This composition starts with borrowed shared instances. The record names Product, a
        // different class than Average, so a new owned object takes that slot while the function
        // stays borrowed.
        CreatedSurface surface;
        ASSERT_NE(surface.composition, nullptr);
        CIncrementalView surfaceView(onlyBinaryFunction);
        EXPECT_TRUE(surface.object->DeSerialize(surfaceView));
        EXPECT_EQ(surface.composition->GetFunction(), Identity::GetInstance());
        EXPECT_FALSE(surface.composition->IsFunctionOwned());
        EXPECT_TRUE(surface.composition->IsBinaryFunctionOwned());
        // Identity of 3 times 4 is 12; Average would still give 3.5.
        EXPECT_EQ(surface.object->Evaluate(3.0, 4.0), 12.0);
    }
    // Checked after the block has destroyed the composition: the shared Average was neither
    // overwritten by the read nor deleted with its former borrower.
    EXPECT_EQ(Average::GetInstance()->Evaluate(3.0, 4.0), 3.5);
}

// A composition needs both members to evaluate, so a record saying null is refused: the member
// is kept on an incremental stream and replaced by its default on a complete one.
TEST(CompositionsTest, NullMemberRecordIsRefused)
{
    CMemDataObject record;
    // Present but null, which is a different case from the missing entries tested above.
    ASSERT_TRUE(WriteNullRecord(record, kFunction));
    ASSERT_TRUE(WriteMember(record, kConstFunction, CConstant(4.0)));

    CConstantComposition complete(new Square, new CConstant(1.0), true);
    // The refusal makes the result false, yet the other member is still read: Identity of 4 is 4.
    EXPECT_FALSE(complete.DeSerialize(record));
    EXPECT_EQ(complete.GetFunction(), Identity::GetInstance());
    EXPECT_FALSE(complete.IsFunctionOwned());
    EXPECT_EQ(complete.GetValue(), 4.0);

    CConstantComposition incremental(new Square, new CConstant(1.0), true);
    CIncrementalView view(record);
    // The null is passed over and the read succeeds, so Square stays and 4 squared is 16.
    EXPECT_TRUE(incremental.DeSerialize(view));
    EXPECT_STREQ(incremental.GetFunction()->GetTypeId(), Square::kClassId);
    EXPECT_EQ(incremental.GetValue(), 16.0);

    CMemDataObject nullSurface;
    ASSERT_TRUE(WriteNullRecord(nullSurface, kFunction));
    ASSERT_TRUE(WriteNullRecord(nullSurface, kBinaryFunction));
    {
        // Both members are null and the stream is complete, so the borrowed defaults have to be in
        // place again afterwards: the average of 1 and 2 is 1.5.
        CreatedSurface surface;
        ASSERT_NE(surface.composition, nullptr);
        EXPECT_FALSE(surface.object->DeSerialize(nullSurface));
        EXPECT_EQ(surface.object->Evaluate(1.0, 2.0), 1.5);
    }
    // The shared instances must survive both the refused reads and the destruction of a
    // composition that borrowed them.
    EXPECT_EQ(Identity::GetInstance()->Evaluate(2.0), 2.0);
    EXPECT_EQ(Average::GetInstance()->Evaluate(1.0, 2.0), 1.5);
}

TEST(CompositionsTest, OwnedMemberOfTheRecordedClassIsReadInPlace)
{
    CMemDataObject record;
    ASSERT_TRUE(WriteMember(record, kConstFunction, CConstant(5.0)));
    ASSERT_TRUE(WriteMember(record, kFunction, Square()));
    // One member matches the class in the record and the other does not: the constant can be
    // updated in place, while Negate has to give way to a Square.
    CConstantComposition composition(new Negate, new CConstant(1.0), true);
    const IConstant* const constFunction = composition.GetConstFunction();
    EXPECT_TRUE(composition.DeSerialize(record));
    // The same address shows that the constant was updated, not replaced. Callers holding this
    // pointer see the new value.
    EXPECT_EQ(composition.GetConstFunction(), constFunction);
    EXPECT_STREQ(composition.GetFunction()->GetTypeId(), Square::kClassId);
    // 5 squared is 25; had Negate remained, the value would be -5.
    EXPECT_EQ(composition.GetValue(), 25.0);
}

TEST(CompositionsTest, BorrowedMemberUpdatedWithoutTypeBecomesAnUpdatedClone)
{
    // Declared before the composition so that they outlive it. With false as its last argument the
    // composition only borrows these stack objects and must never delete them.
    const Square function;
    const CConstant constFunction(2.0);
    CConstantComposition composition(&function, &constFunction, false);
    CMemDataObject record;
    // The null class id leaves the type out of the record, so the content can only be an update of
    // whatever the slot already holds.
    ASSERT_TRUE(WriteHandRecord(record, kConstFunction, nullptr,
                                [](IWriteDataStream& content)
                                { return content.WriteDouble("value", 7.0); }));
    CIncrementalView view(record);
    // A borrowed object may not be modified, and without a type there is no class to create from.
    // The composition therefore clones its constant, takes ownership of the clone and reads the 7
    // into that.
    EXPECT_TRUE(composition.DeSerialize(view));
    // The caller's constant keeps its 2; only the clone was updated.
    EXPECT_EQ(constFunction.GetValue(), 2.0);
    EXPECT_NE(composition.GetConstFunction(), &constFunction);
    EXPECT_TRUE(composition.IsConstFunctionOwned());
    // The record says nothing about the function, so it is still the caller's object and still
    // borrowed.
    EXPECT_EQ(composition.GetFunction(), &function);
    EXPECT_FALSE(composition.IsFunctionOwned());
    // 7 squared is 49, so evaluation uses the clone; the borrowed constant would give 4.
    EXPECT_EQ(composition.GetValue(), 49.0);
}

} // namespace
