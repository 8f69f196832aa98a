// Work handed to worker threads: a task is registered once and triggered as often as needed,
// typically once per audio block, by the thread that produces its input.
#pragma once

namespace Mirren::System
{

// A registered piece of work that some thread runs once each time it becomes pending. Deleting
// the task through this interface withdraws it from whatever runs it.
class IWorkerTask
{
public:
    // RT: makes the task pending and wakes one worker; any thread, never allocates. Triggers
    // while the task is pending are absorbed: it then runs once for all of them. True when this
    // call made the task pending, false when it was pending already.
    virtual bool Trigger() noexcept = 0;
    virtual ~IWorkerTask() {}
};

// A task of a worker pool, which the thread that triggered it may take back and run itself.
class IPoolWorkerTask : public virtual IWorkerTask
{
public:
    // RT: when the task is pending, claims it and runs it on the calling thread, then returns
    // true; otherwise false at once. A claimed run belongs to exactly one thread, this one or a
    // worker. The command must not throw.
    virtual bool RunIfPending() noexcept = 0;
    ~IPoolWorkerTask() override {}
};

// A pool task whose runs can be waited for.
class IWaitablePoolWorkerTask : public virtual IPoolWorkerTask
{
public:
    // RT: blocks until the task has completed a run since the previous Wait returned, and
    // consumes that completion; several runs completed before one Wait count as one. It waits
    // for the pool's workers only, which hold no lock across I/O. Waiting for a task that is
    // never triggered waits forever.
    virtual void Wait() noexcept = 0;
    // RT: the same as Wait, for the thread that triggered the task and needs its result within
    // the block, without ever sleeping: while no worker has claimed the run, this thread claims
    // and runs it; while a worker runs it, this thread spins (with the processor's pause hint)
    // until the run has completed. True when this call ran the task. The spin is as long as the
    // rest of one run, so it suits short runs only (one block's work); the task must have been
    // triggered since the last Wait or FinishRun returned, or the spin never ends.
    virtual bool FinishRun() noexcept = 0;
    ~IWaitablePoolWorkerTask() override {}
};

} // namespace Mirren::System
