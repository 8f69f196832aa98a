// Holds a lock on a thread of its own until released, as a GUI thread, a state reader or file
// work would, so a test can show what the audio side does when it finds the lock busy.
#pragma once

#include "Mirren/Core/Lock.h"

#include <atomic>
#include <thread>

namespace Mirren::Audio::Plugin::Testing
{

class CLockHolder
{
public:
    // take() runs on the holder's thread before the constructor returns; give() when released.
    template<class Take, class Give>
    CLockHolder(Take take, Give give)
        : thread(
              [this, take, give]
              {
                  take();
                  isHeld.store(true);
                  while (!isReleased.load())
                      std::this_thread::yield();
                  give();
              })
    {
        while (!isHeld.load())
            std::this_thread::yield();
    }
    explicit CLockHolder(Core::ILock& lock)
        : CLockHolder([&lock] { lock.Lock(); }, [&lock] { lock.Unlock(); })
    {
    }
    CLockHolder(const CLockHolder&) = delete;
    CLockHolder& operator=(const CLockHolder&) = delete;
    ~CLockHolder() { Release(); }

    void Release()
    {
        isReleased.store(true);
        if (thread.joinable())
            thread.join();
    }

private:
    std::atomic<bool> isHeld{false};
    std::atomic<bool> isReleased{false};
    std::thread thread;
};

} // namespace Mirren::Audio::Plugin::Testing
