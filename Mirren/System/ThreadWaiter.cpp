// The thread waiter: an eventfd that any thread writes, polled together with the descriptors of
// the thread's wait services until the earliest of their sleep limits.
#include "Mirren/System/ThreadWaiter.h"

#include "Mirren/System/ServingInboxes.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace Mirren::System
{

namespace
{

// The smaller of two sleep limits, -1 meaning none.
int EarlierLimit(int a, int b)
{
    // Without these checks -1 would win as the smaller number: for -1 and 40 the answer is 40, and
    // only two -1s give -1.
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

} // namespace

// Non-blocking, so that neither the write in Signal nor the read in Sleep can hold up its thread.
CThreadWaiter::CThreadWaiter() : descriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

CThreadWaiter::~CThreadWaiter()
{
    if (descriptor >= 0)
        close(descriptor);
}

void CThreadWaiter::Signal() noexcept
{
    if (descriptor < 0)
        return;
    const std::uint64_t one = 1;
    // A full counter still reads as readable: nothing is lost when the write fails.
    [[maybe_unused]] const ssize_t written = write(descriptor, &one, sizeof(one));
}

void CThreadWaiter::AddService(std::shared_ptr<IThreadWaitService> service)
{
    const std::lock_guard lock(servicesMutex);
    services.push_back(std::move(service));
}

bool CThreadWaiter::RemoveService(const IThreadWaitService* service)
{
    const std::lock_guard lock(servicesMutex);
    const auto removed = std::erase_if(
        services, [service](const auto& registered) { return registered.get() == service; });
    return removed > 0;
}

std::vector<std::shared_ptr<IThreadWaitService>> CThreadWaiter::GetServices() const
{
    const std::lock_guard lock(servicesMutex);
    // A copy, so the lock is not held while services run and may add or remove services; it also
    // keeps a service removed mid-round alive until the round ends.
    return services;
}

bool CThreadWaiter::ServeOnce(const std::vector<std::shared_ptr<IThreadWaitService>>& current)
{
    bool didAnything = false;
    // Serve stands left of the ||, so a service is served even when an earlier one already did
    // something.
    for (const auto& service : current)
        didAnything = service->Serve() || didAnything;
    return didAnything;
}

void CThreadWaiter::Sleep(const std::vector<std::shared_ptr<IThreadWaitService>>& current,
    int timeoutMs)
{
    std::vector<int> watched;
    for (const auto& service : current)
        service->CollectDescriptors(watched);
    std::vector<pollfd> polled;
    polled.reserve(watched.size() + 1);
    // The waiter's own descriptor goes first, because the check after the poll reads polled[0].
    if (descriptor >= 0)
        polled.push_back({descriptor, POLLIN, 0});
    for (const int watchedDescriptor : watched)
        polled.push_back({watchedDescriptor, POLLIN, 0});
    // A timeout and a failed or interrupted poll end the sleep alike; Wait then starts another
    // round.
    if (poll(polled.data(), polled.size(), timeoutMs) <= 0 || descriptor < 0)
        return;
    if ((polled[0].revents & POLLIN) != 0)
    {
        // One read takes the whole count, so three signals cost one wake; left unread, the count
        // would end the next poll at once.
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(descriptor, &count, sizeof(count));
    }
}

bool CThreadWaiter::Wait(const std::function<bool()>& isDone, int limitMs)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(std::max(limitMs, 0));
    CServingInboxesScope inboxes(shared_from_this());
    while (true)
    {
        const auto current = GetServices();
        bool didAnything = inboxes.Serve();
        didAnything = ServeOnce(current) || didAnything;
        if (isDone())
            return true;
        if (didAnything)
            continue;
        // Stops at the first service that did something, so a round takes at most one idle step
        // before everything is served again.
        const bool didIdleWork = std::any_of(
            current.begin(), current.end(), [](const auto& service) { return service->OnIdle(); });
        if (didIdleWork)
            continue;
        int timeoutMs = -1;
        for (const auto& service : current)
            timeoutMs = EarlierLimit(timeoutMs, service->GetSleepLimitMs());
        if (limitMs >= 0)
        {
            // Truncated to whole milliseconds: with 0.4 ms left this is 0 and the wait ends.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            // Reached only after a full round, so a limit of 0 still serves once; isDone is asked
            // again because its state may have changed since.
            if (left <= 0)
                return isDone();
            timeoutMs = EarlierLimit(timeoutMs, static_cast<int>(left));
        }
        // A signal sent after isDone was asked is not lost: the eventfd stays readable and the
        // poll returns at once.
        Sleep(current, timeoutMs);
    }
}

const std::shared_ptr<CThreadWaiter>& GetThreadWaiter()
{
    thread_local const std::shared_ptr<CThreadWaiter> waiter = std::make_shared<CThreadWaiter>();
    return waiter;
}

} // namespace Mirren::System
