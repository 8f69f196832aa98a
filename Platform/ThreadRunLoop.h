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
    // Caller holds mutex.
    bool Unregister(const void* handler);

    const std::shared_ptr<Mirren::System::CThreadWaiter> waiter;
    mutable std::mutex mutex;
    // Guarded by mutex.
    std::vector<RegistrationPtr> registrations;
};

} // namespace Platform
