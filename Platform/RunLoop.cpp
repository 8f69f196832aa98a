// The run loop of a thread: registrations checked again under the lock before every call, so
// that one unregistered during the same round is never called.
#include "Platform/RunLoop.h"

#include "Platform/Backend.h"
#include "Platform/ThreadQueue.h"
#include "Platform/ThreadRunLoop.h"

#include "Mirren/System/PerformanceCounter.h"
#include "Mirren/System/ThreadWaiter.h"

#include <poll.h>

#include <algorithm>

namespace Platform
{

namespace
{

// Longer periods are shortened to this (about 31 years), which keeps counts from overflowing.
constexpr std::uint64_t kMaxPeriodMs = 1'000'000'000'000;

} // namespace

// The waiter is shared with whoever passed it in. New registrations and a change of host signal
// it, so that a wait begun with the old set can be taken up again with the new one.
CThreadRunLoop::CThreadRunLoop(std::shared_ptr<Mirren::System::CThreadWaiter> waiter)
    : waiter(std::move(waiter))
{
}

// Neither the handler nor the descriptor is owned: the handler must stay alive until it is
// unregistered, and the descriptor is not closed here. Registering a handler twice makes two
// registrations, which one unregistering removes together.
bool CThreadRunLoop::RegisterEventHandler(IEventHandler* handler, int descriptor)
{
    if (handler == nullptr || descriptor < 0)
        return false;
    auto registration = std::make_shared<CRegistration>();
    registration->eventHandler = handler;
    registration->descriptor = descriptor;
    IRunLoop* target = nullptr;
    {
        const std::lock_guard lock(mutex);
        registrations.push_back(registration);
        target = host;
    }
    // The host is read under the lock but called after its release, so a host that calls back into
    // this object does not find the lock held by its own call.
    if (target != nullptr)
        RegisterWithHost(*target, *registration);
    waiter->Signal();
    return true;
}

bool CThreadRunLoop::RegisterTimer(ITimerHandler* handler, std::uint64_t periodMs)
{
    if (handler == nullptr || periodMs == 0)
        return false;
    auto registration = std::make_shared<CRegistration>();
    registration->timerHandler = handler;
    // The period is capped before the cast and the multiplication, which would overflow for huge
    // values.
    registration->periodCounts =
        static_cast<std::int64_t>(std::min(periodMs, kMaxPeriodMs)) * kClockCountsPerMs;
    // The first call comes one whole period after registering, not at once.
    registration->dueCount = GetClockNow() + registration->periodCounts;
    IRunLoop* target = nullptr;
    {
        const std::lock_guard lock(mutex);
        registrations.push_back(registration);
        target = host;
    }
    if (target != nullptr)
        RegisterWithHost(*target, *registration);
    waiter->Signal();
    return true;
}

bool CThreadRunLoop::UnregisterEventHandler(IEventHandler* handler)
{
    IRunLoop* target = nullptr;
    {
        const std::lock_guard lock(mutex);
        // The host is told only of handlers that were found here; an unknown one fails without
        // reaching it.
        if (handler == nullptr || !Unregister(handler))
            return false;
        target = host;
    }
    if (target != nullptr)
        target->UnregisterEventHandler(handler);
    return true;
}

bool CThreadRunLoop::UnregisterTimer(ITimerHandler* handler)
{
    IRunLoop* target = nullptr;
    {
        const std::lock_guard lock(mutex);
        if (handler == nullptr || !Unregister(handler))
            return false;
        target = host;
    }
    if (target != nullptr)
        target->UnregisterTimer(handler);
    return true;
}

// A registration has exactly one of its two handlers set, and that decides its kind. The period
// goes back to milliseconds by the same factor it was multiplied with, so the host gets the period
// asked for, or the cap.
void CThreadRunLoop::RegisterWithHost(IRunLoop& target, const CRegistration& registration)
{
    if (registration.eventHandler != nullptr)
        target.RegisterEventHandler(registration.eventHandler, registration.descriptor);
    else
        target.RegisterTimer(registration.timerHandler,
            static_cast<std::uint64_t>(registration.periodCounts / kClockCountsPerMs));
}

// Moves all registrations from the former host to the new one; null for newHost only takes them
// back. The host is swapped and the list copied under one lock: a handler registered later goes to
// the new host by itself and is not in the copy, so it is not registered there twice.
void CThreadRunLoop::SetHost(IRunLoop* newHost)
{
    IRunLoop* former = nullptr;
    std::vector<RegistrationPtr> current;
    {
        const std::lock_guard lock(mutex);
        former = host;
        host = newHost;
        current = registrations;
    }
    // Setting the same host again must not unregister and re-register everything, which could
    // restart its timers.
    if (former == newHost)
        return;
    for (const RegistrationPtr& registration : current)
    {
        if (former != nullptr && registration->eventHandler != nullptr)
            former->UnregisterEventHandler(registration->eventHandler);
        else if (former != nullptr)
            former->UnregisterTimer(registration->timerHandler);
        if (newHost != nullptr)
            RegisterWithHost(*newHost, *registration);
    }
    waiter->Signal();
}

IRunLoop* CThreadRunLoop::GetHost() const
{
    const std::lock_guard lock(mutex);
    return host;
}

// A count and not a flag, since waits may nest: the end of an inner one must leave the outer one
// counted. Each call needs its LeaveWait.
void CThreadRunLoop::EnterWait()
{
    const std::lock_guard lock(mutex);
    ++waitDepth;
}

void CThreadRunLoop::LeaveWait()
{
    const std::lock_guard lock(mutex);
    --waitDepth;
}

// Caller holds the lock. Removes every registration of the handler, matched by the address of the
// interface it was registered through.
bool CThreadRunLoop::Unregister(const void* handler)
{
    bool found = false;
    for (const RegistrationPtr& registration : registrations)
    {
        const void* const registered = registration->eventHandler != nullptr
            ? static_cast<const void*>(registration->eventHandler)
            : static_cast<const void*>(registration->timerHandler);
        if (registered != handler)
            continue;
        // Erasing alone is not enough: a round in progress works on its own copy of the list and
        // learns of the removal only through this flag.
        registration->isRegistered = false;
        found = true;
    }
    std::erase_if(registrations, [](const RegistrationPtr& r) { return !r->isRegistered; });
    return found;
}

// Hands out a copy, so handlers may register and unregister while the round walks it; the shared
// pointers keep removed registrations alive until the round ends.
std::vector<CThreadRunLoop::RegistrationPtr> CThreadRunLoop::GetRegistrations() const
{
    const std::lock_guard lock(mutex);
    return IsServedHere() ? registrations : std::vector<RegistrationPtr>();
}

// One round, without waiting: descriptors first, then timers, both from the same copy, so what a
// handler registers meanwhile waits for the next round. True when at least one handler was called.
bool CThreadRunLoop::Serve()
{
    const auto current = GetRegistrations();
    if (current.empty())
        return false;
    // Both results are taken before they are combined; joining the calls with || would skip the
    // timers whenever a descriptor was served.
    const bool servedDescriptors = ServeDescriptors(current);
    const bool servedTimers = ServeTimers(current);
    return servedDescriptors || servedTimers;
}

bool CThreadRunLoop::ServeDescriptors(const std::vector<RegistrationPtr>& current)
{
    // The two lists run in parallel: entry i of polled belongs to registration i of watched.
    std::vector<pollfd> polled;
    std::vector<RegistrationPtr> watched;
    for (const RegistrationPtr& registration : current)
    {
        if (registration->eventHandler == nullptr)
            continue;
        polled.push_back({registration->descriptor, POLLIN, 0});
        watched.push_back(registration);
    }
    // A timeout of 0 makes poll return at once. A failed poll counts as nothing ready.
    if (polled.empty() || poll(polled.data(), polled.size(), 0) <= 0)
        return false;
    bool called = false;
    for (std::size_t i = 0; i < polled.size(); ++i)
    {
        // poll reports hang-ups and errors unasked. They count as readable, so that the handler
        // finds out when it reads.
        if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        {
            const std::lock_guard lock(mutex);
            if (!watched[i]->isRegistered)
                continue;
        }
        // Called without the lock, so the handler may register or unregister, itself included.
        watched[i]->eventHandler->OnDescriptorReadable(watched[i]->descriptor);
        called = true;
    }
    return called;
}

bool CThreadRunLoop::ServeTimers(const std::vector<RegistrationPtr>& current)
{
    bool called = false;
    for (const RegistrationPtr& registration : current)
    {
        if (registration->timerHandler == nullptr)
            continue;
        {
            const std::lock_guard lock(mutex);
            // With a period of 10, a timer due at 100 and served at 137 is called once and is next
            // due at 147, not at 140. The new due count is set before the call, so a handler that
            // runs the loop again does not find its own timer still due.
            const std::int64_t now = GetClockNow();
            if (!registration->isRegistered || now < registration->dueCount)
                continue;
            // No catch-up: one call however many periods were missed.
            registration->dueCount = now + registration->periodCounts;
        }
        registration->timerHandler->OnTimer();
        called = true;
    }
    return called;
}

// The due count on the scale of GetClockNow, possibly already past; -1 when there is no timer to
// serve here.
std::int64_t CThreadRunLoop::GetEarliestDueCount() const
{
    const std::lock_guard lock(mutex);
    std::int64_t earliest = -1;
    if (!IsServedHere())
        return earliest;
    for (const RegistrationPtr& registration : registrations)
        if (registration->timerHandler != nullptr &&
            (earliest < 0 || registration->dueCount < earliest))
            earliest = registration->dueCount;
    return earliest;
}

// Appends to what the caller's list already holds. A descriptor registered twice appears twice.
void CThreadRunLoop::CollectDescriptors(std::vector<int>& descriptors) const
{
    const std::lock_guard lock(mutex);
    if (!IsServedHere())
        return;
    for (const RegistrationPtr& registration : registrations)
        if (registration->eventHandler != nullptr)
            descriptors.push_back(registration->descriptor);
}

bool CThreadRunLoop::HasDescriptors() const
{
    const std::lock_guard lock(mutex);
    return IsServedHere() && std::any_of(registrations.begin(), registrations.end(),
        [](const RegistrationPtr& r) { return r->eventHandler != nullptr; });
}

// Drops everything at once. Clearing the flags stops a round in progress from calling the handlers
// it has yet to reach. The host itself stays set, so later registrations still go to it.
void CThreadRunLoop::Clear()
{
    IRunLoop* target = nullptr;
    std::vector<RegistrationPtr> dropped;
    {
        const std::lock_guard lock(mutex);
        for (const RegistrationPtr& registration : registrations)
            registration->isRegistered = false;
        dropped.swap(registrations);
        target = host;
    }
    if (target == nullptr)
        return;
    for (const RegistrationPtr& registration : dropped)
        if (registration->eventHandler != nullptr)
            target->UnregisterEventHandler(registration->eventHandler);
        else
            target->UnregisterTimer(registration->timerHandler);
}

// The loop belongs to the calling thread's queue, so ask for it on the thread whose loop is meant.
IRunLoop& GetRunLoop()
{
    return GetCurrentQueue()->GetRunLoop();
}

} // namespace Platform
