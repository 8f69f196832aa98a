// The provider shared by threads: every notification runs each listener once, listeners run
// outside the provider's lock so that a blocked listener holds up nobody else, a removal from
// another thread waits for the removed listener's running call, and a listener may register,
// remove and notify on its own provider.
#include "Mirren/System/MTEventProvider.h"

#include "Mirren/Core/Command.h"

#include "tests/Mirren/System/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CMTEventProvider;

// Long enough for any correct step on a loaded machine; only a thread that is stuck reaches it.
constexpr auto kStuckTimeout = std::chrono::seconds(10);

class CCallback : public ICommand
{
public:
    explicit CCallback(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// Runs work on a thread of its own; Finished tells whether it returned within the stuck timeout,
// so that a test of something that must not block fails instead of hanging. Whatever blocks the
// work must be released before the runner is destroyed, which joins the thread.
class CBoundedRun
{
public:
    explicit CBoundedRun(std::function<void()> work)
    {
        std::packaged_task<void()> task(std::move(work));
        done = task.get_future();
        thread = std::thread(std::move(task));
    }
    CBoundedRun(const CBoundedRun&) = delete;
    CBoundedRun& operator=(const CBoundedRun&) = delete;
    ~CBoundedRun() { thread.join(); }

    [[nodiscard]] bool Finished()
    {
        return done.wait_for(kStuckTimeout) == std::future_status::ready;
    }

private:
    std::future<void> done;
    std::thread thread;
};

// A listener that, on its first call, says it has entered and stays inside until released.
class CBlockingListener : public ICommand
{
public:
    void Execute() override
    {
        if (hasEntered.exchange(true))
            return;
        entered.count_down();
        release.wait();
        hasReturned.store(true);
    }

    std::latch entered{1};
    std::latch release{1};
    std::atomic<bool> hasEntered{false};
    std::atomic<bool> hasReturned{false};
};

TEST(MTEventProviderTest, EveryNotificationFromEveryThreadRunsEachListenerOnce)
{
    constexpr int kThreads = 4;
    constexpr int kNotificationsPerThread = 2000;
    CMTEventProvider provider;
    std::atomic<int> firstRuns{0};
    std::atomic<int> secondRuns{0};
    CCallback first([&] { ++firstRuns; });
    CCallback second([&] { ++secondRuns; });
    provider.AddListener(first);
    provider.AddListener(second);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < kNotificationsPerThread; ++i)
                    provider.Notify();
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(firstRuns.load(), kThreads * kNotificationsPerThread);
    EXPECT_EQ(secondRuns.load(), kThreads * kNotificationsPerThread);
}

TEST(MTEventProviderTest, ABlockedListenerHoldsUpNoOtherThread)
{
    CMTEventProvider provider;
    CBlockingListener blocking;
    provider.AddListener(blocking);
    CBoundedRun notifier([&] { provider.Notify(); });
    blocking.entered.wait();

    std::atomic<int> otherRuns{0};
    CCallback other([&] { ++otherRuns; });
    CBoundedRun others(
        [&]
        {
            provider.AddListener(other);
            provider.Notify();
            provider.RemoveListener(other);
        });
    const bool othersFinished = others.Finished();
    blocking.release.count_down();

    EXPECT_TRUE(othersFinished) << "a registration or notification waited for a listener";
    EXPECT_TRUE(notifier.Finished());
    EXPECT_EQ(otherRuns.load(), 1);
}

TEST(MTEventProviderTest, AListenerMayWaitForANotificationOnAnotherThread)
{
    // Each of two notifications waits inside the listener until the other is inside too: only
    // listeners that run outside the provider's lock ever meet.
    CMTEventProvider provider;
    std::atomic<int> inside{0};
    std::atomic<int> met{0};
    CCallback listener(
        [&]
        {
            ++inside;
            const auto deadline = std::chrono::steady_clock::now() + kStuckTimeout;
            while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (inside.load() == 2)
                ++met;
        });
    provider.AddListener(listener);
    std::thread first([&] { provider.Notify(); });
    std::thread second([&] { provider.Notify(); });
    first.join();
    second.join();
    EXPECT_EQ(met.load(), 2);
}

TEST(MTEventProviderTest, ARemovalWaitsForTheListenersRunningCallOnAnotherThread)
{
    CMTEventProvider provider;
    CBlockingListener blocking;
    provider.AddListener(blocking);
    CBoundedRun notifier([&] { provider.Notify(); });
    blocking.entered.wait();

    std::atomic<bool> returnedBeforeRemoval{false};
    std::latch removing(1);
    CBoundedRun remover(
        [&]
        {
            removing.count_down();
            provider.RemoveListener(blocking);
            returnedBeforeRemoval.store(blocking.hasReturned.load());
        });
    removing.wait();
    Mirren::System::Testing::LetWaiterBlock();
    blocking.release.count_down();

    EXPECT_TRUE(remover.Finished());
    EXPECT_TRUE(returnedBeforeRemoval.load()) << "the removal returned while the listener ran";
    EXPECT_TRUE(notifier.Finished());
    blocking.hasEntered.store(false);
    provider.Notify();
    EXPECT_FALSE(blocking.hasEntered.load()) << "a removed listener was called";
}

TEST(MTEventProviderTest, ARemovedListenerIsNeverCalledWhileOthersNotify)
{
    // Each round's listener lives on the heap and is deleted as soon as its removal returns: a
    // call after the removal shows as a use after free in the sanitizer builds and as a run
    // counted after the removal in the others.
    constexpr int kRounds = 2000;
    CMTEventProvider provider;
    std::atomic<bool> isRemoving{true};
    std::atomic<int> lateRuns{0};
    std::thread notifier(
        [&]
        {
            while (isRemoving.load())
                provider.Notify();
        });
    for (int i = 0; i < kRounds; ++i)
    {
        auto isRegistered = std::make_shared<std::atomic<bool>>(true);
        ICommand* listener = new CCallback(
            [isRegistered, &lateRuns]
            {
                if (!isRegistered->load())
                    ++lateRuns;
            });
        provider.AddListener(listener);
        provider.RemoveListener(listener, false);
        isRegistered->store(false);
        provider.RemoveListener(listener, true);
        EXPECT_EQ(listener, nullptr);
    }
    isRemoving.store(false);
    notifier.join();
    EXPECT_EQ(lateRuns.load(), 0);
}

TEST(MTEventProviderTest, AListenerMayRemoveItselfAndOthersWhileRunning)
{
    CMTEventProvider provider;
    int selfRuns = 0;
    int laterRuns = 0;
    CCallback later([&] { ++laterRuns; });
    CCallback self(
        [&]
        {
            ++selfRuns;
            provider.RemoveListener(self);
            provider.RemoveListener(later);
        });
    provider.AddListener(self);
    provider.AddListener(later);

    provider.Notify();
    provider.Notify();

    EXPECT_EQ(selfRuns, 1);
    EXPECT_EQ(laterRuns, 0);
}

TEST(MTEventProviderTest, ListenerMayRegisterAndNotifyOnItsOwnProvider)
{
    CMTEventProvider provider;
    int lateRuns = 0;
    int ownRuns = 0;
    CCallback late([&] { ++lateRuns; });
    CCallback own(
        [&]
        {
            if (++ownRuns > 1)
                return;
            provider.AddListener(late);
            provider.Notify();
        });
    provider.AddListener(own);
    provider.Notify();
    EXPECT_EQ(ownRuns, 1);
    EXPECT_EQ(lateRuns, 1);
}

TEST(MTEventProviderTest, AListenerThatThrowsEndsOnlyItsNotification)
{
    CMTEventProvider provider;
    bool shouldThrow = true;
    std::atomic<int> runs{0};
    CCallback listener(
        [&]
        {
            ++runs;
            if (shouldThrow)
                throw std::runtime_error("listener failed");
        });
    provider.AddListener(listener);
    EXPECT_THROW(provider.Notify(), std::runtime_error);
    shouldThrow = false;
    // The thrown run must be over: another thread notifies, and a removal does not wait for it.
    CBoundedRun other(
        [&]
        {
            provider.Notify();
            provider.RemoveListener(listener);
        });
    EXPECT_TRUE(other.Finished());
    EXPECT_EQ(runs.load(), 2);
}

TEST(MTEventProviderTest, EnablingFromAnotherThreadNeedsNoLock)
{
    constexpr int kRounds = 2000;
    CMTEventProvider provider;
    std::atomic<int> runs{0};
    CCallback listener([&] { ++runs; });
    provider.AddListener(listener);
    std::latch start(2);
    std::thread notifier(
        [&]
        {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                provider.Notify();
        });
    std::thread toggler(
        [&]
        {
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i)
                provider.SetEnabled(i % 2 == 1);
        });
    notifier.join();
    toggler.join();
    const int before = runs.load();
    provider.SetEnabled(false);
    provider.Notify();
    EXPECT_EQ(runs.load(), before);
    provider.SetEnabled(true);
    provider.Notify();
    EXPECT_EQ(runs.load(), before + 1);
}

} // namespace
