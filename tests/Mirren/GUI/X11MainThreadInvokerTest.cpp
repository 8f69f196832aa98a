// The main-thread invoker inside a host: once the GUI thread's registrations are handed to a
// host's run loop (a poll loop of the test stands in for it), a worker's command, posted or sent
// and waited for, wakes that loop through the thread's wake descriptor and runs on the loop's
// thread. Xvfb of the test's own, skipped where Xvfb is not installed. Compiled alone: Xlib's
// macros come last.
#include "Mirren/GUI/MainThreadInvoker.h"

#include "tests/Mirren/System/InvokerTestSupport.h"

#include "tests/Platform/X11/X11StandInLoop.h"
#include "tests/Platform/X11/X11TestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace Mirren::GUI
{
namespace X11MainThreadInvokerTestLocal
{

using System::Testing::CFunctionCommand;

class X11MainThreadInvokerTest : public Platform::X11::Testing::CX11Test
{
protected:
    void SetUp() override
    {
        CX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        invoker = std::make_unique<CMainThreadInvoker>();
        ASSERT_TRUE(invoker->AttachToCurrentThread());
        // Everything the attachment caused is handled before the hand-over.
        RunUntil([] { return true; });
        ASSERT_TRUE(Platform::AttachHostRunLoop(&loop));
    }

    void TearDown() override
    {
        Platform::DetachHostRunLoop();
        invoker.reset(); // its window goes while the backend is open
        CX11Test::TearDown();
    }

    Platform::X11::Testing::CStandInLoop loop;
    std::unique_ptr<CMainThreadInvoker> invoker;
};

TEST_F(X11MainThreadInvokerTest, AWorkersPostWakesTheHostsLoopAndRunsOnItsThread)
{
    std::atomic<bool> hasRun{false};
    std::thread::id runThread;
    std::atomic<int> deletions{0};
    bool isPosted = false;
    std::thread worker(
        [&]
        {
            isPosted = invoker->Post(new CFunctionCommand(
                                        [&]
                                        {
                                            runThread = std::this_thread::get_id();
                                            hasRun = true;
                                        },
                                        &deletions),
                                    true);
        });
    worker.join();
    ASSERT_TRUE(isPosted);
    ASSERT_TRUE(loop.RunUntil([&] { return hasRun.load(); }));
    EXPECT_EQ(runThread, std::this_thread::get_id());
    EXPECT_EQ(deletions, 1);
}

// The worker waits for its command: the host's loop, not a wait of ours, must serve the send.
TEST_F(X11MainThreadInvokerTest, AWorkersInvokeAndWaitIsServedByTheHostsLoop)
{
    std::thread::id runThread;
    std::atomic<bool> isWorkerDone{false};
    bool hasRun = false;
    CFunctionCommand command([&] { runThread = std::this_thread::get_id(); });
    std::thread worker(
        [&]
        {
            hasRun = invoker->InvokeAndWait(&command, false);
            isWorkerDone = true;
        });
    const bool isServed = loop.RunUntil([&] { return isWorkerDone.load(); });
    if (!isServed)
        invoker->DiscardPending(); // releases the worker with false
    worker.join();
    ASSERT_TRUE(isServed);
    EXPECT_TRUE(hasRun);
    EXPECT_EQ(runThread, std::this_thread::get_id());
}

} // namespace X11MainThreadInvokerTestLocal
} // namespace Mirren::GUI
