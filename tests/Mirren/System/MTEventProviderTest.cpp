// The provider shared by threads: notifications from several threads never overlap, registrations
// from other threads wait for a running notification, and the lock is recursive and released
// when a listener throws.
#include "Mirren/System/MTEventProvider.h"

#include "Mirren/Core/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CMTEventProvider;

class CCallback : public ICommand
{
public:
    explicit CCallback(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// Brackets every notification: the first listener marks it running, the last one clears the mark.
// A notification that finds the mark set has started inside another one.
struct SNotificationBracket
{
    explicit SNotificationBracket(CMTEventProvider& provider)
        : enter(
              [this]
              {
                  if (isInside.exchange(true))
                      ++overlaps;
              }),
          body([this] { ++completed; }), leave([this] { isInside.store(false); })
    {
        provider.AddListener(enter);
        provider.AddListener(body);
        provider.AddListener(leave);
    }

    std::atomic<bool> isInside{false};
    std::atomic<int> overlaps{0};
    // Deliberately not atomic: only serialised notifications keep it exact (and TSan quiet).
    int completed = 0;
    CCallback enter;
    CCallback body;
    CCallback leave;
};

TEST(MTEventProviderTest, NotificationsFromSeveralThreadsDoNotOverlap)
{
    constexpr int kThreads = 4;
    constexpr int kNotificationsPerThread = 2000;
    CMTEventProvider provider;
    SNotificationBracket bracket(provider);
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
    EXPECT_EQ(bracket.overlaps.load(), 0);
    EXPECT_EQ(bracket.completed, kThreads * kNotificationsPerThread);
}

TEST(MTEventProviderTest, RegistrationsFromOtherThreadsWaitForRunningNotifications)
{
    // Two threads notify while two others keep adding and removing listeners of their own; the
    // list must stay intact and every notification bracketed.
    constexpr int kRounds = 2000;
    CMTEventProvider provider;
    SNotificationBracket bracket(provider);
    std::atomic<int> extraRuns{0};
    std::latch start(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
    {
        threads.emplace_back(
            [&]
            {
                start.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i)
                    provider.Notify();
            });
        threads.emplace_back(
            [&]
            {
                CCallback extra([&] { ++extraRuns; });
                start.arrive_and_wait();
                for (int i = 0; i < kRounds; ++i)
                {
                    provider.AddListener(extra);
                    provider.RemoveListener(extra);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(bracket.overlaps.load(), 0);
    EXPECT_EQ(bracket.completed, 2 * kRounds);
    extraRuns = 0;
    provider.Notify();
    EXPECT_EQ(extraRuns.load(), 0); // every extra registration was removed again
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

TEST(MTEventProviderTest, ListenerThatThrowsReleasesTheLock)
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
    // Another thread can only notify when every level of the lock has been released.
    std::thread other([&] { provider.Notify(); });
    other.join();
    EXPECT_EQ(runs.load(), 2);
}

TEST(MTEventProviderTest, EnablingFromAnotherThreadNeedsNoLock)
{
    constexpr int kRounds = 2000;
    CMTEventProvider provider;
    SNotificationBracket bracket(provider);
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
    EXPECT_EQ(bracket.overlaps.load(), 0);
    const int before = bracket.completed;
    provider.SetEnabled(true);
    provider.Notify();
    EXPECT_EQ(bracket.completed, before + 1);
}

} // namespace
