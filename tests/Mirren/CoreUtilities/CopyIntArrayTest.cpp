// Copying integer arrays: reuse of the target's block, growth through its allocator, and the
// size-only flag with the zeroing it implies.
#include "Mirren/CoreUtilities/CopyIntArray.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using Mirren::Core::Array;
using Mirren::Core::IAllocator;
using Mirren::CoreUtilities::CopyIntArray;

// Counts the blocks it hands out; the count outlives the allocator, which the array deletes.
class CCountingAllocator final : public IAllocator
{
public:
    // Holds only a reference to the caller's counter, so that counter must be declared before the
    // array that owns this allocator. Locals are destroyed in reverse order, as with allocations
    // and target in the tests.
    explicit CCountingAllocator(int& allocations) : allocations(allocations) {}

    void* Allocate(size_t byteCount) override
    {
        ++allocations;
        return std::malloc(byteCount);
    }
    void Free(void* memory, size_t /*byteCount*/) override { std::free(memory); }
    std::unique_ptr<IAllocator> Clone() const override
    {
        // A clone shares the counter, so blocks made through it are added to the same total.
        return std::make_unique<CCountingAllocator>(allocations);
    }

private:
    int& allocations;
};

Array<int> MakeArray(const std::vector<int>& values)
{
    Array<int> array(static_cast<int>(values.size()));
    for (size_t i = 0; i < values.size(); ++i)
        array[static_cast<int>(i)] = values[i];
    return array;
}

// Reads up to the live count, not the size: with the size-only flag off, the result also shows
// what lies beyond the size.
std::vector<int> LiveElements(const Array<int>& array)
{
    return std::vector<int>(array.GetData(), array.GetData() + array.GetLiveCount());
}

TEST(CopyIntArrayTest, ReusesABlockThatIsLargeEnough)
{
    int allocations = 0;
    Array<int> target(6, std::make_unique<CCountingAllocator>(allocations));
    // Kept to compare after the copy: an unchanged address shows that the elements went into the
    // existing block.
    const int* block = target.GetData();
    const Array<int> source = MakeArray({1, 2, 3});
    CopyIntArray(target, source);
    EXPECT_EQ(allocations, 1); // the block made at construction, nothing more
    EXPECT_EQ(target.GetData(), block);
    EXPECT_EQ(target.GetCapacity(), 6);
    EXPECT_EQ(LiveElements(target), (std::vector<int>{1, 2, 3}));
}

TEST(CopyIntArrayTest, GrowsThroughTheTargetsAllocator)
{
    int allocations = 0;
    Array<int> target(2, std::make_unique<CCountingAllocator>(allocations));
    const Array<int> source = MakeArray({4, 5, 6, 7, 8});
    CopyIntArray(target, source);
    // One block at construction and one for the growth from 2 to 5 elements. The source has an
    // allocator of its own and adds nothing here.
    EXPECT_EQ(allocations, 2);
    EXPECT_GE(target.GetCapacity(), 5);
    EXPECT_EQ(LiveElements(target), (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(LiveElements(source), (std::vector<int>{4, 5, 6, 7, 8}));
}

TEST(CopyIntArrayTest, TakesTheSizeOnlyFlagAndZeroesBeyondTheSize)
{
    Array<int> target = MakeArray({9, 9, 9, 9, 9, 9});
    // With the flag off, all six elements count as live, so the old nines would show up if the
    // copy left them behind.
    target.SetSizeOnly(false);
    Array<int> source = MakeArray({1, 2, 3, 4});
    source.SetCount(2);
    source.SetSizeOnly(false); // elements 3 and 4 stay live in the source but are not copied
    CopyIntArray(target, source);
    EXPECT_FALSE(target.IsSizeOnly());
    EXPECT_EQ(target.GetSize(), 2);
    // Two elements come from the source. The four nines after them become zero, while the block
    // keeps its six places.
    EXPECT_EQ(LiveElements(target), (std::vector<int>{1, 2, 0, 0, 0, 0}));

    const Array<int> sizeOnlySource = MakeArray({7});
    CopyIntArray(target, sizeOnlySource);
    EXPECT_TRUE(target.IsSizeOnly());
    // The flag arrives with the copy, so the live count is now the size, 1, and the rest of the
    // block no longer shows.
    EXPECT_EQ(LiveElements(target), (std::vector<int>{7}));
}

TEST(CopyIntArrayTest, EmptySourcesAndSelfCopies)
{
    Array<int> target = MakeArray({1, 2});
    CopyIntArray(target, Array<int>());
    EXPECT_EQ(target.GetSize(), 0);
    // An empty source sets the size to 0 but does not take the block away.
    EXPECT_EQ(target.GetCapacity(), 2);

    Array<int> empty;
    CopyIntArray(empty, Array<int>());
    EXPECT_EQ(empty.GetData(), nullptr);

    Array<int> self = MakeArray({3, 4, 5});
    self.SetCount(1);
    self.SetSizeOnly(false);
    // Written beyond the size of 1, after the calls above have cleared the old 4 and 5.
    self[2] = 6;
    CopyIntArray(self, self);
    // The 6 survives because a self copy must leave the array as it is. The zeroing done for
    // another source would give 3, 0, 0.
    EXPECT_EQ(LiveElements(self), (std::vector<int>{3, 0, 6}));
}

} // namespace
