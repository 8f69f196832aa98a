// The GUI thread's run loop: descriptors written by other threads wake its waits and run their
// handlers on it, registered timers run on the virtual clock, and unregistered handlers are never
// called again, even within the round that unregisters them.
#include "WindowTestSupport.h"

#include "Platform/Backend.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/RunLoop.h"

#include "Mirren/System/ThreadWaiter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace
{

using namespace Platform;

// A pipe whose ends close with it.
struct CPipe
{
    // Index 0 is the read end and 1 the write end; both stay -1 if pipe2 fails.
    int ends[2] = {-1, -1};
    // O_NONBLOCK is what lets Drain finish: a read of an empty pipe fails at once where it would
    // otherwise block.
    CPipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0); }
    ~CPipe()
    {
        close(ends[0]);
        close(ends[1]);
    }
    // A failed ASSERT leaves only this function; the calling test runs on.
    void Write() const { ASSERT_EQ(write(ends[1], "x", 1), 1); }
    void Drain() const
    {
        char buffer[16];
        while (read(ends[0], buffer, sizeof(buffer)) > 0)
        {
        }
    }
};

// Handlers that run a function and note the thread they ran on.
struct CEventHandler : IEventHandler
{
    std::function<void(int)> onReadable;
    std::uint32_t thread = 0;
    int calls = 0;
    void OnDescriptorReadable(int descriptor) override
    {
        // Recorded before the function runs, so the call counts even if the function unregisters
        // the handler.
        ++calls;
        thread = GetCurrentThreadId();
        if (onReadable)
            onReadable(descriptor);
    }
};

struct CTimerHandler : ITimerHandler
{
    std::function<void()> onTimer;
    // The virtual time of each call, so its size is also the number of calls.
    std::vector<std::int64_t> callTimesMs;
    void OnTimer() override
    {
        callTimesMs.push_back(GetClockMs());
        if (onTimer)
            onTimer();
    }
};

class RunLoopTest : public Testing::CWindowTest
{
};

TEST_F(RunLoopTest, AWorkerWritingAWatchedPipeRunsItsHandlerOnTheGuiThreadInGetMessage)
{
    CPipe pipe;
    CEventHandler handler;
    handler.onReadable = [&pipe](int)
    {
        // Emptied first, because a pipe left readable could bring a second call and break the
        // count of 1.
        pipe.Drain();
        PostQuitMessage(0);
    };
    ASSERT_TRUE(GetRunLoop().RegisterEventHandler(&handler, pipe.ends[0]));
    // The write may come before or after the wait begins; the byte stays in the pipe, so either
    // order wakes it.
    std::thread worker([&pipe] { pipe.Write(); });
    CMessage message;
    // 0 means the quit message, which only the handler posts, so returning at all shows that the
    // handler ran inside the wait.
    EXPECT_EQ(GetMessage(message, kNoWindow, 0, 0), 0);
    worker.join();
    EXPECT_EQ(handler.calls, 1);
    EXPECT_EQ(handler.thread, GetCurrentThreadId());
    // The loop was given the handler's address, so it must let go before the handler and the pipe
    // leave scope.
    EXPECT_TRUE(GetRunLoop().UnregisterEventHandler(&handler));
}

TEST_F(RunLoopTest, TheWaitersDescriptorIsReadableAfterASignalFromAnotherThread)
{
    const auto waiter = Mirren::System::GetThreadWaiter();
    std::uint64_t count = 0;
    // Takes away what earlier signals left, so that the first poll starts from a descriptor that
    // is not readable.
    while (read(waiter->GetDescriptor(), &count, sizeof(count)) > 0)
    {
    }
    pollfd polled{waiter->GetDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&polled, 1, 0), 0) << "drained";
    std::thread signaller([waiter] { waiter->Signal(); });
    // Once joined, the signal has been given, so a poll with no timeout is enough to see it.
    signaller.join();
    ASSERT_EQ(poll(&polled, 1, 0), 1);
    EXPECT_NE(polled.revents & POLLIN, 0);
}

TEST_F(RunLoopTest, RegisteredTimersRunAtTheirPeriodAndOnceAfterAStall)
{
    CTimerHandler handler;
    ASSERT_TRUE(GetRunLoop().RegisterTimer(&handler, 40));
    // One millisecond short of the period, so nothing may run yet.
    Headless::AdvanceClock(39);
    Headless::Pump();
    EXPECT_TRUE(handler.callTimesMs.empty());
    Headless::AdvanceClock(1);
    Headless::Pump();
    Headless::AdvanceClock(40);
    Headless::Pump();
    // From 80 the clock jumps to 1080, past 25 due times (120, 160 and so on to 1080), yet the
    // handler runs once. The next call is due at 1120: 39 ms more gives 1119 and silence, and the
    // last one brings it.
    Headless::AdvanceClock(1000);
    Headless::Pump();
    Headless::AdvanceClock(39);
    Headless::Pump();
    EXPECT_EQ(handler.callTimesMs, (std::vector<std::int64_t>{40, 80, 1080}));
    Headless::AdvanceClock(1);
    Headless::Pump();
    EXPECT_EQ(handler.callTimesMs.back(), 1120);
    EXPECT_TRUE(GetRunLoop().UnregisterTimer(&handler));
}

TEST_F(RunLoopTest, AWaitJumpsTheClockToARegisteredTimer)
{
    CTimerHandler handler;
    handler.onTimer = [] { PostQuitMessage(0); };
    ASSERT_TRUE(GetRunLoop().RegisterTimer(&handler, 500));
    CMessage message;
    // The test never advances the clock; the wait itself moves it to 500, the next moment at which
    // something is due.
    EXPECT_EQ(GetMessage(message, kNoWindow, 0, 0), 0);
    EXPECT_EQ(handler.callTimesMs, (std::vector<std::int64_t>{500}));
}

TEST_F(RunLoopTest, HandlersUnregisteredDuringARoundAreNotCalledAgain)
{
    IRunLoop& loop = GetRunLoop();
    CTimerHandler selfRemoving;
    CTimerHandler removedByOther;
    CTimerHandler remover;
    selfRemoving.onTimer = [&] { EXPECT_TRUE(loop.UnregisterTimer(&selfRemoving)); };
    // Registered first, so that it runs before the other due one in the same round.
    std::vector<bool> removals;
    // Runs in all three rounds: the first removal succeeds, the later two find nothing and add
    // false.
    remover.onTimer = [&] { removals.push_back(loop.UnregisterTimer(&removedByOther)); };
    ASSERT_TRUE(loop.RegisterTimer(&remover, 10));
    ASSERT_TRUE(loop.RegisterTimer(&removedByOther, 10));
    ASSERT_TRUE(loop.RegisterTimer(&selfRemoving, 10));
    CPipe pipe;
    CEventHandler readable;
    // Leaves the byte unread, so only the unregistering can stop further calls.
    readable.onReadable = [&](int) { EXPECT_TRUE(loop.UnregisterEventHandler(&readable)); };
    ASSERT_TRUE(loop.RegisterEventHandler(&readable, pipe.ends[0]));
    pipe.Write();

    for (int round = 0; round < 3; ++round)
    {
        // One full period, which makes the timers still registered due in every round.
        Headless::AdvanceClock(10);
        Headless::Pump();
    }
    EXPECT_EQ(selfRemoving.callTimesMs.size(), 1u);
    // It was due in the first round as well, so an empty list shows that a removal takes effect
    // within the round already running.
    EXPECT_TRUE(removedByOther.callTimesMs.empty());
    EXPECT_EQ(removals, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(readable.calls, 1) << "the pipe stays readable, the handler is gone";
    EXPECT_TRUE(loop.UnregisterTimer(&remover));
}

TEST_F(RunLoopTest, RegistrationsThatCannotWorkAndUnknownHandlersFail)
{
    IRunLoop& loop = GetRunLoop();
    CEventHandler event;
    CTimerHandler timer;
    EXPECT_FALSE(loop.UnregisterEventHandler(&event));
    EXPECT_FALSE(loop.UnregisterTimer(&timer));
    // Descriptor 0 is a valid number, so the null handler is what fails here; the next check turns
    // this round.
    EXPECT_FALSE(loop.RegisterEventHandler(nullptr, 0));
    EXPECT_FALSE(loop.RegisterEventHandler(&event, -1));
    EXPECT_FALSE(loop.RegisterTimer(&timer, 0));
    EXPECT_FALSE(loop.RegisterTimer(nullptr, 10));
    // The refused period of 0 left nothing behind that blocks a proper registration of the same
    // handler.
    ASSERT_TRUE(loop.RegisterTimer(&timer, 10));
    EXPECT_FALSE(loop.UnregisterEventHandler(nullptr));
    EXPECT_TRUE(loop.UnregisterTimer(&timer));
    EXPECT_FALSE(loop.UnregisterTimer(&timer));
}

} // namespace
