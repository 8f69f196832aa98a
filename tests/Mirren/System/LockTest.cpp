// The recursive lock, the scoped guard and the lockable flag, with the lock contested by a
// second thread.
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/LockableBool.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace
{

using Mirren::Core::CScopedLock;
using Mirren::System::CCriticalSection;
using Mirren::System::CLockableBool;

// Whether another thread could take the lock at this moment; it releases it again at once.
bool IsFreeForOtherThread(CCriticalSection& lock)
{
    bool isTaken = false;
    std::thread other([&lock, &isTaken] {
        isTaken = lock.TryLock();
        if (isTaken)
            lock.Unlock();
    });
    other.join();
    return isTaken;
}

TEST(LockTest, OwnerReentersAndOthersGetTheLockOnlyAfterEveryUnlock)
{
    CCriticalSection lock;
    ASSERT_TRUE(IsFreeForOtherThread(lock));
    lock.Lock();
    lock.Lock();
    ASSERT_TRUE(lock.TryLock()); // the owner's TryLock is one more level
    constexpr int kLevels = 3;
    for (int level = kLevels; level > 1; --level)
    {
        SCOPED_TRACE(level);
        EXPECT_FALSE(IsFreeForOtherThread(lock));
        lock.Unlock();
    }
    EXPECT_FALSE(IsFreeForOtherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(IsFreeForOtherThread(lock));
}

TEST(LockTest, OwnerTakesTheLockWithTryLockWhenFree)
{
    CCriticalSection lock;
    ASSERT_TRUE(lock.TryLock());
    EXPECT_FALSE(IsFreeForOtherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(IsFreeForOtherThread(lock));
}

TEST(LockTest, ScopedLockReleasesOnEveryExitPath)
{
    CCriticalSection lock;
    {
        const CScopedLock guard(&lock);
        EXPECT_FALSE(IsFreeForOtherThread(lock));
    }
    EXPECT_TRUE(IsFreeForOtherThread(lock));

    bool wasHeldWhenThrowing = false;
    try
    {
        const CScopedLock guard(&lock);
        wasHeldWhenThrowing = !IsFreeForOtherThread(lock);
        throw std::runtime_error("unwinding");
    }
    catch (const std::runtime_error&)
    {
        EXPECT_TRUE(IsFreeForOtherThread(lock));
    }
    EXPECT_TRUE(wasHeldWhenThrowing);
}

TEST(LockTest, ScopedLocksNestOnTheOwningThread)
{
    CCriticalSection lock;
    {
        const CScopedLock outer(&lock);
        {
            const CScopedLock inner(&lock);
        }
        EXPECT_FALSE(IsFreeForOtherThread(lock));
    }
    EXPECT_TRUE(IsFreeForOtherThread(lock));
}

TEST(LockTest, LockableBoolGuardsItsValueAcrossThreads)
{
    for (const bool initialValue : {false, true})
    {
        SCOPED_TRACE(initialValue);
        CLockableBool flag(initialValue);
        EXPECT_EQ(flag.value, initialValue);
    }

    // Two threads flip the flag an even number of times each under its lock; a lost update
    // (or, under the thread sanitizer, an unguarded access) would show.
    CLockableBool flag(true);
    constexpr int kFlipsPerThread = 1000;
    const auto flip = [&flag] {
        for (int i = 0; i < kFlipsPerThread; ++i)
        {
            const CScopedLock guard(&flag);
            flag.value = !flag.value;
        }
    };
    std::thread other(flip);
    flip();
    other.join();
    const CScopedLock guard(&flag);
    EXPECT_TRUE(flag.value);
}

} // namespace
