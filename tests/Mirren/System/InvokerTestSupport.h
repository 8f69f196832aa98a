// Helpers shared by the invoker and timer tests: commands built from functions, a clock set by
// hand, and an invoker and a timer provider that the test drives by hand.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/ThreadInvoker.h"
#include "Mirren/System/TimerProvider.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace Mirren::System::Testing
{

// Long enough never to end a wait that a correct implementation ends by itself; a wait that
// ends by it is a failure, not a hang.
inline constexpr auto kEventTimeout = std::chrono::seconds(10);
inline constexpr int kEventTimeoutMs = 10'000;

// Runs a function; counts its deletion when given a counter.
class CFunctionCommand : public Core::ICommand
{
public:
    explicit CFunctionCommand(std::function<void()> run, std::atomic<int>* deletions = nullptr)
        : run(std::move(run)), deletions(deletions)
    {
    }

    ~CFunctionCommand() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    void Execute() override
    {
        if (run)
            run();
    }

private:
    std::function<void()> run;
    std::atomic<int>* deletions;
};

// A counter that lets a test wait until it reaches a value.
class CCountSignal
{
public:
    void Increment()
    {
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    }

    // False when kEventTimeout passes first.
    [[nodiscard]] bool WaitFor(int value)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, kEventTimeout, [&] { return count >= value; });
    }

    [[nodiscard]] int Get()
    {
        const std::lock_guard lock(mutex);
        return count;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
};

// A performance counter that moves only when the test sets it.
class CManualPerformanceCounter : public IPerformanceCounter
{
public:
    [[nodiscard]] int64_t GetCount() const override { return count.load(); }

    void SetMs(double ms)
    {
        count =
            static_cast<int64_t>(ms * static_cast<double>(kPerformanceCountsPerSecond) / 1000.0);
    }
    void AdvanceMs(double ms) { SetMs(GetMs() + ms); }

    [[nodiscard]] double GetMs() const
    {
        return static_cast<double>(count.load()) * 1000.0 /
               static_cast<double>(kPerformanceCountsPerSecond);
    }

private:
    std::atomic<int64_t> count{0};
};

// An invoker whose posted commands wait until the test runs them; it can be told to refuse.
class CQueueInvoker : public IThreadInvoker
{
public:
    bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        if (isRefusing)
            return false;
        command->Execute();
        if (takeOwnership)
            delete command;
        return true;
    }

    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        ++numPosts;
        if (isRefusing)
            return false;
        queue.emplace_back(command, takeOwnership);
        return true;
    }

    [[nodiscard]] bool IsInvokerThread() const override { return true; }

    // Runs what is queued, commands queued meanwhile included.
    void RunAll()
    {
        while (!queue.empty())
        {
            auto [command, isOwned] = queue.front();
            queue.pop_front();
            command->Execute();
            if (isOwned)
                delete command;
        }
    }

    // Deletes what is queued without running it, as an invoker that discards its queue does.
    void DiscardAll()
    {
        for (const auto& [command, isOwned] : queue)
            if (isOwned)
                delete command;
        queue.clear();
    }

    ~CQueueInvoker() override { DiscardAll(); }

    bool isRefusing = false;
    int numPosts = 0;

private:
    std::deque<std::pair<Core::ICommand*, bool>> queue;
};

// Forwards to a target and counts the posts that reach it, so that a test can wait for them.
class CCountingInvoker : public IThreadInvoker
{
public:
    explicit CCountingInvoker(IThreadInvoker& target) : target(target) {}

    bool InvokeAndWait(Core::ICommand* command, bool takeOwnership) override
    {
        return target.InvokeAndWait(command, takeOwnership);
    }

    bool Post(Core::ICommand* command, bool takeOwnership) override
    {
        const bool isAccepted = target.Post(command, takeOwnership);
        posts.Increment();
        return isAccepted;
    }

    [[nodiscard]] bool IsInvokerThread() const override { return target.IsInvokerThread(); }

    CCountSignal posts;

private:
    IThreadInvoker& target;
};

// A timer provider that only records its timers; the test ticks them.
class CManualTimerProvider : public ITimerProvider
{
public:
    bool AddTimer(int periodMs, Core::ICommand* command) override
    {
        if (command == nullptr)
            return false;
        timers[command] = periodMs;
        return true;
    }

    void RemoveTimer(Core::ICommand* command, bool destroy) override
    {
        timers.erase(command);
        if (destroy)
            delete command;
    }

    // The period of the command's timer, -1 when it is none.
    [[nodiscard]] int GetPeriodMs(Core::ICommand* command) const
    {
        const auto found = timers.find(command);
        return found == timers.end() ? -1 : found->second;
    }

    // The period of the only timer, -1 when there is not exactly one.
    [[nodiscard]] int GetOnlyPeriodMs() const
    {
        return timers.size() == 1 ? timers.begin()->second : -1;
    }

    // Ticks every timer once.
    void TickAll()
    {
        const auto ticked = timers;
        for (const auto& [command, periodMs] : ticked)
            if (timers.count(command) != 0)
                command->Execute();
    }

    std::map<Core::ICommand*, int> timers;
};

} // namespace Mirren::System::Testing
