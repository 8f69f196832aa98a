// Set-up that real-time code asks for but may not do itself, such as starting a thread or
// registering a task: run later on one process-wide thread that sleeps until asked.
#pragma once

#include <atomic>

namespace Mirren::Core
{
class ICommand;
}

namespace Mirren::System
{

class IPoolWorkerTask;

// A command that any thread, the audio thread included, may ask to have run on the process's
// thread of deferred calls. That thread is the one worker of a pool of its own: it starts with
// the first call made and ends when the last one goes, and only requests wake it, so owners that
// never ask cost the whole process one sleeping thread.
//
// Owned by its requester, typically as a member. Construction and destruction are not RT and take
// a process-wide lock; the destructor waits for a run of the command in progress, and no run
// starts after it. The commands of all calls run one at a time; a command must not make or
// destroy deferred calls.
class CDeferredCall
{
public:
    // Not RT: command is borrowed and must outlive this call.
    explicit CDeferredCall(Core::ICommand& command);
    CDeferredCall(const CDeferredCall&) = delete;
    CDeferredCall& operator=(const CDeferredCall&) = delete;
    ~CDeferredCall();

    // RT: asks for one run of the command; requests made before the run starts count as one.
    // Never waits or allocates: an atomic exchange and, for the request that finds none pending,
    // one wake-up of the deferred thread.
    void Request() noexcept;

    // Not RT: whether the process's thread of deferred calls runs now; for diagnosis and tests.
    [[nodiscard]] static bool IsThreadRunning();

private:
    friend class CDeferredCalls;

    Core::ICommand& command;
    std::atomic<bool> isRequested{false};
    // The process-wide task that runs requested calls; it stays while any call exists.
    IPoolWorkerTask* runner = nullptr;
};

} // namespace Mirren::System
