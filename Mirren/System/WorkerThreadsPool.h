// The worker pools: registered tasks run on a few sleeping threads woken one per trigger, while
// the thread that triggers (the audio thread) may take its tasks back and run them itself.
#pragma once

#include "Mirren/System/CriticalSection.h"
#include "Mirren/System/Semaphore.h"

#include <memory>
#include <vector>

namespace Mirren::Core
{
class ICommand;
template<class T>
class Array;
} // namespace Mirren::Core

namespace Mirren::System
{

class IPoolWorkerTask;
class IWaitablePoolWorkerTask;

// The audio pool's workers run at the time-critical level, the background pool's at normal.
inline constexpr float kAudioPoolPriority = 1.0f;
inline constexpr float kBackgroundPoolPriority = 0.5f;

// The audio pool leaves one processor to the audio thread, which runs tasks itself: one thread
// fewer than the processors, none on a single processor.
[[nodiscard]] int GetAudioPoolThreadCount(int processorCount) noexcept;
// The background pool has one thread per processor, and at least one, since it is also where
// the plain tasks of pools without threads run.
[[nodiscard]] int GetBackgroundPoolThreadCount(int processorCount) noexcept;

// Runs registered tasks on at most GetThreadCount worker threads. A trigger makes a task pending
// and wakes one worker, which claims a pending task (cycling through the tasks after the one
// claimed last) and runs it; the thread that triggered may claim it first with RunIfPending.
// Workers start one per registered task up to the thread count, sleep while nothing is pending,
// and are stopped when the last task is withdrawn or the pool is destroyed.
//
// A pool without threads never runs a task by itself. Its waitable tasks are run by the thread
// that takes them back or waits for them (Wait runs a pending task on the waiting thread). Its
// plain tasks have nobody waiting for them, so their triggers hand the run to the relay pool
// (by default the background pool), which must then outlive the tasks.
//
// Registration, removal and Synchronize may be called from any thread; they take the pool lock
// and may block while a worker finishes a task. A task's command must therefore never add,
// remove or synchronise tasks of its own pool. Tasks are deleted before their pool.
//
// Lock order: the pool lock, then the task-array lock, then a task's lock; a worker claiming a
// task takes the task's lock inside the task-array lock and keeps it, alone, while the task
// runs. Trigger, RunIfPending, FinishRun and a waitable task's completion take none of them:
// workers are woken through a semaphore whose release never waits, and a completion is an atomic
// count, so the audio thread never sleeps for a worker, a registration or a slow task.
class CWorkerThreadsPool
{
public:
    // A negative threadCount means one thread per processor. No thread starts here. A pool of
    // 0 threads relays its plain tasks to the background pool, which is created now, so that it
    // outlives a process-wide pool built on it.
    CWorkerThreadsPool(int threadCount, float priority);
    // The same with the relay pool given; null, this pool itself or a pool without threads
    // means that plain tasks run only when taken back with RunIfPending. Only a pool of 0
    // threads relays.
    CWorkerThreadsPool(int threadCount, float priority, CWorkerThreadsPool* relayPool);
    CWorkerThreadsPool(const CWorkerThreadsPool&) = delete;
    CWorkerThreadsPool& operator=(const CWorkerThreadsPool&) = delete;
    // Stops the workers; the tasks must have been deleted already.
    ~CWorkerThreadsPool();

    // Not RT: allocates. Registers a task that runs the command; the caller owns the task and
    // deletes it through the interface to withdraw it. Null, registering nothing, for a null
    // command. An owned command is deleted with the task.
    [[nodiscard]] IPoolWorkerTask* AddTask(Core::ICommand* command, bool takeOwnership);
    // The same for a task whose runs can be waited for.
    [[nodiscard]] IWaitablePoolWorkerTask* AddWaitableTask(Core::ICommand* command,
                                                           bool takeOwnership);

    // Returns once a registration, removal or stop in progress on another thread has finished.
    void Synchronize();

    [[nodiscard]] int GetThreadCount() const noexcept { return threadCount; }
    // The workers started so far.
    [[nodiscard]] int GetWorkerCount() const;
    [[nodiscard]] int GetTaskCount() const;
    // The room of the registration array, which grows only when it is full.
    [[nodiscard]] int GetTaskCapacity() const;

    // The process-wide audio pool, made on first use and destroyed at exit: one thread fewer
    // than the processors, time critical. Never null.
    [[nodiscard]] static CWorkerThreadsPool* GetInstance();
    // The process-wide background pool, made on first use and destroyed at exit: one thread per
    // processor, normal priority. Never null.
    [[nodiscard]] static CWorkerThreadsPool* GetBackgroundInstance();

private:
    // Lets the tests and the benchmark hold the pool's locks, to show that triggering never
    // waits for them.
    friend class CWorkerThreadsPoolTestAccess;

    class CPoolWorkerThread;
    class CWorkerTask;
    class CWaitableWorkerTask;

    using TaskArray = Core::Array<CWorkerTask*>;

    // Under the pool lock where not said otherwise.
    void Register(CWorkerTask* task);
    void RemoveTask(CWorkerTask* task) noexcept;
    void StartWorkersUpToTaskCount();
    void StopThreads() noexcept;
    // On a worker: claims one pending task and runs it; false when none was pending.
    bool RunPendingTask() noexcept;
    void ReleaseUnits(int unitCount) noexcept;
    void AcquireUnit() noexcept;

    // The index of the task claimed last; under the task-array lock.
    int claimCursor = -1;
    // Null while no task is registered. Replaced, never resized, so that claimers, which read
    // it under the task-array lock, never see it half rebuilt.
    std::unique_ptr<TaskArray> tasks;
    // Both locks are taken by const queries too. The pool lock comes first when both are held.
    mutable CCriticalSection taskArrayLock;
    mutable CCriticalSection poolLock;
    // Owned; room for threadCount is reserved at construction.
    std::vector<std::unique_ptr<CPoolWorkerThread>> workers;
    const int threadCount;
    const float priority;
    CWorkerThreadsPool* const relayPool;

    // One unit per trigger, one per worker to stop.
    CSemaphore wakeUps;
};

} // namespace Mirren::System
