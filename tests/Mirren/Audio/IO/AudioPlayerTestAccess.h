// The player's back door for its tests, which hold the lock through which paths reach the loading
// worker, as the worker does while it takes one, to show that the audio thread never waits for it.
#pragma once

#include "Mirren/Audio/IO/AudioPlayer.h"
#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Thread.h"

#include <gtest/gtest.h>

#include <thread>

namespace Mirren::Audio::DSP::Filters
{

class CAudioPlayerTestAccess
{
public:
    [[nodiscard]] static System::CCriticalSection& GetHandOverLock(CAudioPlayer& player)
    {
        return player.background.GetCallsLock();
    }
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
