// The invokers with hidden windows of their own (the main-thread invoker's message-only window,
// the owned window of a foreign window's invoker) and the system's invokers and waits over them.
#include "InvokerTestSupport.h"

#include "Mirren/Core/CharString.h"
#include "Mirren/GUI/DeferredDestruction.h"
#include "Mirren/GUI/MainThreadInvoker.h"
#include "Mirren/GUI/ModuleIdentity.h"
#include "Mirren/GUI/Win32ThreadInvoker.h"
#include "Mirren/GUI/WindowClassManager.h"
#include "Mirren/GUI/WindowClassNames.h"
#include "Mirren/GUI/WindowProperties.h"
#include "Mirren/System/CancellableThreadInvoker.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/ServingThreadInvoker.h"
#include "Mirren/System/ThreadInvokerSerializer.h"
#include "Platform/Headless/MessageSpy.h"
#include "Platform/MessageQueue.h"
#include "Platform/WindowTree.h"

#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Mirren::GUI::Testing
{
namespace
{

using CInvokerWindowsTest = CInvokerTest;

// Commands that note their index and thread, from whichever thread runs them.
struct CThreadedRunLog
{
    // The command is made on the heap, so whoever ends up with it has to delete it: an invoker
    // that accepts it with true, or the caller after a refusal. It holds the addresses of this log
    // and its counter, so the log must outlive it.
    Core::ICommand* MakeCommand(int index)
    {
        return new CFunctionCommand(
            [this, index]
            {
                // Both entries go in under one lock, so that the same position in order and
                // threads describes the same run.
                const std::lock_guard lock(mutex);
                order.push_back(index);
                threads.push_back(Platform::GetCurrentThreadId());
            },
            &deletions);
    }

    std::mutex mutex;
    // Guarded by mutex, as is threads.
    std::vector<int> order;
    std::vector<std::uint32_t> threads;
    // Atomic because a command is deleted outside the lock and possibly on another thread. It
    // counts commands that never ran too, which is how the tests tell a dropped command from a
    // leaked one.
    std::atomic<int> deletions{0};
};

// The spy has to exist before the first attach to see the window being created. Its list holding
// exactly one handle shows that the second attach made no further window, which comparing the
// handles alone would not.
TEST_F(CInvokerWindowsTest, AttachingTwiceOnOneThreadMakesOneMessageOnlyWindow)
{
    Platform::Headless::CMessageSpy spy;
    CMainThreadInvoker invoker;
    // Constructing the invoker binds it to no thread, not even to the one that constructs it.
    EXPECT_FALSE(invoker.IsInvokerThread());
    ASSERT_TRUE(invoker.AttachToCurrentThread());
    const Platform::WindowHandle window = invoker.GetWindow();
    ASSERT_TRUE(invoker.AttachToCurrentThread());

    EXPECT_EQ(invoker.GetWindow(), window);
    EXPECT_EQ(spy.GetWindows(Platform::Msg::Create), std::vector<Platform::WindowHandle>{window});
    EXPECT_TRUE(invoker.IsInvokerThread());
    // A message-only window has the system's message window as its parent, which sets it apart
    // from a merely hidden top-level window.
    EXPECT_TRUE(IsMessageWindow(Platform::GetAncestor(window, Platform::Ga::Parent)));
    const Core::CCharString className = MakeModuleName(kMainThreadInvokerWindowClassLiteral);
    EXPECT_STREQ(Platform::GetClassName(window).c_str(), className.c_str());
    EXPECT_TRUE(CWin32WindowClassManager::Get().IsRecorded(className.c_str()));
}

// Attaching elsewhere moves the invoker together with its pending commands. Commands 0 to 2 are
// posted for this thread but must run on the second one, ahead of command 3, which is posted
// there.
TEST_F(CInvokerWindowsTest, AttachingFromAnotherThreadRunsWhatWasPendingThereFirst)
{
    CMainThreadInvoker invoker;
    ASSERT_TRUE(invoker.AttachToCurrentThread());
    const Platform::WindowHandle firstWindow = invoker.GetWindow();
    CThreadedRunLog log;
    // This thread serves no messages until the second thread has ended, so the three commands are
    // still pending when the other attach happens.
    for (int index = 0; index < 3; ++index)
        ASSERT_TRUE(invoker.Post(log.MakeCommand(index), true));

    // Plain variables are enough here: the second thread writes them and this one reads them only
    // after the join.
    std::uint32_t secondThread = 0;
    Platform::WindowHandle secondWindow = Platform::kNoWindow;
    bool isSecondTheInvokerThread = false;
    std::thread second(
        [&]
        {
            secondThread = Platform::GetCurrentThreadId();
            EXPECT_TRUE(invoker.AttachToCurrentThread());
            secondWindow = invoker.GetWindow();
            isSecondTheInvokerThread = invoker.IsInvokerThread();
            EXPECT_TRUE(invoker.Post(log.MakeCommand(3), true));
            // Only the thread that made a window can serve its messages, and the window ends with
            // that thread, so the pump has to run here before the lambda returns.
            Platform::Headless::Pump();
        });
    second.join();

    EXPECT_NE(secondWindow, Platform::kNoWindow);
    EXPECT_NE(secondWindow, firstWindow);
    EXPECT_TRUE(isSecondTheInvokerThread);
    EXPECT_FALSE(invoker.IsInvokerThread());
    // The messages of the first window's records still reach it, and find nothing to run.
    Platform::Headless::Pump();
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3}));
    // All four runs carry the second thread's id, including the three commands that were posted
    // before that thread existed.
    EXPECT_EQ(log.threads, std::vector<std::uint32_t>(4, secondThread));
    EXPECT_EQ(log.deletions.load(), 4);

    // The second thread has ended with its window: attaching here again makes a new one.
    ASSERT_TRUE(invoker.AttachToCurrentThread());
    EXPECT_TRUE(invoker.IsInvokerThread());
    ASSERT_TRUE(invoker.Post(log.MakeCommand(4), true));
    Platform::Headless::Pump();
    EXPECT_EQ(log.order.back(), 4);
}

// A message with another cookie, or one whose record has run, reaches the invoker's window and
// runs nothing.
TEST_F(CInvokerWindowsTest, MessagesWithAnotherCookieOrARecordAlreadyRunAreIgnored)
{
    CMainThreadInvoker invoker;
    ASSERT_TRUE(invoker.AttachToCurrentThread());
    int runs = 0;
    std::atomic<int> deletions{0};
    ASSERT_TRUE(invoker.Post(new CFunctionCommand([&] { ++runs; }, &deletions), true));
    // Taking the invoke message out of the queue by hand lets the test deliver it when and as
    // often as it likes. The filter from kInvokeMessage to kInvokeMessage leaves other messages
    // where they are.
    Platform::CMessage message;
    ASSERT_TRUE(Platform::PeekMessage(message, invoker.GetWindow(), kInvokeMessage,
        kInvokeMessage, Platform::Peek::Remove));
    EXPECT_EQ(message.lParam, kInvokeCookie);

    for (const Platform::LParam cookie : {Platform::LParam{0}, Platform::LParam{kInvokeCookie + 1},
             Platform::LParam{-kInvokeCookie}})
    {
        SCOPED_TRACE(cookie);
        // The wParam is the genuine one, so only the cookie can be the reason that nothing runs. A
        // message sent to a window of the same thread is handled before the call returns, so runs
        // can be checked at once.
        Platform::SendMessage(message.window, kInvokeMessage, message.wParam, cookie);
        EXPECT_EQ(runs, 0);
    }
    // The failed attempts must not have used up the record: the untouched message still runs its
    // command once and has it deleted.
    Platform::DispatchMessage(message);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(deletions.load(), 1);
    // This message and the next carry the right cookie, so here it is wParam that leads to
    // nothing: first the value of a record that has already run, then zero.
    Platform::DispatchMessage(message);
    Platform::SendMessage(message.window, kInvokeMessage, 0, kInvokeCookie);
    EXPECT_EQ(runs, 1);
}

// Only a top-level window can own another. Given a child, the hidden window is therefore owned by
// the child's top-level window, and destroying that one takes the hidden window along in both
// rounds.
TEST_F(CInvokerWindowsTest, AnOwnedInvokerLosesItsWindowWithItsOwnerAndThenRefuses)
{
    for (const bool isOwnerAChild : {false, true})
    {
        SCOPED_TRACE(isOwnerAChild);
        const Platform::WindowHandle topLevel =
            MakeWindow(Platform::Style::Overlapped, Platform::kNoWindow, 0, 0, 100, 100);
        const Platform::WindowHandle owner = isOwnerAChild
            ? MakeWindow(Platform::Style::Child, topLevel, 0, 0, 10, 10)
            : topLevel;
        CWin32ThreadInvoker invoker(owner);
        const Platform::WindowHandle hidden = invoker.GetWindow();
        ASSERT_TRUE(Platform::IsWindow(hidden));
        EXPECT_EQ(Platform::GetWindow(hidden, Platform::Gw::Owner), topLevel);
        EXPECT_FALSE(Platform::IsWindowEnabled(hidden));
        EXPECT_FALSE(Platform::IsWindowVisible(hidden));
        EXPECT_STREQ(Platform::GetClassName(hidden).c_str(),
            MakeModuleName(kThreadInvokerWindowClassLiteral).c_str());
        int runs = 0;
        std::atomic<int> deletions{0};
        // This command lives on the stack, so no invoker may delete it. Accepted calls pass false
        // for that reason; the calls below that pass true are expected to be refused, and a
        // refusal leaves the command with its caller.
        CFunctionCommand command([&] { ++runs; }, &deletions);
        // The call comes from the window's own thread and nothing pumps here, so the command has
        // to run before InvokeAndWait returns.
        EXPECT_TRUE(invoker.InvokeAndWait(&command, false));
        EXPECT_EQ(runs, 1);

        ASSERT_TRUE(Platform::DestroyWindow(topLevel));
        EXPECT_FALSE(Platform::IsWindow(hidden));
        EXPECT_FALSE(invoker.Post(&command, true));
        EXPECT_FALSE(invoker.InvokeAndWait(&command, true));
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(deletions.load(), 0);

        // A new owner brings a new hidden window.
        const Platform::WindowHandle newOwner =
            MakeWindow(Platform::Style::Overlapped, Platform::kNoWindow, 0, 0, 100, 100);
        ASSERT_TRUE(invoker.SetOwnerWindow(newOwner));
        EXPECT_NE(invoker.GetWindow(), hidden);
        EXPECT_TRUE(invoker.InvokeAndWait(&command, false));
        EXPECT_EQ(runs, 2);
        // Clearing the owner succeeds although no window is to be made, and the invoker then
        // refuses as it did after its window was destroyed, even though newOwner still exists.
        EXPECT_TRUE(invoker.SetOwnerWindow(Platform::kNoWindow));
        EXPECT_FALSE(invoker.Post(&command, false));
        Platform::DestroyWindow(newOwner);
    }
}

struct CDeferredTarget
{
    void Receive(int value) { received = value; }
    int received = 0;
};

// Commands 0 to 3 run through a bound invoker. Commands 10, 11 and 12 never run, and each is
// deleted by a different party: the caller, the serializer and the GUI invoker that is destroyed.
TEST_F(CInvokerWindowsTest, CancellableAndSerializingInvokersOverAGuiInvokerDeliverAndRefuse)
{
    CMainThreadInvoker bound;
    ASSERT_TRUE(bound.AttachToCurrentThread());
    // Never attached to a thread, so it refuses what the wrappers pass on to it.
    CMainThreadInvoker unbound;
    CThreadedRunLog log;
    {
        System::CCancellableThreadInvoker cancellable(&bound);
        EXPECT_TRUE(cancellable.Post(log.MakeCommand(0), true));
        EXPECT_TRUE(cancellable.Post(log.MakeCommand(1), true));
        // Pumping inside the block runs the commands while the wrapper they were posted through
        // still exists.
        Platform::Headless::Pump();
    }
    {
        System::CThreadInvokerSerializer serializer(&bound, nullptr, 0);
        serializer.StartDelivery();
        EXPECT_TRUE(serializer.Post(log.MakeCommand(2), true));
        EXPECT_TRUE(serializer.Post(log.MakeCommand(3), true));
        Platform::Headless::Pump();
        serializer.StopDelivery();
    }
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(log.deletions.load(), 4);

    {
        System::CCancellableThreadInvoker cancellable(&unbound);
        // The refusal reaches the caller, who still owns the command although true was passed. The
        // count staying at 4 shows that the wrapper did not delete it; the unique_ptr does so at
        // the end of the block.
        std::unique_ptr<Core::ICommand> refused(log.MakeCommand(10));
        EXPECT_FALSE(cancellable.Post(refused.get(), true));
        EXPECT_EQ(log.deletions.load(), 4);
    }
    {
        // Its flush request is refused: what it queued is deleted with it, unrun.
        System::CThreadInvokerSerializer serializer(&unbound, nullptr, 0);
        // Posting succeeds here because the serializer only queues until delivery starts, so the
        // refusal of its target cannot show yet.
        EXPECT_TRUE(serializer.Post(log.MakeCommand(11), true));
        serializer.StartDelivery();
        serializer.StopDelivery();
    }
    {
        // Accepted by the GUI invoker, then dropped with it unrun.
        auto doomed = std::make_unique<CMainThreadInvoker>();
        ASSERT_TRUE(doomed->AttachToCurrentThread());
        System::CCancellableThreadInvoker cancellable(doomed.get());
        EXPECT_TRUE(cancellable.Post(log.MakeCommand(12), true));
        doomed.reset();
    }
    Platform::Headless::Pump();
    EXPECT_EQ(log.order, (std::vector<int>{0, 1, 2, 3}));
    // Four commands that ran plus the three that did not: 4 + 3 = 7. The pump before this shows
    // that none of the three was left behind to run late.
    EXPECT_EQ(log.deletions.load(), 7);

    // A deferred call refused by the GUI invoker is deleted by the code that made it.
    CDeferredTarget target;
    EXPECT_FALSE(PostDeferredCall(unbound, &target, 5, &CDeferredTarget::Receive));
    EXPECT_TRUE(PostDeferredCall(bound, &target, 6, &CDeferredTarget::Receive));
    Platform::Headless::Pump();
    EXPECT_EQ(target.received, 6);
}

// The GUI thread and a message-loop thread that call each other synchronously, the loop through
// the GUI invoker, the GUI thread through a serving invoker of the loop.
class CInvokerLoopMeetingTest : public CInvokerTest
{
protected:
    void SetUp() override
    {
        CInvokerTest::SetUp();
        ASSERT_TRUE(gui.AttachToCurrentThread());
        ASSERT_TRUE(loop.IsRunning());
    }

    // Members are destroyed in reverse order: servingLoop goes before the loop it points to, and
    // the loop before gui, which commands on the loop's thread call.
    CMainThreadInvoker gui;
    System::CMessageLoopThread loop;
    System::CServingThreadInvoker servingLoop{&loop};
};

// The GUI thread waiting for the loop runs the loop's synchronous call.
TEST_F(CInvokerLoopMeetingTest, TheGuiThreadWaitingForALoopRunsTheLoopsCallBack)
{
    std::atomic<std::uint32_t> ranOn{0};
    bool innerResult = false;
    CFunctionCommand callGui(
        [&]
        {
            CFunctionCommand onGui([&] { ranOn = Platform::GetCurrentThreadId(); });
            // This runs on the loop's thread while the GUI thread is blocked in the outer
            // InvokeAndWait. It can return only if that wait serves calls sent to the GUI thread;
            // otherwise each thread would wait for the other.
            innerResult = gui.InvokeAndWait(&onGui, false);
        });
    ASSERT_TRUE(servingLoop.InvokeAndWait(&callGui, false));
    EXPECT_TRUE(innerResult);
    EXPECT_EQ(ranOn.load(), Platform::GetCurrentThreadId());
}

// A loop blocked in the GUI invoker is served when the command it waits for calls it back.
TEST_F(CInvokerLoopMeetingTest, ALoopWaitingForTheGuiInvokerIsServedWhenTheCommandCallsItBack)
{
    std::atomic<std::uint32_t> loopThread{0};
    std::atomic<std::uint32_t> calledBackOn{0};
    // Carries the result across threads. The loop sets it after its call has returned, which can
    // be later than the end of the message loop below, so the test has to wait for it.
    std::promise<bool> guiCallResult;
    bool callBackResult = false;
    CFunctionCommand onGui(
        [&]
        {
            CFunctionCommand callBack([&] { calledBackOn = Platform::GetCurrentThreadId(); });
            // The GUI thread calls back into the loop while the loop still waits for onGui to
            // finish. The loop's wait must run callBack, or neither call would end.
            callBackResult = servingLoop.InvokeAndWait(&callBack, false);
            Platform::PostQuitMessage(0);
        });
    // Posted rather than invoked, so that this thread goes straight on to its message loop and
    // receives the loop's call there. The loop owns and deletes the command.
    ASSERT_TRUE(loop.Post(new CFunctionCommand(
                              [&]
                              {
                                  loopThread = Platform::GetCurrentThreadId();
                                  guiCallResult.set_value(gui.InvokeAndWait(&onGui, false));
                              }),
        true));
    Platform::CMessage message;
    // GetMessage gives 0 for the quit message that onGui posts and a negative value on failure;
    // comparing with 0 ends the loop on both.
    while (Platform::GetMessage(message, Platform::kNoWindow, 0, 0) > 0)
        Platform::DispatchMessage(message);

    // The loop needs nothing more of this thread to return from its call.
    EXPECT_TRUE(guiCallResult.get_future().get());
    EXPECT_TRUE(callBackResult);
    EXPECT_EQ(calledBackOn.load(), loopThread.load());
    EXPECT_NE(loopThread.load(), Platform::GetCurrentThreadId());
}

} // namespace
} // namespace Mirren::GUI::Testing
