// A timer provider that ticks only when a test says so, standing in for the GUI thread's timers
// so that timer proxies can be driven tick by tick without waiting, and the check of a new
// refresh period against it.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/RefreshTime.h"
#include "Mirren/System/TimerProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Keeps the registered commands with their periods; Tick runs every registered command once,
// in registration order, on the calling thread. Removed commands are deleted when asked to.
class CSteppedTimerProvider final : public System::ITimerProvider
{
public:
    struct Timer
    {
        int periodMs;
        Core::ICommand* command;
    };

    CSteppedTimerProvider() = default;
    CSteppedTimerProvider(const CSteppedTimerProvider&) = delete;
    CSteppedTimerProvider& operator=(const CSteppedTimerProvider&) = delete;

    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        if (command == nullptr)
            return false;
        timers.push_back(Timer{periodMs, command});
        return true;
    }

    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        if (command == nullptr)
            return;
        std::erase_if(timers, [command](const Timer& timer) { return timer.command == command; });
        ++removals;
        if (destroy)
        {
            ++destroyed;
            delete command;
        }
    }

    // Runs each timer once; a copy is walked so that a timer may replace itself while it runs.
    void Tick()
    {
        const std::vector<Timer> current = timers;
        for (const Timer& timer : current)
        {
            if (IsRegistered(timer.command))
                timer.command->Execute();
        }
    }

    [[nodiscard]] const std::vector<Timer>& GetTimers() const { return timers; }
    [[nodiscard]] int GetRemovals() const { return removals; }
    [[nodiscard]] int GetDestroyed() const { return destroyed; }

    // Timers that are still registered are the test's fault (a proxy that did not remove its
    // timer); they are not deleted, since the provider never owns them.
    ~CSteppedTimerProvider() override = default;

private:
    [[nodiscard]] bool IsRegistered(const Core::ICommand* command) const
    {
        return std::any_of(timers.begin(), timers.end(),
                           [command](const Timer& timer) { return timer.command == command; });
    }

    std::vector<Timer> timers;
    int removals = 0;
    int destroyed = 0;
};

// Sets each period in turn on timed, whose one timer is the only one of timers and which has
// destroyed no command yet, and expects that timer replaced each time by one of that period, the
// command of the old one destroyed.
inline void ExpectEachRefreshTimeReplacesTheTimer(Core::IRefreshTime& timed,
                                                  const CSteppedTimerProvider& timers,
                                                  std::initializer_list<int> periodsMs)
{
    int destroyed = 0;
    for (const int periodMs : periodsMs)
    {
        SCOPED_TRACE(periodMs);
        timed.SetRefreshTime(periodMs);

        ASSERT_EQ(timers.GetTimers().size(), 1u);
        EXPECT_EQ(timers.GetTimers()[0].periodMs, periodMs);
        EXPECT_EQ(timers.GetDestroyed(), ++destroyed);
        EXPECT_EQ(timed.GetRefreshTime(), periodMs);
    }
}

} // namespace Mirren::DataModel::Testing
