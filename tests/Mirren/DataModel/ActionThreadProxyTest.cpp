// The action thread proxy between two message-loop threads: runs through the proxy reported as
// one start and one end, runs of the action's own thread mirrored, enabled state and
// description taken over on the proxy's thread, pull mode, posted work cancelled with the proxy,
// and both threads calling each other without deadlock.
#include "Mirren/DataModel/ConstActionMTProxy.h"

#include "FunctionCommand.h"

#include "Mirren/System/Event.h"
#include "Mirren/System/MessageLoopThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Mirren::DataModel::Objects
{
namespace
{

using Testing::CFunctionCommand;
using Testing::RunOn;

// A listener that records a state at each notification; it never removes itself, so it may
// outlive the event it listens to.
class CStateRecorder final : public Core::ICommand
{
public:
    explicit CStateRecorder(std::function<bool()> state) : state(std::move(state)) {}
    void Execute() override { states.push_back(state()); }
    [[nodiscard]] const std::vector<bool>& GetStates() const { return states; }

private:
    std::function<bool()> state;
    std::vector<bool> states;
};

// A proxy on one message-loop thread of an action on another.
class ActionThreadProxyTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(proxyThread.IsRunning());
        ASSERT_TRUE(sourceThread.IsRunning());
    }

    void TearDown() override
    {
        RunOn(proxyThread, [this] { proxy.reset(); });
    }

    void CreateProxy()
    {
        RunOn(proxyThread, [this] {
            proxy = std::make_unique<CConstActionMTProxy>(&action, &proxyThread, &sourceThread);
            proxy->GetExecutionEvent().AddListener(executing);
            proxy->GetEnabledChangedEvent().AddListener(enabled);
            proxy->GetInfo()->GetChangedEvent().AddListener(infoChanged);
        });
    }

    // Lets what the source's thread posted to the proxy's thread run.
    void Settle()
    {
        RunOn(sourceThread);
        RunOn(proxyThread);
    }

    std::atomic<int> actionRuns{0};
    std::atomic<bool> hasRunOnSourceThread{true};
    CFunctionCommand actionCommand{[this] {
        ++actionRuns;
        if (!sourceThread.IsInvokerThread())
            hasRunOnSourceThread = false;
    }};
    CAction action{&actionCommand, false};
    std::unique_ptr<CConstActionMTProxy> proxy;
    CStateRecorder executing{[this] { return proxy->IsExecuting(); }};
    CStateRecorder enabled{[this] { return proxy->IsEnabled(); }};
    CStateRecorder infoChanged{[] { return true; }};
    // Declared last: stopped before the proxy and the action go.
    System::CMessageLoopThread proxyThread;
    System::CMessageLoopThread sourceThread;
};

TEST_F(ActionThreadProxyTest, ARunThroughTheProxyIsReportedAsOneStartAndOneEnd)
{
    CreateProxy();

    RunOn(proxyThread, [this] { proxy->Execute(); });
    Settle();

    EXPECT_EQ(actionRuns.load(), 1);
    EXPECT_TRUE(hasRunOnSourceThread.load());
    EXPECT_EQ(executing.GetStates(), (std::vector<bool>{true, false}));
}

TEST_F(ActionThreadProxyTest, RunsOfTheActionsOwnThreadAreMirrored)
{
    CreateProxy();

    RunOn(sourceThread, [this] { action.Execute(); });
    Settle();

    EXPECT_EQ(executing.GetStates(), (std::vector<bool>{true, false}));
}

TEST_F(ActionThreadProxyTest, ADisabledActionIsNotRunThroughTheProxy)
{
    CreateProxy();

    RunOn(sourceThread, [this] { action.SetEnabled(false); });
    Settle();
    RunOn(proxyThread, [this] { proxy->Execute(); });
    Settle();

    EXPECT_EQ(enabled.GetStates(), (std::vector<bool>{false}));
    EXPECT_EQ(actionRuns.load(), 0);
    EXPECT_TRUE(executing.GetStates().empty());

    RunOn(sourceThread, [this] { action.SetEnabled(true); });
    Settle();
    RunOn(proxyThread, [this] { proxy->Execute(); });
    EXPECT_EQ(enabled.GetStates(), (std::vector<bool>{false, true}));
    EXPECT_EQ(actionRuns.load(), 1);
}

TEST_F(ActionThreadProxyTest, DescriptionChangesAreCopiedAndAnnouncedOnce)
{
    RunOn(sourceThread, [this] { action.GetWritableInfo().SetName("Record"); });
    CreateProxy();
    RunOn(proxyThread, [this] { EXPECT_STREQ(proxy->GetInfo()->GetName(), "Record"); });

    RunOn(sourceThread, [this] {
        action.GetWritableInfo().SetName("Play");
        action.GetWritableInfo().SetComment("Starts the transport");
    });
    Settle();

    RunOn(proxyThread, [this] {
        EXPECT_STREQ(proxy->GetInfo()->GetName(), "Play");
        EXPECT_STREQ(proxy->GetInfo()->GetComment(), "Starts the transport");
    });
    EXPECT_EQ(infoChanged.GetStates().size(), 1u);
}

TEST_F(ActionThreadProxyTest, DisabledUpdatesLeaveTheMirrorsAsTheyAre)
{
    CreateProxy();
    RunOn(proxyThread, [this] { proxy->SetUpdateEnabled(false); });

    RunOn(sourceThread, [this] {
        action.SetEnabled(false);
        action.GetWritableInfo().SetName("Stop");
    });
    Settle();
    RunOn(proxyThread, [this] {
        EXPECT_TRUE(proxy->IsEnabled());
        EXPECT_STREQ(proxy->GetInfo()->GetName(), "");
        proxy->SetUpdateEnabled(true);
        proxy->Update();
        EXPECT_FALSE(proxy->IsEnabled());
        EXPECT_STREQ(proxy->GetInfo()->GetName(), "Stop");
    });
    EXPECT_EQ(enabled.GetStates(), (std::vector<bool>{false}));
    EXPECT_EQ(infoChanged.GetStates().size(), 1u);
}

TEST_F(ActionThreadProxyTest, AProxyOfARunningActionStartsExecuting)
{
    bool wasExecutingAtStart = false;
    // Built on the action's thread during a run; the proxy's thread is idle meanwhile.
    actionCommand = CFunctionCommand([&] {
        proxy = std::make_unique<CConstActionMTProxy>(&action, &proxyThread, &sourceThread);
        wasExecutingAtStart = proxy->IsExecuting();
        proxy->GetExecutionEvent().AddListener(executing);
    });

    RunOn(sourceThread, [this] { action.Execute(); });
    Settle();

    EXPECT_TRUE(wasExecutingAtStart);
    // The end of the run arrives on the proxy's thread.
    EXPECT_EQ(executing.GetStates(), (std::vector<bool>{false}));
}

TEST_F(ActionThreadProxyTest, WithoutAProxyInvokerChangesWaitForAnExplicitUpdate)
{
    CConstActionMTProxy pulling(&action, nullptr, &sourceThread);
    int enabledChanges = 0;
    CFunctionCommand countEnabled([&] { ++enabledChanges; });
    pulling.GetEnabledChangedEvent().AddListener(countEnabled);
    int executingChanges = 0;
    CFunctionCommand countExecuting([&] { ++executingChanges; });
    pulling.GetExecutionEvent().AddListener(countExecuting);

    RunOn(sourceThread, [this] {
        action.Execute();
        action.SetEnabled(false);
    });
    EXPECT_TRUE(pulling.IsEnabled());
    EXPECT_EQ(executingChanges, 0);

    pulling.Update();
    EXPECT_FALSE(pulling.IsEnabled());
    EXPECT_EQ(enabledChanges, 1);
    pulling.GetEnabledChangedEvent().RemoveListener(countEnabled);
    pulling.GetExecutionEvent().RemoveListener(countExecuting);
}

TEST_F(ActionThreadProxyTest, WorkPostedToADestroyedProxyNeverRuns)
{
    CreateProxy();
    System::CEvent release(false);
    CFunctionCommand destroyWhenReleased([&] {
        static_cast<void>(release.Wait(-1));
        proxy.reset();
    });
    ASSERT_TRUE(proxyThread.Post(&destroyWhenReleased, false));

    // Queued on the proxy's thread behind the destruction: a start, an end and two updates.
    RunOn(sourceThread, [this] {
        action.Execute();
        action.SetEnabled(false);
        action.GetWritableInfo().SetName("Gone");
    });
    release.Set();
    Settle();

    EXPECT_EQ(proxy.get(), nullptr);
    EXPECT_TRUE(executing.GetStates().empty());
    EXPECT_TRUE(enabled.GetStates().empty());
    EXPECT_TRUE(infoChanged.GetStates().empty());
    // The source's events reach no listener of the proxy any more.
    RunOn(sourceThread, [this] {
        action.SetEnabled(true);
        action.Execute();
    });
    Settle();
    EXPECT_EQ(actionRuns.load(), 2);
}

TEST_F(ActionThreadProxyTest, BothThreadsCallingEachOtherDoNotDeadlock)
{
    constexpr int kRounds = 300;
    CreateProxy();
    System::CEvent toggled(false);
    System::CEvent executed(false);
    CFunctionCommand toggle([&] {
        for (int i = 0; i < kRounds; ++i)
            action.SetEnabled(i % 2 != 0);
        toggled.Set();
    });
    CFunctionCommand execute([&] {
        for (int i = 0; i < kRounds; ++i)
            proxy->Execute();
        executed.Set();
    });

    // Each toggle asks the proxy's thread for an update that waits for the action's thread,
    // while the proxy's thread keeps waiting for runs on the action's thread.
    ASSERT_TRUE(sourceThread.Post(&toggle, false));
    ASSERT_TRUE(proxyThread.Post(&execute, false));
    ASSERT_TRUE(toggled.Wait(-1));
    ASSERT_TRUE(executed.Wait(-1));
    Settle();

    RunOn(proxyThread, [this] {
        EXPECT_TRUE(proxy->IsEnabled());
        EXPECT_FALSE(proxy->IsExecuting());
    });
    EXPECT_LE(actionRuns.load(), kRounds);
    EXPECT_TRUE(hasRunOnSourceThread.load());
}

} // namespace
} // namespace Mirren::DataModel::Objects
