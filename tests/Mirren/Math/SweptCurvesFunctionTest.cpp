// The curve history: ring sizes, look-back interpolation between stored curves, ownership of the
// curves it keeps, stored round trips and the refusal of stored rings that do not fit together.
#include "Mirren/Math/SweptCurvesFunction.h"

#include "Mirren/Math/ConstantFunction.h"
#include "Mirren/Math/FunctionsLibrary.h"
#include "Mirren/Math/LibraryFunction.h"
#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "MemberRecords.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Math::CConstantFunction;
using Mirren::Math::CSweptCurvesFunction;
using Mirren::Math::IBinaryFunction;
using Mirren::Math::IFunction;
using Mirren::Math::TFunction;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::WriteHandRecord;
using Mirren::Math::Testing::WriteNullRecord;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::CTypeSerializer;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;

namespace SweptCurvesFunctionLibrary = Mirren::Math::FunctionsLibrary;

// Used where a value comes out of interpolation. Values taken straight from one stored curve are
// compared exactly.
constexpr double kSweptCurvesFunctionTolerance = 1e-12;
const double kYs[] = {-2.0, -0.5, 0.0, 0.75, 3.0};

// The function-local static is built on first use and lives until the program ends, so the tests
// can hand out its address freely.
const IFunction& SweptCurvesFunctionIdentity()
{
    static const TFunction<&SweptCurvesFunctionLibrary::Identity> identity;
    return identity;
}

const IFunction& SweptCurvesFunctionSquare()
{
    static const TFunction<&SweptCurvesFunctionLibrary::Square> square;
    return square;
}

// Empty means more than no points: the ring has no slots and the default curve is the zero one. A
// leftover square default, for instance, would give 4.0 at y = -2.0.
void ExpectEmpty(const CSweptCurvesFunction& swept)
{
    EXPECT_EQ(swept.GetCapacity(), 0);
    EXPECT_EQ(swept.GetPointsCount(), 0);
    for (const double y : kYs)
    {
        EXPECT_EQ(swept.Evaluate(0.0, y), 0.0);
        EXPECT_EQ(swept.Evaluate(-0.5, y), 0.0);
    }
}

// The mask is the slot count minus one, which works as a bit mask because the count is a power of
// two. A request of 5 gives 8 slots and mask 7, 8 stays at 8, and requests of 0 and 1 are raised
// to the smallest ring of 2.
TEST(SweptCurvesFunctionTest, SetCapacityRoundsToAPowerOfTwoAndReturnsTheMask)
{
    const struct
    {
        int32_t requested;
        int32_t mask;
    } kCases[] = {{0, 1}, {1, 1}, {2, 1}, {5, 7}, {8, 7}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        CSweptCurvesFunction swept;
        EXPECT_EQ(swept.SetCapacity(c.requested), c.mask);
        EXPECT_EQ(swept.GetCapacity(), c.mask + 1);
    }
}

// SetCapacity has to come before the first AddCurve. Without slots the curve is refused, and the
// refusal leaves the history as it was.
TEST(SweptCurvesFunctionTest, ANewHistoryGivesTheZeroDefaultCurveAndRefusesCurves)
{
    CSweptCurvesFunction swept;
    EXPECT_FALSE(swept.AddCurve(0.0, &SweptCurvesFunctionIdentity()));
    ExpectEmpty(swept);
}

// The first argument of Evaluate is an offset from the time of the latest curve, here 1.0. At
// -0.25 the time is 0.75, so the square counts for 0.75 and the identity for 0.25: y = 3 gives
// 6.75 + 0.75 = 7.5.
TEST(SweptCurvesFunctionTest, InterpolatesBetweenTheCurvesAroundTheLookBackTime)
{
    CSweptCurvesFunction swept;
    swept.SetCapacity(2);
    swept.SetDefaultCurve(&SweptCurvesFunctionIdentity());
    ASSERT_TRUE(swept.AddCurve(0.0, &SweptCurvesFunctionIdentity()));
    ASSERT_TRUE(swept.AddCurve(1.0, &SweptCurvesFunctionSquare()));
    for (const double y : kYs)
    {
        SCOPED_TRACE(y);
        EXPECT_NEAR(swept.Evaluate(-0.25, y), 0.75 * y * y + 0.25 * y,
                    kSweptCurvesFunctionTolerance);
        EXPECT_NEAR(swept.Evaluate(-1.0, y), y, kSweptCurvesFunctionTolerance);
        // Offsets of zero and above both give the latest curve, with no extrapolation past it.
        EXPECT_EQ(swept.Evaluate(0.0, y), y * y);
        EXPECT_EQ(swept.Evaluate(2.0, y), y * y);
        // Before the oldest curve the default curve answers.
        EXPECT_EQ(swept.Evaluate(-1.5, y), y);
    }
}

// The given curve is destroyed at the end of the inner block, so the values read afterwards must
// come from copies held by the history.
TEST(SweptCurvesFunctionTest, KeepsClonesAndRefusesNullOrEarlierCurves)
{
    CSweptCurvesFunction swept;
    swept.SetCapacity(2);
    {
        const auto given = std::make_unique<CConstantFunction>(4.0);
        ASSERT_TRUE(swept.AddCurve(0.0, given.get()));
        swept.SetDefaultCurve(given.get());
    }
    EXPECT_EQ(swept.Evaluate(0.0, 1.0), 4.0);
    // The one stored curve is at time 0.0, so an offset of -1.0 lies before it and the copied
    // default answers.
    EXPECT_EQ(swept.Evaluate(-1.0, 1.0), 4.0);

    EXPECT_FALSE(swept.AddCurve(1.0, nullptr));
    // Times must strictly increase: a second curve at 0.0 is refused just like one at -1.0.
    EXPECT_FALSE(swept.AddCurve(0.0, &SweptCurvesFunctionIdentity()));
    EXPECT_FALSE(swept.AddCurve(-1.0, &SweptCurvesFunctionIdentity()));
    // A null default is ignored and the former one stays, as the 4.0 at offset -1.0 shows below.
    swept.SetDefaultCurve(nullptr);
    EXPECT_EQ(swept.GetPointsCount(), 1);
    EXPECT_EQ(swept.Evaluate(0.0, 1.0), 4.0);
    EXPECT_EQ(swept.Evaluate(-1.0, 1.0), 4.0);
}

// Seven curves go into four slots, with value 10 * i at time i, so those for times 3 to 6 remain,
// with values 30 to 60.
TEST(SweptCurvesFunctionTest, AFullRingReplacesItsOldestCurves)
{
    CSweptCurvesFunction swept;
    swept.SetCapacity(4);
    for (int i = 0; i < 4 + 3; ++i)
    {
        const CConstantFunction curve(10.0 * i);
        ASSERT_TRUE(swept.AddCurve(i, &curve));
    }
    EXPECT_EQ(swept.GetPointsCount(), 4);
    EXPECT_EQ(swept.Evaluate(0.0, 0.0), 60.0);
    // 6 - 1.5 is time 4.5, halfway between 40 and 50. The last check asks for time 2.5, which is
    // older than the oldest curve kept, and gets the zero default although a curve was once stored
    // there.
    EXPECT_NEAR(swept.Evaluate(-1.5, 0.0), 45.0, kSweptCurvesFunctionTolerance);
    EXPECT_NEAR(swept.Evaluate(-3.0, 0.0), 30.0, kSweptCurvesFunctionTolerance);
    EXPECT_EQ(swept.Evaluate(-3.5, 0.0), 0.0);
}

// A history whose ring has wrapped, holds curves of several classes and a default curve that
// is not the zero one.
std::unique_ptr<CSweptCurvesFunction> MakeWrappedHistory()
{
    // Five curves enter four slots at times 0.0, 0.4, 0.8, 1.2 and 1.6. The last one takes slot 0
    // from the first, so the oldest curve left is the flat one in slot 1, at time 0.4. A later
    // test relies on what that slot holds.
    auto swept = std::make_unique<CSweptCurvesFunction>();
    swept->SetCapacity(4);
    swept->SetDuration(2.0);
    swept->SetDefaultCurve(&SweptCurvesFunctionSquare());
    const CConstantFunction flat(-1.5);
    const IFunction* const kCurves[] = {&SweptCurvesFunctionIdentity(), &flat,
                                        &SweptCurvesFunctionSquare(), &flat,
                                        &SweptCurvesFunctionIdentity()};
    double time = 0.0;
    for (const IFunction* const curve : kCurves)
    {
        EXPECT_TRUE(swept->AddCurve(time, curve));
        time += 0.4;
    }
    return swept;
}

void ExpectSameHistory(const CSweptCurvesFunction& expected, const IBinaryFunction* actual)
{
    // The cast gives null both for a null pointer and for another class, so a failed round trip is
    // reported here. The assertion leaves this helper only, and the calling test goes on.
    const auto* const read = dynamic_cast<const CSweptCurvesFunction*>(actual);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCapacity(), expected.GetCapacity());
    EXPECT_EQ(read->GetPointsCount(), expected.GetPointsCount());
    EXPECT_EQ(read->GetPointsPerSecond(), expected.GetPointsPerSecond());
    EXPECT_EQ(read->GetDuration(), expected.GetDuration());
    // The offsets run from past the latest curve to well before the oldest, which lies at -1.2 in
    // the wrapped history, so the default curve is compared too. Equality is exact because both
    // sides should hold the same curves and times.
    for (double x = 0.5; x > -2.5; x -= 0.05)
    {
        for (const double y : kYs)
            EXPECT_EQ(read->Evaluate(x, y), expected.Evaluate(x, y)) << "at " << x << ", " << y;
    }
}

// The original is destroyed before the comparison, so a clone that shared its curves would read
// freed memory. The reference is a second history built by the same steps.
TEST(SweptCurvesFunctionTest, ACloneOwnsCopiesOfEveryCurve)
{
    auto swept = MakeWrappedHistory();
    const auto reference = MakeWrappedHistory();
    const std::unique_ptr<IBinaryFunction> clone(swept->Clone());
    swept.reset();
    EXPECT_STREQ(clone->GetTypeId(), CSweptCurvesFunction::kClassId);
    ExpectSameHistory(*reference, clone.get());
}

TEST(SweptCurvesFunctionTest, RoundTripsThroughABinaryImageAndXml)
{
    const auto wrapped = MakeWrappedHistory();
    // Empty slots are stored as null records and come back empty.
    CSweptCurvesFunction partlyFilled;
    // Two curves in eight slots leave six of them empty. Together with the wrapped and the never
    // sized history this covers a full, a partly filled and a missing ring.
    partlyFilled.SetCapacity(8);
    EXPECT_TRUE(partlyFilled.AddCurve(1.0, &SweptCurvesFunctionSquare()));
    EXPECT_TRUE(partlyFilled.AddCurve(1.5, &SweptCurvesFunctionIdentity()));
    const CSweptCurvesFunction neverSized;
    const CSweptCurvesFunction* const kHistories[] = {wrapped.get(), &partlyFilled, &neverSized};
    for (const CSweptCurvesFunction* const history : kHistories)
    {
        SCOPED_TRACE(history->GetCapacity());
        // The object read back is a temporary that lives until the end of the whole statement, so
        // the raw pointer stays valid during the comparison.
        ExpectSameHistory(*history, BinaryRoundTrip<IBinaryFunction>(*history).get());
        ExpectSameHistory(*history, XmlRoundTrip<IBinaryFunction>(*history).get());
    }
}

// One stored slot: a curve, a null record, or a record of a class nobody registered.
enum class Slot
{
    Curve,
    Null,
    UnknownClass
};

// It has the form of an id, so the record can be written like one of a real class.
constexpr char kSweptCurvesFunctionUnknownClassId[] = "{00000000-0000-0000-0000-000000000001}";

// The defaults form a ring that fits together: four slots, mask 3, and three samples ending at
// slot 2, at times 0.0, 0.1 and 0.2. Slot 3 is unused. The tests change one aspect at a time.
// valueCount is kept apart from slots.size() so that a record can claim a number of curves it does
// not hold.
struct SStoredCurves
{
    int32_t valueCount = 4;
    std::vector<Slot> slots = {Slot::Curve, Slot::Curve, Slot::Curve, Slot::Null};
    std::vector<double> times = {0.0, 0.1, 0.2, 0.0};
    int32_t currentIndex = 2;
    int32_t mask = 3;
    int32_t pointsCount = 3;
    Slot defaultCurve = Slot::Curve;
};

// The same three forms serve for the ring slots and for the default curve. The unknown class
// leaves the switch and gets a hand-made record with some content.
bool WriteSlot(IWriteDataStream& stream, const char* name, Slot slot)
{
    switch (slot)
    {
    case Slot::Curve:
        return stream.WriteObject(name, CTypeSerializer(&SweptCurvesFunctionIdentity()));
    case Slot::Null:
        return WriteNullRecord(stream, name);
    case Slot::UnknownClass:
        break;
    }
    return WriteHandRecord(stream, name, kSweptCurvesFunctionUnknownClassId,
                           [](IWriteDataStream& content)
                           { return content.WriteDouble("value", 1.0); });
}

// Builds the record field by field instead of through the class, so that it can hold combinations
// the class itself would not produce.
void WriteStoredCurves(IWriteDataStream& stream, const SStoredCurves& stored)
{
    const CWriteFunction curves(
        [&](IWriteDataStream& nested)
        {
            // The write stands to the left of && in the loop, so the remaining slots are still
            // written after one has failed, and the result remembers the failure.
            bool isComplete = nested.WriteInt32("valueCount", stored.valueCount);
            for (size_t i = 0; i < stored.slots.size(); ++i)
                isComplete = WriteSlot(nested, ("value" + std::to_string(i)).c_str(),
                                       stored.slots[i]) && isComplete;
            return isComplete;
        });
    const CWriteFunction times(
        [&](IWriteDataStream& nested)
        {
            bool isComplete =
                nested.WriteInt32("timeCount", static_cast<int32_t>(stored.times.size()));
            // Unlike the curve count, the time count follows the size of the vector, so times and
            // their count agree in these records.
            for (size_t i = 0; i < stored.times.size(); ++i)
                isComplete = nested.WriteDouble(("time" + std::to_string(i)).c_str(),
                                                stored.times[i]) && isComplete;
            return isComplete;
        });
    ASSERT_TRUE(stream.WriteInt32("version", 1));
    ASSERT_TRUE(stream.WriteObject("values", curves));
    ASSERT_TRUE(stream.WriteObject("times", times));
    ASSERT_TRUE(stream.WriteInt32("currentIndex", stored.currentIndex));
    ASSERT_TRUE(stream.WriteInt32("mask", stored.mask));
    ASSERT_TRUE(stream.WriteInt32("pointsCount", stored.pointsCount));
    ASSERT_TRUE(stream.WriteDouble("duration", 0.0));
    ASSERT_TRUE(stream.WriteDouble("pointsPerSecond", 10.0));
    ASSERT_TRUE(WriteSlot(stream, "defaultValue", stored.defaultCurve));
}

// Shows that the default record is accepted, so that the refusals in the later tests can be put
// down to the one thing they change.
TEST(SweptCurvesFunctionTest, AWellFormedHandWrittenRingReads)
{
    CMemDataObject record;
    WriteStoredCurves(record, SStoredCurves{});
    CSweptCurvesFunction swept;
    ASSERT_TRUE(swept.DeSerialize(record));
    EXPECT_EQ(swept.GetPointsCount(), 3);
    // 0.2 - 0.05 is time 0.15, between two identity curves, and gives 2.0. The offset -1.0 lies
    // before the first sample, where the stored default, also the identity, answers.
    EXPECT_EQ(swept.Evaluate(-0.05, 2.0), 2.0);
    EXPECT_EQ(swept.Evaluate(-1.0, 2.0), 2.0);
}

// Slot indices run from 0 to 3, so a latest slot of 4 is out of range, as are 5 samples in 4
// slots. The swapped times put 0.3 before 0.2. Counts of -1 and 1073741824 are refused although
// four slots follow them in the record.
TEST(SweptCurvesFunctionTest, AStoredRingThatDoesNotFitTogetherLeavesTheObjectEmpty)
{
    const struct
    {
        const char* what;
        std::function<void(SStoredCurves&)> spoil;
    } kCases[] = {
        {"mask 3 with two curves",
         [](SStoredCurves& s)
         {
             // The count and the slots shrink together, so the curve list agrees with itself and
             // the conflict lies with the mask, which still asks for four slots.
             s.valueCount = 2;
             s.slots.resize(2);
         }},
        {"latest slot past the ring", [](SStoredCurves& s) { s.currentIndex = 4; }},
        {"more samples than slots", [](SStoredCurves& s) { s.pointsCount = 5; }},
        {"times out of order", [](SStoredCurves& s) { s.times = {0.0, 0.3, 0.2, 0.0}; }},
        {"curve count beyond the cap", [](SStoredCurves& s) { s.valueCount = 1 << 30; }},
        {"negative curve count", [](SStoredCurves& s) { s.valueCount = -1; }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        // A new record for each case keeps one change from leaking into the next.
        SStoredCurves stored;
        c.spoil(stored);
        CMemDataObject record;
        WriteStoredCurves(record, stored);

        // The target starts out filled, so the check also proves that a refused read drops the old
        // curves and the old default instead of keeping half of each state.
        auto fromComplete = MakeWrappedHistory();
        EXPECT_FALSE(fromComplete->DeSerialize(record));
        ExpectEmpty(*fromComplete);
        // The time 10.0 is later than anything the history held, so the refusal comes from the
        // ring having no slots left.
        EXPECT_FALSE(fromComplete->AddCurve(10.0, &SweptCurvesFunctionIdentity()));

        auto fromIncremental = MakeWrappedHistory();
        CIncrementalView incremental(record);
        EXPECT_FALSE(fromIncremental->DeSerialize(incremental));
        ExpectEmpty(*fromIncremental);
    }
}

TEST(SweptCurvesFunctionTest, ASampleLeftWithoutACurveLeavesTheObjectEmpty)
{
    // A null record keeps the curve that the slot holds, so only an empty slot stays empty.
    SStoredCurves stored;
    // Slot 1 lies inside the three samples in use, unlike slot 3, whose null record is harmless.
    stored.slots[1] = Slot::Null;
    CMemDataObject record;
    WriteStoredCurves(record, stored);

    CSweptCurvesFunction fromComplete;
    EXPECT_FALSE(fromComplete.DeSerialize(record));
    ExpectEmpty(fromComplete);

    CSweptCurvesFunction fromIncremental;
    CIncrementalView incremental(record);
    EXPECT_FALSE(fromIncremental.DeSerialize(incremental));
    ExpectEmpty(fromIncremental);

    // The same record succeeds on a filled history, so the result of a read depends on what the
    // target held before.
    auto filled = MakeWrappedHistory();
    EXPECT_TRUE(filled->DeSerialize(record));
    EXPECT_EQ(filled->GetPointsCount(), 3);
    // Slot 1 kept the flat curve at -1.5 that the history held there.
    EXPECT_EQ(filled->Evaluate(-0.1, 2.0), -1.5);
}

// The target holds a curve in slot 0, yet the read fails: a record of an unknown class is not
// treated like a null record, which would have left that curve in place.
TEST(SweptCurvesFunctionTest, ACurveOfAnUnknownClassFailsACompleteRead)
{
    SStoredCurves stored;
    stored.slots[0] = Slot::UnknownClass;
    CMemDataObject record;
    WriteStoredCurves(record, stored);
    auto swept = MakeWrappedHistory();
    EXPECT_FALSE(swept->DeSerialize(record));
    ExpectEmpty(*swept);
}

// A bad default curve is milder than a bad ring. The complete read reports failure but still loads
// the three samples.
TEST(SweptCurvesFunctionTest, AnUnreadableDefaultCurveBecomesTheZeroCurveOnACompleteRead)
{
    const Slot kDefaults[] = {Slot::Null, Slot::UnknownClass};
    for (const Slot defaultCurve : kDefaults)
    {
        SCOPED_TRACE(static_cast<int>(defaultCurve));
        SStoredCurves stored;
        stored.defaultCurve = defaultCurve;
        CMemDataObject record;
        WriteStoredCurves(record, stored);

        auto fromComplete = MakeWrappedHistory();
        EXPECT_FALSE(fromComplete->DeSerialize(record));
        EXPECT_EQ(fromComplete->GetPointsCount(), 3);
        // The offset lies before the oldest sample, so the default answers. The square that the
        // history had before would give 4.0 here.
        EXPECT_EQ(fromComplete->Evaluate(-1.0, 2.0), 0.0);

        // An incremental stream keeps the default curve it could not replace.
        auto fromIncremental = MakeWrappedHistory();
        CIncrementalView incremental(record);
        EXPECT_TRUE(fromIncremental->DeSerialize(incremental));
        EXPECT_EQ(fromIncremental->GetPointsCount(), 3);
        // 4.0 is the square of 2.0, from the default set by MakeWrappedHistory, while the ring
        // around it comes from the record.
        EXPECT_EQ(fromIncremental->Evaluate(-1.0, 2.0), 4.0);
    }
}

} // namespace
