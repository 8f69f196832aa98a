// The wave shaping curves: the identity default, the hard clip and the rounded knee against
// their lines, swapped breakpoints, stored forms read back to the same values, the two-sided
// curve and its read that reports a lost side, and creation by class id.
#include "Mirren/Audio/DSP/Functions/AsymWaveShapingFunction.h"
#include "Mirren/Audio/DSP/Functions/WaveShapingFunction.h"
#include "Mirren/Math/BinaryFunction.h"
#include "Mirren/Runtime/ObjectFactory.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "tests/Mirren/Math/FunctionRecords.h"
#include "tests/Mirren/Math/MemberRecords.h"
#include "tests/Support/RegisteredClasses.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction;
using Mirren::Audio::DSP::Functions::CWaveShapingFunction;
using Mirren::Math::IFunction;
using Mirren::Serialization::CMemDataObject;

// Covers both signs, zero, points beyond -1 and 1, and points at and around 0.5 and 0.75, where
// several curves below change slope.
const double kProbes[] = {-2.0, -0.3, 0.0, 0.1, 0.25, 0.5, 0.6, 0.74, 0.75, 0.8, 0.95, 1.0, 3.0};

// The comparison is exact, so the default curves must return their input without rounding, also
// for -2.0 and 3.0.
TEST(WaveShapingFunctionTest, DefaultIsTheIdentity)
{
    const CWaveShapingFunction curve;
    for (const double x : kProbes)
        EXPECT_EQ(curve.Evaluate(x), x) << x;
    const CAsymWaveShapingFunction asym;
    for (const double x : kProbes)
        EXPECT_EQ(asym.Evaluate(x), x) << x;
}

TEST(WaveShapingFunctionTest, HardClipWithoutKnee)
{
    CWaveShapingFunction curve;
    // The arguments begin with the lower breakpoint (0, 0) and the upper one (0.75, 1), followed
    // by the knee amount, here none. The middle line has slope 1 / 0.75 = 4/3. The upper line runs
    // from (0.75, 1) to (1, 1) and is flat.
    curve.SetCurve(0.0, 0.0, 0.75, 1.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(curve.GetUpRatio(), 0.0);
    EXPECT_EQ(curve.GetUpKnee(), 0.0);
    // 0.3 · 4/3 = 0.4. The slope 4/3 is rounded in binary, hence the tolerant comparison, while
    // the values on the flat part are compared exactly.
    EXPECT_DOUBLE_EQ(curve.Evaluate(0.3), 0.4);
    EXPECT_DOUBLE_EQ(curve.Evaluate(0.6), 0.8);
    EXPECT_EQ(curve.Evaluate(0.75), 1.0);
    EXPECT_EQ(curve.Evaluate(0.9), 1.0);
    // The flat line goes on past x = 1, so larger input stays at 1.
    EXPECT_EQ(curve.Evaluate(5.0), 1.0);
}

// The knee case: slopes 16/15 and 0.8 joined over 0.5 .. 1.0; at its ends the parabola meets
// both lines, inside it lies between them.
TEST(WaveShapingFunctionTest, RoundedKneeMeetsBothLines)
{
    CWaveShapingFunction curve;
    curve.SetCurve(0.0, 0.0, 0.75, 0.8, 1.0, 1.0, 1.0);
    // 0.8 / 0.75 = 16/15 for the middle line and (1 - 0.8) / (1 - 0.75) = 0.8 for the upper one.
    // The knee reaches 0.25 to each side of the breakpoint at 0.75.
    EXPECT_DOUBLE_EQ(curve.GetMidRatio(), 16.0 / 15.0);
    EXPECT_DOUBLE_EQ(curve.GetUpRatio(), 0.8);
    EXPECT_DOUBLE_EQ(curve.GetUpKnee(), 0.25);
    EXPECT_EQ(curve.GetDownKnee(), 0.0);
    // The middle line followed back from the breakpoint by the knee's half width. The literal
    // below is the same value, 8/15, as a check on the formula.
    EXPECT_NEAR(curve.Evaluate(0.5), 0.8 - 0.25 * 16.0 / 15.0, 1e-15);
    EXPECT_NEAR(curve.Evaluate(0.5), 0.5333333333333333, 1e-15);
    // The other end of the knee, on the upper line: 0.8 + 0.25 · 0.8 = 1.0.
    EXPECT_NEAR(curve.Evaluate(1.0), 1.0, 1e-15);
    // Below the start of the knee the middle line holds unchanged.
    EXPECT_NEAR(curve.Evaluate(0.25), 0.25 * 16.0 / 15.0, 1e-15);
    // Between the ends it bends below both lines' continuation, and is continuous at the ends.
    EXPECT_LT(curve.Evaluate(0.75), 0.8);
    // A parabola that leaves each line with that line's slope passes 0.8 - 0.25 · (16/15 - 0.8) /
    // 4, about 0.7833, at the breakpoint. The test asks only for a value between the start of the
    // knee and the corner.
    EXPECT_GT(curve.Evaluate(0.75), 0.5333);
    // The two points are 2e-9 apart and the slopes are close to 1, so a continuous curve differs
    // by about 2e-9 here. A jump of more than 1e-8 fails.
    EXPECT_NEAR(curve.Evaluate(0.5 - 1e-9), curve.Evaluate(0.5 + 1e-9), 1e-8);
    EXPECT_NEAR(curve.Evaluate(1.0 - 1e-9), curve.Evaluate(1.0 + 1e-9), 1e-8);
}

TEST(WaveShapingFunctionTest, BreakpointsInTheWrongOrderAreSwapped)
{
    CWaveShapingFunction given;
    // The first point has the larger x. Each y must move together with its x: (0.25, 1.0) becomes
    // the lower breakpoint and (0.75, 0.2) the upper one.
    given.SetCurve(0.75, 0.2, 0.25, 1.0, 0.0, 1.0, 1.0);
    EXPECT_EQ(given.GetXDown(), 0.25);
    EXPECT_EQ(given.GetYDown(), 1.0);
    EXPECT_EQ(given.GetXUp(), 0.75);
    EXPECT_EQ(given.GetYUp(), 0.2);
    // The slopes follow from the swapped points: 1.0 / 0.25 = 4 from the origin, (0.2 - 1.0) / 0.5
    // = -1.6 between them, and (1 - 0.2) / 0.25 = 3.2 up to (1, 1). At 0.5 the middle line gives
    // 1.0 - 1.6 · 0.25 = 0.6.
    EXPECT_EQ(given.GetDownRatio(), 4.0);
    EXPECT_DOUBLE_EQ(given.GetMidRatio(), -1.6);
    EXPECT_DOUBLE_EQ(given.GetUpRatio(), 3.2);
    EXPECT_DOUBLE_EQ(given.Evaluate(0.5), 0.6);
}

TEST(WaveShapingFunctionTest, DriveScalesOnlyBreakpointsOffTheDiagonal)
{
    CWaveShapingFunction curve;
    // The sixth argument is the drive. The lower point has x equal to y and keeps its 0.25, while
    // the upper one moves to 0.75 · 0.5 = 0.375.
    curve.SetCurve(0.25, 0.25, 0.75, 1.0, 0.0, 0.5, 1.0);
    EXPECT_EQ(curve.GetXDown(), 0.25);
    EXPECT_EQ(curve.GetXUp(), 0.375);
}

TEST(WaveShapingFunctionTest, StoredCurvesEvaluateAlike)
{
    CWaveShapingFunction curve;
    curve.SetCurve(0.1, 0.3, 0.6, 0.9, 0.7, 0.8, 1.2);
    CAsymWaveShapingFunction asym;
    // The two sides get different shapes, so a stored form that mixed them up or kept one of them
    // would change the results.
    asym.GetPositive().SetCurve(0.0, 0.0, 0.75, 0.8, 1.0, 1.0, 1.0);
    asym.GetNegative().SetCurve(0.25, 1.0, 0.75, 0.0, 0.3, 0.5, 1.0);
    const IFunction* const originals[] = {&curve, &asym};
    for (const IFunction* original : originals)
    {
        SCOPED_TRACE(original->GetTypeId());
        // The clone is checked by the same comparisons as the stored forms. Clone returns a raw
        // pointer, which the unique_ptr takes over at once.
        const std::unique_ptr<IFunction> copies[] = {
            Mirren::Math::Testing::BinaryRoundTrip<IFunction>(*original),
            Mirren::Math::Testing::XmlRoundTrip<IFunction>(*original),
            std::unique_ptr<IFunction>(original->Clone()),
        };
        for (const auto& copy : copies)
        {
            ASSERT_NE(copy, nullptr);
            EXPECT_STREQ(copy->GetTypeId(), original->GetTypeId());
            for (const double x : kProbes)
                EXPECT_EQ(copy->Evaluate(x), original->Evaluate(x)) << x;
        }
    }
    // Confirms that the chosen sides really differ. With equal sides the loop above could not
    // notice an exchange of the two.
    EXPECT_NE(asym.Evaluate(-0.5), -asym.Evaluate(0.5));

    CMemDataObject record;
    ASSERT_TRUE(curve.Serialize(record));
    // The record holds the derived breakpoints, slopes and knees rather than the arguments of
    // SetCurve, so reading it back needs no recomputation from them.
    EXPECT_EQ(record.GetEntryCount(), 9u);
    for (const char* name :
         {"upKnee", "downKnee", "xUp", "yUp", "upRatio", "midRatio", "xDown", "yDown", "downRatio"})
        EXPECT_TRUE(record.HasEntry(name)) << name;
}

TEST(WaveShapingFunctionTest, MissingEntryFailsTheRead)
{
    CWaveShapingFunction curve;
    curve.SetCurve(0.0, 0.0, 0.75, 1.0, 0.0, 1.0, 1.0);
    CMemDataObject record;
    ASSERT_TRUE(curve.Serialize(record));
    ASSERT_TRUE(record.RemoveEntry("midRatio"));
    CWaveShapingFunction read;
    EXPECT_FALSE(read.DeSerialize(record));
    // 0.0 is the stored slope of the flat upper line: the remaining entries are read although one
    // is gone.
    EXPECT_EQ(read.GetUpRatio(), 0.0);
    // The object started as the default curve, and 1.0 is the identity's slope, not the 4/3 of the
    // curve that was stored.
    EXPECT_EQ(read.GetMidRatio(), 1.0);
}

// Either side missing fails the read; the side that was there is still read.
TEST(WaveShapingFunctionTest, AsymmetricReadReportsALostSide)
{
    CAsymWaveShapingFunction stored;
    // At 0.9 the positive side is clipped to 1.0. The negative side has slope 0.5 up to 0.5 and
    // 1.5 above, which gives 0.85. Both differ from the 0.9 of the identity, so a lost side can be
    // told from one that was read.
    stored.GetPositive().SetCurve(0.0, 0.0, 0.75, 1.0, 0.0, 1.0, 1.0);
    stored.GetNegative().SetCurve(0.0, 0.0, 0.5, 0.25, 0.0, 1.0, 1.0);
    for (const char* lost : {"positiveFunction", "negativeFunction"})
    {
        SCOPED_TRACE(lost);
        CMemDataObject record;
        ASSERT_TRUE(stored.Serialize(record));
        ASSERT_TRUE(record.RemoveEntry(lost));
        CAsymWaveShapingFunction read;
        EXPECT_FALSE(read.DeSerialize(record));
        const bool positiveLost = lost[0] == 'p';
        // A lost side answers as the identity it had before the read, and the side still in the
        // record answers as stored.
        EXPECT_EQ(read.Evaluate(0.9), positiveLost ? 0.9 : 1.0);
        EXPECT_EQ(read.Evaluate(-0.9), positiveLost ? stored.Evaluate(-0.9) : -0.9);
    }
    CMemDataObject complete;
    ASSERT_TRUE(stored.Serialize(complete));
    CAsymWaveShapingFunction read;
    // The counterpart to the loop: with both sides present the same read succeeds.
    EXPECT_TRUE(read.DeSerialize(complete));
}

TEST(WaveShapingFunctionTest, CreatedByClassIdAsItselfAndAsAFunction)
{
    for (const char* classId : {CWaveShapingFunction::kClassId, CAsymWaveShapingFunction::kClassId})
    {
        SCOPED_TRACE(classId);
        const std::unique_ptr<IFunction> created =
            Mirren::Math::Testing::CreateById<IFunction>(classId);
        ASSERT_NE(created, nullptr);
        EXPECT_STREQ(created->GetTypeId(), classId);
        EXPECT_EQ(created->Evaluate(0.3), 0.3);
        // Here the class id also serves as the interface id. The result is an owning void pointer,
        // so it has to be cast back to exactly the class that was asked for.
        void* const asItself = Mirren::Runtime::CreateObject(classId, classId);
        EXPECT_NE(asItself, nullptr);
        EXPECT_EQ(
            Mirren::Runtime::CreateObject(classId, Mirren::Math::IBinaryFunction::kInterfaceId),
            nullptr);
        // This compares addresses, not text. It works because classId was copied from these same
        // constants in the loop header.
        if (classId == CWaveShapingFunction::kClassId)
            delete static_cast<CWaveShapingFunction*>(asItself);
        else
            delete static_cast<CAsymWaveShapingFunction*>(asItself);
    }
}

// The stored-data table names both curves as themselves and as functions.
TEST(WaveShapingFunctionTest, RegistrationsMatchTheTableOfStoredIds)
{
    using Mirren::Testing::RegisteredPair;
    // The first type is the class and the second the interface it is created as. Each curve is
    // checked twice, since it is registered as a function and as itself.
    Mirren::Testing::ExpectIdsInTable<CWaveShapingFunction, IFunction>(
        "Mirren::Audio::DSP::Functions::CWaveShapingFunction");
    Mirren::Testing::ExpectIdsInTable<CWaveShapingFunction, CWaveShapingFunction>(
        "Mirren::Audio::DSP::Functions::CWaveShapingFunction");
    Mirren::Testing::ExpectIdsInTable<CAsymWaveShapingFunction, IFunction>(
        "Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction");
    Mirren::Testing::ExpectIdsInTable<CAsymWaveShapingFunction, CAsymWaveShapingFunction>(
        "Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction");
    // No class name of the table starts with a tab: only the named classes are selected.
    Mirren::Testing::ExpectRegisteredAndCreatable(
        "\t",
        {"Mirren::Audio::DSP::Functions::CWaveShapingFunction",
         "Mirren::Audio::DSP::Functions::CAsymWaveShapingFunction"},
        {RegisteredPair<CWaveShapingFunction, IFunction>(),
         RegisteredPair<CWaveShapingFunction, CWaveShapingFunction>(),
         RegisteredPair<CAsymWaveShapingFunction, IFunction>(),
         RegisteredPair<CAsymWaveShapingFunction, CAsymWaveShapingFunction>()});
}

} // namespace
