// Threads on the standard library: each run shares its state with the running thread, and a
// registry of running threads lets a thread be joined by its system id.
#include "Mirren/System/Thread.h"

#include "Mirren/System/ThreadPriority.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace Mirren::System
{

// One run of a thread. The CThread, the running thread and the registry each hold it, so it
// outlives a CThread destroyed while its thread runs. Start and the new thread meet twice before
// the entry function: the thread publishes its id, and Start releases it once the id is recorded
// and the priority applied.
class CThreadRun
{
public:
    // On the new thread: publishes its id, then blocks until Start releases it.
    void PublishIdAndWaitForRelease(unsigned id)
    {
        std::unique_lock lock(mutex);
        threadId = id;
        changed.notify_all();
        changed.wait(lock, [this] { return isReleased; });
    }

    // On the starting thread: the id that the new thread publishes.
    [[nodiscard]] unsigned WaitForId()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return threadId != 0; });
        return threadId;
    }

    void Release()
    {
        const std::lock_guard lock(mutex);
        isReleased = true;
        changed.notify_all();
    }

    // On the running thread, once its entry function has returned.
    void MarkEnded()
    {
        const std::lock_guard lock(mutex);
        hasEnded = true;
        changed.notify_all();
    }

    // True when the run has ended, waiting up to timeoutMs for it (without limit if negative).
    [[nodiscard]] bool WaitUntilEnded(int timeoutMs)
    {
        std::unique_lock lock(mutex);
        const auto hasEndedNow = [this] { return hasEnded; };
        if (timeoutMs < 0)
        {
            changed.wait(lock, hasEndedNow);
            return true;
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        return changed.wait_until(lock, deadline, hasEndedNow);
    }

    void Adopt(std::thread newThread)
    {
        const std::lock_guard lock(joinMutex);
        thread = std::move(newThread);
    }

    // Joins the thread when the run has ended (it is then past its entry function and about to
    // finish), otherwise detaches it so that it frees its resources by itself. Whoever comes
    // first of the CThread, its Wait and WaitForThreadExit does it; the others find nothing to do.
    void JoinOrDetach()
    {
        const std::lock_guard lock(joinMutex);
        if (!thread.joinable())
            return;
        if (WaitUntilEnded(0))
            thread.join();
        else
            thread.detach();
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    unsigned threadId = 0;
    bool isReleased = false;
    bool hasEnded = false;
    // Taken before mutex when both are needed.
    std::mutex joinMutex;
    std::thread thread;
};

namespace
{

// The runs whose threads have not ended yet, by system id. A thread adds its run before it
// publishes its id and removes it after it has ended, so an id found here belongs to a live
// thread: the system reuses an id only once its thread has exited.
class CThreadRegistry
{
public:
    void Add(unsigned threadId, const std::shared_ptr<CThreadRun>& run)
    {
        const std::lock_guard lock(mutex);
        runs[threadId] = run;
    }

    void Remove(unsigned threadId)
    {
        const std::lock_guard lock(mutex);
        runs.erase(threadId);
        // The last one gone, the table gives its buckets back (an empty table holds no heap
        // memory), so that a module unloaded with no thread of its own running leaves none.
        if (runs.empty())
            runs = Runs();
    }

    [[nodiscard]] std::shared_ptr<CThreadRun> Find(unsigned threadId)
    {
        const std::lock_guard lock(mutex);
        const auto found = runs.find(threadId);
        return found == runs.end() ? nullptr : found->second;
    }

private:
    using Runs = std::unordered_map<unsigned, std::shared_ptr<CThreadRun>>;

    std::mutex mutex;
    Runs runs;
};

CThreadRegistry& GetThreadRegistry()
{
    // Never destroyed: a detached thread may still remove itself while the process exits, after
    // static objects have been destroyed. Made in static storage rather than on the heap: each
    // module that links this file has a registry of its own, which would otherwise be lost each
    // time a host unloads the module.
    alignas(CThreadRegistry) static unsigned char registryStorage[sizeof(CThreadRegistry)];
    static CThreadRegistry* const registry = new (registryStorage) CThreadRegistry;
    return *registry;
}

void RunThread(std::shared_ptr<CThreadRun> run, ThreadEntryFunction entry, void* userData)
{
    const unsigned id = GetCurrentThreadId();
    GetThreadRegistry().Add(id, run);
    run->PublishIdAndWaitForRelease(id);
    // The exit code is not kept: nothing reads it.
    if (entry != nullptr)
        entry(userData);
    run->MarkEnded();
    GetThreadRegistry().Remove(id);
}

} // namespace

CThread::CThread(ThreadEntryFunction entry, void* userData, bool startNow)
    : userData(userData), entry(entry)
{
    // A failed start shows as id 0; the owner asks GetThreadId when it needs to know.
    if (startNow)
        static_cast<void>(CThread::Start(-1.0f));
}

bool CThread::Start(float priority)
{
    ReleaseRun();
    auto newRun = std::make_shared<CThreadRun>();
    std::thread newThread;
    try
    {
        newThread = std::thread(RunThread, newRun, entry, userData);
    }
    catch (const std::system_error&)
    {
        return false;
    }
    newRun->Adopt(std::move(newThread));
    run = std::move(newRun);
    const unsigned id = run->WaitForId();
    threadId.store(id);
    // Best effort: an unprivileged process is refused raised levels, and the thread then runs
    // at the level it has.
    SetThreadPriorityLevel(id, priority);
    run->Release();
    return true;
}

int CThread::Terminate()
{
    return kTerminateFailed;
}

int CThread::Wait(int timeoutMs)
{
    if (run == nullptr)
        return kWaitFailed;
    if (!run->WaitUntilEnded(timeoutMs))
        return kWaitTimeout;
    run->JoinOrDetach();
    return kWaitObject0;
}

unsigned CThread::GetThreadId() const
{
    return threadId.load();
}

bool CThread::IsCurrentThread() const
{
    const unsigned id = threadId.load();
    return id != 0 && id == GetCurrentThreadId();
}

CThread::~CThread()
{
    ReleaseRun();
}

void CThread::ReleaseRun() noexcept
{
    threadId.store(0);
    if (run == nullptr)
        return;
    run->JoinOrDetach();
    run.reset();
}

unsigned GetCurrentThreadId() noexcept
{
    // Asked of the system once per thread. A process that forks uses the copy only to exec.
    thread_local const unsigned id = static_cast<unsigned>(gettid());
    return id;
}

void WaitForThreadExit(unsigned threadId)
{
    if (threadId == GetCurrentThreadId())
        return;
    const std::shared_ptr<CThreadRun> run = GetThreadRegistry().Find(threadId);
    if (run == nullptr)
        return;
    static_cast<void>(run->WaitUntilEnded(kWaitInfinite));
    run->JoinOrDetach();
}

} // namespace Mirren::System
