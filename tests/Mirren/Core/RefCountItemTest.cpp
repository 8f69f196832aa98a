// Counted values: the count from creation to the last Release, the accessors of the value, the
// reference bookkeeping of RefCountItemPtr, and one item shared by many threads.
#include "Mirren/Core/RefCountItem.h"

#include "DeletionProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::IRefCountItem;
using Mirren::Core::MTRefCountItem;
using Mirren::Core::OwnedPtr;
using Mirren::Core::RefCountItem;
using Mirren::Core::RefCountItemPtr;
using Mirren::Core::Testing::CProbe;
using Mirren::Core::Testing::IProbe;

// The fixture carries no state. Every kind in the list is built by the same Create call from a raw
// CProbe pointer, including the two that hand the probe out as a reference, so a new kind must
// accept that call as well.
template<typename Item>
class RefCountItemCountTest : public ::testing::Test
{
};

using ItemKinds =
    ::testing::Types<MTRefCountItem<IProbe*>, RefCountItem<IProbe*>,
                     MTRefCountItem<const IProbe&, OwnedPtr<IProbe>>, RefCountItem<IProbe&>>;
TYPED_TEST_SUITE(RefCountItemCountTest, ItemKinds);

TYPED_TEST(RefCountItemCountTest, LastReleaseDeletesTheItemAndItsValue)
{
    std::atomic<int> deletions{0};
    auto* const item = TypeParam::Create(new CProbe(deletions));
    // Create returns an item that already counts its creator, so the two Releases below balance
    // Create and AddRef: 1, 2, 1, 0.
    EXPECT_EQ(item->GetRefCount(), 1);
    item->AddRef();
    EXPECT_EQ(item->GetRefCount(), 2);
    item->Release();
    EXPECT_EQ(deletions.load(), 0);
    item->Release();
    // The count is read from the local counter, not through item, because the second Release has
    // already deleted the item.
    EXPECT_EQ(deletions.load(), 1);
}

TEST(RefCountItemTest, PointerItemHandsOutTheHeldPointer)
{
    std::atomic<int> deletions{0};
    IProbe* const object = new CProbe(deletions, 4);
    // Adopt takes over the reference from Create, so no explicit Release follows. The item is
    // declared after deletions and thus destroyed first, while the counter its probe reports to
    // still exists.
    auto item = RefCountItemPtr<IProbe*>::Adopt(MTRefCountItem<IProbe*>::Create(object));
    EXPECT_EQ(item->Get(), object);
    // Working on the item itself rather than on the RefCountItemPtr makes the conversion and the
    // arrow below those of IRefCountItem.
    const IRefCountItem<IProbe*>& counted = *item;
    IProbe* const converted = counted;
    EXPECT_EQ(converted, object);
    EXPECT_EQ(counted->GetValue(), 4);
}

TEST(RefCountItemTest, ReferenceItemHandsOutTheHeldObject)
{
    std::atomic<int> deletions{0};
    IProbe* const object = new CProbe(deletions, 6);
    auto item = RefCountItemPtr<const IProbe&>::Adopt(
        MTRefCountItem<const IProbe&, OwnedPtr<IProbe>>::Create(object));
    const IRefCountItem<const IProbe&>& counted = *item;
    // Comparing addresses shows that the item hands out the very object it was given and not a
    // copy; equal values alone would not tell the two apart.
    EXPECT_EQ(&counted.Get(), object);
    EXPECT_EQ(&*counted, object);
    EXPECT_EQ(counted->GetValue(), 6);
    const IProbe& converted = counted;
    EXPECT_EQ(&converted, object);
}

// One single-threaded item whose first reference a RefCountItemPtr adopted.
class RefCountItemPtrTest : public ::testing::Test
{
protected:
    // The order of these members matters: first is destroyed before deletions, so the probe can
    // still count its deletion.
    std::atomic<int> deletions{0};
    // This raw pointer holds no reference of its own. Once the last counted reference is gone it
    // dangles, and from then on the tests may look only at deletions.
    IRefCountItem<IProbe*>* const item = RefCountItem<IProbe*>::Create(new CProbe(deletions));
    RefCountItemPtr<IProbe*> first = RefCountItemPtr<IProbe*>::Adopt(item);
};

TEST_F(RefCountItemPtrTest, AdoptTakesOverTheCreatorsReference)
{
    // A count of 1 shows that Adopt added nothing. Had it taken a reference of its own, Reset
    // would leave one behind and the probe would never be deleted.
    EXPECT_EQ(item->GetRefCount(), 1);
    first.Reset();
    EXPECT_FALSE(first);
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(RefCountItemPtrTest, SharingAndCopyingTakeAReferenceAndDestructionReleasesIt)
{
    {
        // Unlike Adopt, the constructor from a raw item adds a reference. The count goes from 1 to
        // 3 inside this block and back to 1 at its end.
        RefCountItemPtr<IProbe*> shared(item);
        EXPECT_EQ(item->GetRefCount(), 2);
        RefCountItemPtr<IProbe*> copied(shared);
        EXPECT_EQ(item->GetRefCount(), 3);
        EXPECT_TRUE(copied == first);
    }
    EXPECT_EQ(item->GetRefCount(), 1);
    EXPECT_EQ(deletions.load(), 0);
}

TEST_F(RefCountItemPtrTest, MoveHandsTheReferenceOver)
{
    RefCountItemPtr<IProbe*> moved(std::move(first));
    // Reading first after the move is intended: a moved-from pointer must be empty, or two
    // pointers would release one reference.
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.GetItem(), item);
    EXPECT_EQ(item->GetRefCount(), 1);

    RefCountItemPtr<IProbe*> assigned;
    assigned = std::move(moved);
    EXPECT_EQ(item->GetRefCount(), 1);
    // Assigning an empty pointer drops the only reference, so the item is deleted here and not at
    // the end of the scope.
    assigned = RefCountItemPtr<IProbe*>();
    EXPECT_EQ(deletions.load(), 1);
}

TEST_F(RefCountItemPtrTest, CopyAssignmentReleasesThePreviousItem)
{
    std::atomic<int> otherDeletions{0};
    auto other =
        RefCountItemPtr<IProbe*>::Adopt(RefCountItem<IProbe*>::Create(new CProbe(otherDeletions)));
    // other was the sole holder of its item, so the assignment deletes that one and raises the
    // count of the shared item from 1 to 2.
    other = first;
    EXPECT_EQ(otherDeletions.load(), 1);
    EXPECT_EQ(item->GetRefCount(), 2);
}

TEST_F(RefCountItemPtrTest, AssigningTheSameItemKeepsItAlive)
{
    // The alias names first itself. Releasing the old item before taking the new reference would
    // bring the count from 1 to 0 and delete the item being assigned.
    const RefCountItemPtr<IProbe*>& self = first;
    first = self;
    EXPECT_EQ(item->GetRefCount(), 1);
    RefCountItemPtr<IProbe*> second(first);
    first = second;
    EXPECT_EQ(item->GetRefCount(), 2);
    EXPECT_EQ(deletions.load(), 0);
}

TEST_F(RefCountItemPtrTest, DetachHandsTheReferenceToTheCaller)
{
    // Detach empties the pointer without releasing, so the count stays at 1 and the caller owes
    // the Release.
    IRefCountItem<IProbe*>* const detached = first.Detach();
    EXPECT_FALSE(first);
    EXPECT_EQ(detached->GetRefCount(), 1);
    detached->Release();
    EXPECT_EQ(deletions.load(), 1);
}

// Threads take and drop references to one item as fast as they can, then drop their last
// references all at once; whichever Release comes last deletes the item, and only that one.
TEST(MTRefCountItemStressTest, SharedByManyThreadsIsDeletedExactlyOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 100;
    constexpr int kCopiesPerThread = 1000;
    // The counter spans all rounds: round r starts with r deletions and must end with r + 1. The
    // probe also carries r as its value.
    std::atomic<int> deletions{0};
    for (int round = 0; round < kRounds; ++round)
    {
        std::vector<RefCountItemPtr<IProbe*>> references;
        references.push_back(RefCountItemPtr<IProbe*>::Adopt(
            MTRefCountItem<IProbe*>::Create(new CProbe(deletions, round))));
        for (int index = 1; index < kThreads; ++index)
            references.push_back(references.front());
        ASSERT_EQ(references.front()->GetRefCount(), kThreads);

        std::atomic<int> wrongReads{0};
        std::latch started(kThreads);
        std::latch copied(kThreads);
        {
            std::vector<std::jthread> threads;
            for (auto& reference : references)
            {
                // Moving each pointer into its thread empties the vector elements, so the threads
                // hold all eight references and the last Release happens on one of them. The
                // lambda is mutable because Reset changes own.
                threads.emplace_back(
                    [&, own = std::move(reference)]() mutable
                    {
                        started.arrive_and_wait();
                        for (int copy = 0; copy < kCopiesPerThread; ++copy)
                        {
                            const RefCountItemPtr<IProbe*> local(own);
                            // own and local both count while this runs, so a reading below 2 means
                            // that an update was lost.
                            if (local->Get()->GetValue() != round || local->GetRefCount() < 2)
                                wrongReads.fetch_add(1, std::memory_order_relaxed);
                        }
                        // Every thread still holds its own reference, so nothing is deleted yet.
                        if (deletions.load() != round)
                            wrongReads.fetch_add(1, std::memory_order_relaxed);
                        // Waiting again once the copying is done lets the final Releases collide.
                        // The jthreads then join at the end of the enclosing block, before the
                        // totals are checked.
                        copied.arrive_and_wait();
                        own.Reset();
                    });
            }
        }
        ASSERT_EQ(wrongReads.load(), 0) << "round " << round;
        ASSERT_EQ(deletions.load(), round + 1) << "round " << round;
    }
}

} // namespace
