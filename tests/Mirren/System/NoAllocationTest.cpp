// The scheduler's dependencies are declared again between runs on the audio thread (a mixer
// whose MIDI routes change): once the tasks are made, that allocates nothing.
#include "tests/Support/AllocationCounter.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerTasksScheduler.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <atomic>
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

} // namespace
