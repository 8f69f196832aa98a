// Deferred calls: run on the process's deferred thread once per burst of requests, never after
// their destruction, and the thread lives only while calls exist.
#include "Mirren/System/DeferredCall.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/Event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace Mirren::System
{
namespace
{

constexpr int kWaitMs = 10000;

// A command that reports each run and, when asked, holds the run until released.
class CCountedRun
{
public:
    void Run()
    {
        runThread = std::this_thread::get_id();
        started.Set();
        if (isHeld.load())
            static_cast<void>(release.Wait(kWaitMs));
        if (runs.fetch_add(1) + 1 == 2)
            secondRunFinished.Set();
    }

    std::atomic<bool> isHeld{false};
    std::atomic<int> runs{0};
    std::thread::id runThread;
    CEvent started{false};
    CEvent release{false};
    CEvent secondRunFinished{false};
    Core::TCommand<CCountedRun> command{this, &CCountedRun::Run};
};

TEST(DeferredCallTest, RequestsRunOnTheDeferredThreadOncePerBurst)
{
    CCountedRun counted;
    auto call = std::make_unique<CDeferredCall>(counted.command);
    EXPECT_TRUE(CDeferredCall::IsThreadRunning());
    counted.isHeld.store(true);
    call->Request();
    ASSERT_TRUE(counted.started.Wait(kWaitMs));
    EXPECT_NE(counted.runThread, std::this_thread::get_id());
    // Made while the first run is held: together they ask for one more run.
    call->Request();
    call->Request();
    call->Request();
    counted.isHeld.store(false);
    counted.release.Set();
    ASSERT_TRUE(counted.secondRunFinished.Wait(kWaitMs));
    call.reset();
    EXPECT_EQ(counted.runs.load(), 2);
}

TEST(DeferredCallTest, DestructionWaitsForTheRunInProgressAndTheLastCallEndsTheThread)
{
    CCountedRun counted;
    auto call = std::make_unique<CDeferredCall>(counted.command);
    counted.isHeld.store(true);
    call->Request();
    ASSERT_TRUE(counted.started.Wait(kWaitMs));
    auto destroyed = std::async(std::launch::async, [&call] { call.reset(); });
    // Destruction cannot finish while the run is held.
    EXPECT_EQ(destroyed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    counted.release.Set();
    destroyed.get();
    EXPECT_EQ(counted.runs.load(), 1);
    EXPECT_FALSE(CDeferredCall::IsThreadRunning());
}

} // namespace
} // namespace Mirren::System
