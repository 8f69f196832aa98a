// The conditional functions: the branch that the condition chooses (and only that one is
// evaluated), their defaults when created by class id, clones, round trips, and reading that
// never changes or deletes an operand they do not own.
#include "Mirren/Math/BinaryFunctionsIf.h"
#include "Mirren/Math/ConstantsIf.h"
#include "Mirren/Math/FunctionsIf.h"

#include "Mirren/Math/BinaryLibraryFunction.h"
#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"
#include "Mirren/Serialization/RuntimeDeSerializer.h"
#include "Mirren/Serialization/TypeSerializer.h"

#include "FunctionRecords.h"
#include "MemberRecords.h"
#include "ProbeFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace
{

using Mirren::Math::CConstant;
using Mirren::Math::CConstantFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IConstant;
using Mirren::Math::IFunction;
using Mirren::Math::TBinaryFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::CProbeConstant;
using Mirren::Math::Testing::CProbeCurve;
using Mirren::Math::Testing::CProbeSurface;
using Mirren::Math::Testing::CreateById;
using Mirren::Math::Testing::SProbeCounters;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;

namespace FunctionsIfLibrary = Mirren::Math::FunctionsLibrary;

using FunctionsIfIdentity = TFunction<&FunctionsIfLibrary::Identity>;
using FunctionsIfSquare = TFunction<&FunctionsIfLibrary::Square>;
using FunctionsIfNegate = TFunction<&FunctionsIfLibrary::Negate>;
using FunctionsIfAverage = TBinaryFunction<&FunctionsIfLibrary::Average>;
using FunctionsIfProduct = TBinaryFunction<&FunctionsIfLibrary::Product>;
using FunctionsIfDifference = TBinaryFunction<&FunctionsIfLibrary::Difference>;

// The two values differ from each other and from zero, so a result shows which branch produced it.
constexpr double kIfTrueValue = 10.0;
constexpr double kIfFalseValue = 20.0;

// Runs the same conditions through the constant, curve and surface forms, which have to agree on
// what counts as true. The probes count evaluations, so evaluating both branches would fail even
// when the right value is returned.
TEST(FunctionsIfTest, ConditionChoosesOneBranchAndOnlyThatOneIsEvaluated)
{
    // NaN has to choose the false branch. A plain "condition != 0.0" would not do this, since that
    // comparison is true for NaN.
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    // Both zeros and NaN are false. Any other listed value is true, whatever its sign or size:
    // 1e-300 shows that no tolerance around zero is applied.
    const struct
    {
        double condition;
        bool isTrue;
    } cases[] = {
        {0.0, false}, {-0.0, false}, {kNaN, false},
        {1e-300, true}, {-2.0, true}, {std::numeric_limits<double>::infinity(), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.condition);
        const double expected = c.isTrue ? kIfTrueValue : kIfFalseValue;
        // Declared outside the scopes below because the probes report to these counters when they
        // are destroyed, and the totals are read after that.
        SProbeCounters condition;
        SProbeCounters ifTrue;
        SProbeCounters ifFalse;
        {
            CProbeConstant test(c.condition, condition);
            CProbeConstant a(kIfTrueValue, ifTrue);
            CProbeConstant b(kIfFalseValue, ifFalse);
            // The false flag leaves ownership with the test, as the probes are local variables and
            // must not be deleted. The temporary conditional is gone at the end of this statement,
            // before its operands.
            EXPECT_EQ(CConstantsIf(&test, &a, &b, false).GetValue(), expected);
        }
        {
            // The probes add their arguments, so at x = 0 they give their values.
            CProbeCurve test(c.condition, condition);
            CProbeCurve a(kIfTrueValue, ifTrue);
            CProbeCurve b(kIfFalseValue, ifFalse);
            EXPECT_EQ(CFunctionsIf(&test, &a, &b, false).Evaluate(0.0), expected);
        }
        {
            CProbeSurface test(c.condition, condition);
            CProbeSurface a(kIfTrueValue, ifTrue);
            CProbeSurface b(kIfFalseValue, ifFalse);
            EXPECT_EQ(CBinaryFunctionsIf(&test, &a, &b, false).Evaluate(0.0, 0.0), expected);
        }
        // One evaluation for each of the three forms. The chosen branch likewise reaches 3, and
        // the other one must stay at 0.
        EXPECT_EQ(condition.evaluations, 3);
        EXPECT_EQ(ifTrue.evaluations, c.isTrue ? 3 : 0);
        EXPECT_EQ(ifFalse.evaluations, c.isTrue ? 0 : 3);
        // Three probes in each of three scopes make 9 destructions. A conditional that deleted
        // operands it does not own would raise the count.
        EXPECT_EQ(condition.deletions + ifTrue.deletions + ifFalse.deletions, 9)
            << "only the probes' own scopes delete them";
    }
}

// The operands depend on their arguments here, so a condition or branch that got other arguments
// would show in the result.
TEST(FunctionsIfTest, OperandsAreEvaluatedWithTheSameArguments)
{
    // if(x, x * x, -x) and if(x - y, x * y, x - y).
    const CFunctionsIf curve(new FunctionsIfIdentity, new FunctionsIfSquare, new FunctionsIfNegate,
                             true);
    EXPECT_EQ(curve.Evaluate(-3.0), 9.0);
    // This comparison also accepts positive zero, because 0.0 and -0.0 compare equal. The sign
    // check that follows tells the Negate branch, which gives -0.0, from Square, which would give
    // +0.0.
    EXPECT_EQ(curve.Evaluate(0.0), -0.0);
    EXPECT_TRUE(std::signbit(curve.Evaluate(0.0)));
    const CBinaryFunctionsIf surface(new FunctionsIfDifference, new FunctionsIfProduct,
                                     new FunctionsIfDifference, true);
    // The condition 3 - 2 = 1 is true, so the product 3 * 2 = 6 is returned.
    EXPECT_EQ(surface.Evaluate(3.0, 2.0), 6.0);
    // The condition 2 - 2 = 0 is false, so the difference 0 is returned; the product would have
    // been 4.
    EXPECT_EQ(surface.Evaluate(2.0, 2.0), 0.0);
}

// With the default operands a new conditional acts like its own operand: Identity for a curve,
// Average for a surface and zero for a constant. The operands are shared instances, so the object
// must not own them.
TEST(FunctionsIfTest, CreatedByClassIdReferToNeutralOperands)
{
    {
        const std::unique_ptr<IFunction> curve = CreateById<IFunction>(CFunctionsIf::kClassId);
        const auto* const conditional = dynamic_cast<const CFunctionsIf*>(curve.get());
        ASSERT_NE(conditional, nullptr);
        EXPECT_FALSE(conditional->IsOwned());
        EXPECT_EQ(conditional->GetIfFalse(), FunctionsIfIdentity::GetInstance());
        EXPECT_EQ(curve->Evaluate(2.5), 2.5);
        EXPECT_EQ(curve->Evaluate(0.0), 0.0);

        const std::unique_ptr<IBinaryFunction> surface =
            CreateById<IBinaryFunction>(CBinaryFunctionsIf::kClassId);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Evaluate(1.0, 2.0), 1.5);
        // The average of 1 and -1 is 0, so the condition is false. The false operand is an Average
        // as well and gives 0 again.
        EXPECT_EQ(surface->Evaluate(1.0, -1.0), 0.0);

        const std::unique_ptr<IConstant> constant = CreateById<IConstant>(CConstantsIf::kClassId);
        ASSERT_NE(constant, nullptr);
        EXPECT_EQ(constant->GetValue(), 0.0);
    }
    // The created objects were destroyed with the scope above, and the shared instances must have
    // survived that.
    EXPECT_EQ(FunctionsIfIdentity::GetInstance()->Evaluate(2.0), 2.0);
    EXPECT_EQ(FunctionsIfAverage::GetInstance()->Evaluate(1.0, 2.0), 1.5);
    // The class id is known, but a curve does not offer the constant interface, so the factory has
    // to return null rather than an object of the wrong kind.
    EXPECT_EQ(Mirren::Runtime::CreateObject(CFunctionsIf::kClassId, IConstant::kInterfaceId),
              nullptr);
}

// The operands are local variables that the original does not own, and one of them is null. The
// clone must copy the two that exist, own its copies and keep the null as null.
TEST(FunctionsIfTest, CloneOwnsClonesOfTheOperands)
{
    SProbeCounters counters;
    CProbeCurve test(1.0, counters);
    CProbeCurve a(kIfTrueValue, counters);
    const CFunctionsIf original(&test, &a, nullptr, false);
    {
        const std::unique_ptr<IFunction> cloned(original.Clone());
        const auto* const copy = dynamic_cast<const CFunctionsIf*>(cloned.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->IsOwned());
        EXPECT_NE(copy->GetCondition(), &test);
        EXPECT_NE(copy->GetIfTrue(), &a);
        EXPECT_EQ(copy->GetIfFalse(), nullptr);
        // A probe adds its argument to its value. At x = 1 the condition is 1 + 1 = 2, which is
        // true, so the branch gives 10 + 1 = 11 and the null operand is not touched.
        EXPECT_EQ(cloned->Evaluate(1.0), kIfTrueValue + 1.0);
    }
    // The original probes are still alive at this point, so both deletions come from the clone.
    // The clones of the probes report to the same counters.
    EXPECT_EQ(counters.deletions, 2) << "the copy deletes its two clones";
}

// Each form is written and read back in both formats. The points are chosen so that both branches
// of the curve and of the surface are reached.
TEST(FunctionsIfTest, RoundTripThroughBinaryImagesAndXmlDocuments)
{
    const CFunctionsIf curve(new FunctionsIfIdentity, new FunctionsIfSquare,
                             new CConstantFunction(-1.0), true);
    // The list keeps both results alive for the whole loop. Its elements are const and a
    // unique_ptr cannot be copied, so they have to be taken by reference.
    for (const auto& read : {BinaryRoundTrip<IFunction>(curve), XmlRoundTrip<IFunction>(curve)})
    {
        const auto* const conditional = dynamic_cast<const CFunctionsIf*>(read.get());
        ASSERT_NE(conditional, nullptr);
        EXPECT_TRUE(conditional->IsOwned());
        EXPECT_STREQ(conditional->GetIfTrue()->GetTypeId(), FunctionsIfSquare::kClassId);
        // The condition is x itself: -2 gives 4, 0 gives the constant -1, and 3 gives 9.
        for (const double x : {-2.0, 0.0, 3.0})
            EXPECT_EQ(read->Evaluate(x), curve.Evaluate(x)) << x;
    }

    const CConstantsIf constant(new CConstant(0.0), new CConstant(1.0), new CConstant(2.0), true);
    for (const auto& read :
         {BinaryRoundTrip<IConstant>(constant), XmlRoundTrip<IConstant>(constant)})
    {
        // Casting a null pointer gives null, so this one check covers a failed read as well as an
        // object of the wrong class.
        ASSERT_NE(dynamic_cast<const CConstantsIf*>(read.get()), nullptr);
        // The condition is 0, so the third constant is chosen.
        EXPECT_EQ(read->GetValue(), 2.0);
    }

    const CBinaryFunctionsIf surface(new FunctionsIfDifference, new FunctionsIfProduct,
                                     new FunctionsIfAverage, true);
    for (const auto& read :
         {BinaryRoundTrip<IBinaryFunction>(surface), XmlRoundTrip<IBinaryFunction>(surface)})
    {
        ASSERT_NE(dynamic_cast<const CBinaryFunctionsIf*>(read.get()), nullptr);
        EXPECT_EQ(read->Evaluate(3.0, 2.0), 6.0);
        // The difference is 0, so the Average operand gives 2. The product would have been 4.
        EXPECT_EQ(read->Evaluate(2.0, 2.0), 2.0);
    }
}

// A null operand still gets an entry of its own in the record. Reading that entry into a
// conditional keeps the operand it has, so a complete stream can be read successfully without
// putting a null in its place.
TEST(FunctionsIfTest, NullOperandIsWrittenAndItsNullRecordKeepsTheOperand)
{
    const CFunctionsIf withNull(new FunctionsIfIdentity, new FunctionsIfSquare, nullptr, true);
    CMemDataObject record;
    ASSERT_TRUE(withNull.Serialize(record));
    // The record of a null operand reads as null into a slot that held an object.
    IFunction* slot = FunctionsIfIdentity::GetInstance();
    // The reader gets the address of the pointer and can therefore set it to null. The pointer
    // owns nothing, so overwriting it loses no object.
    Mirren::Serialization::TRuntimeDeSerializer<IFunction> reader(&slot);
    EXPECT_TRUE(record.ReadObject("func3", reader));
    EXPECT_EQ(slot, nullptr);

    SProbeCounters counters;
    // This pointer serves the address comparison below; the conditional owns the probe from the
    // next statement on.
    auto* const ifFalse = new CProbeCurve(kIfFalseValue, counters);
    CFunctionsIf owning(new FunctionsIfNegate, new FunctionsIfNegate, ifFalse, true);
    EXPECT_TRUE(owning.DeSerialize(record));
    // The conditional already owned this operand, so it keeps the very same object and needs no
    // clone.
    EXPECT_EQ(owning.GetIfFalse(), ifFalse);
    EXPECT_STREQ(owning.GetIfTrue()->GetTypeId(), FunctionsIfSquare::kClassId);
    // The condition Negate was replaced by Identity and the true branch by Square, so x = 3 gives
    // 9. At x = 0 the kept probe answers with 20 + 0.
    EXPECT_EQ(owning.Evaluate(3.0), 9.0);
    EXPECT_EQ(owning.Evaluate(0.0), kIfFalseValue);
    // Read while the conditional is still alive, so a deletion counted here would mean that
    // reading had dropped the probe.
    EXPECT_EQ(counters.deletions, 0);
}

// Writes "func1" and "func3" as records of the given objects, and no "func2".
template<class T>
[[nodiscard]] bool WriteWithoutIfTrue(IWriteDataStream& stream, const T& condition,
                                      const T& ifFalse)
{
    // Callers name the interface as T, because the two operands may be of different classes and T
    // could not be deduced from them. Both writes are carried out before their results are
    // combined, so a failure of the first does not skip the second.
    const bool wroteCondition =
        stream.WriteObject("func1", Mirren::Serialization::CTypeSerializer(&condition));
    const bool wroteIfFalse =
        stream.WriteObject("func3", Mirren::Serialization::CTypeSerializer(&ifFalse));
    return wroteCondition && wroteIfFalse;
}

// Repeats one situation for all three forms: the condition and the false operand are stored, the
// true operand is not. The read returns false, but the absent operand is replaced by a new default
// that the object owns.
TEST(FunctionsIfTest, CompleteStreamPutsADefaultOperandInPlaceOfAMissingOne)
{
    SProbeCounters counters;
    {
        CMemDataObject record;
        ASSERT_TRUE(WriteWithoutIfTrue<IConstant>(record, CConstant(1.0), CConstant(2.0)));
        // The probe sits in the slot that the record leaves out, so its counter shows what happens
        // to an owned operand when a default replaces it.
        CConstantsIf constant(new CConstant(0.0), new CProbeConstant(5.0, counters),
                              new CConstant(0.0), true);
        EXPECT_FALSE(constant.DeSerialize(record));
        ASSERT_NE(constant.GetIfTrue(), nullptr);
        EXPECT_STREQ(constant.GetIfTrue()->GetTypeId(), CConstant::kClassId);
        // The condition that was read is 1, so the value comes from the default true operand,
        // which is 0. The former probe would have given 5 and the false operand 2.
        EXPECT_EQ(constant.GetValue(), 0.0);
        // The replaced probe was deleted exactly once, during the read, as the conditional itself
        // still exists here.
        EXPECT_EQ(counters.deletions, 1);
    }
    {
        CMemDataObject record;
        ASSERT_TRUE(
            WriteWithoutIfTrue<IFunction>(record, CConstantFunction(1.0), FunctionsIfNegate()));
        // Made by the factory, this object starts out with shared operands. Reading has to turn it
        // into an owner without handing it the shared Identity.
        const std::unique_ptr<IFunction> curve = CreateById<IFunction>(CFunctionsIf::kClassId);
        const auto* const conditional = dynamic_cast<const CFunctionsIf*>(curve.get());
        ASSERT_NE(conditional, nullptr);
        EXPECT_FALSE(curve->DeSerialize(record));
        EXPECT_TRUE(conditional->IsOwned());
        EXPECT_STREQ(conditional->GetIfTrue()->GetTypeId(), FunctionsIfIdentity::kClassId);
        EXPECT_NE(conditional->GetIfTrue(), FunctionsIfIdentity::GetInstance());
        // The condition is the constant 1, so the default Identity returns 4; the false operand
        // would have returned -4.
        EXPECT_EQ(curve->Evaluate(4.0), 4.0);
    }
    {
        CMemDataObject record;
        ASSERT_TRUE(WriteWithoutIfTrue<IBinaryFunction>(record, FunctionsIfProduct(),
                                                        FunctionsIfDifference()));
        const std::unique_ptr<IBinaryFunction> surface =
            CreateById<IBinaryFunction>(CBinaryFunctionsIf::kClassId);
        const auto* const conditional = dynamic_cast<const CBinaryFunctionsIf*>(surface.get());
        ASSERT_NE(conditional, nullptr);
        EXPECT_FALSE(surface->DeSerialize(record));
        EXPECT_STREQ(conditional->GetIfTrue()->GetTypeId(), FunctionsIfAverage::kClassId);
        EXPECT_NE(conditional->GetIfTrue(), FunctionsIfAverage::GetInstance());
        // The condition 1 * 2 = 2 is true, so the default Average gives 1.5.
        EXPECT_EQ(surface->Evaluate(1.0, 2.0), 1.5);
        // The condition 0 * 2 = 0 is false, so the stored Difference gives 0 - 2 = -2.
        EXPECT_EQ(surface->Evaluate(0.0, 2.0), -2.0);
    }
    EXPECT_EQ(FunctionsIfIdentity::GetInstance()->Evaluate(4.0), 4.0);
    EXPECT_EQ(FunctionsIfAverage::GetInstance()->Evaluate(1.0, 2.0), 1.5);
}

// The record holds just a new condition. The two operands it does not mention keep their function,
// but become clones, because the object owns all three after the read.
TEST(FunctionsIfTest, IncrementalStreamChangesCopiesNeverTheSharedInstances)
{
    CMemDataObject record;
    ASSERT_TRUE(WriteHandRecord(record, "func1", CConstantFunction::kClassId,
                                [](IWriteDataStream& content)
                                { return content.WriteDouble("value", 0.0); }));
    {
        const std::unique_ptr<IFunction> curve = CreateById<IFunction>(CFunctionsIf::kClassId);
        const auto* const conditional = dynamic_cast<const CFunctionsIf*>(curve.get());
        ASSERT_NE(conditional, nullptr);
        CIncrementalView view(record);
        EXPECT_TRUE(curve->DeSerialize(view));
        EXPECT_TRUE(conditional->IsOwned());
        EXPECT_NE(conditional->GetIfTrue(), FunctionsIfIdentity::GetInstance());
        EXPECT_NE(conditional->GetIfFalse(), FunctionsIfIdentity::GetInstance());
        EXPECT_STREQ(conditional->GetCondition()->GetTypeId(), CConstantFunction::kClassId);
        // The condition is now the constant 0, so the false operand, a clone of Identity, returns
        // 3.
        EXPECT_EQ(curve->Evaluate(3.0), 3.0);
    }
    EXPECT_EQ(FunctionsIfIdentity::GetInstance()->Evaluate(3.0), 3.0);
}

// A factory-made object that reads null records from a complete stream keeps its operands but
// becomes their owner: it takes clones, so it never deletes the shared instances.
TEST(FunctionsIfTest, NullRecordsIntoAFactoryMadeObjectKeepClonesOfTheSharedOperands)
{
    // Constants and surfaces use the same three entry names, and a null record carries no operand
    // of either kind, so one record serves both reads below.
    CMemDataObject record;
    ASSERT_TRUE(WriteNullRecord(record, "func1"));
    ASSERT_TRUE(WriteNullRecord(record, "func2"));
    ASSERT_TRUE(WriteNullRecord(record, "func3"));
    {
        const std::unique_ptr<IBinaryFunction> surface =
            CreateById<IBinaryFunction>(CBinaryFunctionsIf::kClassId);
        const auto* const conditional = dynamic_cast<const CBinaryFunctionsIf*>(surface.get());
        ASSERT_NE(conditional, nullptr);
        // Null records count as present entries, so the read from a complete stream succeeds.
        EXPECT_TRUE(surface->DeSerialize(record));
        EXPECT_TRUE(conditional->IsOwned());
        EXPECT_NE(conditional->GetCondition(), FunctionsIfAverage::GetInstance());
        EXPECT_EQ(surface->Evaluate(1.0, 2.0), 1.5);

        const std::unique_ptr<IConstant> constant = CreateById<IConstant>(CConstantsIf::kClassId);
        EXPECT_TRUE(constant->DeSerialize(record));
        EXPECT_EQ(constant->GetValue(), 0.0);
    }
    EXPECT_EQ(FunctionsIfAverage::GetInstance()->Evaluate(1.0, 2.0), 1.5);
    // A conditional created after the others were destroyed starts from the shared constants
    // again. Its zero shows that they were neither changed nor deleted.
    const std::unique_ptr<IConstant> another = CreateById<IConstant>(CConstantsIf::kClassId);
    EXPECT_EQ(another->GetValue(), 0.0);
}

} // namespace
