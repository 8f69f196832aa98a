// The audio thread's side of the worker pool and the scheduler under the real-time watch: every
// block is a watched span in which the thread triggers tasks, takes back those no worker claimed
// and finishes the rest while workers run them. Run under the watch (the test command does so in
// strict mode), nothing in a span may wait in the kernel, sleep, allocate or free.
#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerTasksScheduler.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "HeldWorkerTestSupport.h"
#include "tests/Support/RealTimeWatchTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{

using Mirren::System::CWorkerTasksScheduler;
using Mirren::System::CWorkerThreadsPool;
using Mirren::System::IWaitablePoolWorkerTask;
using Mirren::System::kBackgroundPoolPriority;
using Mirren::System::ScheduledWorkerTask;
using Mirren::System::Testing::CHeldWorker;

constexpr int kTaskCount = 6;
constexpr int kBlocks = 2000;

// A block's worth of arithmetic on its own state, long enough that workers are still running
// it when the audio thread comes to finish it.
class CWorkCommand : public Mirren::Core::ICommand
{
public:
    void Execute() override
    {
        constexpr int kSteps = 4000;
        for (int step = 0; step < kSteps; ++step)
            state = state * 1.0000001 + 1e-9;
    }

    double state = 1.0;
};

// Blocks of waitable tasks finished with FinishRun and of a scheduled graph (two roots, a
// diamond behind them); returns the violations recorded in the blocks.
uint64_t RunWatchedBlocks(CWorkerThreadsPool& pool)
{
    std::array<CWorkCommand, kTaskCount> waitableCommands;
    std::vector<std::unique_ptr<IWaitablePoolWorkerTask>> waitableTasks;
    for (CWorkCommand& command : waitableCommands)
        waitableTasks.emplace_back(pool.AddWaitableTask(&command, false));
    std::array<CWorkCommand, kTaskCount> scheduledCommands;
    CWorkerTasksScheduler scheduler(&pool);
    std::vector<ScheduledWorkerTask*> scheduled;
    for (CWorkCommand& command : scheduledCommands)
        scheduled.push_back(scheduler.AddTask(&command, false));
    const std::pair<int, int> kDependencies[] = {{0, 2}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {4, 5}};
    for (const auto& [before, after] : kDependencies)
        EXPECT_TRUE(scheduler.AddDependency(scheduled[before], scheduled[after]));
    // Outside the spans: the first calls bind their symbols.
    static_cast<void>(scheduler.Run());

    const uint64_t before = Corvex::RTWatch::GetViolationCount();
    for (int block = 0; block < kBlocks; ++block)
    {
        const Corvex::RTWatch::CWatchedSpan span;
        for (const auto& task : waitableTasks)
            static_cast<void>(task->Trigger());
        for (const auto& task : waitableTasks)
            static_cast<void>(task->RunIfPending());
        for (const auto& task : waitableTasks)
            static_cast<void>(task->FinishRun());
        static_cast<void>(scheduler.Run());
    }
    return Corvex::RTWatch::GetViolationCount() - before;
}

TEST(WorkerPoolWatchedTest, FinishingTasksNeverWaitsInTheKernel)
{
    if (!Mirren::Testing::IsRealTimeWatchLoaded())
        GTEST_SKIP() << "the real-time watch is not loaded (the test command preloads it)";
    const struct
    {
        const char* name;
        int threadCount;
        bool isHeld;
    } kPools[] = {{"three workers", 3, false}, {"held worker", 1, true}, {"no worker", 0, false}};
    for (const auto& c : kPools)
    {
        SCOPED_TRACE(c.name);
        CWorkerThreadsPool pool(c.threadCount, kBackgroundPoolPriority, nullptr);
        const CHeldWorker held(pool, c.isHeld);
        EXPECT_EQ(RunWatchedBlocks(pool), 0u);
    }
}

} // namespace
