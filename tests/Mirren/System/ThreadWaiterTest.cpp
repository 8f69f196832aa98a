// The thread waiter: signals from other threads, watched descriptors and idle work of its wait
// services end or feed its waits, and a limit ends a wait that nothing ends.
#include "Mirren/System/ThreadWaiter.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace
{

using Mirren::System::CThreadWaiter;
using Mirren::System::GetThreadWaiter;
using Mirren::System::IThreadWaitService;

// A service that reads a pipe when served and may run work when the wait is idle.
class CPipeService : public IThreadWaitService
{
public:
    // Non-blocking ends matter because Serve may be called with nothing to read. A blocking read
    // would then stall the waiting thread.
    CPipeService() { EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
    ~CPipeService() override
    {
        close(ends[0]);
        close(ends[1]);
    }

    // Takes at most one byte per call and returns true if it got one. An empty pipe makes read
    // fail, which is reported as false, meaning nothing was done.
    bool Serve() override
    {
        ++serves;
        char byte = 0;
        if (read(ends[0], &byte, 1) != 1)
            return false;
        bytesRead.fetch_add(1);
        return true;
    }
    int GetSleepLimitMs() const override { return -1; }
    void CollectDescriptors(std::vector<int>& descriptors) const override
    {
        descriptors.push_back(ends[0]);
    }
    // Calling an empty std::function would throw, so a service without idle work reports false
    // instead.
    bool OnIdle() override { return onIdle ? onIdle() : false; }

    int ends[2] = {-1, -1};
    int serves = 0;
    std::atomic<int> bytesRead{0};
    std::function<bool()> onIdle;
};

TEST(ThreadWaiterTest, ASignalFromAnotherThreadEndsTheWait)
{
    const std::shared_ptr<CThreadWaiter> waiter = GetThreadWaiter();
    std::atomic<bool> isDone{false};
    std::thread other(
        [&]
        {
            // The flag is set before the signal, so a wait woken by it finds its condition true.
            // If both happen before the wait begins, the condition already holds.
            isDone = true;
            waiter->Signal();
        });
    EXPECT_TRUE(waiter->Wait([&] { return isDone.load(); }));
    other.join();
}

TEST(ThreadWaiterTest, AServicesReadableDescriptorWakesTheWaitAndIsServedOnItsThread)
{
    const std::shared_ptr<CThreadWaiter> waiter = GetThreadWaiter();
    auto service = std::make_shared<CPipeService>();
    waiter->AddService(service);
    // The writer does not signal the waiter. The condition can become true only when the wait
    // itself notices the readable end and calls Serve, which counts the byte.
    std::thread writer([&] { ASSERT_EQ(write(service->ends[1], "x", 1), 1); });
    EXPECT_TRUE(waiter->Wait([&] { return service->bytesRead.load() == 1; }));
    writer.join();
    EXPECT_TRUE(waiter->RemoveService(service.get()));
    // The service is no longer registered, so a second removal finds nothing and says so.
    EXPECT_FALSE(waiter->RemoveService(service.get()));
}

TEST(ThreadWaiterTest, IdleWorkRunsBeforeSleepingAndARemovedServiceIsNotServedAgain)
{
    const std::shared_ptr<CThreadWaiter> waiter = GetThreadWaiter();
    auto service = std::make_shared<CPipeService>();
    int idleRounds = 0;
    // Captures the service by reference, not as a shared_ptr, so the service does not keep itself
    // alive through its own callback.
    service->onIdle = [&]
    {
        // Rounds 1 and 2 claim to have done work and are asked again. Round 3 removes the service
        // and returns false, so the count stops at 3.
        if (++idleRounds < 3)
            return true;
        // Removal happens inside the service's own callback. The test's shared_ptr keeps the
        // service, and with it the running function, alive until the callback returns.
        EXPECT_TRUE(waiter->RemoveService(service.get()));
        return false;
    };
    waiter->AddService(service);
    // The condition never holds, so the limit ends the wait and the result is false.
    EXPECT_FALSE(waiter->Wait([] { return false; }, 10));
    EXPECT_EQ(idleRounds, 3);
    const int servesWhenRemoved = service->serves;
    // A second wait on the same waiter must leave the serve count where it was.
    EXPECT_FALSE(waiter->Wait([] { return false; }, 1));
    EXPECT_EQ(service->serves, servesWhenRemoved);
}

} // namespace
