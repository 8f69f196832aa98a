// The scheduler: each task counts its finished predecessors, the last one to finish triggers it,
// and Run takes every task no worker has claimed back on its own thread, spinning only while
// workers run the tasks it needs.
#include "Mirren/System/WorkerTasksScheduler.h"

#include "Mirren/System/Processor.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <cassert>

namespace Mirren::System
{

ScheduledWorkerTask::ScheduledWorkerTask(Core::ICommand* command, bool takeOwnership)
    : command(command, takeOwnership)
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
        // An inline successor is found ready by the thread in Run instead.
        if (doneNow != successor->predecessorCount || successor->isInline)
            continue;
        static_cast<void>(successor->poolTask->Trigger());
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
    std::unique_ptr<ScheduledWorkerTask> task(new ScheduledWorkerTask(command, takeOwnership));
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
    // The tasks without predecessors start the run; later ones are triggered by the last of
    // their predecessors to finish, on whichever thread ran it.
    MoveReadyTasks();
    for (ScheduledWorkerTask* const task : ready)
    {
        if (!task->isInline)
            static_cast<void>(task->poolTask->Trigger());
    }
    int ranHere = 0;
    size_t startedCount = 0;
    while (true)
    {
        for (ScheduledWorkerTask* const task : ready)
        {
            if (task->isInline)
            {
                task->Execute();
                ++ranHere;
            }
            else if (task->poolTask->RunIfPending())
                ++ranHere;
        }
        startedCount += ready.size();
        ready.clear();
        if (startedCount == tasks.size())
            break;
        // Some task still waits for its predecessors. A triggered task that no worker has
        // claimed runs here; otherwise every task that could run is running on a worker, and
        // the spin lasts until one of them (one branch's block of work) ends.
        const int ranNow = RunPendingTasks();
        ranHere += ranNow;
        if (ranNow == 0)
            PauseProcessor();
        MoveReadyTasks();
    }
    // Started tasks may still run on workers, or wait, triggered late, for a claim.
    for (const auto& task : tasks)
    {
        // An inline task was never triggered: it has no run to finish.
        if (!task->isInline && task->poolTask->FinishRun())
            ++ranHere;
    }
    for (const auto& task : tasks)
        task->doneCount.store(0, std::memory_order_relaxed);
    return ranHere;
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

int CWorkerTasksScheduler::RunPendingTasks() noexcept
{
    // A task is triggered only once all its predecessors have finished, so any pending task may
    // run now, whether Run has seen it ready yet or not.
    int ranCount = 0;
    for (const auto& task : tasks)
    {
        if (task->poolTask->RunIfPending())
            ++ranCount;
    }
    return ranCount;
}

} // namespace Mirren::System
