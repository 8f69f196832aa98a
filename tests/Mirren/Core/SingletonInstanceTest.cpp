// The process-wide shared object: made once for all holders of one instantiation, deleted with
// the last reference, made again afterwards, and apart for another owner.
#include "Mirren/Core/SingletonInstance.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::Core
{
namespace
{

class CTestLock final : public ILock
{
public:
    void Lock() override { mutex.lock(); }
    void Unlock() override { mutex.unlock(); }

private:
    std::recursive_mutex mutex;
};

std::atomic<int> made{0};
std::atomic<int> deleted{0};

struct SShared
{
    SShared() { made.fetch_add(1); }
    ~SShared() { deleted.fetch_add(1); }
    int value = 0;
};

struct SFirstOwner;
struct SSecondOwner;
using CFirst = TSingletonInstance<SShared, SFirstOwner, CTestLock>;
using CSecond = TSingletonInstance<SShared, SSecondOwner, CTestLock>;

class SingletonInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CFirst::GetUseCount(), 0);
        ASSERT_EQ(CSecond::GetUseCount(), 0);
        made = 0;
        deleted = 0;
    }
};

TEST_F(SingletonInstanceTest, HoldersShareOneObjectUntilTheLastLetsGo)
{
    auto first = std::make_unique<CFirst>();
    CFirst second;
    CFirst neverAccessed;
    EXPECT_EQ(made, 0);  // nothing before the first access
    first->Get()->value = 7;
    EXPECT_EQ(second.Get(), first->Peek());
    EXPECT_EQ(second->value, 7);
    EXPECT_EQ(first->Get(), first->Peek());  // a second access takes no second reference
    EXPECT_EQ(CFirst::GetUseCount(), 2);
    EXPECT_EQ(neverAccessed.Peek(), nullptr);
    neverAccessed.Release();  // gives back nothing
    EXPECT_EQ(CFirst::GetUseCount(), 2);

    first.reset();
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(second->value, 7);
    second.Release();
    second.Release();  // once only
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CFirst::GetUseCount(), 0);
    EXPECT_EQ(second.Peek(), nullptr);

    // A new access after the last release makes a fresh object.
    EXPECT_EQ(second->value, 0);
    EXPECT_EQ(made, 2);
}

TEST_F(SingletonInstanceTest, AnotherOwnerHasItsOwnObject)
{
    CFirst first;
    CSecond second;
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(made, 2);
    first.Release();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CSecond::GetUseCount(), 1);
}

TEST_F(SingletonInstanceTest, ConcurrentFirstAccessesMakeOneObject)
{
    constexpr int kThreads = 8;
    std::vector<CFirst> holders(kThreads);
    std::vector<SShared*> seen(kThreads, nullptr);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index)
    {
        threads.emplace_back([&, index] {
            start.arrive_and_wait();
            seen[static_cast<size_t>(index)] = holders[static_cast<size_t>(index)].Get();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(made, 1);
    for (SShared* object : seen)
        EXPECT_EQ(object, seen[0]);
    EXPECT_EQ(CFirst::GetUseCount(), kThreads);

    // Releases on many threads delete it once.
    std::latch stop(kThreads);
    threads.clear();
    for (int index = 0; index < kThreads; ++index)
    {
        threads.emplace_back([&, index] {
            stop.arrive_and_wait();
            holders[static_cast<size_t>(index)].Release();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(CFirst::GetUseCount(), 0);
}

} // namespace
} // namespace Mirren::Core
