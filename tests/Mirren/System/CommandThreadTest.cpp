// The command thread: the command runs once per start on the thread, and is deleted with the
// thread object only when owned.
#include "Mirren/System/CommandThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{

using Mirren::Core::ICommand;
using Mirren::System::CCommandThread;
using Mirren::System::GetCurrentThreadId;
using Mirren::System::kWaitFailed;
using Mirren::System::kWaitInfinite;
using Mirren::System::kWaitObject0;

// Counts its runs and its deletion in counters that outlive it.
class CCountingCommand final : public ICommand
{
public:
    CCountingCommand(std::atomic<int>& executions, std::atomic<int>& deletions)
        : executions(executions), deletions(deletions)
    {
    }

    ~CCountingCommand() override { ++deletions; }

    void Execute() override
    {
        // Taken inside the run, so the test can compare it with GetThreadId and prove that the
        // command ran on the command thread and not on the caller's.
        executedOn = GetCurrentThreadId();
        ++executions;
    }

    std::atomic<unsigned> executedOn{0};

private:
    std::atomic<int>& executions;
    std::atomic<int>& deletions;
};

TEST(CommandThreadTest, EachStartRunsTheCommandOnceOnTheThread)
{
    std::atomic<int> executions{0};
    std::atomic<int> deletions{0};
    // Lives on the stack, so the thread object must not own it: the false passed as second
    // argument keeps it from deleting the command.
    CCountingCommand command(executions, deletions);
    CCommandThread thread(&command, false, false);
    EXPECT_EQ(executions, 0);

    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(executions, 1);
    EXPECT_EQ(command.executedOn, thread.GetThreadId());

    // The same object can be started again once its run has ended. The command is not used up, so
    // the count goes from 1 to 2.
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(executions, 2);
}

TEST(CommandThreadTest, StartNowRunsTheCommand)
{
    std::atomic<int> executions{0};
    std::atomic<int> deletions{0};
    CCountingCommand command(executions, deletions);
    // The third argument starts the thread from the constructor, so there is already a thread id
    // without a call of Start.
    CCommandThread thread(&command, false, true);
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(executions, 1);
}

TEST(CommandThreadTest, DeletesTheCommandOnlyWhenOwnedStartedOrNot)
{
    const struct
    {
        const char* name;
        bool takeOwnership;
        bool isStarted;
        int deletionsWithThread;
    } kCases[] = {
        {"owned, never started", true, false, 1},
        {"owned, started", true, true, 1},
        {"borrowed, never started", false, false, 0},
        {"borrowed, started", false, true, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        std::atomic<int> executions{0};
        std::atomic<int> deletions{0};
        auto command = std::make_unique<CCountingCommand>(executions, deletions);
        {
            // When owned, release() leaves the thread object as the only one to delete the
            // command. When borrowed, the unique_ptr keeps it until the end of the loop body,
            // after the checks, so deletions is still 0 when compared.
            CCommandThread thread(c.takeOwnership ? command.release() : command.get(),
                                  c.takeOwnership, c.isStarted);
            // A thread that was never started gives nothing to wait for; even an unlimited wait
            // returns kWaitFailed at once and does not block.
            EXPECT_EQ(thread.Wait(kWaitInfinite), c.isStarted ? kWaitObject0 : kWaitFailed);
        }
        EXPECT_EQ(deletions, c.deletionsWithThread);
        EXPECT_EQ(executions, c.isStarted ? 1 : 0);
    }
}

TEST(CommandThreadTest, StartRunsTheCommandHeldAtThatTime)
{
    std::atomic<int> firstExecutions{0};
    std::atomic<int> secondExecutions{0};
    std::atomic<int> deletions{0};
    CCommandThread thread(new CCountingCommand(firstExecutions, deletions), true, false);
    thread.Reset(new CCountingCommand(secondExecutions, deletions), true);
    // Reset deletes the owned command it replaces straight away, although that command never ran.
    // The second one stays until the thread object goes.
    EXPECT_EQ(deletions, 1);
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
    EXPECT_EQ(firstExecutions, 0);
    EXPECT_EQ(secondExecutions, 1);
}

TEST(CommandThreadTest, ThreadWithoutCommandJustEnds)
{
    // Ownership of a null command has to be harmless too: the thread starts, runs nothing and ends
    // normally.
    CCommandThread thread(nullptr, true, false);
    ASSERT_TRUE(thread.Start(-1.0f));
    EXPECT_EQ(thread.Wait(kWaitInfinite), kWaitObject0);
}

} // namespace
