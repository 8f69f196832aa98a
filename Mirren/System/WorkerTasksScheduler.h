// Runs a set of tasks with dependencies between them once per call, on a worker pool with the
// calling thread taking part: the parallel branches of a filter group, once per audio block.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"

#include <atomic>
#include <memory>
#include <vector>

namespace Mirren::System
{

class CWorkerThreadsPool;
class IWaitablePoolWorkerTask;

// One task of a scheduler: a command, the tasks that must finish before it (counted) and those
// that wait for it. Made, owned and deleted by its scheduler; the owner of the scheduler only
// passes it back to AddDependency.
class ScheduledWorkerTask : public virtual Core::ICommand
{
public:
    ScheduledWorkerTask(const ScheduledWorkerTask&) = delete;
    ScheduledWorkerTask& operator=(const ScheduledWorkerTask&) = delete;

    // RT: on whichever thread claimed the task: runs the command, then counts this task as done
    // for each successor, and triggers a successor whose last predecessor this was.
    void Execute() noexcept override;

    // Withdraws the pool task first, waiting for a run in progress, then deletes an owned
    // command.
    ~ScheduledWorkerTask() override;

private:
    friend class CWorkerTasksScheduler;

    ScheduledWorkerTask(Core::ICommand* command, bool takeOwnership);

    // Owned: the waitable pool task whose command is this object.
    std::unique_ptr<IWaitablePoolWorkerTask> poolTask;
    Core::TOwnership<Core::ICommand> command;
    // Set up between runs only.
    int predecessorCount = 0;
    // Room for every task of the scheduler, reserved as tasks are added.
    std::vector<ScheduledWorkerTask*> successors;
    // The scheduler's mark while it looks for a cycle.
    mutable bool isReached = false;
    // Predecessors finished in the current run; several may finish at once on different threads.
    std::atomic<int> doneCount{0};
    // Set up between runs only: the calling thread of Run runs it, no worker is woken for it.
    bool isInline = false;
};

// Runs every one of its tasks once per Run, each only after all its predecessors have finished,
// on the pool's workers and on the calling thread. The owner sets tasks and dependencies up
// between runs, from one thread; Run is called by one thread at a time. The pool is borrowed and
// must outlive the scheduler.
class CWorkerTasksScheduler
{
public:
    explicit CWorkerTasksScheduler(CWorkerThreadsPool* pool);
    CWorkerTasksScheduler(const CWorkerTasksScheduler&) = delete;
    CWorkerTasksScheduler& operator=(const CWorkerTasksScheduler&) = delete;
    // Deletes every task, withdrawing each from the pool, and the commands it owns.
    ~CWorkerTasksScheduler();

    // Not RT: allocates, and reserves what Run needs so that Run never does. Adds a task that
    // runs the command (a null command: a task that only orders its successors), owned by the
    // scheduler; the command is deleted with it when takeOwnership is set.
    ScheduledWorkerTask* AddTask(Core::ICommand* command, bool takeOwnership);
    // RT (between runs, from the owner's thread): never allocates, the room having been
    // reserved by AddTask. Makes after wait for before; a dependency declared before is kept
    // once (true). False, adding nothing, when either is null or not a task of this scheduler,
    // or when the dependency would close a cycle (after == before included), on which Run
    // would wait forever.
    bool AddDependency(ScheduledWorkerTask* before, ScheduledWorkerTask* after);
    // RT (between runs): every task loses its predecessors and successors; keeps their room.
    void ClearDependencies();
    // RT (between runs, from the owner's thread): an inline task is never handed to the pool;
    // the thread that calls Run runs it once its predecessors have finished, so that a task with
    // little or nothing to do wakes no worker. False by default; a null task changes nothing.
    static void SetInline(ScheduledWorkerTask* task, bool isInline) noexcept
    {
        if (task != nullptr)
            task->isInline = isInline;
    }

    // RT: runs every task once, respecting the dependencies, and returns when all have
    // finished; returns how many the calling thread ran itself. Never allocates and never
    // sleeps: the calling thread runs every task that no worker has claimed, and spins (with the
    // processor's pause hint) only while workers run the tasks it needs.
    int Run() noexcept;

    [[nodiscard]] CWorkerThreadsPool* GetWorkerThreadsPool() const noexcept { return pool; }

private:
    [[nodiscard]] bool IsOwnTask(const ScheduledWorkerTask* task) const;
    // Whether to can be reached from from by following successors (or is from); uses the
    // tasks' marks and the reserved search stack.
    [[nodiscard]] bool IsReachable(const ScheduledWorkerTask* from,
                                   const ScheduledWorkerTask* to) noexcept;
    // Moves the waiting tasks whose predecessors have all finished to the ready array.
    void MoveReadyTasks() noexcept;
    // Claims and runs every task that is pending, whichever thread triggered it; how many ran.
    int RunPendingTasks() noexcept;

    std::vector<std::unique_ptr<ScheduledWorkerTask>> tasks;
    // Working arrays of Run, their room kept at the number of tasks.
    std::vector<ScheduledWorkerTask*> waiting;
    std::vector<ScheduledWorkerTask*> ready;
    // The cycle search's stack, its room kept at the number of tasks.
    std::vector<const ScheduledWorkerTask*> reachable;
    CWorkerThreadsPool* const pool;
};

} // namespace Mirren::System
