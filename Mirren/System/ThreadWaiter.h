// The one place where a thread blocks until something it waits for happens: every blocking wait of
// a thread goes through its waiter, so that while it waits the thread keeps serving what other
// threads hand it (synchronous calls, sent window messages, watched descriptors and timers).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace Mirren::System
{

// Work that the waits of one thread do for that thread. Registered with the thread's waiter and
// called only on that thread, from inside its waits.
class IThreadWaitService
{
public:
    // Does what the service has for the thread now (due timers, messages sent to the thread,
    // readable descriptors). True when it did anything, so that the wait looks again at what it
    // waits for before it sleeps.
    virtual bool Serve() = 0;
    // How long the wait may sleep before Serve must run again, in milliseconds; -1 without limit.
    [[nodiscard]] virtual int GetSleepLimitMs() const = 0;
    // Appends the descriptors whose readability must end the sleep.
    virtual void CollectDescriptors(std::vector<int>& descriptors) const = 0;
    // The wait has nothing to do and would sleep now: the service may do something instead (a
    // scripted step of a test, a jump of a virtual clock). True when it did.
    virtual bool OnIdle() = 0;
    virtual ~IThreadWaitService() {}
};

// The waiter of one thread (its owner). Signal may be called from any thread; every signal makes
// the descriptor readable until the owner's wait has seen it, so the waiter can also be watched by
// a poll of someone else's loop. Wait, AddService and RemoveService are called on the owner
// thread; a service may be added or removed from inside a wait, also by a service. A waiter that
// waits is held by a shared_ptr, as GetThreadWaiter's is.
class CThreadWaiter : public std::enable_shared_from_this<CThreadWaiter>
{
public:
    CThreadWaiter();
    CThreadWaiter(const CThreadWaiter&) = delete;
    CThreadWaiter& operator=(const CThreadWaiter&) = delete;
    ~CThreadWaiter();

    // Wakes the owner's current wait, or makes its next one look around at once.
    void Signal() noexcept;
    // The eventfd that each signal writes; -1 when none could be made (waits then wake only at
    // their sleep limits).
    [[nodiscard]] int GetDescriptor() const noexcept { return descriptor; }

    void AddService(std::shared_ptr<IThreadWaitService> service);
    // False when the service was not registered.
    bool RemoveService(const IThreadWaitService* service);

    // Serves the thread (the serving-invoker calls addressed to it, then every service) until
    // isDone answers true, sleeping on the descriptor, the services' descriptors and their sleep
    // limits in between. Returns true once isDone is true; false when limitMs (real time, -1
    // without limit) passed first. isDone is asked after every round of serving, and must be set
    // by whoever signals the waiter only after the state it reads has changed.
    [[nodiscard]] bool Wait(const std::function<bool()>& isDone, int limitMs = -1);

private:
    // One round of serving; true when anything was done.
    bool ServeOnce(const std::vector<std::shared_ptr<IThreadWaitService>>& current);
    // Sleeps until a signal, a readable descriptor of a service or timeoutMs (-1: no limit).
    void Sleep(const std::vector<std::shared_ptr<IThreadWaitService>>& current, int timeoutMs);
    [[nodiscard]] std::vector<std::shared_ptr<IThreadWaitService>> GetServices() const;

    int descriptor = -1;
    mutable std::mutex servicesMutex;
    // Guarded by servicesMutex.
    std::vector<std::shared_ptr<IThreadWaitService>> services;
};

// The calling thread's waiter, made on first use; it lives as long as the thread and whoever
// still holds it.
[[nodiscard]] const std::shared_ptr<CThreadWaiter>& GetThreadWaiter();

} // namespace Mirren::System
