// The task scheduler: every task once per run, each after all its predecessors, run after run,
// with workers, without, and with workers held elsewhere (the caller then runs every task);
// refused dependencies; tasks withdrawn with the scheduler.
#include "Mirren/System/WorkerTasksScheduler.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerThreadsPool.h"
#include "HeldWorkerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CWorkerTasksScheduler;
using Mirren::System::CWorkerThreadsPool;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::kBackgroundPoolPriority;
using Mirren::System::ScheduledWorkerTask;
using Mirren::System::Testing::CHeldWorker;

// Checks the scheduler's ordering by numbers instead of by time. Commands draw a stamp from one
// shared counter when they start and another when they end, so an edge {a, b} was respected if the
// end stamp of a is below the start stamp of b. CStampedSchedule keeps commands and tasks under
// the same indices, which is how the tests name their edges. Dependencies are added between runs,
// and a Run returns how many tasks the calling thread executed itself. Pools without workers make
// the order predictable; pools with workers allow only the stamp comparison.
constexpr float kTestPriority = kBackgroundPoolPriority;

using Edge = std::pair<int, int>;

// Stamps the start and the end of each run with a number from a sequence shared by all tasks of
// a test. The stamps are plain: only the scheduler's synchronisation makes them readable after
// Run, which the thread sanitizer checks.
class CStampingCommand : public ICommand
{
public:
    // Keeps a reference, so the counter must outlive the command's last run.
    explicit CStampingCommand(std::atomic<int>& sequence) : sequence(sequence) {}

    // Two runs one after the other take stamps 0, 1 and 2, 3; overlapping ones interleave, such as
    // 0, 2 and 1, 3. An overlap therefore breaks the end-before-start check.
    void Execute() override
    {
        startStamp = sequence.fetch_add(1);
        ranOn = GetCurrentThreadId();
        ++runs;
        endStamp = sequence.fetch_add(1);
    }

    int startStamp = -1;
    int endStamp = -1;
    // Adds up over all runs and is never reset, so after the n-th Run it must equal n.
    int runs = 0;
    unsigned ranOn = 0;

private:
    std::atomic<int>& sequence;
};

// A scheduler with one stamping task per command, built on a given pool.
class CStampedSchedule
{
public:
    // Commands are held by pointer so that their addresses, which the scheduler is given, survive
    // the growth of the vector. They are added with false and stay owned by this class.
    CStampedSchedule(CWorkerThreadsPool* pool, int taskCount) : scheduler(pool)
    {
        for (int index = 0; index < taskCount; ++index)
        {
            commands.push_back(std::make_unique<CStampingCommand>(sequence));
            tasks.push_back(scheduler.AddTask(commands.back().get(), false));
        }
    }

    // The task at edge.first has to finish before the one at edge.second starts. The indices are
    // not checked.
    [[nodiscard]] bool AddDependency(const Edge& edge)
    {
        return scheduler.AddDependency(tasks[edge.first], tasks[edge.second]);
    }

    // The task indices in the order their runs started.
    [[nodiscard]] std::vector<int> GetStartOrder() const
    {
        std::vector<int> order(commands.size());
        for (int index = 0; index < static_cast<int>(commands.size()); ++index)
        {
            // Each run takes two stamps; the start stamps of one Run are distinct.
            const int rank = commands[index]->startStamp - firstStampOfLastRun;
            // Valid only when the runs did not overlap. Starts then have ranks 0, 2, 4 and so on,
            // and halving gives the position; with overlapping runs, ranks 0 and 1 would both land
            // in slot 0.
            order[rank / 2] = index;
        }
        return order;
    }

    [[nodiscard]] int Run()
    {
        // Read before the run starts, while no task is drawing stamps. If the first run of three
        // tasks used 0 to 5, the second begins at 6, and its first task gets rank 0.
        firstStampOfLastRun = sequence.load();
        return scheduler.Run();
    }

    CWorkerTasksScheduler scheduler;
    std::vector<std::unique_ptr<CStampingCommand>> commands;
    // Parallel to commands: the same index means the same task in both. The pointers are never
    // freed here.
    std::vector<ScheduledWorkerTask*> tasks;

private:
    std::atomic<int> sequence{0};
    int firstStampOfLastRun = 0;
};

// Numbers the tasks layer by layer and puts each task of a layer before each task of the next.
// Four layers of three give 27 edges, from {0, 3} to {8, 11}; a single layer gives none.
std::vector<Edge> MakeLayeredEdges(int layerCount, int layerWidth)
{
    std::vector<Edge> edges;
    for (int layer = 1; layer < layerCount; ++layer)
    {
        for (int from = 0; from < layerWidth; ++from)
        {
            for (int to = 0; to < layerWidth; ++to)
                edges.emplace_back((layer - 1) * layerWidth + from, layer * layerWidth + to);
        }
    }
    return edges;
}

// Task 0 is the hub and the leaves are 1 to leafCount, so the schedule needs leafCount + 1 tasks.
// Fan-in puts the leaves before the hub, fan-out the hub before them.
std::vector<Edge> MakeFanEdges(int leafCount, bool isFanIn)
{
    std::vector<Edge> edges;
    for (int leaf = 1; leaf <= leafCount; ++leaf)
        edges.push_back(isFanIn ? Edge{leaf, 0} : Edge{0, leaf});
    return edges;
}

// Each graph is built once per pool and run many times, so whatever a Run counts down must be
// ready again for the next. The edge given twice must be accepted both times and still let its
// second task run.
TEST(WorkerTasksSchedulerTest, RunRespectsEveryDependencyRunAfterRun)
{
    constexpr int kRunsPerGraph = 150;
    constexpr int kLayers = 4;
    constexpr int kLayerWidth = 3;
    constexpr int kFanLeaves = 8;
    const struct
    {
        const char* name;
        int taskCount;
        std::vector<Edge> edges;
    } kGraphs[] = {
        {"no task", 0, {}},
        {"one task", 1, {}},
        {"independent", 6, {}},
        {"two before one", 3, {{0, 2}, {1, 2}}},
        {"chain", 6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}},
        {"chain against insertion order", 5, {{4, 3}, {3, 2}, {2, 1}, {1, 0}}},
        {"diamond", 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}},
        {"fan out", kFanLeaves + 1, MakeFanEdges(kFanLeaves, false)},
        {"fan in", kFanLeaves + 1, MakeFanEdges(kFanLeaves, true)},
        {"same dependency twice", 2, {{0, 1}, {0, 1}}},
        {"layers", kLayers * kLayerWidth, MakeLayeredEdges(kLayers, kLayerWidth)},
        {"two chains", 6, {{0, 2}, {2, 4}, {1, 3}, {3, 5}}},
    };
    const struct
    {
        const char* name;
        int threadCount;
        // The workers are all held in other work: no task of the schedule is ever claimed.
        bool isHeld;
    } kPools[] = {{"no worker", 0, false}, {"three workers", 3, false}, {"held worker", 1, true}};
    for (const auto& poolCase : kPools)
    {
        CWorkerThreadsPool pool(poolCase.threadCount, kTestPriority, nullptr);
        // Declared after the pool and so destroyed before it; it stays in place for all graphs of
        // this pool.
        const CHeldWorker held(pool, poolCase.isHeld);
        for (const auto& graph : kGraphs)
        {
            SCOPED_TRACE(testing::Message() << graph.name << ", " << poolCase.name);
            CStampedSchedule schedule(&pool, graph.taskCount);
            for (const Edge& edge : graph.edges)
                ASSERT_TRUE(schedule.AddDependency(edge));

            // Counts from 1 so that run can be compared directly with the commands' running
            // totals.
            for (int run = 1; run <= kRunsPerGraph; ++run)
            {
                const int ranHere = schedule.Run();
                // Nothing claims a task but the calling thread, which runs them all itself.
                if (poolCase.threadCount == 0 || poolCase.isHeld)
                {
                    ASSERT_EQ(ranHere, graph.taskCount);
                }
                // With free workers the split between them and the caller is a matter of timing,
                // so any share from none to all is right.
                ASSERT_GE(ranHere, 0);
                ASSERT_LE(ranHere, graph.taskCount);
                for (const auto& command : schedule.commands)
                    ASSERT_EQ(command->runs, run) << "every task runs once per Run";
                for (const Edge& edge : graph.edges)
                {
                    // Both tasks are known to have run in this Run from the check above, so the
                    // two stamps come from the same run and none is left over from an earlier one.
                    ASSERT_LT(schedule.commands[edge.first]->endStamp,
                              schedule.commands[edge.second]->startStamp)
                        << edge.first << " must finish before " << edge.second << " starts";
                }
            }
        }
    }
}

// With a single thread the runs cannot overlap, which GetStartOrder relies on. Without
// dependencies the tasks start in the order they were added.
TEST(WorkerTasksSchedulerTest, WithoutWorkersRunsEveryTaskOnTheCallerInInsertionOrder)
{
    constexpr int kTaskCount = 5;
    CWorkerThreadsPool pool(0, kTestPriority, nullptr);
    CStampedSchedule schedule(&pool, kTaskCount);
    EXPECT_EQ(schedule.scheduler.GetWorkerThreadsPool(), &pool);

    EXPECT_EQ(schedule.Run(), kTaskCount);
    EXPECT_EQ(schedule.GetStartOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
    for (const auto& command : schedule.commands)
        EXPECT_EQ(command->ranOn, GetCurrentThreadId());
}

// Inline tasks, alone, after a worker's task and before one, run on the caller only, each once
// per run and in dependency order, run after run.
TEST(WorkerTasksSchedulerTest, InlineTasksRunOnTheCallerInDependencyOrder)
{
    constexpr int kTaskCount = 6;
    constexpr int kRuns = 50;
    // Two chains, 0-1-2 and 3-4-5. With the flags below, the first has an inline task between two
    // ordinary ones, the second begins and ends with one.
    const std::vector<Edge> kEdges = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
    const bool kInline[kTaskCount] = {false, true, false, true, false, true};
    CWorkerThreadsPool pool(3, kTestPriority, nullptr);
    CStampedSchedule schedule(&pool, kTaskCount);
    for (const Edge& edge : kEdges)
        ASSERT_TRUE(schedule.AddDependency(edge));
    for (int index = 0; index < kTaskCount; ++index)
        CWorkerTasksScheduler::SetInline(schedule.tasks[index], kInline[index]);
    for (int run = 1; run <= kRuns; ++run)
    {
        SCOPED_TRACE(run);
        (void)schedule.Run();
        for (int index = 0; index < kTaskCount; ++index)
        {
            EXPECT_EQ(schedule.commands[index]->runs, run) << index;
            // Only inline tasks are tied to a thread. The others may run on a worker or on the
            // caller, so nothing is asserted about them.
            if (kInline[index])
            {
                EXPECT_EQ(schedule.commands[index]->ranOn, GetCurrentThreadId()) << index;
            }
        }
        for (const Edge& edge : kEdges)
            EXPECT_LT(schedule.commands[edge.first]->endStamp,
                      schedule.commands[edge.second]->startStamp)
                << edge.first << " before " << edge.second;
    }
}

TEST(WorkerTasksSchedulerTest, ClearDependenciesDropsEveryOrder)
{
    CWorkerThreadsPool pool(0, kTestPriority, nullptr);
    CStampedSchedule schedule(&pool, 3);
    // The two edges reverse the insertion order, so the first Run shows they are in force and the
    // second, in plain insertion order, shows they are gone.
    ASSERT_TRUE(schedule.AddDependency({2, 1}));
    ASSERT_TRUE(schedule.AddDependency({1, 0}));
    EXPECT_EQ(schedule.Run(), 3);
    EXPECT_EQ(schedule.GetStartOrder(), (std::vector<int>{2, 1, 0}));

    schedule.scheduler.ClearDependencies();
    EXPECT_EQ(schedule.Run(), 3);
    EXPECT_EQ(schedule.GetStartOrder(), (std::vector<int>{0, 1, 2}));
    // The former dependencies no longer stand in the way of the opposite ones.
    EXPECT_TRUE(schedule.AddDependency({0, 1}));
    // Together with the edge above this is the exact reverse of the former chain; had either old
    // edge remained, it would close a cycle and be refused.
    EXPECT_TRUE(schedule.AddDependency({1, 2}));
}

// Tasks in a cycle would each wait for another one and none could start. The check must follow
// whole paths, not just direct edges: in the diamond, {3, 0} closes the loop 0, 1, 3.
TEST(WorkerTasksSchedulerTest, AddDependencyRefusesWhatRunCouldNeverFinish)
{
    const struct
    {
        const char* name;
        std::vector<Edge> accepted;
        Edge refused;
    } kCases[] = {
        {"on itself", {}, {1, 1}},
        {"two-task cycle", {{0, 1}}, {1, 0}},
        {"three-task cycle", {{0, 1}, {1, 2}}, {2, 0}},
        {"cycle through a diamond", {{0, 1}, {0, 2}, {1, 3}, {2, 3}}, {3, 0}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CWorkerThreadsPool pool(0, kTestPriority, nullptr);
        // Four tasks in each case, so all indices used are valid; tasks without an edge simply run
        // too.
        CStampedSchedule schedule(&pool, 4);
        for (const Edge& edge : c.accepted)
            ASSERT_TRUE(schedule.AddDependency(edge));
        EXPECT_FALSE(schedule.AddDependency(c.refused));
        // Run still finishes, with the accepted order only.
        EXPECT_EQ(schedule.Run(), 4);
        for (const Edge& edge : c.accepted)
        {
            EXPECT_LT(schedule.commands[edge.first]->endStamp,
                      schedule.commands[edge.second]->startStamp);
        }
    }
}

// Both schedules use the same pool, so sharing a pool does not make a task the scheduler's own.
TEST(WorkerTasksSchedulerTest, AddDependencyRefusesNullAndForeignTasks)
{
    CWorkerThreadsPool pool(0, kTestPriority, nullptr);
    CStampedSchedule schedule(&pool, 2);
    CStampedSchedule other(&pool, 1);
    ScheduledWorkerTask* const own = schedule.tasks[0];
    ScheduledWorkerTask* const foreign = other.tasks[0];

    EXPECT_FALSE(schedule.scheduler.AddDependency(nullptr, own));
    EXPECT_FALSE(schedule.scheduler.AddDependency(own, nullptr));
    EXPECT_FALSE(schedule.scheduler.AddDependency(own, foreign));
    EXPECT_FALSE(schedule.scheduler.AddDependency(foreign, own));
    // Full counts on both sides show that a refused call left no task waiting for a predecessor.
    EXPECT_EQ(schedule.Run(), 2);
    EXPECT_EQ(other.Run(), 1);
}

// Counts its deletion in a counter that outlives it.
class CDeletionCountingCommand final : public ICommand
{
public:
    explicit CDeletionCountingCommand(int& deletions) : deletions(deletions) {}
    ~CDeletionCountingCommand() override { ++deletions; }
    void Execute() override {}

private:
    int& deletions;
};

TEST(WorkerTasksSchedulerTest, DestroyingTheSchedulerWithdrawsItsTasks)
{
    for (const bool takeOwnership : {false, true})
    {
        SCOPED_TRACE(takeOwnership ? "owned" : "borrowed");
        CWorkerThreadsPool pool(2, kTestPriority);
        // Declared before the commands' owner, because their destructors still add to it when the
        // owner goes.
        int deletions = 0;
        // Outside the scheduler's scope, so that borrowed commands outlive it.
        std::vector<std::unique_ptr<CDeletionCountingCommand>> borrowed;
        {
            CWorkerTasksScheduler scheduler(&pool);
            for (int index = 0; index < 3; ++index)
            {
                auto command = std::make_unique<CDeletionCountingCommand>(deletions);
                if (takeOwnership)
                    scheduler.AddTask(command.release(), true);
                else
                    scheduler.AddTask(borrowed.emplace_back(std::move(command)).get(), false);
            }
            EXPECT_EQ(pool.GetTaskCount(), 3);
            // The workers are there while the pool has tasks; once the last is withdrawn, the
            // count below is 0 although the pool itself still exists.
            EXPECT_EQ(pool.GetWorkerCount(), 2);
            static_cast<void>(scheduler.Run());
        }
        EXPECT_EQ(pool.GetTaskCount(), 0);
        EXPECT_EQ(pool.GetWorkerCount(), 0);
        // Borrowed commands are still held at this point, so any deletion counted would be the
        // scheduler's or the pool's doing. Owned ones must be gone, each deleted once.
        EXPECT_EQ(deletions, takeOwnership ? 3 : 0);
    }
}

} // namespace
