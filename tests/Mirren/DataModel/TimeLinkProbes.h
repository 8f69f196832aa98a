// Test doubles for timer-driven model objects: a clock set by hand, a timer provider that runs its
// timers only when the test advances that clock, and a parameter that rounds to whole numbers.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/TimerProvider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Mirren::DataModel::Testing
{

// Counts whole milliseconds, read as nanoseconds.
class CManualClock final : public System::IPerformanceCounter
{
public:
    static constexpr int64_t kCountsPerMs = System::kPerformanceCountsPerSecond / 1000;

    [[nodiscard]] int64_t GetCount() const override { return nowMs * kCountsPerMs; }
    [[nodiscard]] int64_t GetMs() const noexcept { return nowMs; }
    void SetMs(int64_t ms) noexcept { nowMs = ms; }

private:
    int64_t nowMs = 0;
};

// Timers fall due every period from their registration; AdvanceMs moves the clock from due time to
// due time and runs each timer there, so a test sees the ticks that a real provider would run, on
// the test's thread and without waiting. A command removed with destroy set is deleted here, as
// a real provider does, so that a sanitizer sees a command lost or deleted twice.
class CManualTimerProvider final : public System::ITimerProvider
{
public:
    explicit CManualTimerProvider(CManualClock& clock) : clock(clock) {}
    CManualTimerProvider(const CManualTimerProvider&) = delete;
    CManualTimerProvider& operator=(const CManualTimerProvider&) = delete;

    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        if (command == nullptr)
            return false;
        ++addCount;
        Erase(command);
        timers.push_back({command, periodMs, clock.GetMs() + std::max(periodMs, 1)});
        return true;
    }

    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        if (command == nullptr)
            return;
        ++removeCount;
        Erase(command);
        if (!destroy)
            return;
        ++destroyCount;
        delete command;
    }

    // Runs every timer that falls due up to now + ms, in time order, with the clock at its time.
    void AdvanceMs(int64_t ms)
    {
        const int64_t endMs = clock.GetMs() + ms;
        for (;;)
        {
            const auto next = std::min_element(timers.begin(), timers.end(),
                                               [](const STimer& a, const STimer& b)
                                               { return a.dueMs < b.dueMs; });
            if (next == timers.end() || next->dueMs > endMs)
                break;
            clock.SetMs(next->dueMs);
            next->dueMs += std::max(next->periodMs, 1);
            // The command may remove timers; the record is not used after it runs.
            next->command->Execute();
        }
        clock.SetMs(endMs);
    }

    // Runs every timer once now, as a late wake-up of the provider does.
    void RunAllNow()
    {
        const std::vector<STimer> due = timers;
        for (const STimer& timer : due)
            timer.command->Execute();
    }

    [[nodiscard]] int GetTimerCount() const noexcept { return static_cast<int>(timers.size()); }
    // The period of the only timer, or -1.
    [[nodiscard]] int GetPeriodMs() const noexcept
    {
        return timers.size() == 1 ? timers.front().periodMs : -1;
    }
    [[nodiscard]] int GetAddCount() const noexcept { return addCount; }
    [[nodiscard]] int GetRemoveCount() const noexcept { return removeCount; }
    [[nodiscard]] int GetDestroyCount() const noexcept { return destroyCount; }

private:
    struct STimer
    {
        Core::ICommand* command;
        int periodMs;
        int64_t dueMs;
    };

    void Erase(const Core::ICommand* command)
    {
        std::erase_if(timers, [command](const STimer& timer) { return timer.command == command; });
    }

    CManualClock& clock;
    std::vector<STimer> timers;
    int addCount = 0;
    int removeCount = 0;
    int destroyCount = 0;
};

// A parameter that stores whole numbers only, rounding half away from zero, as an integer
// parameter of a plug-in does.
class CWholeNumberParam final : public Objects::CCaptureParam
{
protected:
    void StoreValue(double value) override { CCaptureParam::StoreValue(std::round(value)); }
};

// A parameter over [min, max] holding value.
inline void SetUpParam(Objects::CCaptureParam& param, double min, double max, double value)
{
    param.GetWritableInfo().SetMin(min);
    param.GetWritableInfo().SetMax(max);
    param.SetValue(value);
}

} // namespace Mirren::DataModel::Testing
