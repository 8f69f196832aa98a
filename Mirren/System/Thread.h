// The threads of the framework: each runs one entry function with one user data pointer; its
// owner waits for it with a timeout, and a thread started here can be joined by its id alone.
#pragma once

#include <atomic>
#include <memory>

namespace Mirren::System
{

// Results of CThread::Wait.
inline constexpr int kWaitObject0 = 0;   // the thread has ended
inline constexpr int kWaitTimeout = 258; // the time ran out first
inline constexpr int kWaitFailed = -1;   // there is no thread to wait for
// The timeout that waits without limit.
inline constexpr int kWaitInfinite = -1;
// The answer of CThread::Terminate: ending a thread by force is refused.
inline constexpr int kTerminateFailed = 0;

// Gets the user data pointer. The result is the thread's exit code, which nothing reads.
using ThreadEntryFunction = bool (*)(void* userData);

// The state of one run of a thread, shared with the running thread itself.
class CThreadRun;

// A thread that runs the entry function once per Start. The owner calls Start, Wait, Terminate
// and the destructor from one thread; GetThreadId and IsCurrentThread may be called from any
// thread, the started one included. The object keeps the id of its last run after that run has
// ended. Destroying it neither stops nor waits for a thread still running: an owner whose entry
// function uses the object or the user data waits first (Wait with kWaitInfinite). Lock order:
// the run state's mutex is a leaf, never held while the entry function runs.
class CThread
{
public:
    // Stores entry and user data; when startNow is set, starts at once with priority -1.
    CThread(ThreadEntryFunction entry, void* userData, bool startNow);
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Starts a new run, forgetting a previous one without stopping or waiting for it. The entry
    // function (none: the thread just ends) runs only once the id is recorded and the level of a
    // priority of 0 or more applied (see SetThreadPriorityLevel; a negative priority or one that
    // is not a number keeps the level the thread inherits). A refused level is not a failure:
    // false only when no thread could be created, the id then being 0.
    [[nodiscard]] virtual bool Start(float priority);
    // Ending a thread by force would leave its locks held and its memory leaked: refused, the
    // thread runs on. Always kTerminateFailed.
    virtual int Terminate();
    // kWaitObject0 once the run has ended, kWaitTimeout when timeoutMs passed first (a negative
    // timeout waits without limit), kWaitFailed at once when no Start has created a thread.
    virtual int Wait(int timeoutMs);
    // The system's id of the last run's thread; 0 before the first Start or after a failed one.
    [[nodiscard]] virtual unsigned GetThreadId() const;
    // True on the thread of the last run, from the first line of its entry function on.
    [[nodiscard]] virtual bool IsCurrentThread() const;

    virtual ~CThread();

protected:
    // For a derived thread whose user data is settled only when it starts; called by the owner
    // before Start.
    void SetUserData(void* newUserData) noexcept { userData = newUserData; }

private:
    // Joins the last run's thread when it has ended, otherwise lets it run on by itself.
    void ReleaseRun() noexcept;

    std::shared_ptr<CThreadRun> run;
    void* userData;
    ThreadEntryFunction entry;
    std::atomic<unsigned> threadId{0};
};

// The calling thread's system id, as GetThreadId reports it for a thread started here.
[[nodiscard]] unsigned GetCurrentThreadId() noexcept;

// Waits without limit for the end of the CThread run with this id, even when its CThread object
// is gone. Returns at once when no thread started by a CThread runs with that id (it has ended,
// or never was one) and when the id is the calling thread's own, which could never end while
// waiting.
void WaitForThreadExit(unsigned threadId);

} // namespace Mirren::System
