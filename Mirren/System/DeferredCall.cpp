// The process's deferred calls: a list under one lock and one task on a one-thread pool that runs
// the calls requested since its last run.
#include "Mirren/System/DeferredCall.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace Mirren::System
{

// Made on first use and destroyed at exit; the calls are gone by then.
class CDeferredCalls
{
public:
    static CDeferredCalls& GetInstance()
    {
        static CDeferredCalls instance;
        return instance;
    }

    // The runner task, made with the first call, which starts the pool's thread. It is
    // registered outside the lock: a run holds the runner's lock in the pool while it takes this
    // one, so the pool's locks are never taken inside it.
    IPoolWorkerTask* Add(CDeferredCall* call)
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            if (runner != nullptr)
            {
                calls.push_back(call);
                return runner.get();
            }
        }
        // Declared before the guard: one that another call registered meanwhile goes unused,
        // once the lock is released.
        std::unique_ptr<IPoolWorkerTask> made(pool.AddTask(&runCommand, false));
        const std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
        if (runner == nullptr)
            runner = std::move(made);
        return runner.get();
    }

    // Once the call has left the list no run reaches it. The last call takes the runner along,
    // which ends the pool's thread; the runner goes outside the lock, since its run in progress
    // may be waiting for that lock.
    void Remove(CDeferredCall* call)
    {
        std::unique_ptr<IPoolWorkerTask> unused;
        {
            const std::lock_guard<std::mutex> guard(lock);
            calls.erase(std::remove(calls.begin(), calls.end(), call), calls.end());
            if (calls.empty())
                unused = std::move(runner);
        }
    }

    [[nodiscard]] bool IsThreadRunning() const { return pool.GetWorkerCount() > 0; }

private:
    CDeferredCalls() = default;

    // On the pool's thread. Under the lock, so that a call being destroyed waits for its run.
    void RunRequested()
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (CDeferredCall* call : calls)
            if (call->isRequested.exchange(false))
                call->command.Execute();
    }

    std::mutex lock;
    std::vector<CDeferredCall*> calls;
    // Below the audio pool's level: what it runs is set-up, never a block's work.
    CWorkerThreadsPool pool{1, kBackgroundPoolPriority, nullptr};
    Core::TCommand<CDeferredCalls> runCommand{this, &CDeferredCalls::RunRequested};
    // Declared after the pool, which must outlive it.
    std::unique_ptr<IPoolWorkerTask> runner;
};

CDeferredCall::CDeferredCall(Core::ICommand& command) : command(command)
{
    runner = CDeferredCalls::GetInstance().Add(this);
}

CDeferredCall::~CDeferredCall()
{
    CDeferredCalls::GetInstance().Remove(this);
}

void CDeferredCall::Request() noexcept
{
    if (!isRequested.exchange(true) && runner != nullptr)
        static_cast<void>(runner->Trigger());
}

bool CDeferredCall::IsThreadRunning()
{
    return CDeferredCalls::GetInstance().IsThreadRunning();
}

} // namespace Mirren::System
