// Inside the window system: the registrations of one thread's run loop, served by the thread's
// queue. Not for use outside Platform.
#pragma once

#include "Platform/RunLoop.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Mirren::System
{
class CThreadWaiter;
}

namespace Platform
{

// Registrations wake the loop thread's waiter, so that its current wait watches them.
class CThreadRunLoop : public IRunLoop
{
public:
    explicit CThreadRunLoop(std::shared_ptr<Mirren::System::CThreadWaiter> waiter);

    bool RegisterEventHandler(IEventHandler* handler, int descriptor) override;
    bool UnregisterEventHandler(IEventHandler* handler) override;
    bool RegisterTimer(ITimerHandler* handler, std::uint64_t periodMs) override;
    bool UnregisterTimer(ITimerHandler* handler) override;

    // On the loop's thread: calls the handlers of readable descriptors and of due timers; true
    // when it called any.
    bool Serve();
    // The clock count at which the next timer falls due; -1 without timers.
    [[nodiscard]] std::int64_t GetEarliestDueCount() const;
    void CollectDescriptors(std::vector<int>& descriptors) const;
    [[nodiscard]] bool HasDescriptors() const;
    // Drops every registration.
    void Clear();

    // On the loop's thread: hands the registrations, present and future, to another loop (null:
    // takes them back). While handed over they are served by that loop, and by this one only
    // inside a wait of the thread (a modal loop run from inside the other loop's call).
    void SetHost(IRunLoop* newHost);
    [[nodiscard]] IRunLoop* GetHost() const;
    // A wait of the loop's thread begins or ends (they nest).
    void EnterWait();
    void LeaveWait();

private:
    struct CRegistration
    {
        IEventHandler* eventHandler = nullptr;
        ITimerHandler* timerHandler = nullptr;
        int descriptor = -1;
        std::int64_t periodCounts = 0;
        // Guarded by mutex, as is isRegistered.
        std::int64_t dueCount = 0;
        bool isRegistered = true;
    };
    using RegistrationPtr = std::shared_ptr<CRegistration>;

    [[nodiscard]] std::vector<RegistrationPtr> GetRegistrations() const;
    bool ServeDescriptors(const std::vector<RegistrationPtr>& current);
    bool ServeTimers(const std::vector<RegistrationPtr>& current);
    // Caller holds mutex: whether this loop serves its registrations now.
    [[nodiscard]] bool IsServedHere() const { return host == nullptr || waitDepth > 0; }
    // Registers with the host; caller does not hold mutex.
    static void RegisterWithHost(IRunLoop& target, const CRegistration& registration);
    // Caller holds mutex.
    bool Unregister(const void* handler);

    const std::shared_ptr<Mirren::System::CThreadWaiter> waiter;
    mutable std::mutex mutex;
    // Guarded by mutex.
    std::vector<RegistrationPtr> registrations;
    IRunLoop* host = nullptr;
    int waitDepth = 0;
};

} // namespace Platform
