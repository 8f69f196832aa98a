// Construction, count changes, allocator use and element lifetimes of the plain array.
#include "Mirren/Core/Array.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/Core/CircularBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Mirren::Core
{
namespace
{

// What a recording allocator saw; kept outside the allocator so that it can be read after the
// array has deleted it.
struct SAllocatorLog
{
    // The requested sizes in call order. A request that is then refused is listed too, because
    // Allocate records it before deciding.
    std::vector<size_t> allocatedBytes;
    std::vector<size_t> freedBytes;
    std::map<void*, size_t> outstandingBlocks;
    // Blocks still out when the allocator dies. Each deletion overwrites the value, so it tells
    // about the latest deleted allocator that used this log.
    size_t outstandingAtDeletion = 0;
    int deletions = 0;
    // Counts frees whose pointer is not outstanding as well as those whose byte count differs from
    // the allocation.
    int freesOfUnknownBlocks = 0;
    int clones = 0;
    bool isRefusing = false;
    bool isRefusingClones = false;
};

// Hands out blocks filled with a non-zero pattern, so that elements which the array fails to
// initialize show up, and records every byte count.
class CRecordingAllocator final : public IAllocator
{
public:
    static constexpr unsigned char kFillPattern = 0xA5;

    explicit CRecordingAllocator(SAllocatorLog& log) : log(log) {}

    ~CRecordingAllocator() override
    {
        log.outstandingAtDeletion = log.outstandingBlocks.size();
        ++log.deletions;
    }

    void* Allocate(size_t byteCount) override
    {
        log.allocatedBytes.push_back(byteCount);
        // A refusal is reported as null, not as an exception; the tests expect the array to turn
        // it into std::bad_alloc.
        if (log.isRefusing)
            return nullptr;
        void* memory = ::operator new(byteCount);
        std::memset(memory, kFillPattern, byteCount);
        log.outstandingBlocks[memory] = byteCount;
        return memory;
    }

    void Free(void* memory, size_t byteCount) override
    {
        log.freedBytes.push_back(byteCount);
        const auto block = log.outstandingBlocks.find(memory);
        // A free with the wrong byte count leaves the block in the map, so TearDown reports it
        // both through the counter and as a block not given back.
        if (block == log.outstandingBlocks.end() || block->second != byteCount)
        {
            ++log.freesOfUnknownBlocks;
            return;
        }
        log.outstandingBlocks.erase(block);
        ::operator delete(memory);
    }

    // The clone reports to cloneLog when one is set, so that a test can tell it from the
    // prototype.
    std::unique_ptr<IAllocator> Clone() const override
    {
        ++log.clones;
        if (log.isRefusingClones)
            return nullptr;
        // The clone itself has no cloneLog, so a clone of the clone would report to the same log
        // as the clone does.
        return std::make_unique<CRecordingAllocator>(cloneLog != nullptr ? *cloneLog : log);
    }

    SAllocatorLog* cloneLog = nullptr;

private:
    SAllocatorLog& log;
};

std::unique_ptr<IAllocator> MakeAllocator(SAllocatorLog& log)
{
    return std::make_unique<CRecordingAllocator>(log);
}

struct SRecord
{
    int id;
    double gain;
    void* owner;
};

bool IsZero(const SRecord& record)
{
    // Compared member by member rather than as raw bytes, so padding between the members does not
    // matter.
    return record.id == 0 && record.gain == 0.0 && record.owner == nullptr;
}

// Counts its lives; can be told to fail its construction after a number of successes.
class CTrackedElement
{
public:
    static constexpr int kDefaultValue = 7;
    static inline int live = 0;
    // Number of constructions that still succeed. It goes down with each success and the throw
    // happens at exactly 0, so from -1 it moves away from 0 and construction does not fail.
    static inline int constructionsBeforeFailure = -1;

    CTrackedElement()
    {
        // Thrown before `live` goes up: the destructor does not run for an object whose
        // constructor threw, so nothing would bring the count back down.
        if (constructionsBeforeFailure == 0)
            throw std::runtime_error("construction refused");
        --constructionsBeforeFailure;
        ++live;
    }
    CTrackedElement(const CTrackedElement&) = delete;
    CTrackedElement& operator=(const CTrackedElement&) = default;
    virtual ~CTrackedElement() { --live; }

    int value = kDefaultValue;
};

// Counts its lives and copies; its copy (it has no move) can be told to fail after a number of
// successes, like the construction of CTrackedElement.
class CCopyableElement
{
public:
    static constexpr int kDefaultValue = 3;
    static inline int live = 0;
    static inline int copies = 0;
    static inline int copiesBeforeFailure = -1;

    CCopyableElement() { ++live; }
    // Declaring a copy constructor suppresses the implicit move, so carrying an element to a new
    // block goes through here and can fail.
    CCopyableElement(const CCopyableElement& other) : value(other.value)
    {
        if (copiesBeforeFailure == 0)
            throw std::runtime_error("copy refused");
        --copiesBeforeFailure;
        ++copies;
        ++live;
    }
    CCopyableElement& operator=(const CCopyableElement&) = default;
    ~CCopyableElement() { --live; }

    int value = kDefaultValue;
};

// The two logs are members, so they outlive the arrays and allocators local to a test body, and
// TearDown can look at them after those are gone.
class ArrayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are static and keep their values from one test to the next, so a failure
        // armed by one test must not reach another.
        CTrackedElement::live = 0;
        CTrackedElement::constructionsBeforeFailure = -1;
        CCopyableElement::live = 0;
        CCopyableElement::copies = 0;
        CCopyableElement::copiesBeforeFailure = -1;
    }
    void TearDown() override
    {
        EXPECT_EQ(CTrackedElement::live, 0) << "elements leaked or destroyed twice";
        EXPECT_EQ(CCopyableElement::live, 0) << "elements leaked or destroyed twice";
        EXPECT_TRUE(cloneLog.outstandingBlocks.empty()) << "blocks of a clone not given back";
        EXPECT_EQ(cloneLog.freesOfUnknownBlocks, 0);
        EXPECT_TRUE(log.outstandingBlocks.empty()) << "blocks not given back";
        EXPECT_EQ(log.freesOfUnknownBlocks, 0) << "a block given back with a wrong pointer or size";
    }

    // A prototype whose clones report to cloneLog; the test keeps it, the copies own the clones.
    std::unique_ptr<IAllocator> MakePrototype()
    {
        // The prototype itself reports to `log`, which lets a test check that a copy takes no
        // block from it.
        auto prototype = std::make_unique<CRecordingAllocator>(log);
        prototype->cloneLog = &cloneLog;
        return prototype;
    }

    SAllocatorLog log;
    SAllocatorLog cloneLog;
};

TEST_F(ArrayTest, EmptyArrayHasNothing)
{
    const Array<int*> array;
    EXPECT_EQ(array.GetCapacity(), 0);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_TRUE(array.IsSizeOnly());
    EXPECT_EQ(array.GetData(), nullptr);
    EXPECT_EQ(array.GetAllocator(), nullptr);
}

TEST_F(ArrayTest, ConstructionFromCount)
{
    const struct
    {
        int count;
        int expectedCount;
    } kCases[] = {
        {-3, 0}, // a negative count is no count, not a negative capacity
        {0, 0},
        {1, 1},
        {5, 5},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.count);
        const Array<int*> array(c.count);
        EXPECT_EQ(array.GetCapacity(), c.expectedCount);
        EXPECT_EQ(array.GetSize(), c.expectedCount);
        EXPECT_TRUE(array.IsSizeOnly());
        // The comparison demands null exactly when the count is 0, so it also fails if a non-empty
        // array has no block.
        EXPECT_EQ(array.GetData() == nullptr, c.expectedCount == 0);
        EXPECT_EQ(array.GetAllocator(), nullptr);
        for (int index = 0; index < c.expectedCount; ++index)
            EXPECT_EQ(array[index], nullptr) << index;
    }
}

TEST_F(ArrayTest, PlainRecordsAreZeroFilledEvenInRecycledMemory)
{
    constexpr int kCount = 3;
    const Array<SRecord> array(kCount, MakeAllocator(log));
    // An ASSERT, because the check of the contents means something only if the block came from the
    // pattern-filling allocator.
    ASSERT_EQ(log.allocatedBytes, std::vector<size_t>{kCount * sizeof(SRecord)});
    for (int index = 0; index < kCount; ++index)
        EXPECT_TRUE(IsZero(array[index])) << index;
}

TEST_F(ArrayTest, ClassElementsAreDefaultConstructedAndDestroyedWithTheArray)
{
    constexpr int kCount = 4;
    {
        const Array<CTrackedElement> array(kCount, MakeAllocator(log));
        EXPECT_EQ(CTrackedElement::live, kCount);
        for (int index = 0; index < kCount; ++index)
            EXPECT_EQ(array[index].value, CTrackedElement::kDefaultValue) << index;
    }
    EXPECT_EQ(CTrackedElement::live, 0);
    EXPECT_EQ(log.deletions, 1);
}

TEST_F(ArrayTest, StringElementsReleaseTheirTexts)
{
    Array<CCharString> array(2);
    EXPECT_TRUE(array[0].IsEmpty());
    EXPECT_TRUE(array[1].IsEmpty());
    array[0] = "a text long enough to need a buffer of its own";
    array[1] = "another";
    EXPECT_STREQ(array[1].c_str(), "another");
    // The sanitizer build reports the strings' buffers if the array fails to destroy them.
}

TEST_F(ArrayTest, FailedElementConstructionDestroysTheBuiltElementsAndGivesTheBlockBack)
{
    // The first two of four constructions succeed and the third throws, so two elements exist that
    // the array must destroy before it passes the exception on.
    CTrackedElement::constructionsBeforeFailure = 2;
    EXPECT_THROW(Array<CTrackedElement>(4, MakeAllocator(log)), std::runtime_error);
    EXPECT_EQ(CTrackedElement::live, 0);
    // One block for four elements was taken; the equal lists show that it came back with its full
    // byte count, not that of the two built elements.
    EXPECT_EQ(log.freedBytes, log.allocatedBytes);
    EXPECT_EQ(log.deletions, 1) << "the allocator is owned even when construction fails";
}

// Marks a null pointer in expectedLive; no index into the pool is negative, so the two cannot be
// confused.
constexpr int kNull = -1;

TEST_F(ArrayTest, SetCountOfPointerElements)
{
    const struct
    {
        const char* name;
        int initialCount;
        bool isSizeOnly;
        // Passed to SetCount one after the other. From 4, {1, 6} shrinks to 1 and then outgrows
        // the capacity: with sizeOnly just slot 0 survives, without it slots 0 to 3 do.
        std::vector<int> counts;
        int expectedCapacity;
        int expectedSize;
        bool isNewBlock;
        // The live elements afterwards: indexes into the pool, kNull for a null pointer.
        std::vector<int> expectedLive;
    } kCases[] = {
        {"same count changes nothing", 3, true, {3}, 3, 3, false, {0, 1, 2}},
        {"growth keeps the elements, nulls the new slots",
         2,
         true,
         {4},
         4,
         4,
         true,
         {0, 1, kNull, kNull}},
        {"shrinking keeps capacity and block", 4, true, {1}, 4, 1, false, {0}},
        {"regrowth within capacity nulls the slots beyond the size",
         4,
         true,
         {1, 3},
         4,
         3,
         false,
         {0, kNull, kNull}},
        {"growth beyond capacity keeps only the live slots",
         4,
         true,
         {1, 6},
         6,
         6,
         true,
         {0, kNull, kNull, kNull, kNull, kNull}},
        {"without sizeOnly regrowth keeps the slots beyond the size",
         4,
         false,
         {1, 3},
         4,
         3,
         false,
         {0, 1, 2, 3}},
        {"without sizeOnly growth keeps every slot of the old capacity",
         4,
         false,
         {1, 6},
         6,
         6,
         true,
         {0, 1, 2, 3, kNull, kNull}},
        {"growth from an empty array", 0, true, {2}, 2, 2, true, {kNull, kNull}},
        {"a negative count is read as 0", 2, true, {-5}, 2, 0, false, {}},
    };
    // Only the addresses of these ints matter: each one identifies the slot it was first put in.
    int pool[8] = {};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Array<int*> array(c.initialCount);
        for (int index = 0; index < c.initialCount; ++index)
            array[index] = &pool[index];
        // Set after the fill and before the first SetCount, since the flag decides whether a
        // shrink ends the life of the slots beyond the size.
        array.SetSizeOnly(c.isSizeOnly);
        const int* const* formerData = array.GetData();

        for (const int count : c.counts)
            array.SetCount(count);

        EXPECT_EQ(array.GetCapacity(), c.expectedCapacity);
        EXPECT_EQ(array.GetSize(), c.expectedSize);
        EXPECT_EQ(array.GetData() != formerData, c.isNewBlock);
        // The ASSERT protects the loop, which indexes expectedLive up to the live count. That
        // count is the size with sizeOnly and the capacity without it.
        ASSERT_EQ(array.GetLiveCount(), static_cast<int>(c.expectedLive.size()));
        for (int index = 0; index < array.GetLiveCount(); ++index)
        {
            const int expected = c.expectedLive[static_cast<size_t>(index)];
            EXPECT_EQ(array[index], expected == kNull ? nullptr : &pool[expected]) << index;
        }
    }
}

TEST_F(ArrayTest, ClearingSizeOnlyMakesTheSlotsBeyondTheSizeLiveAndNull)
{
    int pool[4] = {};
    Array<int*> array(4, MakeAllocator(log));
    for (int index = 0; index < 4; ++index)
        array[index] = &pool[index];
    array.SetCount(2);

    // The live count goes from the size 2 to the capacity 4, so slots 2 and 3 must start anew;
    // their former pointers &pool[2] and &pool[3] must not reappear.
    array.SetSizeOnly(false);

    EXPECT_FALSE(array.IsSizeOnly());
    ASSERT_EQ(array.GetLiveCount(), 4);
    EXPECT_EQ(array[1], &pool[1]);
    EXPECT_EQ(array[2], nullptr);
    EXPECT_EQ(array[3], nullptr);
}

TEST_F(ArrayTest, SetCountValueInitializesNewPlainRecords)
{
    int owner = 0;
    Array<SRecord> array(1, MakeAllocator(log));
    array[0] = SRecord{5, 0.5, &owner};

    array.SetCount(3);
    EXPECT_EQ(array[0].id, 5);
    EXPECT_EQ(array[0].owner, &owner);
    EXPECT_TRUE(IsZero(array[1]));
    EXPECT_TRUE(IsZero(array[2]));

    // Slot 1 is made non-zero, dropped and taken back within the capacity of 3. No new block is
    // needed for that, so the value 9 could still be there unless the slot is initialized again.
    array[1].id = 9;
    array.SetCount(1);
    array.SetCount(2);
    EXPECT_TRUE(IsZero(array[1])) << "a slot beyond the size came back with its old value";
}

TEST_F(ArrayTest, AllocatorSeesEveryBlockWithItsByteCountAndIsDeletedAfterTheLastFree)
{
    {
        Array<int*> array(2, MakeAllocator(log));
        EXPECT_NE(array.GetAllocator(), nullptr);
        // The one SetCount here that needs a block: 2 grows to 5. The next two calls stay within
        // the capacity of 5, so neither list below gets a further entry.
        array.SetCount(5);
        array.SetCount(3);
        array.SetCount(5);
        EXPECT_EQ(log.allocatedBytes, (std::vector<size_t>{2 * sizeof(int*), 5 * sizeof(int*)}));
        EXPECT_EQ(log.freedBytes, std::vector<size_t>{2 * sizeof(int*)});
        EXPECT_EQ(log.deletions, 0);
    }
    EXPECT_EQ(log.freedBytes, (std::vector<size_t>{2 * sizeof(int*), 5 * sizeof(int*)}));
    EXPECT_EQ(log.deletions, 1);
    EXPECT_EQ(log.outstandingAtDeletion, 0u) << "the allocator was deleted before its last free";
}

TEST_F(ArrayTest, RefusedAllocationsThrowAndLeaveTheArrayAsItWas)
{
    // Refusal during construction comes first: the unique_ptr has been handed over by then, so the
    // allocator must still be deleted.
    log.isRefusing = true;
    EXPECT_THROW(Array<int*>(3, MakeAllocator(log)), std::bad_alloc);
    EXPECT_EQ(log.deletions, 1);
    log.isRefusing = false;

    int element = 0;
    Array<int*> array(2, MakeAllocator(log));
    array[1] = &element;
    int** const formerData = array.GetData();
    log.isRefusing = true;

    EXPECT_THROW(array.SetCount(8), std::bad_alloc);

    EXPECT_EQ(array.GetData(), formerData);
    EXPECT_EQ(array.GetCapacity(), 2);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array[1], &element);
}

TEST_F(ArrayTest, MovingHandsOverBlockAndAllocator)
{
    SAllocatorLog targetLog;
    {
        Array<int*> source(3, MakeAllocator(log));
        int** const block = source.GetData();

        Array<int*> moved(std::move(source));
        EXPECT_EQ(moved.GetData(), block);
        EXPECT_EQ(moved.GetSize(), 3);
        EXPECT_NE(moved.GetAllocator(), nullptr);
        // Reading the moved-from array is deliberate: it must be empty and without an allocator,
        // or the block would have two owners.
        EXPECT_EQ(source.GetData(), nullptr);
        EXPECT_EQ(source.GetSize(), 0);
        EXPECT_EQ(source.GetAllocator(), nullptr);

        // The target has a log of its own, so that the release of its one-slot block shows apart
        // from the moved one.
        Array<int*> target(1, MakeAllocator(targetLog));
        target = std::move(moved);
        EXPECT_EQ(targetLog.deletions, 1) << "the replaced allocator must go with its block";
        EXPECT_TRUE(targetLog.outstandingBlocks.empty());
        EXPECT_EQ(target.GetData(), block);
        EXPECT_EQ(log.deletions, 0);
    }
    EXPECT_EQ(log.deletions, 1);
    EXPECT_EQ(log.freedBytes, std::vector<size_t>{3 * sizeof(int*)});
}

TEST_F(ArrayTest, CopyTakesTheSourceCountAndItsBlockFromACloneOfThePrototype)
{
    int pool[5] = {};
    // A separate log keeps the source's own block out of `log`, where an allocation would count
    // against the prototype.
    SAllocatorLog sourceLog;
    {
        const std::unique_ptr<IAllocator> prototype = MakePrototype();
        Array<int*> source(5, MakeAllocator(sourceLog));
        for (int index = 0; index < 5; ++index)
            source[index] = &pool[index];
        // The capacity stays 5, so size and capacity of the source differ; the byte count of 3
        // pointers expected below tells which one the copy follows.
        source.SetCount(3);

        const Array<int*> copy(source, prototype.get());

        EXPECT_EQ(copy.GetCapacity(), 3) << "the copy is sized to the count, not the capacity";
        EXPECT_EQ(copy.GetSize(), 3);
        EXPECT_TRUE(copy.IsSizeOnly());
        for (int index = 0; index < 3; ++index)
            EXPECT_EQ(copy[index], &pool[index]) << index;
        EXPECT_NE(copy.GetData(), source.GetData());
        EXPECT_EQ(log.clones, 1);
        EXPECT_TRUE(log.allocatedBytes.empty()) << "the prototype itself must not allocate";
        EXPECT_EQ(cloneLog.allocatedBytes, std::vector<size_t>{3 * sizeof(int*)});
        EXPECT_EQ(sourceLog.allocatedBytes, std::vector<size_t>{5 * sizeof(int*)});
    }
    EXPECT_EQ(cloneLog.freedBytes, std::vector<size_t>{3 * sizeof(int*)});
    EXPECT_EQ(cloneLog.deletions, 1);
    EXPECT_EQ(cloneLog.outstandingAtDeletion, 0u) << "the clone was deleted before its last free";
    EXPECT_EQ(log.deletions, 1) << "the prototype belongs to the caller, not to the copy";
}

TEST_F(ArrayTest, CopyCases)
{
    const struct
    {
        const char* name;
        int capacity;
        int count;
        bool isSizeOnly;
        bool hasPrototype;
        int expectedCount;
    } kCases[] = {
        {"without prototype the copy is on the heap", 4, 4, true, false, 4},
        {"without sizeOnly only the first count elements are copied", 4, 2, false, true, 2},
        {"an empty source gives no block but keeps the clone", 3, 0, true, true, 0},
        {"an array without block", 0, 0, false, false, 0},
    };
    int pool[4] = {};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<IAllocator> prototype = MakePrototype();
        Array<int*> source(c.capacity, MakeAllocator(log));
        for (int index = 0; index < c.capacity; ++index)
            source[index] = &pool[index];
        // In the second row the flag is cleared at capacity 4 and count 2, which makes slots 2 and
        // 3 live nulls in the source. The copy still takes 2 elements, so its live count is 2.
        source.SetCount(c.count);
        source.SetSizeOnly(c.isSizeOnly);

        const Array<int*> copy(source, c.hasPrototype ? prototype.get() : nullptr);

        EXPECT_EQ(copy.GetCapacity(), c.expectedCount);
        EXPECT_EQ(copy.GetSize(), c.expectedCount);
        EXPECT_EQ(copy.IsSizeOnly(), c.isSizeOnly);
        EXPECT_EQ(copy.GetLiveCount(), c.expectedCount);
        EXPECT_EQ(copy.GetData() == nullptr, c.expectedCount == 0);
        EXPECT_EQ(copy.GetAllocator() != nullptr, c.hasPrototype);
        for (int index = 0; index < c.expectedCount; ++index)
            EXPECT_EQ(copy[index], &pool[index]) << index;
    }
}

TEST_F(ArrayTest, FailedCopiesLeakNothing)
{
    Array<CCopyableElement> source(4);
    source[2].value = 9;

    // Two copies succeed and the third throws, with four elements in the source. The block and the
    // two copies have to go, leaving the source's four alive.
    CCopyableElement::copiesBeforeFailure = 2;
    const std::unique_ptr<IAllocator> prototype = MakePrototype();
    EXPECT_THROW((Array<CCopyableElement>(source, prototype.get())), std::runtime_error);
    EXPECT_EQ(cloneLog.freedBytes, cloneLog.allocatedBytes);
    EXPECT_EQ(cloneLog.deletions, 1);
    EXPECT_EQ(CCopyableElement::live, 4) << "the elements copied before the failure must go";

    CCopyableElement::copiesBeforeFailure = -1;
    // Clone now returns null, which must fail the copy instead of letting it fall back to the
    // heap.
    log.isRefusingClones = true;
    EXPECT_THROW((Array<CCopyableElement>(source, prototype.get())), std::bad_alloc);
    EXPECT_EQ(CCopyableElement::live, 4);

    // Clones are still refused at this point; the copy succeeds because without a prototype none
    // is asked for.
    const Array<CCopyableElement> copy(source, nullptr);
    EXPECT_EQ(copy[2].value, 9);
}

TEST_F(ArrayTest, SetCountOfClassElementsKeepsLiveOnesAndDestroysTheOthers)
{
    Array<CCopyableElement> array(2, MakeAllocator(log));
    array[0].value = 10;
    array[1].value = 11;

    // Two elements are copied over and three default-constructed; 7 alive would mean that the old
    // two remained.
    array.SetCount(5);
    EXPECT_EQ(CCopyableElement::live, 5) << "the old block's elements must be destroyed";
    EXPECT_EQ(array[0].value, 10);
    EXPECT_EQ(array[1].value, 11);
    EXPECT_EQ(array[4].value, CCopyableElement::kDefaultValue);

    // The shrink destroys four elements at once and keeps the block, so the growth to 3 further
    // down constructs two in place.
    array.SetCount(1);
    EXPECT_EQ(CCopyableElement::live, 1);
    EXPECT_EQ(array.GetCapacity(), 5);

    array.SetCount(3);
    EXPECT_EQ(CCopyableElement::live, 3);
    EXPECT_EQ(array[0].value, 10);
    EXPECT_EQ(array[2].value, CCopyableElement::kDefaultValue);

    // A copy failing halfway through the growth leaves the array as it was.
    CCopyableElement::copiesBeforeFailure = 1;
    CCopyableElement* const formerData = array.GetData();
    // The first of three live elements is copied and the second copy throws, so the old block must
    // not be given up before the copying is done.
    EXPECT_THROW(array.SetCount(8), std::runtime_error);
    EXPECT_EQ(array.GetData(), formerData);
    EXPECT_EQ(array.GetSize(), 3);
    EXPECT_EQ(CCopyableElement::live, 3);
    EXPECT_EQ(array[0].value, 10);
}

// Reserved room stays raw memory: the elements exist only once SetCount reaches them, and
// that never takes another block.
TEST_F(ArrayTest, ReserveKeepsTheElementsAndConstructsNothingBeyondThem)
{
    Array<CCopyableElement> array(2, MakeAllocator(log));
    array[0].value = 10;
    array[1].value = 11;

    array.Reserve(6);
    EXPECT_EQ(array.GetCapacity(), 6);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(CCopyableElement::live, 2) << "reserved room must not hold elements";
    EXPECT_EQ(array[0].value, 10);
    EXPECT_EQ(array[1].value, 11);

    array.Reserve(4);
    EXPECT_EQ(array.GetCapacity(), 6) << "a smaller reserve never shrinks";

    CCopyableElement* const reserved = array.GetData();
    // Five elements fit the reserved six, so three are constructed in place; the two allocations
    // counted below are those of the constructor and of Reserve.
    array.SetCount(5);
    EXPECT_EQ(array.GetData(), reserved);
    EXPECT_EQ(CCopyableElement::live, 5);
    EXPECT_EQ(array[4].value, CCopyableElement::kDefaultValue);
    EXPECT_EQ(log.allocatedBytes.size(), 2u);

    // Without sizeOnly the whole capacity is live, reserved room included.
    Array<CCopyableElement> whole(1, MakeAllocator(log));
    // With the flag cleared the live count follows the capacity, so Reserve(3) has to construct
    // two elements, where the first array got none.
    whole.SetSizeOnly(false);
    whole.Reserve(3);
    EXPECT_EQ(CCopyableElement::live, 5 + 3);
    EXPECT_EQ(whole.GetLiveCount(), 3);

    // A copy failing halfway through leaves the array as it was.
    CCopyableElement::copiesBeforeFailure = 1;
    // The first of five copies succeeds and the second throws. The 8 alive afterwards are the 5
    // here and the 3 in `whole`.
    EXPECT_THROW(array.Reserve(9), std::runtime_error);
    EXPECT_EQ(array.GetData(), reserved);
    EXPECT_EQ(array.GetCapacity(), 6);
    EXPECT_EQ(CCopyableElement::live, 8);
    EXPECT_EQ(array[0].value, 10);
}

TEST_F(ArrayTest, RingsInAnArrayKeepTheirSamplesWhenTheArrayGrows)
{
    // The rings hold storage of their own, so growth has to carry the samples over along with the
    // ring objects.
    Array<TCircularBuffer<float>> rings(2, MakeAllocator(log));
    rings[1].SetCount(4);
    rings[1].Push(0.25f);
    rings[1].Push(0.5f);

    rings.SetCount(3);

    ASSERT_EQ(rings[1].GetCount(), 4);
    // GetDelayed counts back from the latest push: 0.5 was pushed last and has delay 0, 0.25 has
    // delay 1.
    EXPECT_EQ(rings[1].GetDelayed(0), 0.5f);
    EXPECT_EQ(rings[1].GetDelayed(1), 0.25f);
    EXPECT_EQ(rings[2].GetCount(), 0);

    // Drops ring 1 with its samples while the capacity remains 3; the copy then takes the one
    // remaining ring.
    rings.SetCount(1);
    const Array<TCircularBuffer<float>> copy(rings, nullptr);
    EXPECT_EQ(copy.GetSize(), 1);
    // The sanitizer build reports the rings' storage if the arrays fail to destroy them.
}

} // namespace
} // namespace Mirren::Core
