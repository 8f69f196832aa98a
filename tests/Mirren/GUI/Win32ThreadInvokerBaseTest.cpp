// The GUI-thread invoker's mechanism over a window that hands it its messages: commands from
// workers run on the window's thread in the order given, a synchronous call succeeds only when
// its command ran, and a refused command stays with its caller.
#include "InvokerTestSupport.h"

#include "Mirren/GUI/Win32ThreadInvokerBase.h"
#include "Platform/MessageQueue.h"

#include <memory>
#include <thread>
#include <vector>

namespace Mirren::GUI::Testing
{
namespace
{

using CThreadInvokerBaseTest = CInvokerTest;

constexpr int kCommandCount = 10;

// Records, on the thread it runs on, which command ran and where.
struct CRunLog
{
    std::vector<int> order;
    std::vector<std::uint32_t> threads;
    std::atomic<int> deletions{0};

    Core::ICommand* MakeCommand(int index)
    {
        return new CFunctionCommand(
            [this, index]
            {
                order.push_back(index);
                threads.push_back(Platform::GetCurrentThreadId());
            },
            &deletions);
    }

    void PostHere(System::IThreadInvoker& invoker)
    {
        for (int index = 0; index < kCommandCount; ++index)
            EXPECT_TRUE(invoker.Post(MakeCommand(index), true));
    }

    void PostFromWorker(System::IThreadInvoker& invoker)
    {
        std::thread worker([&] { PostHere(invoker); });
        worker.join();
    }

    [[nodiscard]] static std::vector<int> InOrder()
    {
        std::vector<int> expected;
        for (int index = 0; index < kCommandCount; ++index)
            expected.push_back(index);
        return expected;
    }
};

TEST_F(CThreadInvokerBaseTest, CommandsPostedFromAWorkerRunOnTheWindowThreadInOrder)
{
    CInvokerHost host;
    MakeHostWindow(host);
    CRunLog log;
    log.PostFromWorker(host.invoker);
    EXPECT_TRUE(log.order.empty());

    Platform::Headless::Pump();
    EXPECT_EQ(log.order, CRunLog::InOrder());
    EXPECT_EQ(log.threads,
        std::vector<std::uint32_t>(kCommandCount, Platform::GetCurrentThreadId()));
    EXPECT_EQ(log.deletions.load(), kCommandCount);
}

TEST_F(CThreadInvokerBaseTest, InvokeAndWaitFromAWorkerReturnsAfterTheCommandRan)
{
    for (const bool takeOwnership : {false, true})
    {
        SCOPED_TRACE(takeOwnership);
        CInvokerHost host;
        MakeHostWindow(host);
        std::atomic<bool> hasRun{false};
        std::atomic<std::uint32_t> ranOn{0};
        std::atomic<int> deletions{0};
        bool result = false;
        bool hadRunAtReturn = false;
        bool isWorkerTheInvokerThread = true;
        ASSERT_TRUE(RunOnWorkerServing(
            [&]
            {
                auto command = std::make_unique<CFunctionCommand>(
                    [&]
                    {
                        ranOn = Platform::GetCurrentThreadId();
                        hasRun = true;
                    },
                    &deletions);
                isWorkerTheInvokerThread = host.invoker.IsInvokerThread();
                result = host.invoker.InvokeAndWait(command.get(), takeOwnership);
                hadRunAtReturn = hasRun;
                if (takeOwnership && result)
                    command.release();
            }));
        EXPECT_TRUE(result);
        EXPECT_TRUE(hadRunAtReturn);
        EXPECT_FALSE(isWorkerTheInvokerThread);
        EXPECT_EQ(ranOn.load(), Platform::GetCurrentThreadId());
        EXPECT_EQ(deletions.load(), 1);
    }
}

TEST_F(CThreadInvokerBaseTest, InvokeAndWaitOnTheWindowThreadRunsWithinTheCall)
{
    CInvokerHost host;
    MakeHostWindow(host);
    bool hasRun = false;
    CFunctionCommand command([&] { hasRun = true; });
    EXPECT_TRUE(host.invoker.IsInvokerThread());
    EXPECT_TRUE(host.invoker.InvokeAndWait(&command, false));
    EXPECT_TRUE(hasRun);
}

// Posted from a worker, or from the window's thread after an earlier round ran (its records' memory
// is then handed out again, last freed first, so the new records' addresses fall in no useful
// order).
TEST_F(CThreadInvokerBaseTest, TheWindowGoingBeforeAPumpRunsWhatIsPendingInTheOrderGiven)
{
    for (const bool fromWorker : {true, false})
    {
        SCOPED_TRACE(fromWorker);
        CInvokerHost host;
        const Platform::WindowHandle window = MakeHostWindow(host);
        CRunLog log;
        if (fromWorker)
            log.PostFromWorker(host.invoker);
        else
        {
            CRunLog earlier;
            earlier.PostHere(host.invoker);
            Platform::Headless::Pump();
            ASSERT_EQ(earlier.order, CRunLog::InOrder());
            log.PostHere(host.invoker);
        }
        // Kept back, to be handed over once the records they carry are gone.
        std::vector<Platform::CMessage> lateMessages;
        Platform::CMessage message;
        while (Platform::PeekMessage(message, window, kInvokeMessage, kInvokeMessage,
            Platform::Peek::Remove))
            lateMessages.push_back(message);
        ASSERT_EQ(lateMessages.size(), static_cast<std::size_t>(kCommandCount));

        ASSERT_TRUE(Platform::DestroyWindow(window));
        EXPECT_EQ(log.order, CRunLog::InOrder());
        EXPECT_EQ(log.threads,
            std::vector<std::uint32_t>(kCommandCount, Platform::GetCurrentThreadId()));
        EXPECT_EQ(log.deletions.load(), kCommandCount);

        for (const Platform::CMessage& late : lateMessages)
            EXPECT_FALSE(host.invoker.HandleInvokeMessage(late.wParam,
                static_cast<std::int32_t>(late.lParam)));
        EXPECT_EQ(log.order.size(), static_cast<std::size_t>(kCommandCount));
        EXPECT_EQ(host.invoker.GetWindow(), Platform::kNoWindow);
    }
}

TEST_F(CThreadInvokerBaseTest, ARefusedCommandStaysWithItsCaller)
{
    enum class ETarget
    {
        kUnbound,
        kDestroyedWindow,
    };
    enum class ECall
    {
        kPost,
        kInvokeAndWait,
    };
    for (const ETarget target : {ETarget::kUnbound, ETarget::kDestroyedWindow})
        for (const ECall call : {ECall::kPost, ECall::kInvokeAndWait})
            for (const bool takeOwnership : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "target " << static_cast<int>(target)
                                                << ", call " << static_cast<int>(call)
                                                << ", owned " << takeOwnership);
                CInvokerHost host;
                if (target == ETarget::kDestroyedWindow)
                {
                    const Platform::WindowHandle window = MakeHostWindow(host);
                    ASSERT_TRUE(Platform::DestroyWindow(window));
                    host.invoker.SetWindow(window);
                }
                int runs = 0;
                std::atomic<int> deletions{0};
                auto command = std::make_unique<CFunctionCommand>([&] { ++runs; }, &deletions);
                const bool result = call == ECall::kPost
                    ? host.invoker.Post(command.get(), takeOwnership)
                    : host.invoker.InvokeAndWait(command.get(), takeOwnership);
                EXPECT_FALSE(result);
                Platform::Headless::Pump();
                EXPECT_EQ(runs, 0);
                EXPECT_EQ(deletions.load(), 0);
                command.reset();
                EXPECT_EQ(deletions.load(), 1);
            }
}

// A send waiting in the window thread's queue when the window goes: the command runs when the
// window runs what is pending at its destruction, and otherwise the call withdraws it and fails.
TEST_F(CThreadInvokerBaseTest, ASendWhoseWindowGoesSucceedsOnlyWhenTheCommandRan)
{
    for (const bool handlesDestruction : {true, false})
    {
        SCOPED_TRACE(handlesDestruction);
        CInvokerHost host;
        host.handlesDestruction = handlesDestruction;
        const Platform::WindowHandle window = MakeHostWindow(host);
        std::atomic<int> runs{0};
        std::atomic<int> deletions{0};
        auto* const command = new CFunctionCommand([&] { ++runs; }, &deletions);
        ForgetWaiterSignals();
        std::atomic<bool> result{!handlesDestruction};
        std::thread sender([&] { result = host.invoker.InvokeAndWait(command, true); });
        // The send is in this thread's queue, unanswered.
        ASSERT_TRUE(WaitForWaiterSignal());
        ASSERT_TRUE(Platform::DestroyWindow(window));
        Platform::Headless::Pump();
        sender.join();

        EXPECT_EQ(result.load(), handlesDestruction);
        EXPECT_EQ(runs.load(), handlesDestruction ? 1 : 0);
        EXPECT_EQ(deletions.load(), handlesDestruction ? 1 : 0);
        if (!handlesDestruction)
            delete command;
        host.invoker.DiscardPending();
        EXPECT_EQ(deletions.load(), 1);
    }
}

// The invoker goes, with its window, while a call waits in the window thread's queue: the caller
// is released with false and keeps its command.
TEST_F(CThreadInvokerBaseTest, ACallWaitingWhenTheInvokerGoesFailsAndKeepsItsCommand)
{
    auto host = std::make_unique<CInvokerHost>();
    host->handlesDestruction = false;
    MakeHostWindow(*host);
    std::atomic<int> runs{0};
    std::atomic<int> deletions{0};
    CFunctionCommand command([&] { ++runs; }, &deletions);
    ForgetWaiterSignals();
    std::atomic<bool> result{true};
    CWin32WindowThreadInvoker& invoker = host->invoker;
    std::thread sender([&] { result = invoker.InvokeAndWait(&command, true); });
    ASSERT_TRUE(WaitForWaiterSignal());
    host.reset();
    Platform::Headless::Pump();
    sender.join();

    EXPECT_FALSE(result.load());
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(deletions.load(), 0);
}

// A window whose procedure answers the invoker's message without handing it over: the command
// never ran, so the call fails and the command stays with the caller.
TEST_F(CThreadInvokerBaseTest, ASendThatNoProcedureHandsOverFails)
{
    for (const bool fromWorker : {false, true})
    {
        SCOPED_TRACE(fromWorker);
        CWin32WindowThreadInvoker invoker;
        invoker.SetWindow(MakeWindow(0, Platform::kNoWindow, 0, 0, 10, 10));
        std::atomic<int> runs{0};
        std::atomic<int> deletions{0};
        CFunctionCommand command([&] { ++runs; }, &deletions);
        bool result = true;
        const auto call = [&] { result = invoker.InvokeAndWait(&command, true); };
        if (fromWorker)
            ASSERT_TRUE(RunOnWorkerServing(call));
        else
            call();
        EXPECT_FALSE(result);
        invoker.DiscardPending();
        EXPECT_EQ(runs.load(), 0);
        EXPECT_EQ(deletions.load(), 0);
    }
}

} // namespace
} // namespace Mirren::GUI::Testing
