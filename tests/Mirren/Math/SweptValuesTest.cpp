// The value history: ring sizes, look-back evaluation, the ordering of samples, wrap-around,
// deep copies, stored round trips and the refusal of stored rings that do not fit together.
#include "Mirren/Math/SweptValues.h"

#include "Mirren/Serialization/MemDataObject.h"

#include "FunctionRecords.h"
#include "tests/Mirren/Serialization/SerializationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Math::CSweptValues;
using Mirren::Math::IFunction;
using Mirren::Math::kMaxSweptCapacity;
using Mirren::Math::Testing::BinaryRoundTrip;
using Mirren::Math::Testing::XmlRoundTrip;
using Mirren::Serialization::CMemDataObject;
using Mirren::Serialization::IReadDataStream;
using Mirren::Serialization::IWriteDataStream;
using Mirren::Serialization::Testing::CIncrementalView;
using Mirren::Serialization::Testing::CWriteFunction;

// Exercises a history that keeps (time, value) samples in a ring and answers for an offset counted
// back from the latest sample. A shared three-sample history feeds many of the tests, a straight
// search over plain pairs checks the interpolation, and a hand-written stored ring, spoilt one way
// per case, drives the load failures. Loads run both as complete reads and through an incremental
// view, because the two treat an absent entry differently. A history needs a capacity, set or
// loaded, before it accepts samples.
constexpr double kSweptValuesNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSweptValuesInfinity = std::numeric_limits<double>::infinity();
constexpr double kSweptValuesTolerance = 1e-12;

// The worked example: three samples a tenth of a second apart.
CSweptValues MakeThreeSamples(double defaultValue)
{
    CSweptValues swept;
    // Sizing comes before the first AddPoint, which refuses samples on an unsized history. Four
    // slots hold the three samples with one to spare, so a test can add a fourth without losing
    // time 0.0.
    swept.SetCapacity(4);
    swept.SetDefaultValue(defaultValue);
    EXPECT_TRUE(swept.AddPoint(0.0, 1.0));
    EXPECT_TRUE(swept.AddPoint(0.1, 2.0));
    EXPECT_TRUE(swept.AddPoint(0.2, 3.0));
    return swept;
}

// The value x seconds before the latest of samples (time, value pairs in time order), by
// straight search: what the guessed search must agree with.
double ReferenceValue(const std::vector<std::pair<double, double>>& samples, double x,
                      double defaultValue)
{
    // Offsets at or after the latest sample clamp to its value. The list must not be empty: back()
    // needs an element, and size() - 1 below would wrap to a huge index.
    if (x >= 0.0)
        return samples.back().second;
    const double target = samples.back().first + x;
    // Walks from the newest pair to the oldest, so the first pair whose older time is not after
    // the target brackets it. With the three samples and x = -0.15 the target is 0.05: the pair
    // 0.1 to 0.2 is passed over, then 0.0 to 0.1 gives 0.05 / 0.1 * (2 - 1) + 1 = 1.5.
    for (size_t i = samples.size() - 1; i > 0; --i)
    {
        const auto& [olderTime, olderValue] = samples[i - 1];
        const auto& [newerTime, newerValue] = samples[i];
        if (target >= olderTime)
            return (target - olderTime) / (newerTime - olderTime) * (newerValue - olderValue) +
                   olderValue;
    }
    return defaultValue;
}

// The state a refused load must leave behind: no slots, no samples and a default value back at 0.
// The callers start from a history whose default is 5.0, so a leftover sample or default would
// show up in Evaluate.
void SweptValuesExpectEmpty(const CSweptValues& swept)
{
    EXPECT_EQ(swept.GetCapacity(), 0);
    EXPECT_EQ(swept.GetPointsCount(), 0);
    EXPECT_EQ(swept.GetDefaultValue(), 0.0);
    EXPECT_EQ(swept.Evaluate(0.0), 0.0);
    EXPECT_EQ(swept.Evaluate(-0.5), 0.0);
}

// Requests round up to a power of two, with 2 as the floor: 5 becomes 8, 9 becomes 16, and -5, 0
// and 1 become 2.
TEST(SweptValuesTest, CapacityIsAPowerOfTwoOfAtLeastTwo)
{
    const struct
    {
        int32_t requested;
        int32_t size;
    } kCases[] = {
        {-5, 2}, {0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 8}, {8, 8}, {9, 16}, {1000, 1024},
        // A size that a caller cannot afford is capped rather than overflowing the rounding.
        {kMaxSweptCapacity, kMaxSweptCapacity},
        {kMaxSweptCapacity + 1, kMaxSweptCapacity},
        {std::numeric_limits<int32_t>::max(), kMaxSweptCapacity},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.requested);
        CSweptValues swept;
        swept.SetCapacity(c.requested);
        EXPECT_EQ(swept.GetCapacity(), c.size);
        EXPECT_EQ(swept.GetPointsCount(), 0);
    }
}

TEST(SweptValuesTest, SetCapacityDropsEverySample)
{
    CSweptValues swept = MakeThreeSamples(-1.0);
    swept.SetCapacity(2);
    EXPECT_EQ(swept.GetPointsCount(), 0);
    EXPECT_EQ(swept.Evaluate(0.0), -1.0);
    // Without samples any time is accepted again, even one earlier than the dropped ones.
    EXPECT_TRUE(swept.AddPoint(-10.0, 5.0));
    EXPECT_EQ(swept.Evaluate(0.0), 5.0);
}

TEST(SweptValuesTest, ReadsTheValueAtATimeOffsetFromTheLatestSample)
{
    const CSweptValues swept = MakeThreeSamples(7.0);
    // Three samples span two intervals in 0.2 seconds, hence 2 / 0.2 = 10 per second.
    EXPECT_DOUBLE_EQ(swept.GetPointsPerSecond(), 10.0);
    // Offsets inside the span interpolate: -0.15 reaches time 0.05, halfway from 1.0 to 2.0.
    // Exactly -0.2 still lands on the oldest sample, while -0.21 falls before it and yields the
    // default 7.0. Non-finite offsets need a defined answer too, and for NaN it is the default.
    const struct
    {
        double x;
        double value;
    } kCases[] = {
        {0.0, 3.0},
        {0.5, 3.0},
        {-0.05, 2.5},
        {-0.1, 2.0},
        {-0.15, 1.5},
        {-0.2, 1.0},
        {-0.21, 7.0},
        {-1.0, 7.0},
        {-1e-20, 3.0}, // too small to move off the latest time
        {-kSweptValuesInfinity, 7.0},
        {kSweptValuesInfinity, 3.0},
        {kSweptValuesNaN, 7.0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(swept.Evaluate(c.x), c.value, kSweptValuesTolerance);
    }
}

TEST(SweptValuesTest, WithoutTwoSamplesOnlyTheLatestOrTheDefaultAnswers)
{
    CSweptValues neverSized;
    neverSized.SetDefaultValue(4.0);
    EXPECT_FALSE(neverSized.AddPoint(0.0, 1.0));
    EXPECT_EQ(neverSized.GetPointsCount(), 0);
    EXPECT_EQ(neverSized.Evaluate(0.0), 4.0);

    CSweptValues oneSample;
    oneSample.SetCapacity(4);
    oneSample.SetDefaultValue(4.0);
    EXPECT_EQ(oneSample.Evaluate(0.0), 4.0);
    ASSERT_TRUE(oneSample.AddPoint(2.0, 9.0));
    EXPECT_EQ(oneSample.Evaluate(0.0), 9.0);
    EXPECT_EQ(oneSample.Evaluate(1.0), 9.0);
    // A lone sample has no older neighbour to interpolate towards, so even a small step back gives
    // the default.
    EXPECT_EQ(oneSample.Evaluate(-0.1), 4.0);
}

TEST(SweptValuesTest, RefusesASampleThatIsNotLaterThanTheLatest)
{
    // Time must grow strictly, so an equal time is refused as well as an earlier one. NaN compares
    // false with any number, which means a check written only as time <= latest would let it in.
    const double kRefusedTimes[] = {0.2, 0.1, -1.0, kSweptValuesNaN, -kSweptValuesInfinity};
    for (const double time : kRefusedTimes)
    {
        SCOPED_TRACE(time);
        CSweptValues swept = MakeThreeSamples(0.0);
        EXPECT_FALSE(swept.AddPoint(time, 100.0));
        EXPECT_EQ(swept.GetPointsCount(), 3);
        EXPECT_DOUBLE_EQ(swept.GetPointsPerSecond(), 10.0);
        EXPECT_EQ(swept.Evaluate(0.0), 3.0);
        EXPECT_NEAR(swept.Evaluate(-0.05), 2.5, kSweptValuesTolerance);
    }
    CSweptValues swept = MakeThreeSamples(0.0);
    EXPECT_TRUE(swept.AddPoint(0.2000001, 4.0));
}

TEST(SweptValuesTest, AFullRingOverwritesItsOldestSamples)
{
    CSweptValues swept;
    swept.SetCapacity(4);
    swept.SetDefaultValue(-1.0);
    // Seven samples go into four slots, so times 3 to 6 with values 30 to 60 remain: three
    // intervals over three seconds.
    for (int i = 0; i < 4 + 3; ++i)
        ASSERT_TRUE(swept.AddPoint(i, 10.0 * i));
    EXPECT_EQ(swept.GetPointsCount(), 4);
    EXPECT_DOUBLE_EQ(swept.GetPointsPerSecond(), 1.0);
    EXPECT_EQ(swept.Evaluate(0.0), 60.0);
    EXPECT_NEAR(swept.Evaluate(-1.5), 45.0, kSweptValuesTolerance);
    EXPECT_NEAR(swept.Evaluate(-3.0), 30.0, kSweptValuesTolerance);
    // Times 0, 1 and 2 were overwritten: before time 3 only the default answers.
    EXPECT_EQ(swept.Evaluate(-3.5), -1.0);
    EXPECT_EQ(swept.Evaluate(-5.0), -1.0);
}

TEST(SweptValuesTest, UnevenSamplesAgreeWithAStraightSearchAcrossTheWrap)
{
    // Gaps far from the average rate make the first guess land several samples off.
    const double kTimes[] = {0.0, 0.01, 0.02, 0.5, 0.51, 2.0, 2.001, 2.002, 3.5, 3.6, 7.0, 7.05};
    constexpr int32_t kCapacity = 8;
    CSweptValues swept;
    swept.SetCapacity(kCapacity);
    swept.SetDefaultValue(-100.0);
    // Mirror of the ring in time order: dropping the front once more than eight are held matches
    // the overwriting of the oldest slot. Of the twelve times, 0.51 to 7.05 remain.
    std::vector<std::pair<double, double>> kept;
    for (const double time : kTimes)
    {
        const double value = std::sin(time * 3.0) * 10.0;
        ASSERT_TRUE(swept.AddPoint(time, value));
        kept.emplace_back(time, value);
        if (kept.size() > static_cast<size_t>(kCapacity))
            kept.erase(kept.begin());
    }
    // The sweep starts on the clamped side above zero and ends beyond the kept span of 7.05 - 0.51
    // = 6.54 seconds, so it also covers the latest value and the default.
    for (double x = 0.2; x > -7.5; x -= 0.0137)
    {
        SCOPED_TRACE(x);
        // Gaps of 0.001 seconds are divisors in the interpolation and magnify the rounding of the
        // target time, so the bound is wider than the 1e-12 used elsewhere.
        EXPECT_NEAR(swept.Evaluate(x), ReferenceValue(kept, x, -100.0), 1e-9);
    }
}

TEST(SweptValuesTest, ACloneIsIndependentOfItsSource)
{
    CSweptValues swept = MakeThreeSamples(7.0);
    swept.SetDuration(2.5);
    const std::unique_ptr<IFunction> clone(swept.Clone());
    // Both changes reach the source after the copy. A clone that shared its slots or its default
    // would now answer 100.0 at offset 0 or 0.0 at -1.0.
    ASSERT_TRUE(swept.AddPoint(0.3, 100.0));
    swept.SetDefaultValue(0.0);
    EXPECT_STREQ(clone->GetTypeId(), CSweptValues::kClassId);
    EXPECT_EQ(clone->Evaluate(0.0), 3.0);
    EXPECT_NEAR(clone->Evaluate(-0.05), 2.5, kSweptValuesTolerance);
    EXPECT_EQ(clone->Evaluate(-1.0), 7.0);
    EXPECT_EQ(dynamic_cast<const CSweptValues&>(*clone).GetDuration(), 2.5);
}

// Compares the getters and then a sweep of offsets with exact equality, so both storage formats
// have to bring doubles back unchanged, text included. The sweep runs from the clamped side to
// well before the oldest sample.
void SweptValuesExpectSameHistory(const CSweptValues& expected, const IFunction* actual)
{
    const auto* const read = dynamic_cast<const CSweptValues*>(actual);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCapacity(), expected.GetCapacity());
    EXPECT_EQ(read->GetPointsCount(), expected.GetPointsCount());
    EXPECT_EQ(read->GetPointsPerSecond(), expected.GetPointsPerSecond());
    EXPECT_EQ(read->GetDuration(), expected.GetDuration());
    EXPECT_EQ(read->GetDefaultValue(), expected.GetDefaultValue());
    for (double x = 0.5; x > -3.0; x -= 0.05)
        EXPECT_EQ(read->Evaluate(x), expected.Evaluate(x)) << "at " << x;
}

TEST(SweptValuesTest, RoundTripsThroughABinaryImageAndXml)
{
    CSweptValues wrapped;
    wrapped.SetCapacity(4);
    wrapped.SetDuration(1.25);
    wrapped.SetDefaultValue(-2.5);
    // Six samples in four slots leave times 0.6 to 1.5, with the latest in slot 5 & 3 = 1. The
    // oldest sample is therefore not in slot 0, and a load that assumed so would misread the
    // order.
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(wrapped.AddPoint(0.3 * i, i * i + 0.125));
    CSweptValues sizedOnly;
    sizedOnly.SetCapacity(2);
    sizedOnly.SetDefaultValue(3.0);
    // A never-sized history is a legal state and must survive a save as well.
    const CSweptValues neverSized;
    const CSweptValues* const kHistories[] = {&wrapped, &sizedOnly, &neverSized};
    for (const CSweptValues* const history : kHistories)
    {
        SCOPED_TRACE(history->GetCapacity());
        SweptValuesExpectSameHistory(*history, BinaryRoundTrip<IFunction>(*history).get());
        SweptValuesExpectSameHistory(*history, XmlRoundTrip<IFunction>(*history).get());
    }
}

TEST(SweptValuesTest, WritesTheStoredEntries)
{
    CSweptValues swept = MakeThreeSamples(7.0);
    swept.SetDuration(1.5);
    CMemDataObject record;
    ASSERT_TRUE(swept.Serialize(record));
    int32_t number = 0;
    EXPECT_TRUE(record.ReadInt32("version", number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(record.ReadInt32("currentIndex", number));
    EXPECT_EQ(number, 2);
    EXPECT_TRUE(record.ReadInt32("mask", number));
    // The mask is the ring size minus one, here 4 - 1.
    EXPECT_EQ(number, 3);
    EXPECT_TRUE(record.ReadInt32("pointsCount", number));
    EXPECT_EQ(number, 3);
    double value = 0.0;
    EXPECT_TRUE(record.ReadDouble("duration", value));
    EXPECT_EQ(value, 1.5);
    EXPECT_TRUE(record.ReadDouble("pointsPerSecond", value));
    EXPECT_DOUBLE_EQ(value, 10.0);
    EXPECT_TRUE(record.ReadDouble("defaultValue", value));
    EXPECT_EQ(value, 7.0);

    // Whole rings are stored, not just the samples: the unused fourth slot appears as 0.0 in both
    // lists.
    const std::vector<double> kValues = {1.0, 2.0, 3.0, 0.0};
    const std::vector<double> kTimes = {0.0, 0.1, 0.2, 0.0};
    std::vector<double> values;
    std::vector<double> times;
    struct CListReader : public virtual Mirren::Serialization::IDeSerialize
    {
        std::vector<double>& list;
        const char* item;
        CListReader(std::vector<double>& list, const char* item) : list(list), item(item) {}
        bool DeSerialize(IReadDataStream& stream) override
        {
            int32_t count = 0;
            if (!stream.ReadInt32((std::string(item) + "Count").c_str(), count))
                return false;
            list.resize(static_cast<size_t>(count));
            bool isComplete = true;
            for (int32_t i = 0; i < count; ++i)
                isComplete = stream.ReadDouble((item + std::to_string(i)).c_str(),
                                               list[static_cast<size_t>(i)]) && isComplete;
            return isComplete;
        }
    };
    CListReader valuesReader(values, "value");
    CListReader timesReader(times, "time");
    EXPECT_TRUE(record.ReadObject("values", valuesReader));
    EXPECT_TRUE(record.ReadObject("times", timesReader));
    EXPECT_EQ(values, kValues);
    EXPECT_EQ(times, kTimes);
}

// A stored ring written entry by entry, so that each can be spoilt on its own.
struct SStoredRing
{
    // The counts are kept apart from the lists so that a case can store a count its entries do not
    // match.
    int32_t valueCount = 4;
    std::vector<double> values = {1.0, 2.0, 3.0, 0.0};
    int32_t timeCount = 4;
    std::vector<double> times = {0.0, 0.1, 0.2, 0.0};
    int32_t currentIndex = 2;
    int32_t mask = 3;
    int32_t pointsCount = 3;
    double defaultValue = 7.0;
    bool hasDefaultValue = true;
};

// Writes the given count as it stands, then as many entries as the list really holds, so the two
// may disagree.
bool WriteList(IWriteDataStream& stream, const char* name, const char* item, int32_t count,
               const std::vector<double>& list)
{
    const CWriteFunction content(
        [&](IWriteDataStream& nested)
        {
            bool isComplete = nested.WriteInt32((std::string(item) + "Count").c_str(), count);
            for (size_t i = 0; i < list.size(); ++i)
                isComplete =
                    nested.WriteDouble((item + std::to_string(i)).c_str(), list[i]) && isComplete;
            return isComplete;
        });
    return stream.WriteObject(name, content);
}

void WriteStoredRing(IWriteDataStream& stream, const SStoredRing& ring)
{
    ASSERT_TRUE(stream.WriteInt32("version", 1));
    ASSERT_TRUE(WriteList(stream, "values", "value", ring.valueCount, ring.values));
    ASSERT_TRUE(WriteList(stream, "times", "time", ring.timeCount, ring.times));
    ASSERT_TRUE(stream.WriteInt32("currentIndex", ring.currentIndex));
    ASSERT_TRUE(stream.WriteInt32("mask", ring.mask));
    ASSERT_TRUE(stream.WriteInt32("pointsCount", ring.pointsCount));
    ASSERT_TRUE(stream.WriteDouble("duration", 0.5));
    ASSERT_TRUE(stream.WriteDouble("pointsPerSecond", 10.0));
    if (!ring.hasDefaultValue)
        return;
    ASSERT_TRUE(stream.WriteDouble("defaultValue", ring.defaultValue));
}

// The baseline for the refusal cases: the unspoilt ring loads, so a refusal there comes from the
// spoilt part and not from the way the entries are written.
TEST(SweptValuesTest, AWellFormedHandWrittenRingReads)
{
    CMemDataObject record;
    WriteStoredRing(record, SStoredRing{});
    CSweptValues swept;
    ASSERT_TRUE(swept.DeSerialize(record));
    EXPECT_EQ(swept.GetPointsCount(), 3);
    EXPECT_NEAR(swept.Evaluate(-0.05), 2.5, kSweptValuesTolerance);
    EXPECT_EQ(swept.Evaluate(-1.0), 7.0);
    EXPECT_TRUE(swept.AddPoint(0.3, 4.0));
}

struct SCorruptRing
{
    const char* what;
    SStoredRing ring;
};

std::vector<SCorruptRing> MakeCorruptRings()
{
    std::vector<SCorruptRing> cases;
    // Each case starts from a fresh well-formed ring, so no damage carries over from the case
    // before.
    const auto add = [&cases](const char* what, auto spoil)
    {
        SStoredRing ring;
        spoil(ring);
        cases.push_back({what, ring});
    };
    // The lists, index and sample count agree on a two-slot ring; only the mask, still 3, belongs
    // to four slots.
    add("mask 3 with two values and two times",
        [](SStoredRing& r)
        {
            r.valueCount = r.timeCount = 2;
            r.values.resize(2);
            r.times.resize(2);
            r.currentIndex = 1;
            r.pointsCount = 2;
        });
    add("fewer times than values",
        [](SStoredRing& r)
        {
            r.timeCount = 2;
            r.times.resize(2);
        });
    // The mask is still size minus one and the index still fits, so the size of 3 itself is what
    // must be refused.
    add("ring size not a power of two",
        [](SStoredRing& r)
        {
            r.valueCount = r.timeCount = 3;
            r.values.resize(3);
            r.times.resize(3);
            r.mask = 2;
        });
    // One is a power of two and mask 0 matches it, which leaves the minimum of two slots as the
    // rule under test.
    add("ring of one slot",
        [](SStoredRing& r)
        {
            r.valueCount = r.timeCount = 1;
            r.values.resize(1);
            r.times.resize(1);
            r.mask = 0;
            r.currentIndex = 0;
            r.pointsCount = 1;
        });
    add("mask beyond the ring", [](SStoredRing& r) { r.mask = 7; });
    add("latest slot past the ring", [](SStoredRing& r) { r.currentIndex = 4; });
    // Masking would hide bad indices: (1 << 30) & 3 is 0 and -2 & 3 is 2, both real slots. The
    // range has to be checked on the raw number.
    add("latest slot far past the ring", [](SStoredRing& r) { r.currentIndex = 1 << 30; });
    add("negative latest slot", [](SStoredRing& r) { r.currentIndex = -2; });
    add("samples without a latest slot", [](SStoredRing& r) { r.currentIndex = -1; });
    add("more samples than slots", [](SStoredRing& r) { r.pointsCount = 5; });
    add("negative sample count", [](SStoredRing& r) { r.pointsCount = -1; });
    add("times out of order", [](SStoredRing& r) { r.times = {0.0, 0.3, 0.2, 0.0}; });
    // Equal neighbours would make the interpolation divide by zero.
    add("equal times", [](SStoredRing& r) { r.times = {0.1, 0.1, 0.2, 0.0}; });
    // NaN sits in the latest slot, where an order check that looks only for a decrease would find
    // none.
    add("NaN time", [](SStoredRing& r) { r.times = {0.0, 0.1, kSweptValuesNaN, 0.0}; });
    // A count that would size a huge ring is refused before any allocation; the lists then
    // disagree.
    add("value count beyond the cap", [](SStoredRing& r) { r.valueCount = 1 << 30; });
    add("value count at INT32_MAX",
        [](SStoredRing& r) { r.valueCount = std::numeric_limits<int32_t>::max(); });
    add("negative value count", [](SStoredRing& r) { r.valueCount = -4; });
    return cases;
}

TEST(SweptValuesTest, AStoredRingThatDoesNotFitTogetherLeavesTheObjectEmpty)
{
    for (const SCorruptRing& c : MakeCorruptRings())
    {
        SCOPED_TRACE(c.what);
        CMemDataObject record;
        WriteStoredRing(record, c.ring);

        CSweptValues fromComplete = MakeThreeSamples(5.0);
        EXPECT_FALSE(fromComplete.DeSerialize(record));
        SweptValuesExpectEmpty(fromComplete);
        // An emptied history refuses samples until it is sized again.
        EXPECT_FALSE(fromComplete.AddPoint(1.0, 1.0));
        SweptValuesExpectEmpty(fromComplete);

        CSweptValues fromIncremental = MakeThreeSamples(5.0);
        CIncrementalView incremental(record);
        EXPECT_FALSE(fromIncremental.DeSerialize(incremental));
        SweptValuesExpectEmpty(fromIncremental);
    }
}

TEST(SweptValuesTest, ListsShorterThanTheirCountsEmptyTheObjectOnACompleteRead)
{
    SStoredRing ring;
    // Counts, mask, index and sample count fit a ring of eight; what is absent is entries 4 to 7
    // of both lists.
    ring.valueCount = ring.timeCount = 8;
    ring.mask = 7;
    CMemDataObject record;
    WriteStoredRing(record, ring);
    CSweptValues swept = MakeThreeSamples(5.0);
    EXPECT_FALSE(swept.DeSerialize(record));
    SweptValuesExpectEmpty(swept);
}

TEST(SweptValuesTest, AMissingEntryFailsACompleteReadAndIsKeptByAnIncrementalOne)
{
    SStoredRing ring;
    ring.hasDefaultValue = false;
    CMemDataObject record;
    WriteStoredRing(record, ring);

    CSweptValues fromComplete;
    fromComplete.SetDefaultValue(9.0);
    // The read reports failure, yet the ring itself is kept: the three samples are there, and the
    // absent default value becomes 0.0 instead of the earlier 9.0.
    EXPECT_FALSE(fromComplete.DeSerialize(record));
    EXPECT_EQ(fromComplete.GetPointsCount(), 3);
    EXPECT_EQ(fromComplete.Evaluate(-1.0), 0.0);

    CSweptValues fromIncremental;
    fromIncremental.SetDefaultValue(9.0);
    CIncrementalView incremental(record);
    EXPECT_TRUE(fromIncremental.DeSerialize(incremental));
    EXPECT_EQ(fromIncremental.GetPointsCount(), 3);
    // Offset -1.0 lies before the oldest sample, so Evaluate exposes the default, here still the
    // 9.0 set before the read.
    EXPECT_EQ(fromIncremental.Evaluate(-1.0), 9.0);
}

} // namespace
