// The worker pool: a registration array that claimers scan under a lock, a counting semaphore of
// wake-ups, workers started as tasks arrive, and tasks whose pending flag is the claim.
#include "Mirren/System/WorkerThreadsPool.h"

#include "Mirren/Core/Array.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/Ownership.h"
#include "Mirren/Core/ScopedLock.h"
#include "Mirren/System/CommandThread.h"
#include "Mirren/System/Processor.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTask.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace Mirren::System
{
namespace
{

// A full registration array is replaced by one with room for twice its count plus this many,
// so that registrations mostly append in place and claimers rarely see a new array.
constexpr int kTaskArrayExtraRoom = 2;
constexpr int kTaskArrayGrowthFactor = 2;

// Only a pool without threads relays, and only to a pool that has some.
CWorkerThreadsPool* ChooseRelayPool(int threadCount, CWorkerThreadsPool* self,
                                    CWorkerThreadsPool* relayPool) noexcept
{
    if (threadCount != 0 || relayPool == nullptr || relayPool == self)
        return nullptr;
    return relayPool->GetThreadCount() > 0 ? relayPool : nullptr;
}

// The completed runs of a waitable task, counted without any lock, so that a run taken back on
// the audio thread never waits for a worker or for the waiter. A wait consumes every completion
// counted so far: several runs completed before one wait count as one. One waiter at a time.
class CCompletion
{
public:
    // RT: never blocks; it enters the kernel only to wake a thread that sleeps in Wait.
    void Set() noexcept
    {
        completedCount.fetch_add(1, std::memory_order_release);
        completedCount.notify_one();
    }

    // Not RT: sleeps until a run has completed since the last consumption, then consumes it.
    void Wait() noexcept
    {
        uint32_t counted = completedCount.load(std::memory_order_acquire);
        while (counted == consumedCount)
        {
            completedCount.wait(counted, std::memory_order_acquire);
            counted = completedCount.load(std::memory_order_acquire);
        }
        consumedCount = counted;
    }

    // RT: consumes the completions counted so far; false, at once, when there is none.
    [[nodiscard]] bool TryConsume() noexcept
    {
        const uint32_t counted = completedCount.load(std::memory_order_acquire);
        if (counted == consumedCount)
            return false;
        consumedCount = counted;
        return true;
    }

private:
    // Wraps around; only equality with the consumed count matters.
    std::atomic<uint32_t> completedCount{0};
    // The waiter's alone.
    uint32_t consumedCount = 0;
};

} // namespace

// One worker thread: sleeps on the pool's semaphore and claims one pending task per unit. Owned
// by the pool, which deletes it only after clearing its running flag and releasing a unit.
class CWorkerThreadsPool::CPoolWorkerThread : public virtual Core::ICommand
{
public:
    explicit CPoolWorkerThread(CWorkerThreadsPool* pool) : thread(this, false, false), pool(pool) {}

    CPoolWorkerThread(const CPoolWorkerThread&) = delete;
    CPoolWorkerThread& operator=(const CPoolWorkerThread&) = delete;

    // Waits for the thread, which ends at its next wake-up once stopped; returns at once when
    // the thread never started.
    ~CPoolWorkerThread() override { static_cast<void>(thread.Wait(kWaitInfinite)); }

    // False when the system created no thread.
    [[nodiscard]] bool Start(float priority)
    {
        isRunning.store(true);
        return thread.Start(priority);
    }

    void RequestStop() noexcept { isRunning.store(false); }

    // The thread's body.
    void Execute() override
    {
        while (true)
        {
            pool->AcquireUnit();
            if (!isRunning.load())
                return;
            static_cast<void>(pool->RunPendingTask());
            if (!isRunning.load())
                return;
        }
    }

private:
    CCommandThread thread;
    std::atomic<bool> isRunning{false};
    CWorkerThreadsPool* const pool;
};

// A registered task. Its pending flag, changed only by atomic exchange, is the claim: whichever
// thread exchanges it from 1 to 0 runs the task. A worker holds the task's lock while it runs
// the task, so that removal can wait for that run.
class CWorkerThreadsPool::CWorkerTask : public virtual IWorkerTask,
                                        public virtual IPoolWorkerTask,
                                        public virtual Core::ICommand
{
public:
    CWorkerTask(CWorkerThreadsPool* pool, Core::ICommand* command, bool takeOwnership)
        : pool(pool), command(command, takeOwnership)
    {
    }

    CWorkerTask(const CWorkerTask&) = delete;
    CWorkerTask& operator=(const CWorkerTask&) = delete;

    ~CWorkerTask() override { Unregister(); }

    bool Trigger() noexcept override
    {
        if (pending.exchange(1, std::memory_order_acq_rel) != 0)
            return false;
        if (relayTask)
            static_cast<void>(relayTask->Trigger());
        else
            pool->ReleaseUnits(1);
        return true;
    }

    bool RunIfPending() noexcept override
    {
        if (!Claim())
            return false;
        Execute();
        return true;
    }

    // RT when run through RunIfPending: runs the held command, if any.
    void Execute() override
    {
        if (command.GetObject() != nullptr)
            command->Execute();
    }

    // Not RT: registers, on the relay pool, a task that takes this one back whenever it is
    // triggered. Called before this task is registered and handed out.
    void RelayTo(CWorkerThreadsPool* relayPool)
    {
        relayTask.reset(relayPool->AddTask(&relayCommand, false));
    }

    // True when the task was pending; it is not any more.
    [[nodiscard]] bool Claim() noexcept
    {
        return pending.exchange(0, std::memory_order_acq_rel) != 0;
    }

    // A read only, so that a thread spinning for the run leaves the flag's cache line alone
    // until there is something to claim.
    [[nodiscard]] bool IsPending() const noexcept
    {
        return pending.load(std::memory_order_relaxed) != 0;
    }

    // The position in the pool's array, -1 while not registered; under the pool lock.
    [[nodiscard]] int GetIndex() const noexcept { return index; }
    void SetIndex(int newIndex) noexcept { index = newIndex; }

    [[nodiscard]] CCriticalSection& GetLock() noexcept { return lock; }
    [[nodiscard]] const CWorkerThreadsPool* GetPool() const noexcept { return pool; }

protected:
    // Withdraws the task from the relay pool and from its pool, waiting for a run in progress
    // on a worker of either. Once is enough: a derived task calls it before its own parts go,
    // since a worker may be running the task until then.
    void Unregister() noexcept
    {
        if (isUnregistered)
            return;
        isUnregistered = true;
        relayTask.reset();
        pool->RemoveTask(this);
    }

private:
    // On a worker of the relay pool.
    void RunRelayed() { static_cast<void>(RunIfPending()); }

    CWorkerThreadsPool* const pool;
    int index = -1;
    std::atomic<int> pending{0};
    Core::TOwnership<Core::ICommand> command;
    CCriticalSection lock;
    Core::TCommand<CWorkerTask> relayCommand{this, &CWorkerTask::RunRelayed};
    // Set only for a plain task of a pool without threads.
    std::unique_ptr<IPoolWorkerTask> relayTask;
    bool isUnregistered = false;
};

// A task that counts its completed runs, for a thread that waits for them by sleeping (Wait) or,
// on the audio thread, by taking the run back or spinning (FinishRun).
class CWorkerThreadsPool::CWaitableWorkerTask : public CWorkerTask,
                                                public virtual IWaitablePoolWorkerTask
{
public:
    using CWorkerTask::CWorkerTask;

    // The task leaves its pool before the completion event goes: a worker running it sets the
    // event at the end of the run, which removal waits for.
    ~CWaitableWorkerTask() override { Unregister(); }

    void Execute() override
    {
        CWorkerTask::Execute();
        completion.Set();
    }

    void Wait() noexcept override
    {
        // No worker of a pool without threads will ever run the task: the waiting thread does.
        if (GetPool()->GetThreadCount() == 0)
            static_cast<void>(RunIfPending());
        completion.Wait();
    }

    bool FinishRun() noexcept override
    {
        bool isRunHere = false;
        // The spin is bounded: the run was triggered, so it is either still pending, and this
        // thread claims and runs it itself, or a worker claimed it and is running it; a worker
        // goes straight from its claim to the run, which is one block's work.
        while (!completion.TryConsume())
        {
            if (IsPending() && RunIfPending())
            {
                isRunHere = true;
                continue;
            }
            PauseProcessor();
        }
        return isRunHere;
    }

private:
    CCompletion completion;
};

int GetAudioPoolThreadCount(int processorCount) noexcept
{
    return std::max(processorCount - 1, 0);
}

int GetBackgroundPoolThreadCount(int processorCount) noexcept
{
    return std::max(processorCount, 1);
}

CWorkerThreadsPool::CWorkerThreadsPool(int threadCount, float priority)
    : CWorkerThreadsPool(threadCount, priority,
                         threadCount == 0 ? GetBackgroundInstance() : nullptr)
{
}

CWorkerThreadsPool::CWorkerThreadsPool(int threadCount, float priority,
                                       CWorkerThreadsPool* relayPool)
    : threadCount(threadCount < 0 ? GetProcessorCount() : threadCount), priority(priority),
      relayPool(ChooseRelayPool(threadCount, this, relayPool))
{
    workers.reserve(static_cast<size_t>(this->threadCount));
}

CWorkerThreadsPool::~CWorkerThreadsPool()
{
    const Core::CScopedLock poolGuard(&poolLock);
    StopThreads();
}

IPoolWorkerTask* CWorkerThreadsPool::AddTask(Core::ICommand* command, bool takeOwnership)
{
    if (command == nullptr)
        return nullptr;
    auto task = std::make_unique<CWorkerTask>(this, command, takeOwnership);
    if (relayPool != nullptr)
        task->RelayTo(relayPool);
    Register(task.get());
    return task.release();
}

IWaitablePoolWorkerTask* CWorkerThreadsPool::AddWaitableTask(Core::ICommand* command,
                                                             bool takeOwnership)
{
    if (command == nullptr)
        return nullptr;
    auto task = std::make_unique<CWaitableWorkerTask>(this, command, takeOwnership);
    Register(task.get());
    return task.release();
}

void CWorkerThreadsPool::Synchronize()
{
    const Core::CScopedLock poolGuard(&poolLock);
}

int CWorkerThreadsPool::GetWorkerCount() const
{
    const Core::CScopedLock poolGuard(&poolLock);
    return static_cast<int>(workers.size());
}

int CWorkerThreadsPool::GetTaskCount() const
{
    const Core::CScopedLock arrayGuard(&taskArrayLock);
    return tasks ? tasks->GetSize() : 0;
}

int CWorkerThreadsPool::GetTaskCapacity() const
{
    const Core::CScopedLock arrayGuard(&taskArrayLock);
    return tasks ? tasks->GetCapacity() : 0;
}

CWorkerThreadsPool* CWorkerThreadsPool::GetInstance()
{
    static CWorkerThreadsPool pool(GetAudioPoolThreadCount(GetProcessorCount()),
                                   kAudioPoolPriority);
    return &pool;
}

CWorkerThreadsPool* CWorkerThreadsPool::GetBackgroundInstance()
{
    static CWorkerThreadsPool pool(GetBackgroundPoolThreadCount(GetProcessorCount()),
                                   kBackgroundPoolPriority);
    return &pool;
}

void CWorkerThreadsPool::Register(CWorkerTask* task)
{
    // Declared before the guards: a replaced array is freed once both locks are released.
    std::unique_ptr<TaskArray> replaced;
    const Core::CScopedLock poolGuard(&poolLock);
    const int index = tasks ? tasks->GetSize() : 0;
    std::unique_ptr<TaskArray> grown;
    if (!tasks || index + 1 > tasks->GetCapacity())
    {
        // Built outside the task-array lock, so that claimers never wait for an allocation.
        grown = std::make_unique<TaskArray>(index * kTaskArrayGrowthFactor + kTaskArrayExtraRoom);
        grown->SetCount(index + 1);
        if (tasks)
            std::copy_n(tasks->GetData(), index, grown->GetData());
        (*grown)[index] = task;
    }
    {
        const Core::CScopedLock arrayGuard(&taskArrayLock);
        task->SetIndex(index);
        if (grown)
        {
            replaced = std::exchange(tasks, std::move(grown));
        }
        else
        {
            tasks->SetCount(index + 1);
            (*tasks)[index] = task;
        }
    }
    StartWorkersUpToTaskCount();
}

void CWorkerThreadsPool::StartWorkersUpToTaskCount()
{
    const int wantedCount = std::min(tasks ? tasks->GetSize() : 0, threadCount);
    if (static_cast<int>(workers.size()) >= wantedCount)
        return;
    // The room was reserved at construction: adding a worker never reallocates.
    workers.push_back(std::make_unique<CPoolWorkerThread>(this));
    // A thread the system refused is not counted; the next registration tries again.
    if (!workers.back()->Start(priority))
        workers.pop_back();
}

void CWorkerThreadsPool::RemoveTask(CWorkerTask* task) noexcept
{
    if (task == nullptr)
        return;
    // Declared before the guard: a detached array is freed once the pool lock is released.
    std::unique_ptr<TaskArray> detached;
    const Core::CScopedLock poolGuard(&poolLock);
    if (!tasks)
        return;
    const int index = task->GetIndex();
    if (index >= 0 && index < tasks->GetSize())
    {
        const Core::CScopedLock arrayGuard(&taskArrayLock);
        const int count = tasks->GetSize();
        if (count == 1)
        {
            detached = std::move(tasks);
        }
        else
        {
            for (int moved = index + 1; moved < count; ++moved)
            {
                CWorkerTask* const movedTask = (*tasks)[moved];
                (*tasks)[moved - 1] = movedTask;
                movedTask->SetIndex(moved - 1);
            }
            tasks->SetCount(count - 1);
        }
        task->SetIndex(-1);
    }
    // A worker that claimed the task before it left the array holds its lock until the run
    // ends; no worker can claim it any more.
    task->GetLock().Lock();
    task->GetLock().Unlock();
    if (!tasks)
        StopThreads();
}

void CWorkerThreadsPool::StopThreads() noexcept
{
    for (const auto& worker : workers)
        worker->RequestStop();
    // Every worker that sleeps takes one of these units; a busy one sees its flag when done.
    ReleaseUnits(static_cast<int>(workers.size()));
    // Each deletion waits for its thread to end; the room stays for later registrations.
    workers.clear();
}

bool CWorkerThreadsPool::RunPendingTask() noexcept
{
    CWorkerTask* claimed = nullptr;
    {
        const Core::CScopedLock arrayGuard(&taskArrayLock);
        const int count = tasks ? tasks->GetSize() : 0;
        for (int tried = 0; tried < count && claimed == nullptr; ++tried)
        {
            // After removals the cursor may lie beyond the end: it then starts again at 0.
            claimCursor = claimCursor + 1 >= count ? 0 : claimCursor + 1;
            CWorkerTask* const task = (*tasks)[claimCursor];
            if (!task->Claim())
                continue;
            // Taken inside the array lock, so that removal, which takes that lock first, finds
            // the run in progress.
            task->GetLock().Lock();
            claimed = task;
        }
    }
    if (claimed == nullptr)
        return false;
    claimed->Execute();
    claimed->GetLock().Unlock();
    return true;
}

void CWorkerThreadsPool::ReleaseUnits(int unitCount) noexcept
{
    // A pool without threads has nobody to wake; counting its triggers would only pile up.
    if (threadCount == 0)
        return;
    for (int unit = 0; unit < unitCount; ++unit)
        wakeUps.Release();
}

void CWorkerThreadsPool::AcquireUnit() noexcept
{
    wakeUps.Acquire();
}

} // namespace Mirren::System
