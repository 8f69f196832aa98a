// Holds the only worker of a one-thread pool in a task of its own, so that every task triggered
// meanwhile is left to the thread that triggered it: what an audio thread meets when the workers
// are busy elsewhere. Shared by the tests of the pool's users.
#pragma once

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"
#include "Mirren/System/Thread.h"
#include "Mirren/System/WorkerTask.h"
#include "Mirren/System/WorkerThreadsPool.h"

#include <gtest/gtest.h>

#include <memory>

namespace Mirren::System::Testing
{

// When isHeld is set, holds the worker from construction until destruction; otherwise nothing.
// The pool must have one thread and outlive the holder.
class CHeldWorker
{
public:
    CHeldWorker(CWorkerThreadsPool& pool, bool isHeld)
    {
        if (!isHeld)
            return;
        // A wait that only a worker that never starts would exhaust.
        constexpr int kNeverStartedTimeoutMs = 60000;
        task.reset(pool.AddTask(&holder, false));
        static_cast<void>(task->Trigger());
        EXPECT_TRUE(holder.isHolding.Wait(kNeverStartedTimeoutMs));
    }
    CHeldWorker(const CHeldWorker&) = delete;
    CHeldWorker& operator=(const CHeldWorker&) = delete;
    ~CHeldWorker()
    {
        holder.release.Set();
        task.reset();
    }

private:
    class CHolder : public Core::ICommand
    {
    public:
        void Execute() override
        {
            isHolding.Set();
            static_cast<void>(release.Wait(kWaitInfinite));
        }

        CEvent isHolding{false};
        CEvent release{false};
    };

    CHolder holder;
    std::unique_ptr<IPoolWorkerTask> task;
};

} // namespace Mirren::System::Testing
