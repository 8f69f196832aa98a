// Who deletes a held object: borrowing and owning holders, resets, moves, deletion through the
// untyped interfaces.
#include "Mirren/Core/Ownership.h"

#include "DeletionProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <type_traits>
#include <utility>

namespace
{

using Mirren::Core::IDestroy;
using Mirren::Core::IVoid;
using Mirren::Core::OwnedPtr;
using Mirren::Core::TOwnership;
using Mirren::Core::TOwnershipWithClone;
using Mirren::Core::Testing::CProbe;
using Mirren::Core::Testing::IProbe;

// Which object Reset receives, seen from the one that the holder already has.
enum class EResetTarget
{
    Same,
    Other,
    Null,
};

TEST(OwnershipTest, ResetDeletesOnlyAnOwnedObjectThatItNoLongerHolds)
{
    // Reset deletes the old object when it was owned and a different pointer comes in. Passing the
    // same pointer changes the ownership flag and deletes nothing, or the holder would be left
    // with a dead object.
    const struct
    {
        const char* name;
        bool initialOwned;
        EResetTarget target;
        bool newOwned;
        bool isOldDeletedByReset;
    } kCases[] = {
        {"owned, same object, now borrowed", true, EResetTarget::Same, false, false},
        {"owned, same object, still owned", true, EResetTarget::Same, true, false},
        {"owned, other object", true, EResetTarget::Other, true, true},
        {"owned, other object borrowed", true, EResetTarget::Other, false, true},
        {"owned, null", true, EResetTarget::Null, true, true},
        {"borrowed, other object", false, EResetTarget::Other, true, false},
        {"borrowed, same object, now owned", false, EResetTarget::Same, true, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Fresh counters for each case; every probe adds its deletion to the one it was given.
        std::atomic<int> oldDeletions{0};
        std::atomic<int> otherDeletions{0};
        IProbe* const oldObject = new CProbe(oldDeletions);
        // Created in every case, even where the holder does not get it, so that the cleanup at the
        // end is the same for each row.
        IProbe* const otherObject = new CProbe(otherDeletions);
        IProbe* const newObject = c.target == EResetTarget::Same    ? oldObject
                                  : c.target == EResetTarget::Other ? otherObject
                                                                    : nullptr;
        {
            TOwnership<IProbe> holder(oldObject, c.initialOwned);
            holder.Reset(newObject, c.newOwned);
            // Checked while the holder is alive, so that a deletion by Reset is told apart from
            // one by the destructor.
            EXPECT_EQ(oldDeletions.load(), c.isOldDeletedByReset ? 1 : 0);
            EXPECT_EQ(holder.GetObject(), newObject);
            // The flag is kept as passed, also together with a null object.
            EXPECT_EQ(holder.IsOwned(), c.newOwned);
        }
        // Leaving the scope deletes the new object only when the holder took it with ownership.
        const bool isOldDeletedByHolder =
            c.isOldDeletedByReset || (c.target == EResetTarget::Same && c.newOwned);
        const bool isOtherDeletedByHolder = c.target == EResetTarget::Other && c.newOwned;
        // In the first row nobody deletes the old object, so 0 is expected; in the second the
        // holder does, so 1. A count of 2 would reveal a double deletion.
        EXPECT_EQ(oldDeletions.load(), isOldDeletedByHolder ? 1 : 0);
        EXPECT_EQ(otherDeletions.load(), isOtherDeletedByHolder ? 1 : 0);
        // Objects that were merely borrowed still belong to the test. The counter decides, because
        // deleting one that is already gone would be undefined behaviour.
        if (oldDeletions.load() == 0)
            delete oldObject;
        if (otherDeletions.load() == 0)
            delete otherObject;
    }
}

TEST(OwnershipTest, DestructionDeletesOnlyAnOwnedObject)
{
    std::atomic<int> deletions{0};
    IProbe* const borrowed = new CProbe(deletions, 7);
    {
        TOwnership<IProbe> holder(borrowed, false);
    }
    ASSERT_EQ(deletions.load(), 0);
    // Reading the value shows that the object outlived its borrowing holder; the same object is
    // then handed to an owning one.
    EXPECT_EQ(borrowed->GetValue(), 7);
    {
        TOwnership<IProbe> holder(borrowed, true);
    }
    EXPECT_EQ(deletions.load(), 1);
    {
        // Owning a null pointer is allowed and deletes nothing, so the count stays at 1.
        TOwnership<IProbe> emptyOwner(nullptr, true);
        EXPECT_EQ(emptyOwner.GetObject(), nullptr);
    }
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OwnershipTest, DeletingThroughIDestroyDeletesTheHeldObject)
{
    std::atomic<int> deletions{0};
    IProbe* const object = new CProbe(deletions);
    IDestroy* const holder = new TOwnership<IProbe>(object, true);
    // A cast across to a second interface of the same holder. It gives null unless the holder's
    // actual class has both interfaces, hence the ASSERT before the first use.
    IVoid* const untyped = dynamic_cast<IVoid*>(holder);
    ASSERT_NE(untyped, nullptr);
    // The untyped pointer has to equal the IProbe pointer as it was stored, because a void pointer
    // carries no type that could adjust the address.
    EXPECT_EQ(untyped->Get(), static_cast<void*>(object));
    EXPECT_EQ(std::as_const(*untyped).GetConst(), static_cast<const void*>(object));
    // Deleting through the IDestroy base has to reach the holder's own destructor, which then
    // deletes the probe.
    delete holder;
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OwnershipTest, MoveHandsOwnershipOverAndLeavesTheSourceEmpty)
{
    // Two owning copies would both delete the same object, so copying must not compile.
    static_assert(!std::is_copy_constructible_v<TOwnership<IProbe>>);
    std::atomic<int> firstDeletions{0};
    std::atomic<int> secondDeletions{0};
    {
        TOwnership<IProbe> source(new CProbe(firstDeletions), true);
        TOwnership<IProbe> target(std::move(source));
        // The source gives up its pointer, so its destructor finds nothing to delete a second
        // time.
        EXPECT_EQ(source.GetObject(), nullptr);
        EXPECT_TRUE(target.IsOwned());

        TOwnership<IProbe> replaced(new CProbe(secondDeletions), true);
        // Assignment deletes the object that was held before and takes over the first probe, which
        // has now passed through three holders undeleted.
        replaced = std::move(target);
        EXPECT_EQ(secondDeletions.load(), 1);
        EXPECT_EQ(target.GetObject(), nullptr);
        EXPECT_EQ(firstDeletions.load(), 0);
    }
    // Each probe is deleted exactly once after all three holders are gone, two of them empty.
    EXPECT_EQ(firstDeletions.load(), 1);
    EXPECT_EQ(secondDeletions.load(), 1);
}

TEST(OwnershipTest, HolderWithCloneOfAConstantObjectOwnsAndBorrowsAlike)
{
    std::atomic<int> deletions{0};
    const IProbe* const object = new CProbe(deletions, 3);
    {
        TOwnershipWithClone<const IProbe> holder(object, false);
        EXPECT_EQ(holder->GetValue(), 3);
        // Passing the held object again turns the borrower into its owner without deleting it. The
        // const in the type is no obstacle, as C++ allows deleting through a pointer to const.
        holder.Reset(object, true);
        EXPECT_EQ(deletions.load(), 0);
    }
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OwnedPtrTest, DeletesItsObjectOnceThroughTheVirtualDestructor)
{
    // With a single owner at any time, the one deletion checked below is guaranteed by the type.
    static_assert(!std::is_copy_constructible_v<OwnedPtr<IProbe>>);
    std::atomic<int> deletions{0};
    {
        OwnedPtr<IProbe> owner(new CProbe(deletions, 5));
        EXPECT_EQ(owner->GetValue(), 5);
        OwnedPtr<IProbe> moved(std::move(owner));
        // After the move the source tests as false, and the object is reached through the new
        // owner.
        EXPECT_FALSE(owner);
        EXPECT_EQ((*moved).GetValue(), 5);
    }
    EXPECT_EQ(deletions.load(), 1);
}

TEST(OwnedPtrTest, MoveAssignmentDeletesTheObjectItReplaces)
{
    std::atomic<int> replacedDeletions{0};
    std::atomic<int> keptDeletions{0};
    {
        OwnedPtr<IProbe> target(new CProbe(replacedDeletions));
        OwnedPtr<IProbe> source(new CProbe(keptDeletions, 9));
        target = std::move(source);
        // The replaced object goes at the assignment itself and not at the end of the scope, which
        // is why this is checked before the closing brace.
        EXPECT_EQ(replacedDeletions.load(), 1);
        EXPECT_EQ(keptDeletions.load(), 0);
        EXPECT_EQ(target->GetValue(), 9);
    }
    EXPECT_EQ(keptDeletions.load(), 1);
}

} // namespace
