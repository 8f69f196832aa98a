// The support objects of MODEL elements: the action trigger (pause memory, condition, GUI capture
// bracket, runs posted to the model's thread and cancelled with the trigger), the timer on the
// model's timer provider, and the open-URL command with the engine's launcher.
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"
#include "tests/Mirren/DataModel/TimeLinkProbes.h"
#include "tests/Mirren/System/InvokerTestSupport.h"

#include "Mirren/AppEngine/ActionTrigger.h"
#include "Mirren/AppEngine/AppEngineTimer.h"
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/CaptureString.h"
#include "Mirren/System/MessageLoop.h"

#include <cmath>
#include <future>
#include <limits>

namespace Mirren::AppEngine::Testing
{
namespace
{

// Writing value raises no event, so a run count that follows a new value shows that the trigger
// asked GetValue() at the moment of the run and did not wait for a change notification.
class CConditionValue final : public Core::TIConstValue<double>
{
public:
    double GetValue() const override { return value; }
    Core::IEventProvider& GetValueChangedEvent() override { return changed; }
    double value = 1.0;

private:
    Core::CEventProvider changed;
};

using DataModel::Testing::CFunctionCommand;

// Counts its runs.
class CRunCounter final : public Core::ICommand
{
public:
    void Execute() override { ++runs; }
    int runs = 0;
};

// A trigger wired to an event and a counting action, with a GUI capture and a condition.
struct STriggerRig
{
    // Without an invoker the runs happen inside Notify(), so a test can check the counter on the
    // next line. Tests of posted runs pass a queue and set the trigger asynchronous.
    explicit STriggerRig(System::IThreadInvoker* invoker = nullptr)
        : trigger(new CActionTrigger(invoker, &capture))
    {
        trigger->SetEventProvider(&event);
        trigger->SetAction(&action);
    }
    // The trigger goes in the destructor body, while the event, action, condition and capture it
    // points to still exist; members are destroyed after the body has run.
    ~STriggerRig()
    {
        delete trigger;
    }

    CCountingGuiCapture capture;
    CConditionValue condition;
    CRunCounter counter;
    DataModel::Objects::CAction action{&counter, false};
    Core::CEventProvider event;
    CActionTrigger* trigger;
};

TEST(ActionTriggerTest, EventsWhilePausedGiveOneRunOnResumeWithTheConditionReadThen)
{
    STriggerRig rig;
    rig.trigger->SetCondition(&rig.condition);
    // The pause keeps one flag's worth of memory, not a count: three events give one run on
    // resume.
    rig.trigger->Pause(true);
    rig.event.Notify();
    rig.event.Notify();
    rig.event.Notify();
    EXPECT_EQ(rig.counter.runs, 0);
    rig.trigger->Pause(false);
    EXPECT_EQ(rig.counter.runs, 1);

    // Remembered while paused, refused by the condition on resume.
    rig.trigger->Pause(true);
    rig.event.Notify();
    // The condition held when the event came and fails when the trigger resumes. The count staying
    // at 1 shows that the later reading decides.
    rig.condition.value = 0.0;
    rig.trigger->Pause(false);
    EXPECT_EQ(rig.counter.runs, 1);
    // Nothing is remembered from the refused run.
    rig.condition.value = 1.0;
    // The condition holds again, so an event still remembered from before would raise the count to
    // 2 here.
    rig.trigger->Pause(true);
    rig.trigger->Pause(false);
    EXPECT_EQ(rig.counter.runs, 1);
}

TEST(ActionTriggerTest, ATriggerOfADisabledModelRunsOnceWhenTheModelIsEnabled)
{
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    STriggerRig rig;
    // Declared after the rig, so the model is destroyed first and does not outlive the trigger
    // that the rig deletes.
    CSkinModel model{&timers, &invoker, nullptr, &log};
    // The model starts disabled and passes that state on as a pause. The false leaves the trigger
    // with the rig, which deletes it.
    model.AddDisconnectAndPause(rig.trigger, false);
    rig.event.Notify();
    rig.event.Notify();
    EXPECT_EQ(rig.counter.runs, 0);
    model.SetEnabled(true);
    EXPECT_EQ(rig.counter.runs, 1);
    rig.event.Notify();
    // Once enabled, an event runs the action at once: one run from the resume plus this one makes
    // 2.
    EXPECT_EQ(rig.counter.runs, 2);
    model.Clear();
}

// The values around the limit show that the condition is a plain test against zero: 0.5 is not
// rounded down, -2.0 counts in spite of its sign, and NaN, which compares unequal to zero, is
// still refused.
TEST(ActionTriggerTest, AConditionOfZeroOrNaNRunsNothing)
{
    const struct
    {
        double value;
        int runs;
    } kCases[] = {
        {0.0, 0},
        {-0.0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {0.5, 1},
        {-2.0, 1},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.value);
        STriggerRig rig;
        // With the capture already held, a run has to open and close one bracket. Begins and ends
        // therefore follow the run count, and a refused condition must leave both at 0.
        rig.capture.isCaptured = true;
        rig.condition.value = test.value;
        rig.trigger->SetCondition(&rig.condition);
        rig.event.Notify();
        EXPECT_EQ(rig.counter.runs, test.runs);
        EXPECT_EQ(rig.capture.begins, test.runs);
        EXPECT_EQ(rig.capture.ends, test.runs);
    }
}

TEST(ActionTriggerTest, TheGuiCaptureIsExtendedOnlyWhenItIsAlreadyCaptured)
{
    STriggerRig rig;
    rig.event.Notify();
    EXPECT_EQ(rig.counter.runs, 1);
    EXPECT_EQ(rig.capture.begins, 0);
    EXPECT_EQ(rig.capture.ends, 0);

    rig.capture.isCaptured = true;
    rig.event.Notify();
    EXPECT_EQ(rig.counter.runs, 2);
    EXPECT_EQ(rig.capture.begins, 1);
    EXPECT_EQ(rig.capture.ends, 1);
    // A synchronous run closes its bracket before Notify() returns, so nothing is left open.
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 0);
}

TEST(ActionTriggerTest, AnAsynchronousRunHappensOnTheModelsThread)
{
    System::CMessageLoop loop;
    ASSERT_TRUE(loop.Start(-1));
    std::promise<bool> ran;
    // The probe reports the thread it runs on instead of counting. The promise can be set once, so
    // a second run would throw.
    CFunctionCommand probe([&] { ran.set_value(loop.IsInvokerThread()); });
    DataModel::Objects::CAction action(&probe, false);
    Core::CEventProvider event;
    // Held outside the two commands so that one can create the trigger and the other destroy it,
    // both on the loop's thread.
    std::unique_ptr<CActionTrigger> trigger;
    // Everything of the trigger lives on the model's thread, as in a skin.
    CFunctionCommand setUp(
        [&]
        {
            trigger = std::make_unique<CActionTrigger>(&loop, nullptr);
            trigger->SetAsynchronous(true);
            trigger->SetAction(&action);
            trigger->SetEventProvider(&event);
            event.Notify();
        });
    ASSERT_TRUE(loop.InvokeAndWait(&setUp, false));
    // Blocks until the posted run has happened; the trigger must stay alive until then, since its
    // release would cancel the run.
    EXPECT_TRUE(ran.get_future().get());
    // Must run before Stop(): otherwise the pointer would delete the trigger on the test's thread
    // at the end of the scope.
    CFunctionCommand tearDown([&] { trigger.reset(); });
    ASSERT_TRUE(loop.InvokeAndWait(&tearDown, false));
    loop.Stop();
}

TEST(ActionTriggerTest, APostedRunAfterAPauseDoesNotRunAndKeepsItsCaptureUntilDisconnect)
{
    System::Testing::CQueueInvoker invoker;
    STriggerRig rig(&invoker);
    rig.trigger->SetAsynchronous(true);
    rig.capture.isCaptured = true;
    rig.event.Notify();
    // An asynchronous run begins its capture when it is posted, not when it is executed, so the
    // capture spans the wait in the queue.
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 1);
    rig.trigger->Pause(true);
    // The queue delivers the run, but the trigger is paused by now and the action stays untouched.
    // The bracket also stays open, which leaves Disconnect() to close it.
    invoker.RunAll();
    EXPECT_EQ(rig.counter.runs, 0);
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 1);
    EXPECT_EQ(rig.capture.ends, 0);

    rig.trigger->Disconnect();
    EXPECT_EQ(rig.capture.ends, 1);
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 0);
}

TEST(ActionTriggerTest, DisconnectWithTwoRunsPendingEndsTheCaptureTwiceAndCancelsThem)
{
    System::Testing::CQueueInvoker invoker;
    STriggerRig rig(&invoker);
    rig.trigger->SetAsynchronous(true);
    rig.capture.isCaptured = true;
    rig.event.Notify();
    rig.event.Notify();
    EXPECT_EQ(rig.capture.begins, 2);
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 2);

    // Disconnecting has to pay back one end for each pending run, here 2 begins and 2 ends. The
    // queued commands are still delivered afterwards and must neither run the action nor end the
    // capture again.
    rig.trigger->Disconnect();
    EXPECT_EQ(rig.capture.ends, 2);
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 0);
    invoker.RunAll();
    EXPECT_EQ(rig.counter.runs, 0);
    EXPECT_EQ(rig.capture.ends, 2);
    // No longer listening.
    rig.event.Notify();
    EXPECT_EQ(rig.capture.begins, 2);
}

TEST(ActionTriggerTest, AReleasedModelsPendingRunRunsNothing)
{
    System::Testing::CQueueInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    // Counter, action and event live outside the inner scope, so a run that wrongly got through
    // would show up as a count instead of touching dead objects.
    CRunCounter counter;
    DataModel::Objects::CAction action(&counter, false);
    Core::CEventProvider event;
    {
        CSkinModel model{&timers, &invoker, nullptr, &log};
        model.SetEnabled(true);
        auto* const trigger = new CActionTrigger(&invoker, nullptr);
        trigger->SetAsynchronous(true);
        trigger->SetAction(&action);
        trigger->SetEventProvider(&event);
        // The true hands the trigger to the model, and the test never deletes it.
        model.AddDisconnectAndPause(trigger, true);
        event.Notify();
        // Proves that a run was really waiting when the model went; without it the final zero
        // would say nothing.
        EXPECT_EQ(invoker.numPosts, 1);
    }
    // The trigger is gone with the model: its run finds nothing to do.
    invoker.RunAll();
    EXPECT_EQ(counter.runs, 0);
}

TEST(ActionTriggerTest, ARefusedPostFreesItsCommandAndUndoesTheCapture)
{
    System::Testing::CQueueInvoker invoker;
    invoker.isRefusing = true;
    STriggerRig rig(&invoker);
    rig.trigger->SetAsynchronous(true);
    rig.capture.isCaptured = true;
    rig.event.Notify();
    // The attempt is counted although it is refused. The capture begins before the post, so a
    // refusal needs a matching end, or the GUI capture would stay open for a run that never comes.
    EXPECT_EQ(invoker.numPosts, 1);
    EXPECT_EQ(rig.counter.runs, 0);
    EXPECT_EQ(rig.capture.begins, 1);
    EXPECT_EQ(rig.capture.ends, 1);
    EXPECT_EQ(rig.trigger->GetCaptureCount(), 0);
}

TEST(AppEngineTimerTest, PeriodChangesReAddARunningTimerAndDisablingKeepsTheCommand)
{
    DataModel::Testing::CManualClock clock;
    DataModel::Testing::CManualTimerProvider provider{clock};
    CAppEngineTimer timer(&provider);
    CRunCounter ticks;
    timer.GetElapsedEvent()->AddListener(ticks);
    CRunCounter enableChanges;
    timer.GetEnabledChangedEvent().AddListener(enableChanges);

    timer.SetEnabled(true);
    EXPECT_EQ(provider.GetAddCount(), 1);
    EXPECT_EQ(enableChanges.runs, 1);
    // A running timer takes a new period by being removed and added again, hence one removal and a
    // second add. Setting the same 500 again must leave both counts alone, as it would restart the
    // period for nothing.
    timer.SetRefreshTime(500);
    EXPECT_EQ(provider.GetRemoveCount(), 1);
    EXPECT_EQ(provider.GetAddCount(), 2);
    timer.SetRefreshTime(500);
    EXPECT_EQ(provider.GetAddCount(), 2);
    EXPECT_EQ(provider.GetRemoveCount(), 1);

    // 1500 ms at a period of 500 ms gives 3 ticks.
    provider.AdvanceMs(1500);
    EXPECT_EQ(ticks.runs, 3);

    timer.SetEnabled(false);
    EXPECT_EQ(provider.GetRemoveCount(), 2);
    // Disabling takes the command off the provider without destroying it, so it is there for the
    // next enabling.
    EXPECT_EQ(provider.GetDestroyCount(), 0);
    EXPECT_EQ(enableChanges.runs, 2);
    provider.AdvanceMs(1500);
    EXPECT_EQ(ticks.runs, 3);
    // Disabling twice is no change, so the enabled-changed event stays at 2: one for on, one for
    // off.
    timer.SetEnabled(false);
    EXPECT_EQ(enableChanges.runs, 2);
    // A period set while disabled waits for the next enabling.
    timer.SetRefreshTime(250);
    EXPECT_EQ(provider.GetAddCount(), 2);
    // The listeners are locals declared after the timer and die before it, so they are taken off
    // first.
    timer.GetElapsedEvent()->RemoveListener(ticks);
    timer.GetEnabledChangedEvent().RemoveListener(enableChanges);
}

TEST(AppEngineTimerTest, TicksOfTheModelsMessageLoopFireTheElapsedEvent)
{
    // Time for this loop moves when the test advances the counter, which keeps the ticks
    // independent of the machine's speed.
    System::Testing::CManualPerformanceCounter counter;
    System::CMessageLoop loop(counter);
    ASSERT_TRUE(loop.Start(-1));
    CAppEngineTimer timer(&loop);
    std::promise<void> ticked[2];
    int ticks = 0;
    CFunctionCommand probe(
        [&]
        {
            // There is one promise for each expected tick; the guard keeps an extra tick from
            // writing past the array.
            if (ticks < 2)
                ticked[ticks].set_value();
            ++ticks;
        });
    timer.GetElapsedEvent()->AddListener(probe);
    timer.SetRefreshTime(500);
    CFunctionCommand enable([&] { timer.SetEnabled(true); });
    CFunctionCommand disable([&] { timer.SetEnabled(false); });
    ASSERT_TRUE(loop.InvokeAndWait(&enable, false));
    // Each advance is one period; the posted no-op wakes the loop to look at its timers.
    CRunCounter wake;
    for (std::promise<void>& tick : ticked)
    {
        // The next period is not started until the tick of this one has arrived, so two periods
        // cannot merge into one tick. The long timeout turns a missing tick into a failure instead
        // of a hang.
        counter.AdvanceMs(500);
        ASSERT_TRUE(loop.InvokeAndWait(&wake, false));
        ASSERT_EQ(tick.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    }
    // The timer is disabled on the loop's thread while it still runs. The listener is removed
    // after the loop has stopped, when no tick can be using it.
    ASSERT_TRUE(loop.InvokeAndWait(&disable, false));
    loop.Stop();
    timer.GetElapsedEvent()->RemoveListener(probe);
}

// Replaces the engine's launcher for one test, recording what would be started.
class OpenUrlTest : public ::testing::Test
{
protected:
    // The lambda captures the fixture, so the destructor must put the former launcher back before
    // the fixture is gone. Returning true reports a successful start without starting anything.
    OpenUrlTest()
    {
        previous = SetAppShellLauncher(
            [this](const std::vector<std::string>& arguments)
            {
                launched.push_back(arguments);
                return true;
            });
    }
    ~OpenUrlTest() override { (void)SetAppShellLauncher(previous); }

    System::ShellLauncher previous;
    std::vector<std::vector<std::string>> launched;
};

TEST_F(OpenUrlTest, LinksGoWholeToTheOpenerAndEverythingElseAsAPath)
{
    using CArguments = std::vector<std::string>;
    const struct
    {
        const char* text;
        CArguments arguments;
    } kCases[] = {
        {"https://example.org/a?b=1#c", {"xdg-open", "https://example.org/a?b=1#c"}},
        {"HTTP://x", {"xdg-open", "HTTP://x"}},
        {"mailto:a@b", {"xdg-open", "mailto:a@b"}},
        {"docs/read me.txt", {"xdg-open", "./docs/read me.txt"}},
        {"-rf", {"xdg-open", "./-rf"}},
        {"javascript:alert(1)", {"xdg-open", "./javascript:alert(1)"}},
        {"httpx://x", {"xdg-open", "./httpx://x"}},
        {"", {}},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.text);
        EXPECT_EQ(System::BuildOpenUrlArguments(test.text), test.arguments);

        launched.clear();
        DataModel::Objects::CCaptureString url(test.text);
        COpenUrlFunctionWrapperCommand command;
        command.Connect(&url);
        command.Execute();
        std::vector<CArguments> expected;
        // An empty argument list means no launch at all, not a launch with nothing in it.
        if (!test.arguments.empty())
            expected.push_back(test.arguments);
        EXPECT_EQ(launched, expected);
    }
}

TEST_F(OpenUrlTest, TheCommandOpensTheStringsCurrentTextAndNothingWithoutString)
{
    COpenUrlFunctionWrapperCommand command;
    command.Execute();
    EXPECT_TRUE(launched.empty());

    DataModel::Objects::CCaptureString url("https://example.org");
    command.Connect(&url);
    // The text changes after Connect(), and the launch shows the new one: the command reads the
    // string when it executes. Before Connect() and after Disconnect() it does nothing, so one
    // launch is recorded.
    url.SetValue("mailto:someone@example.org");
    command.Execute();
    command.Disconnect();
    command.Execute();
    EXPECT_EQ(launched,
              (std::vector<std::vector<std::string>>{{"xdg-open", "mailto:someone@example.org"}}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
