// Growth arithmetic, reallocation and copying of the growable arrays.
#include "Mirren/Core/DynamicVector.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace Mirren::Core
{
namespace
{

// An element that counts its lives and assignments and can be told to fail, so that the tests
// see what a reallocation keeps, destroys and copies.
class CRecordedElement
{
public:
    // Marks an element that was default constructed and has received no value since. It lies
    // outside the indices the tests write, which start at 0.
    static constexpr int kUnset = -1;
    static inline int live = 0;
    static inline int assignments = 0;
    static inline bool failConstruction = false;
    // Number of copy assignments that still succeed before one throws. The value is compared with
    // 0 before it is lowered, so -1 moves away from 0 and means no failure, while 2 lets two
    // assignments pass and makes the third throw.
    static inline int assignmentsBeforeFailure = -1;

    CRecordedElement()
    {
        // Throws before the count goes up, because no destructor runs for an object whose
        // constructor threw; counting first would leave live too high.
        if (failConstruction)
            throw std::bad_alloc();
        ++live;
    }
    CRecordedElement(const CRecordedElement& other) : value(other.value) { ++live; }
    CRecordedElement& operator=(const CRecordedElement& other)
    {
        // Refuses before anything is changed, so a failed assignment alters neither the counters
        // nor the value of the target.
        if (assignmentsBeforeFailure == 0)
            throw std::runtime_error("assignment refused");
        --assignmentsBeforeFailure;
        ++assignments;
        value = other.value;
        return *this;
    }
    virtual ~CRecordedElement() { --live; }

    int value = kUnset;
};

class DynamicVectorTest : public ::testing::Test
{
protected:
    // The counters are static and outlive a test. Without the reset, a test that used up its
    // allowed assignments would leave 0 behind and the next test's first copy would throw.
    void SetUp() override
    {
        CRecordedElement::live = 0;
        CRecordedElement::assignments = 0;
        CRecordedElement::failConstruction = false;
        CRecordedElement::assignmentsBeforeFailure = -1;
    }
    // Runs after the locals of the test body are destroyed, so every vector has released its
    // elements by now and the count must be back at 0.
    void TearDown() override { EXPECT_EQ(CRecordedElement::live, 0) << "elements leaked"; }
};

using CRecordedVector = TDynamicVector<CRecordedElement>;
using CRecordedNCVector = TNCDynamicVector<CRecordedElement>;

template<class Vector>
void FillWithIndices(Vector& vector, int count)
{
    // Sizes the vector first, since the loop writes through the index operator. The values go
    // straight into the member, so filling does not add to the assignment counter.
    vector.SetCount(count, false);
    for (int index = 0; index < count; ++index)
        vector[index].value = index;
}

// The growing rows fit a capacity enlarged by half and rounded up to a multiple of four: 12 gives
// 18 and then 20, 20 gives 30 and then 32. A request beyond that wins, as 100 does over a capacity
// of 4. Below two thirds of the capacity the array shrinks to the request rounded up in the same
// way: 31 in 48 gives 32, while 32 in 48 keeps 48.
TEST(GrowthStrategyTest, ExponentialCapacities)
{
    const struct
    {
        int requested;
        int capacity;
        int expected;
    } kCases[] = {
        {0, 0, 0},     {1, 0, 4},    {2, 0, 4},
        {5, 4, 8},     {9, 8, 12},   {13, 12, 20},
        {21, 20, 32},  {33, 32, 48}, {49, 48, 72},
        {100, 4, 100}, {4, 4, 4},    {32, 48, 48}, // two thirds of the capacity keeps it
        {31, 48, 32},  {3, 48, 4},   {0, 48, 0},
        {0, 1, 1},     {2, 3, 3},    {INT_MAX, 8, INT_MAX}, // no overflow near the largest count
    };
    const CExpGrowthStrategy growth;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.requested << " in " << c.capacity);
        EXPECT_EQ(growth.GetNewCapacity(c.requested, c.capacity), c.expected);
    }
}

// Growth takes the larger of the request and the capacity plus one step: with step 8 and capacity
// 4, a request for 5 gives 12 and one for 20 gives 20. Shrinking needs a surplus of more than one
// step: from 12, a request for 3 leaves 9 unused and gives 3, but a request for 4 leaves exactly 8
// and keeps 12. The last row adds the largest step to a capacity of 1, where the sum has to stop
// at INT_MAX.
TEST(GrowthStrategyTest, StepCapacities)
{
    const struct
    {
        int step;
        int requested;
        int capacity;
        int expected;
    } kCases[] = {
        {1, 1, 0, 1},
        {1, 5, 4, 5},
        {1, 9, 4, 9},
        {1, 3, 4, 4},
        {1, 2, 4, 2},
        {1, 0, 1, 1},
        {8, 5, 4, 12},
        {8, 20, 4, 20},
        {8, 3, 12, 3},
        {8, 4, 12, 12},
        {0, 5, 4, 5}, // a step below 1 is read as 1
        {INT_MAX, 2, 1, INT_MAX},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message()
                     << "step " << c.step << ": " << c.requested << " in " << c.capacity);
        CStepGrowthStrategy growth;
        growth.SetStep(c.step);
        EXPECT_EQ(growth.GetNewCapacity(c.requested, c.capacity), c.expected);
    }
}

TEST(DynamicVectorSetCountTest, ReallocatesByTheRule)
{
    const struct
    {
        int startCount;
        int newCount;
        bool allowShrink;
        int expectedCapacity;
    } kCases[] = {
        {47, 3, false, 48}, {47, 3, true, 4}, {47, 31, true, 32}, {47, 32, true, 48},
        {47, 0, true, 0},   {3, 5, false, 8}, {47, -4, true, 0}, // a negative count reads as 0
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.startCount << " -> " << c.newCount);
        TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier> vector;
        // Grows one element at a time so that the capacity climbs through the strategy's own
        // stages: 47 elements pass 4, 8, 12, 20 and 32 and end at 48.
        for (int count = 1; count <= c.startCount; ++count)
            vector.SetCount(count, true);
        vector.SetCount(c.newCount, c.allowShrink);
        EXPECT_EQ(vector.GetCount(), std::max(c.newCount, 0));
        EXPECT_EQ(vector.GetCapacity(), c.expectedCapacity);
        // A capacity of 0 must go with a null array, and any other capacity with a real one.
        EXPECT_EQ(vector.GetData() == nullptr, c.expectedCapacity == 0);
    }
}

TEST(DynamicVectorSetCountTest, StepVectorGrowsBySetStep)
{
    TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> vector;
    EXPECT_EQ(vector.GetStep(), 1);
    vector.SetStep(16);
    vector.SetCount(1, false);
    EXPECT_EQ(vector.GetCapacity(), 16);
    vector.SetCount(17, false);
    EXPECT_EQ(vector.GetCapacity(), 32);
    // 32 less 15 leaves 17 unused, more than the step of 16, so the array shrinks, and to the
    // exact count, not to a multiple of the step.
    vector.SetCount(15, true);
    EXPECT_EQ(vector.GetCapacity(), 15);
}

TEST_F(DynamicVectorTest, NonCopyingVectorDropsContentOnReallocation)
{
    CRecordedNCVector vector;
    FillWithIndices(vector, 3);
    // With the default step of 1, three elements have a capacity of 3, so asking for 5 forces a
    // new array.
    vector.SetCount(5, false);
    for (const CRecordedElement& element : vector)
        EXPECT_EQ(element.value, CRecordedElement::kUnset);
    EXPECT_EQ(CRecordedElement::assignments, 0);
    EXPECT_EQ(CRecordedElement::live, 5) << "the old elements must be destroyed";
}

TEST_F(DynamicVectorTest, NonCopyingVectorKeepsContentWithoutReallocation)
{
    CRecordedNCVector vector;
    FillWithIndices(vector, 6);
    // Shrinking is not allowed here, so the array stays and even a vector that does not copy still
    // holds its old values.
    vector.SetCount(5, false);
    EXPECT_EQ(vector.GetCapacity(), 6);
    EXPECT_EQ(vector[4].value, 4);
}

TEST_F(DynamicVectorTest, CopyingVectorKeepsContentOnGrowthAndShrink)
{
    const struct
    {
        int newCount;
        bool allowShrink;
        int expectedCapacity;
        int keptCount;
    } kCases[] = {
        {8, false, 8, 5}, // grows by at least the step: keeps every old element
        {2, true, 2, 2},  // shrinks to the count: keeps what fits
        {2, false, 5, 5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << "to " << c.newCount);
        CRecordedVector vector;
        FillWithIndices(vector, 5);
        // Earlier rows have already counted their copies; only those made by the next SetCount are
        // of interest.
        CRecordedElement::assignments = 0;
        vector.SetCount(c.newCount, c.allowShrink);
        EXPECT_EQ(vector.GetCapacity(), c.expectedCapacity);
        // The vector starts with a capacity of 5, and none of the rows reallocates to the same
        // size, so a changed capacity is enough to tell that the elements were copied.
        const bool reallocated = c.expectedCapacity != 5;
        EXPECT_EQ(CRecordedElement::assignments, reallocated ? c.keptCount : 0);
        for (int index = 0; index < c.newCount; ++index)
            EXPECT_EQ(vector[index].value, index < c.keptCount ? index : CRecordedElement::kUnset);
        // Elements exist for the whole capacity, not just for the count: the last row has a count
        // of 2 and still 5 live elements.
        EXPECT_EQ(CRecordedElement::live, c.expectedCapacity);
    }
}

TEST_F(DynamicVectorTest, FailedCopyLeavesVectorUnchanged)
{
    CRecordedVector vector;
    FillWithIndices(vector, 4);
    const CRecordedElement* const oldData = vector.GetData();
    // Two of the four old elements are copied and the third copy throws, so the failure comes in
    // the middle of the move to the new array.
    CRecordedElement::assignmentsBeforeFailure = 2;
    EXPECT_THROW(vector.SetCount(9, false), std::runtime_error);
    // The old array must still be in place, which requires the new one to be filled completely
    // before it replaces the old. The leak check in TearDown also covers the abandoned new array.
    EXPECT_EQ(vector.GetData(), oldData);
    EXPECT_EQ(vector.GetCount(), 4);
    EXPECT_EQ(vector.GetCapacity(), 4);
    EXPECT_EQ(vector[3].value, 3);
}

TEST_F(DynamicVectorTest, FailedAllocationLeavesVectorUnchanged)
{
    CRecordedNCVector vector;
    FillWithIndices(vector, 2);
    // Set only after the vector is filled, so that the failure hits the new array and not the
    // first one.
    CRecordedElement::failConstruction = true;
    EXPECT_THROW(vector.SetCount(3, false), std::bad_alloc);
    // Switched off at once because the flag is shared by all elements and would make any later
    // construction fail.
    CRecordedElement::failConstruction = false;
    EXPECT_EQ(vector.GetCount(), 2);
    EXPECT_EQ(vector.GetCapacity(), 2);
    EXPECT_EQ(vector[1].value, 1);
}

TEST_F(DynamicVectorTest, CountConstructorMakesDefaultElements)
{
    const CRecordedVector vector(3);
    EXPECT_EQ(vector.GetCount(), 3);
    EXPECT_EQ(vector.GetCapacity(), 3);
    EXPECT_EQ(CRecordedElement::live, 3);
    EXPECT_EQ(vector[2].value, CRecordedElement::kUnset);

    const CRecordedVector none(0);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.GetCapacity(), 0);
}

TEST(DynamicVectorConstructionTest, FromCountAndArray)
{
    const int kInts[] = {3, -1, 7};
    const TDynamicVector<int, CStepGrowthStrategy, TMemoryCopier> ints(3, kInts);
    ASSERT_EQ(ints.GetCount(), 3);
    EXPECT_EQ(ints.GetCapacity(), 3);
    // The vector must own a copy; sharing the caller's array would leave it with memory it may not
    // free.
    EXPECT_NE(ints.GetData(), kInts);
    EXPECT_EQ(ints[1], -1);
    EXPECT_EQ(ints[2], 7);

    const double kDoubles[] = {0.5, 2.25};
    const TNCDynamicVector<double> doubles(2, kDoubles);
    ASSERT_EQ(doubles.GetCount(), 2);
    EXPECT_EQ(doubles[1], 2.25);

    const TNCDynamicVector<double> empty(0, nullptr);
    EXPECT_EQ(empty.GetData(), nullptr);
}

// A plain int has no constructor to set it, so the zeros show that the vector initializes such
// elements itself.
TEST(DynamicVectorConstructionTest, CountConstructorZeroesPlainElements)
{
    const TNCDynamicVector<int> vector(4);
    for (const int value : vector)
        EXPECT_EQ(value, 0);
}

TEST_F(DynamicVectorTest, AssignmentCapacityFollowsGrowthStrategy)
{
    const struct
    {
        int targetCount;
        int sourceCount;
        int expectedCapacity;
    } kCases[] = {
        {3, 10, 10}, // grows to the source's count
        {20, 5, 5},  // more than a step below: shrinks
        {6, 5, 6},   // within a step: keeps the array
        {4, 0, 0},
    };
    // Both vectors use the default step of 1. Count 5 into capacity 20 leaves 15 unused and
    // shrinks, whereas 5 into 6 leaves just 1 and keeps the array.
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.sourceCount << " into " << c.targetCount);
        CRecordedVector source;
        FillWithIndices(source, c.sourceCount);
        CRecordedVector target;
        FillWithIndices(target, c.targetCount);
        // Differs from the source's first value, 0, so an assignment that keeps the array but
        // forgets to copy is noticed.
        target[0].value = 100;
        target = source;
        EXPECT_EQ(target.GetCount(), c.sourceCount);
        EXPECT_EQ(target.GetCapacity(), c.expectedCapacity);
        for (int index = 0; index < c.sourceCount; ++index)
            EXPECT_EQ(target[index].value, index);
        EXPECT_EQ(source.GetCount(), c.sourceCount);
    }
}

TEST_F(DynamicVectorTest, CopiesAreIndependent)
{
    CRecordedVector source;
    source.SetStep(4);
    FillWithIndices(source, 3);
    CRecordedVector copy(source);
    EXPECT_EQ(copy.GetStep(), 4);
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_NE(copy.GetData(), source.GetData());
    copy[1].value = 50;
    EXPECT_EQ(source[1].value, 1);

    // Self-assignment must not release the array before reading from it; the changed value 50 has
    // to survive.
    copy = copy;
    EXPECT_EQ(copy[1].value, 50);

    CRecordedNCVector ncSource;
    FillWithIndices(ncSource, 2);
    // Not copying applies to reallocation only: a copy of such a vector still receives the
    // elements.
    const CRecordedNCVector ncCopy(ncSource);
    ASSERT_EQ(ncCopy.GetCount(), 2);
    EXPECT_EQ(ncCopy[1].value, 1);
}

TEST_F(DynamicVectorTest, MoveTakesTheArray)
{
    CRecordedVector source;
    FillWithIndices(source, 3);
    const CRecordedElement* const array = source.GetData();
    CRecordedVector moved(std::move(source));
    EXPECT_EQ(moved.GetData(), array);
    // The moved-from vector must be truly empty, because its destructor still runs and would
    // otherwise free the array a second time.
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_EQ(source.GetCapacity(), 0);

    CRecordedVector target;
    FillWithIndices(target, 2);
    target = std::move(moved);
    EXPECT_EQ(target.GetData(), array);
    // Three elements and not five: the two old ones of the target are gone, and none were created,
    // since the array itself changed hands.
    EXPECT_EQ(CRecordedElement::live, 3) << "the target's old elements must be destroyed";
}

TEST(DynamicVectorConstructionTest, SharedLibraryInstancesWork)
{
    TDynamicVector<const char*, CStepGrowthStrategy, TEqualOperatorCopier> names;
    names.SetCount(2, false);
    names[0] = "in";
    names[1] = "out";
    // The capacity is 2 at this point, so the third element forces a reallocation and the pointers
    // have to be carried over.
    names.SetCount(3, false);
    EXPECT_STREQ(names[1], "out");

    TDynamicVector<float, CStepGrowthStrategy, TMemoryCopier> samples;
    samples.SetCount(1, false);
    samples[0] = 0.25f;
    samples.SetCount(40, false);
    EXPECT_EQ(samples[0], 0.25f);
}

} // namespace
} // namespace Mirren::Core
