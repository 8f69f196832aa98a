// The scheduler: each task counts its finished predecessors, the last one to finish triggers it,
// and Run takes ready tasks back on its own thread between waits for the workers.
#include "Mirren/System/WorkerTasksScheduler.h"

#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cassert>

namespace Mirren::System
{

ScheduledWorkerTask::ScheduledWorkerTask(Core::ICommand* command, bool takeOwnership,
                                         Core::ICommand* completionSignal)
    : completionSignal(completionSignal), command(command, takeOwnership)
{
}

ScheduledWorkerTask::~ScheduledWorkerTask()
{
    poolTask.reset();
}

void ScheduledWorkerTask::Execute() noexcept
{
    if (command.GetObject() != nullptr)
        command->Execute();
    for (ScheduledWorkerTask* const successor : successors)
    {
        // The increment orders this task's work before the successor's run: the thread that
        // sees the last increment triggers it, after every predecessor's command has returned.
        const int doneNow = successor->doneCount.fetch_add(1, std::memory_order_acq_rel) + 1;
        if (doneNow != successor->predecessorCount)
            continue;
        static_cast<void>(successor->poolTask->Trigger());
        completionSignal->Execute();
    }
}

CWorkerTasksScheduler::CWorkerTasksScheduler(CWorkerThreadsPool* pool) : pool(pool)
{
    assert(pool != nullptr);
}

CWorkerTasksScheduler::~CWorkerTasksScheduler()
{
    tasks.clear();
}

ScheduledWorkerTask* CWorkerTasksScheduler::AddTask(Core::ICommand* command, bool takeOwnership)
{
    std::unique_ptr<ScheduledWorkerTask> task(
        new ScheduledWorkerTask(command, takeOwnership, &completionSignal));
    task->poolTask.reset(pool->AddWaitableTask(task.get(), false));
    const size_t newCount = tasks.size() + 1;
    waiting.reserve(newCount);
    ready.reserve(newCount);
    reachable.reserve(newCount);
    tasks.push_back(std::move(task));
    // Room for every possible dependency, so that declaring them between runs never allocates.
    for (const auto& each : tasks)
        each->successors.reserve(newCount);
    return tasks.back().get();
}

bool CWorkerTasksScheduler::AddDependency(ScheduledWorkerTask* before, ScheduledWorkerTask* after)
{
    if (before == nullptr || after == nullptr)
        return false;
    if (!IsOwnTask(before) || !IsOwnTask(after))
        return false;
    // A cycle would leave its tasks waiting for each other, and Run waiting for them.
    if (IsReachable(after, before))
        return false;
    // Declared before: a second entry would only wait for the same task again.
    if (std::find(before->successors.begin(), before->successors.end(), after) !=
        before->successors.end())
        return true;
    before->successors.push_back(after);
    ++after->predecessorCount;
    return true;
}

void CWorkerTasksScheduler::ClearDependencies()
{
    for (const auto& task : tasks)
    {
        task->predecessorCount = 0;
        task->successors.clear();
    }
}

int CWorkerTasksScheduler::Run() noexcept
{
    waiting.clear();
    for (const auto& task : tasks)
        waiting.push_back(task.get());
    int ranHere = 0;
    size_t startedCount = 0;
    for (bool isFirstPass = true; startedCount < tasks.size(); isFirstPass = false)
    {
        // A signal given before this wait is still in the event, so no ready task is missed.
        if (!isFirstPass)
            static_cast<void>(wakeEvent.Wait(kWaitInfinite));
        MoveReadyTasks();
        // Later ready tasks were triggered by their last predecessor.
        if (isFirstPass)
        {
            for (ScheduledWorkerTask* const task : ready)
                static_cast<void>(task->poolTask->Trigger());
        }
        for (ScheduledWorkerTask* const task : ready)
        {
            if (task->poolTask->RunIfPending())
                ++ranHere;
        }
        startedCount += ready.size();
        ready.clear();
    }
    // Started tasks may still run on workers.
    for (const auto& task : tasks)
        task->poolTask->Wait();
    for (const auto& task : tasks)
        task->doneCount.store(0, std::memory_order_relaxed);
    return ranHere;
}

void CWorkerTasksScheduler::SignalWake()
{
    wakeEvent.Set();
}

bool CWorkerTasksScheduler::IsOwnTask(const ScheduledWorkerTask* task) const
{
    return std::any_of(tasks.begin(), tasks.end(),
                       [task](const auto& ownTask) { return ownTask.get() == task; });
}

bool CWorkerTasksScheduler::IsReachable(const ScheduledWorkerTask* from,
                                        const ScheduledWorkerTask* to) noexcept
{
    for (const auto& task : tasks)
        task->isReached = false;
    // Each task enters at most once: the room reserved for every task is enough.
    reachable.clear();
    reachable.push_back(from);
    from->isReached = true;
    while (!reachable.empty())
    {
        const ScheduledWorkerTask* const task = reachable.back();
        reachable.pop_back();
        if (task == to)
            return true;
        for (const ScheduledWorkerTask* const successor : task->successors)
        {
            if (successor->isReached)
                continue;
            successor->isReached = true;
            reachable.push_back(successor);
        }
    }
    return false;
}

void CWorkerTasksScheduler::MoveReadyTasks() noexcept
{
    for (ScheduledWorkerTask*& task : waiting)
    {
        if (task == nullptr)
            continue;
        if (task->doneCount.load(std::memory_order_acquire) != task->predecessorCount)
            continue;
        ready.push_back(task);
        task = nullptr;
    }
}

} // namespace Mirren::System
