// Queues: retrieval order and filters, the quit request, and sends between real threads, which
// block until answered and answer what is sent to them meanwhile.
#include "WindowTestSupport.h"

#include "Platform/Headless/MessageSpy.h"
#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"
#include "Platform/Styles.h"

#include "Mirren/System/ThreadWaiter.h"

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace
{

using namespace Platform;

// Adds nothing to CWindowTest but a suite name of its own for the tests below.
class MessageQueueTest : public Testing::CWindowTest
{
};

// Each wParam is the message's place in the posting order, 1 to 4. The retrievals take 2 by window
// and 3 by id range, which must leave 1 and 4 in their old order. No window and a range of 0 to 0
// mean no filter, so even the message posted to no window is found.
TEST_F(MessageQueueTest, PeekFiltersByWindowAndRangeAndKeepsPostOrder)
{
    const WindowHandle a = MakeWindow(0, kNoWindow);
    const WindowHandle b = MakeWindow(0, kNoWindow);
    ASSERT_TRUE(PostMessage(a, Msg::User + 1, 1, 0));
    ASSERT_TRUE(PostMessage(b, Msg::User + 2, 2, 0));
    ASSERT_TRUE(PostMessage(a, Msg::User + 3, 3, 0));
    ASSERT_TRUE(PostMessage(kNoWindow, Msg::User + 4, 4, 0));

    CMessage message;
    ASSERT_TRUE(PeekMessage(message, kNoWindow, 0, 0, Peek::NoRemove));
    EXPECT_EQ(message.wParam, 1u) << "peeking without removing leaves it first";
    ASSERT_TRUE(PeekMessage(message, b, 0, 0, Peek::Remove));
    EXPECT_EQ(message.wParam, 2u);
    // Both 3 and 4 fall in this range; the one posted earlier comes first.
    ASSERT_TRUE(PeekMessage(message, kNoWindow, Msg::User + 3, Msg::User + 4, Peek::Remove));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage(message, b, 0, 0, Peek::Remove));
    std::vector<WParam> rest;
    while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
        rest.push_back(message.wParam);
    EXPECT_EQ(rest, (std::vector<WParam>{1, 4}));
}

TEST_F(MessageQueueTest, QuitComesAfterPostedMessagesWhateverTheFilter)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    // The quit is requested before the message is posted, yet it must come out after it.
    PostQuitMessage(3);
    PostMessage(window, Msg::User, 0, 0);
    CMessage message;
    ASSERT_EQ(GetMessage(message, kNoWindow, 0, 0), 1);
    EXPECT_EQ(message.id, Msg::User);
    // The filter names one window and Msg::User alone, and the quit still gets through, as the 0
    // result. A loop that retrieves with a narrow filter can therefore end too.
    ASSERT_EQ(GetMessage(message, window, Msg::User, Msg::User), 0);
    EXPECT_EQ(message.id, Msg::Quit);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekMessage(message, kNoWindow, 0, 0, Peek::Remove)) << "taken once";
    // A window that does not exist gives -1, which counts as true in a plain condition. Loops must
    // test for a result above 0, as RunUntilQuit does.
    EXPECT_EQ(GetMessage(message, WindowHandle{12345}, 0, 0), -1);
}

TEST_F(MessageQueueTest, DispatchRunsTheProcedureOfALiveWindowOnly)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetWindowText(window, "abc");
    EXPECT_EQ(DispatchMessage({window, Msg::GetTextLength, 0, 0, 0}), 3);
    EXPECT_EQ(DispatchMessage({kNoWindow, Msg::GetTextLength, 0, 0, 0}), 0);
    PostMessage(window, Msg::User, 0, 0);
    DestroyWindow(window);
    CMessage message;
    EXPECT_FALSE(PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
        << "a destroyed window's posted messages go with it";
}

TEST_F(MessageQueueTest, WaitMessageReturnsWhenAMessageComesFromAStepOrAnotherThread)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    // A modal loop's shape: take everything, then wait for more.
    std::vector<WParam> taken;
    // The two steps supply the messages: the first posts 1 from this thread, the second starts a
    // thread that posts 2. The expected order relies on the steps running in the order they were
    // added.
    Headless::WhenIdle([window] { PostMessage(window, Msg::User, 1, 0); });
    std::thread poster;
    Headless::WhenIdle([&poster, window]
        { poster = std::thread([window] { PostMessage(window, Msg::User, 2, 0); }); });
    while (taken.size() < 2)
    {
        CMessage message;
        while (PeekMessage(message, kNoWindow, 0, 0, Peek::Remove))
            taken.push_back(message.wParam);
        // Checked again before waiting, because after the second message nothing more is coming
        // and WaitMessage would not return.
        if (taken.size() < 2)
            WaitMessage();
    }
    // A std::thread that is still joinable when destroyed ends the program, so it is joined before
    // the test returns.
    poster.join();
    EXPECT_EQ(taken, (std::vector<WParam>{1, 2}));
}

// Answers Msg::User with wParam plus one, noting the thread it ran on, and ends the retrieval
// loop of its thread.
std::atomic<std::uint32_t> gAnsweringThread{0};
LResult AnsweringProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id != Msg::User)
        return DefWindowProc(window, id, wParam, lParam);
    gAnsweringThread = GetCurrentThreadId();
    // The request goes to the thread that runs the procedure, so it ends the loop of the window's
    // thread and not that of the sender.
    PostQuitMessage(0);
    return static_cast<LResult>(wParam) + 1;
}

void RunUntilQuit()
{
    CMessage message;
    while (GetMessage(message, kNoWindow, 0, 0) > 0)
        DispatchMessage(message);
}

// Empties the calling thread's waiter, so that its next signal shows as readability.
void DrainWaiter()
{
    std::uint64_t count = 0;
    // Reads until nothing is left, which relies on a descriptor that does not block when empty.
    while (read(Mirren::System::GetThreadWaiter()->GetDescriptor(), &count, sizeof(count)) > 0)
    {
    }
}

void AwaitSignal()
{
    // Waits without a time limit and does not read the descriptor, so the signal stays in place
    // for whoever serves the thread next.
    pollfd polled{Mirren::System::GetThreadWaiter()->GetDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&polled, 1, -1), 1);
}

TEST_F(MessageQueueTest, AWorkersSendWaitsUntilTheGuiThreadAnswers)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetWindowProcedure(window, &AnsweringProcedure);
    // The async policy forces a real second thread. A deferred call would run inside answer.get()
    // on this thread, and RunUntilQuit before it would wait for a quit that no one posts.
    auto answer = std::async(std::launch::async,
        [window]
        {
            LResult result = 0;
            const bool delivered = TrySendMessage(window, Msg::User, 41, 0, result);
            // Turns a failed delivery into -1, which cannot be mistaken for the expected 41 + 1 =
            // 42.
            return delivered ? result : LResult{-1};
        });
    // The send can only be answered by this thread: its wait serves it, then ends at the quit
    // request the answer posts.
    RunUntilQuit();
    EXPECT_EQ(answer.get(), 42);
    EXPECT_EQ(gAnsweringThread.load(), GetCurrentThreadId());
}

// The worker sends to the GUI window, whose procedure sends 99 back to the worker's window before
// it answers. The worker is blocked in its own send and must serve this one, or both threads would
// wait for each other. The 99 comes back as 100 and travels on as the answer to the first send.
TEST_F(MessageQueueTest, AThreadBlockedInItsOwnSendAnswersMessagesSentToIt)
{
    // Static because the window procedure below captures nothing and can reach the worker's window
    // only this way. The promise is made anew on each run, since a promise can be fulfilled just
    // once.
    static std::promise<WindowHandle> sWorkerWindow;
    sWorkerWindow = std::promise<WindowHandle>();
    static std::shared_future<WindowHandle> sTarget;
    sTarget = sWorkerWindow.get_future().share();
    const WindowHandle guiWindow = MakeWindow(0, kNoWindow);
    SetWindowProcedure(guiWindow,
        [](WindowHandle w, MessageId id, WParam wp, LParam lp) -> LResult
        {
            if (id != Msg::User + 1)
                return DefWindowProc(w, id, wp, lp);
            PostQuitMessage(0);
            // Sent back to the worker while it waits for this very answer.
            return SendMessage(sTarget.get(), Msg::User, 99, 0);
        });
    std::atomic<LResult> workerGot{0};
    std::atomic<std::uint32_t> workerThread{0};
    std::thread worker(
        [&]
        {
            const WindowHandle own = Testing::MakeTestWindow(0, kNoWindow);
            SetWindowProcedure(own, &AnsweringProcedure);
            workerThread = GetCurrentThreadId();
            // Set before the send, so the GUI thread's sTarget.get() finds the handle ready and
            // does not block.
            sWorkerWindow.set_value(own);
            workerGot = SendMessage(guiWindow, Msg::User + 1, 0, 0);
            DestroyWindow(own);
        });
    RunUntilQuit();
    worker.join();
    EXPECT_EQ(workerGot.load(), 100);
    EXPECT_EQ(gAnsweringThread.load(), workerThread.load());
    EXPECT_FALSE(IsWindow(sTarget.get()));
}

TEST_F(MessageQueueTest, ASendQueuedForAWindowThatIsThenDestroyedFails)
{
    const WindowHandle window = MakeWindow(0, kNoWindow);
    SetWindowProcedure(window, &AnsweringProcedure);
    // Clears earlier signals, such as any left from making the window. Otherwise AwaitSignal could
    // return before the worker has queued its send.
    DrainWaiter();
    std::atomic<bool> delivered{true};
    std::atomic<LResult> result{-5};
    std::thread worker(
        [&]
        {
            // Starting from -5 shows that a failed send writes 0 to the result and does not leave
            // it as it was.
            LResult answer = -5;
            delivered = TrySendMessage(window, Msg::User, 0, 0, answer);
            result = answer;
        });
    // Queuing the send signals this thread; it is destroyed before this thread serves it.
    AwaitSignal();
    DestroyWindow(window);
    // The queued send is looked at only now, when its window is gone. The worker must be released
    // with a failure and not left waiting, or the join below would hang.
    ServeCurrentThread();
    worker.join();
    EXPECT_FALSE(delivered.load());
    EXPECT_EQ(result.load(), 0);
}

// The worker makes a window and is then held on release, so the first checks run while the owning
// thread is alive. Once it has ended and been joined, the handle must be dead and a send to it
// must fail at once, with no thread left to answer.
TEST_F(MessageQueueTest, AThreadThatEndsTakesItsWindowsWithIt)
{
    std::promise<WindowHandle> made;
    std::promise<void> release;
    std::thread worker(
        [&]
        {
            made.set_value(Testing::MakeTestWindow(0, kNoWindow));
            release.get_future().wait();
        });
    const WindowHandle window = made.get_future().get();
    EXPECT_NE(GetWindowThreadProcessId(window, nullptr), GetCurrentThreadId());
    EXPECT_FALSE(DestroyWindow(window)) << "only its own thread destroys a window";
    release.set_value();
    worker.join();
    EXPECT_FALSE(IsWindow(window));
    LResult result = 1;
    EXPECT_FALSE(TrySendMessage(window, Msg::User, 0, 0, result));
}

} // namespace
