// Where the window system's waits meet the system's invokers: the GUI thread and a message-loop
// thread that call each other synchronously, through sends one way and a serving invoker the
// other, both return.
#include "WindowTestSupport.h"

#include "Platform/Messages.h"
#include "Platform/MessageQueue.h"

#include "Mirren/Core/Command.h"
#include "Mirren/System/MessageLoopThread.h"
#include "Mirren/System/ServingThreadInvoker.h"

#include <atomic>
#include <functional>
#include <future>
#include <utility>

namespace
{

using namespace Platform;

class CRunCommand : public Mirren::Core::ICommand
{
public:
    explicit CRunCommand(std::function<void()> run) : run(std::move(run)) {}
    void Execute() override { run(); }

private:
    std::function<void()> run;
};

// Answers Msg::User with wParam plus one on the thread it runs on; Msg::User + 1 runs the hook.
std::function<LResult()> gOnUserPlusOne;
std::atomic<std::uint32_t> gAnsweringThread{0};
LResult MeetingProcedure(WindowHandle window, MessageId id, WParam wParam, LParam lParam)
{
    if (id == Msg::User)
    {
        gAnsweringThread = GetCurrentThreadId();
        return static_cast<LResult>(wParam) + 1;
    }
    if (id == Msg::User + 1)
        return gOnUserPlusOne();
    return DefWindowProc(window, id, wParam, lParam);
}

class WaitMeetingTest : public Testing::CWindowTest
{
protected:
    void SetUp() override
    {
        CWindowTest::SetUp();
        ASSERT_TRUE(loop.IsRunning());
        window = MakeWindow(0, kNoWindow);
        SetWindowProcedure(window, &MeetingProcedure);
    }

    Mirren::System::CMessageLoopThread loop;
    Mirren::System::CServingThreadInvoker servingLoop{&loop};
    WindowHandle window = kNoWindow;
};

TEST_F(WaitMeetingTest, TheGuiThreadWaitingForTheLoopAnswersASendTheLoopMakes)
{
    LResult answer = 0;
    CRunCommand sendToGui([&] { answer = SendMessage(window, Msg::User, 41, 0); });
    ASSERT_TRUE(servingLoop.InvokeAndWait(&sendToGui, false));
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(gAnsweringThread.load(), GetCurrentThreadId());
}

TEST_F(WaitMeetingTest, ALoopBlockedInASendIsServedWhenTheHandlerCallsItBack)
{
    std::atomic<std::uint32_t> calledBackOn{0};
    gOnUserPlusOne = [&]
    {
        CRunCommand callBack([&] { calledBackOn = GetCurrentThreadId(); });
        EXPECT_TRUE(servingLoop.InvokeAndWait(&callBack, false));
        PostQuitMessage(0);
        return LResult{7};
    };
    std::atomic<std::uint32_t> loopThread{0};
    std::promise<LResult> answer;
    ASSERT_TRUE(loop.Post(new CRunCommand(
                              [&]
                              {
                                  loopThread = GetCurrentThreadId();
                                  answer.set_value(SendMessage(window, Msg::User + 1, 0, 0));
                              }),
        true));
    CMessage message;
    while (GetMessage(message, kNoWindow, 0, 0) > 0)
        DispatchMessage(message);
    // The loop thread needs nothing more of this one to return from its send.
    EXPECT_EQ(answer.get_future().get(), 7);
    EXPECT_EQ(calledBackOn.load(), loopThread.load());
    EXPECT_NE(loopThread.load(), GetCurrentThreadId());
}

} // namespace
