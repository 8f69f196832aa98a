// The player's back door for its tests, which hold the lock through which paths reach the loading
// worker, as the worker does while it takes one, to show that the audio thread never waits for it,
// wait for the worker's loads, and keep the worker waiting for a thread.
#pragma once

#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::Audio::DSP::Filters
{

class CAudioPlayerTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetHandOverLock(CAudioPlayer& player)
    {
        return player.background.GetCallsLock();
    }
    // Whether the worker has loaded every path forwarded so far, or does within timeout.
    [[nodiscard]] static bool WaitForLoads(CAudioPlayer& player, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(player.loadedMutex);
        return player.loadedSignal.wait_for(
            lock, timeout,
            [&player]
            {
                return player.completedLoads.load(std::memory_order_acquire) >=
                       player.requestedLoads.load(std::memory_order_acquire);
            });
    }
};

// Keeps every thread of the process-wide background pool busy from construction until Release
// (or destruction), so that a task triggered meanwhile waits for a thread.
class CBusyBackgroundPool
{
public:
    CBusyBackgroundPool()
    {
        System::CWorkerThreadsPool* const pool =
            System::CWorkerThreadsPool::GetBackgroundInstance();
        const int threads = pool->GetThreadCount();
        for (int index = 0; index < threads; ++index)
            tasks.emplace_back(pool->AddTask(&blocker, false));
        for (const auto& task : tasks)
            static_cast<void>(task->Trigger());
        std::unique_lock<std::mutex> lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, kBusyTimeout, [&] { return running == threads; }))
            << "the pool's threads did not all start";
    }
    CBusyBackgroundPool(const CBusyBackgroundPool&) = delete;
    CBusyBackgroundPool& operator=(const CBusyBackgroundPool&) = delete;
    ~CBusyBackgroundPool() { Release(); }

    // The threads go back to the pool; the blocking tasks are withdrawn.
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            isReleased = true;
        }
        changed.notify_all();
        tasks.clear();
    }

private:
    static constexpr std::chrono::seconds kBusyTimeout{30};

    // Runs on a pool thread until released.
    class CBlocker final : public Core::ICommand
    {
    public:
        explicit CBlocker(CBusyBackgroundPool& owner) : owner(owner) {}
        void Execute() override
        {
            std::unique_lock<std::mutex> lock(owner.mutex);
            ++owner.running;
            owner.changed.notify_all();
            owner.changed.wait(lock, [this] { return owner.isReleased; });
        }

    private:
        CBusyBackgroundPool& owner;
    };

    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    bool isReleased = false;
    CBlocker blocker{*this};
    std::vector<std::unique_ptr<System::IPoolWorkerTask>> tasks;
};

// Holds the player's hand-over on a thread of its own from construction until Release (or
// destruction); the lock is taken and released on that thread, as the worker does.
class CHeldHandOver
{
public:
    explicit CHeldHandOver(CAudioPlayer& player)
        : lock(CAudioPlayerTestAccess::GetHandOverLock(player)),
          holder(
              [this]
              {
                  lock.Lock();
                  isHeld.Set();
                  static_cast<void>(release.Wait(System::kWaitInfinite));
                  lock.Unlock();
              })
    {
        // A wait that only a holder thread that never runs would exhaust.
        constexpr int kNeverHeldTimeoutMs = 60000;
        EXPECT_TRUE(isHeld.Wait(kNeverHeldTimeoutMs));
    }
    CHeldHandOver(const CHeldHandOver&) = delete;
    CHeldHandOver& operator=(const CHeldHandOver&) = delete;
    ~CHeldHandOver() { Release(); }

    void Release()
    {
        release.Set();
        if (holder.joinable())
            holder.join();
    }

private:
    System::CCriticalSection& lock;
    System::CEvent isHeld{false};
    System::CEvent release{false};
    // Last: it starts once everything it uses exists.
    std::thread holder;
};

} // namespace Mirren::Audio::DSP::Filters
