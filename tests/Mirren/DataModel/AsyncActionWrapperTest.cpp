// Model actions that run a member later on another thread's invoker: one running change each
// way for runs queued together, a gesture in progress kept open until the member ran, nothing
// left open when the invoker refuses, and the owner's enabled state.
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"
#include "Mirren/Core/EventProvider.h"
#include "Mirren/DataModel/AsyncActionWrapper.h"
#include "Mirren/System/ThreadInvoker.h"

#include "tests/Mirren/System/InvokerTestSupport.h"

#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using System::Testing::CQueueInvoker;

// A capture that counts nested begins, as the skin data's does: the gesture ends with the last
// end.
class CAsyncTestCapture final : public Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() override { return beginEvent; }
    Core::IEventProvider& GetEndCaptureEvent() override { return endEvent; }
    bool IsCaptured() const override { return depth > 0; }
    void BeginCapture() override
    {
        if (++depth == 1)
            beginEvent.Notify();
    }
    void EndCapture() override
    {
        if (depth > 0 && --depth == 0)
            endEvent.Notify();
    }
    int depth = 0;
    Core::CEventProvider beginEvent;
    Core::CEventProvider endEvent;
};

class CAsyncTestOwner
{
public:
    void Run()
    {
        ++runs;
        capturedWhileRunning.push_back(capture.IsCaptured());
    }
    bool IsAllowed() const { return isAllowed; }
    Core::IEventProvider& GetAllowedEvent() { return allowedEvent; }

    int runs = 0;
    bool isAllowed = true;
    std::vector<bool> capturedWhileRunning;
    CAsyncTestCapture capture;
    Core::CEventProvider allowedEvent;
};

class CAsyncTestListener final : public Core::ICommand
{
public:
    void Execute() override { ++count; }
    int count = 0;
};

using AsyncTestAction = TConstAsyncActionWrapper<CAsyncTestOwner>;

TEST(AsyncActionWrapperTest, TwoRunsBeforeTheInvokerGiveOneRunningChangeEachWay)
{
    CAsyncTestOwner owner;
    CQueueInvoker invoker;
    AsyncTestAction action(&owner, &CAsyncTestOwner::Run, nullptr, nullptr, &invoker, nullptr);
    CAsyncTestListener running;
    action.GetExecutionEvent().AddListener(&running);

    action.Execute();
    action.Execute();
    EXPECT_EQ(running.count, 1);
    EXPECT_TRUE(action.IsExecuting());
    EXPECT_EQ(owner.runs, 0);
    invoker.RunAll();
    EXPECT_EQ(owner.runs, 2);
    EXPECT_EQ(running.count, 2);
    EXPECT_FALSE(action.IsExecuting());
    action.GetExecutionEvent().RemoveListener(running);
}

TEST(AsyncActionWrapperTest, HoldsTheCaptureOnlyDuringAGesture)
{
    CAsyncTestOwner owner;
    CQueueInvoker invoker;
    AsyncTestAction action(&owner, &CAsyncTestOwner::Run, nullptr, nullptr, &invoker,
                           &owner.capture);
    // No gesture: none is opened.
    action.Execute();
    invoker.RunAll();
    EXPECT_EQ(owner.capturedWhileRunning, std::vector<bool>{false});

    // During a gesture that ends before the invoker runs, the gesture stays open until the
    // action has run, and ends after it.
    owner.capture.BeginCapture();
    action.Execute();
    owner.capture.EndCapture();
    EXPECT_TRUE(owner.capture.IsCaptured());
    invoker.RunAll();
    EXPECT_EQ(owner.capturedWhileRunning, (std::vector<bool>{false, true}));
    EXPECT_FALSE(owner.capture.IsCaptured());
}

TEST(AsyncActionWrapperTest, ARefusedPostLeavesNothingOpen)
{
    CAsyncTestOwner owner;
    CQueueInvoker invoker;
    invoker.isRefusing = true;
    AsyncTestAction action(&owner, &CAsyncTestOwner::Run, nullptr, nullptr, &invoker,
                           &owner.capture);
    CAsyncTestListener running;
    action.GetExecutionEvent().AddListener(&running);
    owner.capture.BeginCapture();
    action.Execute();
    owner.capture.EndCapture();
    EXPECT_FALSE(owner.capture.IsCaptured());
    EXPECT_FALSE(action.IsExecuting());
    EXPECT_EQ(running.count, 2);
    EXPECT_EQ(owner.runs, 0);
    action.GetExecutionEvent().RemoveListener(running);
}

TEST(AsyncActionWrapperTest, EnabledStateIsTheOwnersAndItsEventIsRelayed)
{
    CAsyncTestOwner owner;
    CQueueInvoker invoker;
    AsyncTestAction plain(&owner, &CAsyncTestOwner::Run, nullptr, nullptr, &invoker, nullptr);
    AsyncTestAction guarded(&owner, &CAsyncTestOwner::Run, &CAsyncTestOwner::IsAllowed,
                            &CAsyncTestOwner::GetAllowedEvent, &invoker, nullptr);
    CAsyncTestListener heard;
    guarded.GetEnabledChangedEvent().AddListener(&heard);
    owner.isAllowed = false;
    owner.allowedEvent.Notify();
    EXPECT_FALSE(guarded.IsEnabled());
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_EQ(heard.count, 1);
    guarded.GetEnabledChangedEvent().RemoveListener(heard);
}

} // namespace
} // namespace Mirren::DataModel::Objects
