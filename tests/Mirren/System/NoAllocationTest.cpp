// The scheduler's dependencies are declared again between runs on the audio thread (a mixer
// whose MIDI routes change): once the tasks are made, that allocates nothing. Threads that have
// ended leave nothing allocated (a plug-in module unloaded by its host would lose it).
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTasksScheduler.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

using Mirren::System::CWorkerTasksScheduler;
using Mirren::System::CWorkerThreadsPool;
using Mirren::System::ScheduledWorkerTask;

// Notes the order in which the tasks start.
class COrderCommand : public Mirren::Core::ICommand
{
public:
    COrderCommand(std::atomic<int>& sequence, int& stamp) : sequence(sequence), stamp(stamp) {}
    void Execute() override { stamp = sequence.fetch_add(1); }

private:
    std::atomic<int>& sequence;
    int& stamp;
};

TEST(WorkerTasksSchedulerNoAllocationTest, DeclaringDependenciesAllocatesNothing)
{
    constexpr int kTasks = 8;
    CWorkerThreadsPool pool(2, Mirren::System::kBackgroundPoolPriority, nullptr);
    std::atomic<int> sequence{0};
    std::vector<int> stamps(kTasks, -1);
    std::vector<std::unique_ptr<COrderCommand>> commands;
    CWorkerTasksScheduler scheduler(&pool);
    std::vector<ScheduledWorkerTask*> tasks;
    for (int index = 0; index < kTasks; ++index)
    {
        commands.push_back(std::make_unique<COrderCommand>(sequence, stamps[index]));
        tasks.push_back(scheduler.AddTask(commands.back().get(), false));
    }
    Mirren::Testing::CAllocationCounter counter;
    for (int round = 0; round < 3; ++round)
    {
        scheduler.ClearDependencies();
        // Every pair, each twice: the most dependencies there can be, kept once each.
        for (int repeat = 0; repeat < 2; ++repeat)
        {
            for (int first = 0; first < kTasks; ++first)
            {
                for (int second = first + 1; second < kTasks; ++second)
                    EXPECT_TRUE(scheduler.AddDependency(tasks[first], tasks[second]));
            }
        }
        EXPECT_FALSE(scheduler.AddDependency(tasks[kTasks - 1], tasks[0]));
        (void)scheduler.Run();
        for (int index = 1; index < kTasks; ++index)
            EXPECT_LT(stamps[index - 1], stamps[index]);
    }
    EXPECT_EQ(counter.Stop(), 0);
}

bool WaitUntilMayFinish(void* userData)
{
    return static_cast<Mirren::System::CEvent*>(userData)->Wait(Mirren::System::kWaitInfinite);
}

constexpr int kThreadsLeftNothing = 0;
constexpr int kThreadsAllocatedNothing = 3;
constexpr int kThreadsLeftAllocations = 4;

// Starts threads, lets them end and joins them; answers what the heap kept of it.
int RunThreadsAndCountWhatIsLeft()
{
    constexpr int kThreads = 8;
    Mirren::System::CEvent mayFinish(false);
    Mirren::Testing::CAllocationCounter counter;
    {
        std::vector<std::unique_ptr<Mirren::System::CThread>> threads;
        for (int index = 0; index < kThreads; ++index)
        {
            threads.push_back(
                std::make_unique<Mirren::System::CThread>(&WaitUntilMayFinish, &mayFinish, false));
            static_cast<void>(threads.back()->Start(-1.0f));
        }
        mayFinish.Set();
        for (const auto& thread : threads)
            static_cast<void>(thread->Wait(Mirren::System::kWaitInfinite));
    }
    const int allocations = counter.Stop();
    if (allocations <= kThreads)
        return kThreadsAllocatedNothing;
    return counter.GetFreesCount() == allocations ? kThreadsLeftNothing : kThreadsLeftAllocations;
}

TEST(ThreadNoAllocationTest, ThreadsThatHaveEndedLeaveNothingAllocated)
{
    // A process of its own, whose first threads these are: as in a plug-in module's life from
    // load to unload, whatever the threads' bookkeeping keeps on the heap shows.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(RunThreadsAndCountWhatIsLeft()),
                testing::ExitedWithCode(kThreadsLeftNothing), "");
}

} // namespace
