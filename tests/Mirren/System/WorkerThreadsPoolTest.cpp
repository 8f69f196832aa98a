// The worker pool: lazy workers, the claim that runs each trigger once, taking tasks back on the
// triggering thread, removal that waits for a run, waitable tasks finished by a sleeping wait or
// by taking the run back or spinning for it, and pools without threads.
#include "Mirren/System/WorkerThreadsPool.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Processor.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTask.h"
#include "ThreadTestSupport.h"
#include "WorkerThreadsPoolTestAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CEvent;
using Mirren::System::CWorkerThreadsPool;
using Mirren::System::CWorkerThreadsPoolTestAccess;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::IPoolWorkerTask;
using Mirren::System::IWaitablePoolWorkerTask;
using Mirren::System::kBackgroundPoolPriority;
using Mirren::System::kWaitInfinite;

// Test pools run at normal priority: the scale's time-critical level is for the audio pool.
constexpr float kWorkerThreadsPoolTestPriority = kBackgroundPoolPriority;
// A wait that only a lost run would exhaust; no result depends on how long runs take.
constexpr int kLostRunTimeoutMs = 60000;

// Counts its runs, remembers the thread of the last one, and sets an event after each.
class CProbeCommand : public ICommand
{
public:
    void Execute() override
    {
        ranOn.store(GetCurrentThreadId());
        ++runs;
        ran.Set();
    }

    // True when a run has happened since the last call.
    [[nodiscard]] bool WaitForRun()
    {
        const bool hasRun = ran.Wait(kLostRunTimeoutMs);
        ran.Reset();
        return hasRun;
    }

    std::atomic<int> runs{0};
    std::atomic<unsigned> ranOn{0};

private:
    CEvent ran{false};
};

// Announces that it runs, then holds its worker until released.
class CBlockingCommand : public ICommand
{
public:
    void Execute() override
    {
        started.Set();
        static_cast<void>(release.Wait(kWaitInfinite));
        hasFinished.store(true);
    }

    CEvent started{false};
    CEvent release{false};
    std::atomic<bool> hasFinished{false};
};

// Counts its deletion in a counter that outlives it.
class CWorkerThreadsPoolDeletionCountingCommand final : public ICommand
{
public:
    explicit CWorkerThreadsPoolDeletionCountingCommand(int& deletions) : deletions(deletions) {}
    ~CWorkerThreadsPoolDeletionCountingCommand() override { ++deletions; }
    void Execute() override {}

private:
    int& deletions;
};

// Writes what it was given into a plain (not atomic) result: only the synchronisation of
// Trigger and Wait makes the exchange safe, which the thread sanitizer checks.
class CSquaringCommand : public ICommand
{
public:
    void Execute() override
    {
        result = input * input;
        ranOn.store(GetCurrentThreadId());
    }

    int input = 0;
    int result = 0;
    std::atomic<unsigned> ranOn{0};
};

TEST(WorkerThreadsPoolTest, ThreadCountsFollowTheProcessors)
{
    const struct
    {
        int processors;
        int audioThreads;
        int backgroundThreads;
    } kCases[] = {
        {1, 0, 1}, // the audio thread is the only processor's worker
        {2, 1, 2}, {4, 3, 4}, {16, 15, 16},
        {0, 0, 1}, // a count the system could not tell still leaves the background a thread
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.processors);
        EXPECT_EQ(Mirren::System::GetAudioPoolThreadCount(c.processors), c.audioThreads);
        EXPECT_EQ(Mirren::System::GetBackgroundPoolThreadCount(c.processors), c.backgroundThreads);
    }
}

TEST(WorkerThreadsPoolTest, ProcessWidePoolsAreMadeOnceAndSizedFromTheProcessors)
{
    const int processors = Mirren::System::GetProcessorCount();
    CWorkerThreadsPool* const audio = CWorkerThreadsPool::GetInstance();
    CWorkerThreadsPool* const background = CWorkerThreadsPool::GetBackgroundInstance();
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_NE(audio, background);
    EXPECT_EQ(CWorkerThreadsPool::GetInstance(), audio);
    EXPECT_EQ(CWorkerThreadsPool::GetBackgroundInstance(), background);
    EXPECT_EQ(audio->GetThreadCount(), Mirren::System::GetAudioPoolThreadCount(processors));
    EXPECT_EQ(background->GetThreadCount(), processors);
}

TEST(WorkerThreadsPoolTest, NegativeThreadCountMeansOnePerProcessor)
{
    const CWorkerThreadsPool pool(-1, kWorkerThreadsPoolTestPriority);
    EXPECT_EQ(pool.GetThreadCount(), Mirren::System::GetProcessorCount());
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

TEST(WorkerThreadsPoolTest, WorkersStartOnePerTaskUpToTheThreadCount)
{
    CWorkerThreadsPool pool(3, kWorkerThreadsPoolTestPriority);
    EXPECT_EQ(pool.GetWorkerCount(), 0);

    CProbeCommand command;
    const int kExpectedWorkers[] = {1, 2, 3, 3, 3};
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    for (const int expectedWorkers : kExpectedWorkers)
    {
        tasks.emplace_back(pool.AddTask(&command, false));
        EXPECT_EQ(pool.GetWorkerCount(), expectedWorkers);
    }

    // Workers stay while any task is registered and stop with the last one.
    while (tasks.size() > 1)
    {
        tasks.pop_back();
        EXPECT_EQ(pool.GetWorkerCount(), 3);
    }
    tasks.clear();
    EXPECT_EQ(pool.GetWorkerCount(), 0);
    EXPECT_EQ(pool.GetTaskCount(), 0);

    tasks.emplace_back(pool.AddTask(&command, false));
    EXPECT_EQ(pool.GetWorkerCount(), 1);
}

TEST(WorkerThreadsPoolTest, TaskArrayGrowsOnlyWhenFull)
{
    CWorkerThreadsPool pool(0, kWorkerThreadsPoolTestPriority, nullptr);
    CProbeCommand command;
    // Each full array is replaced by one of index * 2 + 2 entries.
    const int kCapacityAfterRegistration[] = {2, 2, 6, 6, 6, 6, 14, 14};
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    for (const int expectedCapacity : kCapacityAfterRegistration)
    {
        tasks.emplace_back(pool.AddTask(&command, false));
        SCOPED_TRACE(tasks.size());
        EXPECT_EQ(pool.GetTaskCount(), static_cast<int>(tasks.size()));
        EXPECT_EQ(pool.GetTaskCapacity(), expectedCapacity);
    }
    tasks.pop_back();
    EXPECT_EQ(pool.GetTaskCapacity(), 14);
    tasks.clear();
    EXPECT_EQ(pool.GetTaskCapacity(), 0);
}

TEST(WorkerThreadsPoolTest, NullCommandRegistersNothing)
{
    CWorkerThreadsPool pool(2, kWorkerThreadsPoolTestPriority);
    EXPECT_EQ(pool.AddTask(nullptr, true), nullptr);
    EXPECT_EQ(pool.AddWaitableTask(nullptr, true), nullptr);
    EXPECT_EQ(pool.GetTaskCount(), 0);
    EXPECT_EQ(pool.GetWorkerCount(), 0);
}

TEST(WorkerThreadsPoolTest, PoolWithoutThreadsRunsTasksOnTheCallerOnly)
{
    CWorkerThreadsPool pool(0, kWorkerThreadsPoolTestPriority, nullptr);
    CProbeCommand command;
    const std::unique_ptr<IPoolWorkerTask> task(pool.AddTask(&command, false));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(pool.GetWorkerCount(), 0);

    EXPECT_TRUE(task->Trigger());
    EXPECT_FALSE(task->Trigger()) << "a pending task absorbs further triggers";
    EXPECT_EQ(pool.GetWorkerCount(), 0);
    EXPECT_EQ(command.runs, 0);

    EXPECT_TRUE(task->RunIfPending());
    EXPECT_EQ(command.runs, 1);
    EXPECT_EQ(command.ranOn, GetCurrentThreadId());
    EXPECT_FALSE(task->RunIfPending());
    EXPECT_EQ(command.runs, 1);
}

TEST(WorkerThreadsPoolTest, WorkersRunTriggeredTasks)
{
    CWorkerThreadsPool pool(2, kWorkerThreadsPoolTestPriority);
    std::array<CProbeCommand, 4> commands;
    std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
    for (auto& command : commands)
        tasks.emplace_back(pool.AddTask(&command, false));

    for (const auto& task : tasks)
        EXPECT_TRUE(task->Trigger());
    for (auto& command : commands)
    {
        ASSERT_TRUE(command.WaitForRun());
        EXPECT_NE(command.ranOn, GetCurrentThreadId());
    }
}

TEST(WorkerThreadsPoolTest, TriggeringThreadTakesBackATaskNoWorkerClaimed)
{
    CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
    CBlockingCommand blocker;
    CProbeCommand probe;
    const std::unique_ptr<IPoolWorkerTask> blockingTask(pool.AddTask(&blocker, false));
    const std::unique_ptr<IPoolWorkerTask> probeTask(pool.AddTask(&probe, false));
    ASSERT_EQ(pool.GetWorkerCount(), 1);

    // The only worker is held, so nothing can claim the probe but this thread.
    ASSERT_TRUE(blockingTask->Trigger());
    ASSERT_TRUE(blocker.started.Wait(kLostRunTimeoutMs));
    EXPECT_TRUE(probeTask->Trigger());
    EXPECT_FALSE(probeTask->Trigger());
    EXPECT_TRUE(probeTask->RunIfPending());
    EXPECT_TRUE(probe.WaitForRun());
    EXPECT_EQ(probe.runs, 1);
    EXPECT_EQ(probe.ranOn, GetCurrentThreadId());
    EXPECT_FALSE(probeTask->RunIfPending());

    // Triggered twice while the worker is busy, the probe runs once on the worker.
    EXPECT_TRUE(probeTask->Trigger());
    EXPECT_FALSE(probeTask->Trigger());
    blocker.release.Set();
    ASSERT_TRUE(probe.WaitForRun());
    EXPECT_NE(probe.ranOn, GetCurrentThreadId());
    EXPECT_FALSE(probeTask->RunIfPending());
    EXPECT_EQ(probe.runs, 2);
}

TEST(WorkerThreadsPoolTest, TriggerAndTakeBackNeverWaitForTheLocksOfWorkersOrRegistration)
{
    // Long enough for any trigger to return; only a trigger waiting for a held lock exceeds it.
    constexpr int kBlockedTimeoutMs = 10000;
    CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
    CBlockingCommand slowCommand;
    CProbeCommand probe;
    CSquaringCommand waitableCommand;
    const std::unique_ptr<IPoolWorkerTask> slowTask(pool.AddTask(&slowCommand, false));
    const std::unique_ptr<IPoolWorkerTask> probeTask(pool.AddTask(&probe, false));
    const std::unique_ptr<IWaitablePoolWorkerTask> waitableTask(
        pool.AddWaitableTask(&waitableCommand, false));

    // The only worker is in slow work, holding that task's lock.
    ASSERT_TRUE(slowTask->Trigger());
    ASSERT_TRUE(slowCommand.started.Wait(kLostRunTimeoutMs));
    // Another thread holds the pool's locks, as a registration or a claim does.
    CEvent locksHeld(false);
    CEvent releaseLocks(false);
    std::thread holder(
        [&]
        {
            CWorkerThreadsPoolTestAccess::LockInternals(pool);
            locksHeld.Set();
            static_cast<void>(releaseLocks.Wait(kWaitInfinite));
            CWorkerThreadsPoolTestAccess::UnlockInternals(pool);
        });
    ASSERT_TRUE(locksHeld.Wait(kLostRunTimeoutMs));

    CEvent audioDone(false);
    std::thread audio(
        [&]
        {
            static_cast<void>(probeTask->Trigger());
            waitableCommand.input = 4;
            static_cast<void>(waitableTask->Trigger());
            static_cast<void>(waitableTask->RunIfPending());
            waitableTask->Wait();
            audioDone.Set();
        });
    EXPECT_TRUE(audioDone.Wait(kBlockedTimeoutMs));
    // Released whatever happened, so that a failure ends instead of hanging.
    releaseLocks.Set();
    holder.join();
    audio.join();
    EXPECT_EQ(waitableCommand.result, 16);

    // The worker, free again, runs the probe that the audio thread triggered.
    slowCommand.release.Set();
    ASSERT_TRUE(probe.WaitForRun());
    EXPECT_NE(probe.ranOn, GetCurrentThreadId());
}

TEST(WorkerThreadsPoolTest, RemovingATaskWhileAWorkerRunsItWaitsForTheRun)
{
    for (const bool isWaitable : {false, true})
    {
        SCOPED_TRACE(isWaitable ? "waitable" : "plain");
        CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
        CBlockingCommand command;
        IPoolWorkerTask* const task =
            isWaitable ? pool.AddWaitableTask(&command, false) : pool.AddTask(&command, false);
        // Another task keeps the worker registered, so the removal cannot merely wait for the
        // worker to stop.
        CProbeCommand otherCommand;
        std::unique_ptr<IPoolWorkerTask> otherTask(pool.AddTask(&otherCommand, false));
        ASSERT_TRUE(task->Trigger());
        ASSERT_TRUE(command.started.Wait(kLostRunTimeoutMs));

        std::atomic<bool> hadFinishedWhenRemoved{false};
        std::thread remover(
            [&]
            {
                delete task;
                hadFinishedWhenRemoved.store(command.hasFinished.load());
            });
        // Gives the removal time to reach the run; it must then wait for the release.
        Mirren::System::Testing::LetWaiterBlock();
        command.release.Set();
        remover.join();
        EXPECT_TRUE(hadFinishedWhenRemoved);
        EXPECT_EQ(pool.GetTaskCount(), 1);
        EXPECT_EQ(pool.GetWorkerCount(), 1);

        // The worker is free again for the task that stays.
        ASSERT_TRUE(otherTask->Trigger());
        EXPECT_TRUE(otherCommand.WaitForRun());
        otherTask.reset();
        EXPECT_EQ(pool.GetWorkerCount(), 0);
    }
}

TEST(WorkerThreadsPoolTest, RemovalKeepsEveryOtherTaskReachable)
{
    constexpr int kTaskCount = 5;
    for (const int removedIndex : {0, 2, kTaskCount - 1})
    {
        SCOPED_TRACE(removedIndex);
        CWorkerThreadsPool pool(2, kWorkerThreadsPoolTestPriority);
        std::array<CProbeCommand, kTaskCount> commands;
        std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
        for (auto& command : commands)
            tasks.emplace_back(pool.AddTask(&command, false));

        tasks[removedIndex].reset();
        EXPECT_EQ(pool.GetTaskCount(), kTaskCount - 1);
        // Twice, so that the claims cycle past the place of the removed task.
        for (int round = 1; round <= 2; ++round)
        {
            for (int index = 0; index < kTaskCount; ++index)
            {
                if (index == removedIndex)
                    continue;
                EXPECT_TRUE(tasks[index]->Trigger());
            }
            for (int index = 0; index < kTaskCount; ++index)
            {
                if (index == removedIndex)
                    continue;
                ASSERT_TRUE(commands[index].WaitForRun()) << index;
            }
        }
        EXPECT_EQ(commands[removedIndex].runs, 0);
    }
}

TEST(WorkerThreadsPoolTest, TaskDeletesItsCommandOnlyWhenOwned)
{
    for (const bool isWaitable : {false, true})
    {
        for (const bool takeOwnership : {false, true})
        {
            SCOPED_TRACE(testing::Message()
                         << "waitable " << isWaitable << ", owned " << takeOwnership);
            CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
            int deletions = 0;
            auto command = std::make_unique<CWorkerThreadsPoolDeletionCountingCommand>(deletions);
            ICommand* const held = takeOwnership ? command.release() : command.get();
            IPoolWorkerTask* const task = isWaitable ? pool.AddWaitableTask(held, takeOwnership)
                                                     : pool.AddTask(held, takeOwnership);
            delete task;
            EXPECT_EQ(deletions, takeOwnership ? 1 : 0);
        }
    }
}

TEST(WorkerThreadsPoolTest, WaitReturnsAfterEachRun)
{
    CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
    CSquaringCommand command;
    const std::unique_ptr<IWaitablePoolWorkerTask> task(pool.AddWaitableTask(&command, false));
    for (const int input : {3, 7, 12})
    {
        SCOPED_TRACE(input);
        command.input = input;
        ASSERT_TRUE(task->Trigger());
        task->Wait();
        EXPECT_EQ(command.result, input * input);
    }
}

TEST(WorkerThreadsPoolTest, WaitOnAPoolWithoutThreadsRunsThePendingTaskItself)
{
    CWorkerThreadsPool pool(0, kWorkerThreadsPoolTestPriority, nullptr);
    CSquaringCommand command;
    const std::unique_ptr<IWaitablePoolWorkerTask> task(pool.AddWaitableTask(&command, false));
    command.input = 5;
    ASSERT_TRUE(task->Trigger());
    task->Wait();
    EXPECT_EQ(command.result, 25);
    EXPECT_EQ(command.ranOn, GetCurrentThreadId());

    // Taken back before the wait, the run is still waited for once.
    command.input = 6;
    ASSERT_TRUE(task->Trigger());
    EXPECT_TRUE(task->RunIfPending());
    task->Wait();
    EXPECT_EQ(command.result, 36);
}

// Announces that it runs, holds its worker until released, then squares its input.
class CHeldSquaringCommand : public CSquaringCommand
{
public:
    void Execute() override
    {
        started.Set();
        static_cast<void>(release.Wait(kWaitInfinite));
        CSquaringCommand::Execute();
    }

    CEvent started{false};
    CEvent release{false};
};

TEST(WorkerThreadsPoolTest, FinishRunRunsARunNoWorkerClaimedOnTheCallingThread)
{
    CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
    CBlockingCommand blocker;
    CSquaringCommand command;
    const std::unique_ptr<IPoolWorkerTask> blockingTask(pool.AddTask(&blocker, false));
    const std::unique_ptr<IWaitablePoolWorkerTask> task(pool.AddWaitableTask(&command, false));
    // The only worker is held: every run is left to the thread that finishes it.
    ASSERT_TRUE(blockingTask->Trigger());
    ASSERT_TRUE(blocker.started.Wait(kLostRunTimeoutMs));
    for (const int input : {3, 9})
    {
        SCOPED_TRACE(input);
        command.input = input;
        ASSERT_TRUE(task->Trigger());
        EXPECT_TRUE(task->FinishRun());
        EXPECT_EQ(command.result, input * input);
        EXPECT_EQ(command.ranOn, GetCurrentThreadId());
        EXPECT_FALSE(task->RunIfPending());
    }
    blocker.release.Set();
}

TEST(WorkerThreadsPoolTest, FinishRunReturnsOnlyOnceTheRunOfAWorkerHasEnded)
{
    CWorkerThreadsPool pool(1, kWorkerThreadsPoolTestPriority);
    CHeldSquaringCommand command;
    const std::unique_ptr<IWaitablePoolWorkerTask> task(pool.AddWaitableTask(&command, false));
    command.input = 5;
    ASSERT_TRUE(task->Trigger());
    // The worker has claimed the run: there is nothing left to take back, only to spin for.
    ASSERT_TRUE(command.started.Wait(kLostRunTimeoutMs));
    std::atomic<bool> isRunHere{true};
    std::atomic<int> resultSeen{0};
    std::atomic<unsigned> finishingThread{0};
    std::thread audio(
        [&]
        {
            finishingThread.store(GetCurrentThreadId());
            isRunHere.store(task->FinishRun());
            resultSeen.store(command.result);
        });
    command.release.Set();
    audio.join();
    EXPECT_FALSE(isRunHere);
    EXPECT_EQ(resultSeen, 25);
    EXPECT_NE(command.ranOn, finishingThread);
}

TEST(WorkerThreadsPoolTest, FinishRunAndWaitSeeTheResultOfEveryRunWhoeverRunsIt)
{
    constexpr int kRuns = 3000;
    for (const int threadCount : {3, 1, 0})
    {
        SCOPED_TRACE(threadCount);
        CWorkerThreadsPool pool(threadCount, kWorkerThreadsPoolTestPriority, nullptr);
        CSquaringCommand command;
        const std::unique_ptr<IWaitablePoolWorkerTask> task(
            pool.AddWaitableTask(&command, false));
        int ranHereCount = 0;
        for (int run = 0; run < kRuns; ++run)
        {
            command.input = run % 1000;
            ASSERT_TRUE(task->Trigger());
            // Both consume the same completions: each waits for exactly the run just triggered.
            if (run % 3 == 0)
                task->Wait();
            else
                ranHereCount += task->FinishRun() ? 1 : 0;
            ASSERT_EQ(command.result, command.input * command.input) << "run " << run;
        }
        // Without workers, every run that FinishRun finished ran on this thread.
        if (threadCount == 0)
        {
            EXPECT_EQ(ranHereCount, kRuns - (kRuns + 2) / 3);
        }
    }
}

TEST(WorkerThreadsPoolTest, PlainTasksOfAPoolWithoutThreadsRunOnTheRelayPool)
{
    CWorkerThreadsPool relay(1, kWorkerThreadsPoolTestPriority);
    CWorkerThreadsPool pool(0, kWorkerThreadsPoolTestPriority, &relay);
    CProbeCommand plainCommand;
    CSquaringCommand waitableCommand;
    std::unique_ptr<IPoolWorkerTask> plainTask(pool.AddTask(&plainCommand, false));
    // A waitable task is run by its waiter and stays off the relay pool.
    const std::unique_ptr<IWaitablePoolWorkerTask> waitableTask(
        pool.AddWaitableTask(&waitableCommand, false));
    EXPECT_EQ(pool.GetTaskCount(), 2);
    EXPECT_EQ(relay.GetTaskCount(), 1);
    EXPECT_EQ(relay.GetWorkerCount(), 1);

    for (int run = 1; run <= 3; ++run)
    {
        ASSERT_TRUE(plainTask->Trigger());
        ASSERT_TRUE(plainCommand.WaitForRun());
        EXPECT_NE(plainCommand.ranOn, GetCurrentThreadId());
    }
    EXPECT_EQ(plainCommand.runs, 3);

    plainTask.reset();
    EXPECT_EQ(relay.GetTaskCount(), 0);
    EXPECT_EQ(relay.GetWorkerCount(), 0);
}

TEST(WorkerThreadsPoolTest, PoolWithoutThreadsRelaysToTheBackgroundPoolByDefault)
{
    CWorkerThreadsPool* const background = CWorkerThreadsPool::GetBackgroundInstance();
    const int backgroundTasksBefore = background->GetTaskCount();
    CWorkerThreadsPool pool(0, kWorkerThreadsPoolTestPriority);
    CProbeCommand command;
    std::unique_ptr<IPoolWorkerTask> task(pool.AddTask(&command, false));
    EXPECT_EQ(background->GetTaskCount(), backgroundTasksBefore + 1);

    ASSERT_TRUE(task->Trigger());
    ASSERT_TRUE(command.WaitForRun());
    EXPECT_NE(command.ranOn, GetCurrentThreadId());

    task.reset();
    EXPECT_EQ(background->GetTaskCount(), backgroundTasksBefore);
}

// Stress: triggering threads race each other, the workers and the takers-back; every trigger
// that made a task pending must be matched by exactly one run, and workers never run one task
// twice at once.
class CStressCommand : public ICommand
{
public:
    void Execute() override
    {
        const bool isWorkerRun = !isTriggeringThread;
        if (isWorkerRun && isInWorkerRun.exchange(true))
            ++overlappingWorkerRuns;
        ++runs;
        // Widens the run, so that a second worker entering it would be seen.
        std::this_thread::yield();
        if (isWorkerRun)
            isInWorkerRun.store(false);
        if (totalRuns->fetch_add(1) + 1 == expectedTotalRuns->load())
            allRan->Set();
    }

    // Set on the threads of the test itself: their RunIfPending may overlap a worker's run.
    static thread_local bool isTriggeringThread;

    std::atomic<int> runs{0};
    std::atomic<int> claims{0};
    std::atomic<int> overlappingWorkerRuns{0};
    std::atomic<int>* totalRuns = nullptr;
    std::atomic<int>* expectedTotalRuns = nullptr;
    CEvent* allRan = nullptr;

private:
    std::atomic<bool> isInWorkerRun{false};
};

thread_local bool CStressCommand::isTriggeringThread = false;

TEST(WorkerThreadsPoolTest, EveryTriggerThatMakesATaskPendingRunsItExactlyOnce)
{
    constexpr int kTaskCount = 7;
    constexpr int kTriggeringThreads = 4;
    constexpr int kTriggersPerThread = 4000;
    // Every this many triggers, a triggering thread also takes a task back.
    constexpr int kTakeBackInterval = 3;
    const struct
    {
        const char* name;
        int threadCount;
        int relayThreadCount;
    } kCases[] = {
        {"three workers", 3, 0},
        {"one worker", 1, 0},
        {"no worker, relayed", 0, 2},
        {"no worker, taken back only", 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        CWorkerThreadsPool relay(c.relayThreadCount, kWorkerThreadsPoolTestPriority, nullptr);
        CWorkerThreadsPool pool(c.threadCount, kWorkerThreadsPoolTestPriority, &relay);
        std::atomic<int> totalRuns{0};
        std::atomic<int> expectedTotalRuns{-1};
        CEvent allRan(false);
        std::array<CStressCommand, kTaskCount> commands;
        std::vector<std::unique_ptr<IPoolWorkerTask>> tasks;
        for (auto& command : commands)
        {
            command.totalRuns = &totalRuns;
            command.expectedTotalRuns = &expectedTotalRuns;
            command.allRan = &allRan;
            tasks.emplace_back(pool.AddTask(&command, false));
        }

        std::vector<std::thread> triggering;
        for (int thread = 0; thread < kTriggeringThreads; ++thread)
        {
            triggering.emplace_back(
                [&, thread]
                {
                    CStressCommand::isTriggeringThread = true;
                    for (int trigger = 0; trigger < kTriggersPerThread; ++trigger)
                    {
                        const int index = (trigger + thread) % kTaskCount;
                        if (tasks[index]->Trigger())
                            ++commands[index].claims;
                        if (trigger % kTakeBackInterval == 0)
                            static_cast<void>(tasks[(index * 3 + 1) % kTaskCount]->RunIfPending());
                    }
                });
        }
        for (auto& thread : triggering)
            thread.join();

        // Takes back what no worker will run, then waits for the workers to run the rest.
        CStressCommand::isTriggeringThread = true;
        for (const auto& task : tasks)
            static_cast<void>(task->RunIfPending());
        CStressCommand::isTriggeringThread = false;
        int totalClaims = 0;
        for (const auto& command : commands)
            totalClaims += command.claims;
        expectedTotalRuns.store(totalClaims);
        if (totalRuns.load() != totalClaims)
        {
            ASSERT_TRUE(allRan.Wait(kLostRunTimeoutMs)) << totalRuns << " of " << totalClaims;
        }
        // Deleting the tasks stops the workers: no run can follow.
        tasks.clear();

        EXPECT_GT(totalClaims, kTaskCount);
        for (int index = 0; index < kTaskCount; ++index)
        {
            SCOPED_TRACE(index);
            EXPECT_EQ(commands[index].runs, commands[index].claims);
            EXPECT_EQ(commands[index].overlappingWorkerRuns, 0);
        }
    }
}

} // namespace
