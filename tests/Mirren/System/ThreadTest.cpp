// Threads: identity inside and outside the entry function, wait results, restarts, a thread
// outliving its object, refused termination and joining by id.
#include "Mirren/System/Thread.h"

#include "Mirren/System/Event.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{

using Mirren::System::CEvent;
using Mirren::System::CThread;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::kTerminateFailed;
using Mirren::System::kWaitFailed;
using Mirren::System::kWaitInfinite;
using Mirren::System::kWaitObject0;
using Mirren::System::kWaitTimeout;
using Mirren::System::WaitForThreadExit;
using Mirren::System::Testing::LetWaiterBlock;

// What an entry function saw, and an event that holds it until the test lets it finish.
struct SRun
{
    // Stays null unless a test sets it. RecordRun checks for null first, so wasCurrentInside is
    // then simply false.
    CThread* thread = nullptr;
    CEvent started{false};
    // Starts signalled, so a run passes straight through unless the test calls Reset before Start.
    // It has to stay signalled after a wait: the restart test runs the entry twice without another
    // Set.
    CEvent mayFinish{true};
    std::atomic<int> runs{0};
    std::atomic<bool> wasCurrentInside{false};
    std::atomic<unsigned> idInside{0};
    std::atomic<bool> hasFinished{false};
};

// The run is borrowed through userData, so the SRun must outlive the thread, even when the CThread
// object does not.
bool RecordRun(void* userData)
{
    SRun& run = *static_cast<SRun*>(userData);
    ++run.runs;
    run.wasCurrentInside = run.thread != nullptr && run.thread->IsCurrentThread();
    run.idInside = GetCurrentThreadId();
    // Set after the id and identity have been stored, so a test that has waited for this event
    // finds them filled in.
    run.started.Set();
    static_cast<void>(run.mayFinish.Wait(kWaitInfinite));
    // Written after the hold and just before returning, so a true value means the test had let the
    // run go on.
    run.hasFinished = true;
    return true;
}

TEST(ThreadTest, NeverStartedThreadHasNoIdAndNothingToWaitFor)
{
    SRun run;
    CThread thread(&RecordRun, &run, false);
    EXPECT_EQ(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_EQ(thread.Wait(0), kWaitFailed);
    // An infinite wait must fail here as well. If it blocked, nothing could end it, because no run
    // exists.
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitFailed);
    EXPECT_EQ(run.runs, 0);
}

TEST(ThreadTest, ThreadKnowsItselfOnlyInsideItsEntryFunction)
{
    SRun run;
    CThread thread(&RecordRun, &run, false);
    // The pointer has to be in place before Start, since the entry function reads it. That is why
    // the constructor is told not to start the thread.
    run.thread = &thread;
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);

    EXPECT_TRUE(run.wasCurrentInside);
    EXPECT_NE(thread.GetThreadId(), 0u);
    // The id seen from outside is the one the thread saw for itself, and it is still readable
    // after the run has ended.
    EXPECT_EQ(thread.GetThreadId(), run.idInside);
    EXPECT_NE(thread.GetThreadId(), GetCurrentThreadId());
    EXPECT_FALSE(thread.IsCurrentThread());
    // Begins as true so that the check below fails if the lambda never stores its answer. The join
    // makes the plain bool readable here.
    bool isCurrentOnOther = true;
    std::thread other([&] { isCurrentOnOther = thread.IsCurrentThread(); });
    other.join();
    EXPECT_FALSE(isCurrentOnOther);
}

TEST(ThreadTest, WaitTimesOutWhileTheThreadRunsAndSucceedsOnceItEnded)
{
    SRun run;
    // Must come before Start, or the run could slip past the still signalled event and end before
    // the timeouts are checked.
    run.mayFinish.Reset();
    CThread thread(&RecordRun, &run, false);
    ASSERT_TRUE(thread.Start(-1.0f));
    // From here on the run is known to be inside its entry function, held by mayFinish, so both
    // waits below have to time out.
    EXPECT_TRUE(run.started.Wait(kWaitInfinite));

    constexpr int kShortTimeoutMs = 10;
    EXPECT_EQ(thread.Wait(0), kWaitTimeout);
    EXPECT_EQ(thread.Wait(kShortTimeoutMs), kWaitTimeout);
    EXPECT_FALSE(run.hasFinished);

    run.mayFinish.Set();
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_TRUE(run.hasFinished);
    // An ended run stays ended, and keeps its id, until the next Start.
    const unsigned id = thread.GetThreadId();
    EXPECT_EQ(thread.Wait(0), kWaitObject0);
    EXPECT_EQ(thread.Wait(kShortTimeoutMs), kWaitObject0);
    EXPECT_EQ(thread.GetThreadId(), id);
}

TEST(ThreadTest, StartNowRunsTheEntryAndStartRunsItAgain)
{
    SRun run;
    // The thread may already be running when the constructor returns, so run has to be complete
    // beforehand and its thread pointer stays null.
    CThread thread(&RecordRun, &run, true);
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(run.runs, 1);

    // The first run has been waited for, so this Start begins a second one on the same object and
    // runs goes from 1 to 2.
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(run.runs, 2);
    // The second run overwrote idInside, so this compares the object's id with that of the latest
    // run.
    EXPECT_EQ(thread.GetThreadId(), run.idInside);
}

TEST(ThreadTest, ThreadWithoutEntryFunctionJustEnds)
{
    // With no entry function there is nothing to call, yet Start still succeeds, gives an id and
    // leaves a run that can be waited for.
    CThread thread(nullptr, nullptr, false);
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
}

TEST(ThreadTest, TerminateIsRefusedAndTheThreadRunsOn)
{
    SRun run;
    run.mayFinish.Reset();
    CThread thread(&RecordRun, &run, false);
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_TRUE(run.started.Wait(kWaitInfinite));
    EXPECT_EQ(thread.Terminate(), kTerminateFailed);
    // The timeout shows that the refused call left the thread running, as mayFinish still holds
    // it.
    EXPECT_EQ(thread.Wait(0), kWaitTimeout);
    run.mayFinish.Set();
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_TRUE(run.hasFinished);
}

TEST(ThreadTest, WaitForThreadExitReturnsOnlyOnceTheThreadHasEnded)
{
    const struct
    {
        const char* name;
        bool isObjectDestroyedFirst;
    } kCases[] = {
        {"object kept", false},
        // The thread runs on without its object and is still joined by its id.
        {"object destroyed while the thread runs", true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SRun run;
        run.mayFinish.Reset();
        auto thread = std::make_unique<CThread>(&RecordRun, &run, false);
        ASSERT_TRUE(thread->Start(-1.0f));
        // Copied while the object exists, because in the second case the id is all that is left to
        // join by.
        const unsigned id = thread->GetThreadId();
        // Destroying the object must not wait for the run: mayFinish is still reset, so such a
        // wait would never end. The run itself lives until the end of the loop body, after the
        // joiner has returned.
        if (c.isObjectDestroyedFirst)
            thread.reset();

        CEvent isAboutToWait(false);
        std::atomic<bool> hasReturned{false};
        // A plain bool is enough because it is read after joiner.join(). hasReturned is atomic
        // because it is read while the joiner may still be running.
        bool hadFinishedOnReturn = false;
        std::thread joiner([&] {
            isAboutToWait.Set();
            WaitForThreadExit(id);
            hadFinishedOnReturn = run.hasFinished;
            hasReturned = true;
        });
        EXPECT_TRUE(isAboutToWait.Wait(kWaitInfinite));
        LetWaiterBlock();
        // The entry function is still held, so a return at this point would mean that the wait did
        // not cover the thread's whole run.
        EXPECT_FALSE(hasReturned);
        run.mayFinish.Set();
        joiner.join();
        // The entry function sets hasFinished before it returns, so a join that lasted until the
        // thread ended must have seen it as true.
        EXPECT_TRUE(hadFinishedOnReturn);
        if (thread != nullptr)
        {
            EXPECT_EQ(thread->Wait(0), kWaitObject0);
        }
    }
}

TEST(ThreadTest, WaitForThreadExitReturnsAtOnceForIdsThatAreNotRunningThreadsOfOurs)
{
    // None of these may block: 0 is no thread, and waiting for oneself could never end.
    WaitForThreadExit(0);
    WaitForThreadExit(GetCurrentThreadId());

    // A thread not started by a CThread is unknown, though it still runs.
    CEvent mayFinish(false);
    std::atomic<unsigned> foreignId{0};
    std::atomic<bool> hasFinished{false};
    CEvent hasId(false);
    std::thread foreign([&] {
        foreignId = GetCurrentThreadId();
        hasId.Set();
        static_cast<void>(mayFinish.Wait(kWaitInfinite));
        hasFinished = true;
    });
    EXPECT_TRUE(hasId.Wait(kWaitInfinite));
    WaitForThreadExit(foreignId);
    // The foreign thread is still held by mayFinish, so the call above came back without waiting
    // for it to end.
    EXPECT_FALSE(hasFinished);
    // Has to come before the join, which would otherwise wait for a thread that is itself waiting
    // for this event.
    mayFinish.Set();
    foreign.join();
}

} // namespace
