// A poll loop standing in for a host's run loop, for the tests that hand the GUI thread's
// registrations to a host (AttachHostRunLoop) and check what reaches the thread through it.
#pragma once

#include "Platform/RunLoop.h"
#include "X11TestSupport.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Platform::X11::Testing
{

// A host's run loop as a plug-in editor sees it: descriptors and periodic timers, served by
// RunOnce on the thread that calls it.
class CStandInLoop : public IRunLoop
{
public:
    bool RegisterEventHandler(IEventHandler* handler, int descriptor) override
    {
        const std::lock_guard lock(mutex);
        // Nothing is checked for duplicates: a handler registered for two descriptors gets two
        // entries, and each is polled on its own.
        events.push_back({handler, descriptor});
        return true;
    }
    bool UnregisterEventHandler(IEventHandler* handler) override
    {
        const std::lock_guard lock(mutex);
        // Drops the handler's entries for all its descriptors at once; false when it had none.
        return std::erase_if(events, [handler](const CEvent& e) { return e.handler == handler; }) >
               0;
    }
    bool RegisterTimer(ITimerHandler* handler, std::uint64_t periodMs) override
    {
        const std::lock_guard lock(mutex);
        // The first call comes one full period after registration, not at once.
        timers.push_back({handler, std::chrono::milliseconds(periodMs),
                          std::chrono::steady_clock::now() + std::chrono::milliseconds(periodMs)});
        return true;
    }
    bool UnregisterTimer(ITimerHandler* handler) override
    {
        const std::lock_guard lock(mutex);
        return std::erase_if(timers, [handler](const CTimer& t) { return t.handler == handler; }) >
               0;
    }

    [[nodiscard]] bool IsWatching(int descriptor) const
    {
        const std::lock_guard lock(mutex);
        return std::any_of(events.begin(), events.end(),
                           [descriptor](const CEvent& e) { return e.descriptor == descriptor; });
    }
    [[nodiscard]] std::vector<int> GetDescriptors() const
    {
        const std::lock_guard lock(mutex);
        std::vector<int> descriptors;
        // In order of registration, with a descriptor repeated if it was registered more than
        // once.
        for (const CEvent& e : events)
            descriptors.push_back(e.descriptor);
        return descriptors;
    }

    // Sleeps until a descriptor is readable or a timer due (at most limitMs), then calls their
    // handlers once each; the number of calls.
    int RunOnce(int limitMs)
    {
        // Handlers are called from these copies with the mutex free, so they may register or
        // unregister from inside a call without deadlocking or upsetting the loops below.
        std::vector<CEvent> watched;
        std::vector<CTimer> current;
        {
            const std::lock_guard lock(mutex);
            watched = events;
            current = timers;
        }
        auto timeout = std::chrono::milliseconds(limitMs);
        const auto now = std::chrono::steady_clock::now();
        // The earliest timer shortens the sleep: with a limit of 100 ms and a timer due in 30 ms,
        // poll waits 30. An overdue timer counts as 0, since poll takes a negative timeout as no
        // limit.
        for (const CTimer& timer : current)
            timeout = std::min(
                timeout,
                std::max(std::chrono::duration_cast<std::chrono::milliseconds>(timer.due - now),
                         std::chrono::milliseconds(0)));
        // Built in the order of watched, so that one index serves both below.
        std::vector<pollfd> polled;
        for (const CEvent& e : watched)
            polled.push_back({e.descriptor, POLLIN, 0});
        poll(polled.data(), polled.size(), static_cast<int>(timeout.count()));
        int calls = 0;
        // A handler called earlier in this round may have unregistered a later one, which must
        // then not be called although its descriptor was readable.
        for (std::size_t i = 0; i < polled.size(); ++i)
            if ((polled[i].revents & POLLIN) != 0 && IsStillRegistered(watched[i].handler))
            {
                watched[i].handler->OnDescriptorReadable(watched[i].descriptor);
                ++calls;
            }
        for (const CTimer& timer : current)
        {
            {
                const std::lock_guard lock(mutex);
                // The live entry decides, not the copy: the timer may have been unregistered since
                // the copy was made.
                const auto found =
                    std::find_if(timers.begin(), timers.end(),
                                 [&timer](const CTimer& t) { return t.handler == timer.handler; });
                if (found == timers.end() || found->due > std::chrono::steady_clock::now())
                    continue;
                // Counted from now, so missed periods are not made up: a 10 ms timer served 35 ms
                // late is called once, then again 10 ms on. It is set before the call, while the
                // lock still keeps found valid.
                found->due = std::chrono::steady_clock::now() + found->period;
            }
            timer.handler->OnTimer();
            ++calls;
        }
        return calls;
    }

    // Runs until the condition holds; false after the server's time limit.
    bool RunUntil(const std::function<bool()>& isDone)
    {
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kServerWaitMs);
        // The condition is tested before the time limit, so one that already holds returns true
        // without serving anything.
        while (!isDone())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            // The short limit has the condition tested again even when no descriptor or timer
            // wakes the loop.
            RunOnce(100);
        }
        return true;
    }

private:
    struct CEvent
    {
        // Not owned: the loop never deletes a handler.
        IEventHandler* handler;
        int descriptor;
    };
    struct CTimer
    {
        ITimerHandler* handler;
        std::chrono::milliseconds period;
        std::chrono::steady_clock::time_point due;
    };

    // Takes the mutex itself, which is not recursive, so the caller must not hold it.
    bool IsStillRegistered(IEventHandler* handler) const
    {
        const std::lock_guard lock(mutex);
        return std::any_of(events.begin(), events.end(),
                           [handler](const CEvent& e) { return e.handler == handler; });
    }

    mutable std::mutex mutex;
    std::vector<CEvent> events;
    std::vector<CTimer> timers;
};

} // namespace Platform::X11::Testing
