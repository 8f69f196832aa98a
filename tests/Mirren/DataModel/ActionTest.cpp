// Actions: the command runs only while the action is enabled and connected, one begin and one end
// bracket each outermost run, and the action deletes exactly what it owns.
#include "Mirren/DataModel/Action.h"

#include "ActionProbes.h"
#include "CaptureProbes.h"

#include "Mirren/Runtime/TypeInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using Mirren::Core::ICommand;
using Mirren::Core::IDisconnect;
using Mirren::DataModel::Objects::CAction;
using Mirren::DataModel::Objects::IAction;
using Mirren::DataModel::Objects::IConstAction;
using Mirren::DataModel::Objects::IConstActionWrapper;
using Mirren::DataModel::Testing::CCommandProbe;
using Mirren::DataModel::Testing::CEventCounter;
using Mirren::DataModel::Testing::CIconProbe;
using Log = std::vector<std::string>;

// Logs each notification of action's execution event as "<tag> begin" or "<tag> end", told apart
// by IsExecuting as observers do.
[[nodiscard]] std::unique_ptr<CEventCounter> LogExecution(IConstAction& action, const char* tag,
                                                          Log& log)
{
    // The event is the same for both ends of a run, so the state has to be read during the
    // notification. The function keeps references to the action and the log, so both must outlive
    // the returned counter; the tests declare it after them.
    return std::make_unique<CEventCounter>(action.GetExecutionEvent(), [&action, tag, &log] {
        log.push_back(std::string(tag) + (action.IsExecuting() ? " begin" : " end"));
    });
}

TEST(ActionTest, StartsEnabledIdleAndWithAnEmptyDescription)
{
    int deletions = 0;
    CCommandProbe command(deletions);
    const CAction action(&command, false);
    EXPECT_TRUE(action.IsEnabled());
    EXPECT_FALSE(action.IsExecuting());
    ASSERT_NE(action.GetInfo(), nullptr);
    EXPECT_STREQ(action.GetInfo()->GetName(), "");
    EXPECT_STREQ(action.GetInfo()->GetComment(), "");
    EXPECT_EQ(action.GetInfo()->GetIcon(), nullptr);
}

TEST(ActionTest, CreatorDescribesTheActionThroughItsWritableInfo)
{
    int commandDeletions = 0;
    int iconDeletions = 0;
    {
        // The action owns the command and its description owns the icon. Leaving the block must
        // therefore delete both, once each.
        CAction action(new CCommandProbe(commandDeletions), true);
        action.GetWritableInfo().SetName("Reset");
        action.GetWritableInfo().SetComment("Back to the default");
        auto* const icon = new CIconProbe(iconDeletions);
        action.GetWritableInfo().SetIcon(icon, true);
        EXPECT_STREQ(action.GetInfo()->GetName(), "Reset");
        EXPECT_STREQ(action.GetInfo()->GetComment(), "Back to the default");
        EXPECT_EQ(action.GetInfo()->GetIcon(), icon);
    }
    EXPECT_EQ(iconDeletions, 1);
    EXPECT_EQ(commandDeletions, 1);
}

TEST(ActionTest, ExecutionEventBracketsTheRun)
{
    Log log;
    int deletions = 0;
    // The command is built before the action but needs to call it, so it captures this pointer,
    // which is filled in once the action exists. Declared in this order, the action also goes
    // before the command it borrows.
    CAction* actionPointer = nullptr;
    CCommandProbe command(deletions, [&] {
        log.push_back(actionPointer->IsExecuting() ? "run while executing" : "run while idle");
    });
    CAction action(&command, false);
    actionPointer = &action;
    const auto listener = LogExecution(action, "action", log);

    action.Execute();

    // The middle entry shows that the executing state covers the command itself and not just the
    // notifications.
    EXPECT_EQ(log, (Log{"action begin", "run while executing", "action end"}));
    EXPECT_FALSE(action.IsExecuting());
    EXPECT_EQ(command.GetRuns(), 1);
}

TEST(ActionTest, CommandRunningItsOwnActionRunsNestedWithoutEvents)
{
    Log log;
    int deletions = 0;
    CAction* actionPointer = nullptr;
    CCommandProbe command(deletions, [&] {
        log.push_back("run");
        // Stops the recursion. In the first run the log holds the begin and one run, so 2 < 3 and
        // the action is executed again; the second run makes it 3 and ends there.
        if (log.size() < 3)
            actionPointer->Execute();
    });
    CAction action(&command, false);
    actionPointer = &action;
    const auto listener = LogExecution(action, "action", log);

    action.Execute();

    // The nested run adds its own entry but no second begin or end.
    EXPECT_EQ(log, (Log{"action begin", "run", "run", "action end"}));
    EXPECT_EQ(command.GetRuns(), 2);
    EXPECT_FALSE(action.IsExecuting());
}

TEST(ActionTest, ActionRunFromAnotherActionsListenerHasItsOwnBracket)
{
    Log log;
    int deletions = 0;
    CCommandProbe outerCommand(deletions, [&] { log.push_back("outer run"); });
    CCommandProbe innerCommand(deletions, [&] { log.push_back("inner run"); });
    CAction outer(&outerCommand, false);
    CAction inner(&innerCommand, false);
    // The logging listeners are added before the ones that start further runs. The expected order,
    // with each begin ahead of what it triggers, depends on that.
    const auto outerLog = LogExecution(outer, "outer", log);
    const auto innerLog = LogExecution(inner, "inner", log);
    // Runs the inner action as the outer run begins, and the outer one again (nested) inside it.
    const CEventCounter trigger(outer.GetExecutionEvent(), [&] {
        if (outer.IsExecuting())
            inner.Execute();
    });
    // The outer action is already executing at this point, so its nested run fires no event. That
    // keeps the two listeners from triggering each other endlessly.
    const CEventCounter reentry(inner.GetExecutionEvent(), [&] {
        if (inner.IsExecuting())
            outer.Execute();
    });

    outer.Execute();

    // The first "outer run" is the nested one, started by the inner action's begin. Then the inner
    // command runs and its bracket closes, and only after that does the outer action reach its own
    // command.
    EXPECT_EQ(log, (Log{"outer begin", "inner begin", "outer run", "inner run", "inner end",
                        "outer run", "outer end"}));
    EXPECT_FALSE(outer.IsExecuting());
    EXPECT_FALSE(inner.IsExecuting());
}

TEST(ActionTest, EnabledChangedFiresOnlyOnAChange)
{
    int deletions = 0;
    CCommandProbe command(deletions);
    CAction action(&command, false);
    std::vector<bool> seen;
    // Reads the state inside the notification, so the new value must already be in place when the
    // event fires.
    const CEventCounter listener(action.GetEnabledChangedEvent(),
                                 [&] { seen.push_back(action.IsEnabled()); });

    // The steps build on each other: one action goes through them in order, and seenAfter holds
    // everything seen so far. Setting true first adds nothing because the action starts enabled.
    const struct
    {
        bool isEnabled;
        std::vector<bool> seenAfter;
    } kSteps[] = {
        {true, {}},
        {false, {false}},
        {false, {false}},
        {true, {false, true}},
    };
    for (const auto& step : kSteps)
    {
        SCOPED_TRACE(step.isEnabled);
        action.SetEnabled(step.isEnabled);
        EXPECT_EQ(action.IsEnabled(), step.isEnabled);
        EXPECT_EQ(seen, step.seenAfter);
    }
}

TEST(ActionTest, DisabledActionRunsNothingAndFiresNothing)
{
    Log log;
    int deletions = 0;
    CCommandProbe command(deletions);
    CAction action(&command, false);
    const auto listener = LogExecution(action, "action", log);

    action.SetEnabled(false);
    action.Execute();
    EXPECT_EQ(command.GetRuns(), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(action.IsExecuting());

    action.SetEnabled(true);
    action.Execute();
    // One run and not two: the call made while the action was disabled is dropped and not made up
    // for later.
    EXPECT_EQ(command.GetRuns(), 1);
    EXPECT_EQ(log, (Log{"action begin", "action end"}));
}

TEST(ActionTest, DisconnectDeletesAnOwnedCommandAndLeavesAnIdleAction)
{
    const struct
    {
        const char* name;
        bool isOwned;
        int deletionsAfterDisconnect;
    } kCases[] = {
        {"owned", true, 1},
        {"borrowed", false, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        int deletions = 0;
        auto* const command = new CCommandProbe(deletions);
        {
            Log log;
            CAction action(command, c.isOwned);
            const auto listener = LogExecution(action, "action", log);
            // Disconnect is called through the wrapper's IDisconnect face, as a holder would who
            // knows the action only by that interface.
            IConstActionWrapper& wrapper = action;
            static_cast<IDisconnect&>(wrapper).Disconnect();
            // Checked while the action is still alive, so the deletion is the work of Disconnect
            // and not of the destructor.
            EXPECT_EQ(deletions, c.deletionsAfterDisconnect);

            action.Execute();
            EXPECT_TRUE(log.empty());
            EXPECT_FALSE(action.IsExecuting());
            // Losing the command leaves the enabled state alone.
            EXPECT_TRUE(action.IsEnabled());
        }
        // The same number again after the action has gone: its destructor must not delete the
        // command a second time.
        EXPECT_EQ(deletions, c.deletionsAfterDisconnect);
        // With a count of 0 the command is still alive, so it can be asked for its runs and then
        // deleted here.
        if (deletions == 0)
        {
            EXPECT_EQ(command->GetRuns(), 0);
            delete command;
        }
    }
}

TEST(ActionTest, ListenerDisconnectingAtTheBeginEndsTheRunWithoutTheCommand)
{
    Log log;
    int deletions = 0;
    // The action owns this command, so disconnecting deletes it before its turn comes; "run" must
    // not appear in the log.
    CAction action(new CCommandProbe(deletions, [&] { log.push_back("run"); }), true);
    const auto logListener = LogExecution(action, "action", log);
    // Acts at the begin only. At the end IsExecuting is false and the listener does nothing.
    const CEventCounter disconnecter(action.GetExecutionEvent(), [&] {
        if (action.IsExecuting())
            action.Disconnect();
    });

    action.Execute();

    EXPECT_EQ(deletions, 1);
    // The end is still reported, so observers that reacted to the begin get its counterpart.
    EXPECT_EQ(log, (Log{"action begin", "action end"}));
    EXPECT_FALSE(action.IsExecuting());
}

TEST(ActionTest, CommandDisconnectingItsActionWhileRunningFinishesTheRun)
{
    Log log;
    int deletions = 0;
    CAction* actionPointer = nullptr;
    // Here the call comes from inside the command that the action owns. The count is read after
    // both calls, so the test requires one deletion but not a particular moment for it.
    CAction action(new CCommandProbe(deletions, [&] { actionPointer->Disconnect(); }), true);
    actionPointer = &action;
    const auto listener = LogExecution(action, "action", log);

    action.Execute();
    // By now there is no command, so this call must add no second begin and end to the log.
    action.Execute();

    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(log, (Log{"action begin", "action end"}));
}

TEST(ActionTest, SetCommandReplacesTheCommandAndDeletesAnOwnedPredecessor)
{
    int firstDeletions = 0;
    int secondDeletions = 0;
    auto* const first = new CCommandProbe(firstDeletions);
    auto* const second = new CCommandProbe(secondDeletions);
    {
        // An action may start without a command; executing it then does nothing.
        CAction action(nullptr, false);
        action.Execute();

        action.SetCommand(first, true);
        action.Execute();
        EXPECT_EQ(first->GetRuns(), 1);

        // The command already held only changes its ownership.
        action.SetCommand(first, true);
        // Setting the held command again must not treat it as its own predecessor and delete it.
        EXPECT_EQ(firstDeletions, 0);

        // The first command was owned and goes at once. The second is only borrowed, so it
        // survives the action and is deleted by the test.
        action.SetCommand(second, false);
        EXPECT_EQ(firstDeletions, 1);
        action.Execute();
        EXPECT_EQ(second->GetRuns(), 1);
    }
    EXPECT_EQ(secondDeletions, 0);
    delete second;
}

TEST(ActionTest, DestructionDeletesAnOwnedCommandWhileTheEventsStillExist)
{
    // A command that unregisters a listener from its action's event when it goes, as a command
    // that also observes its action does.
    class CObservingCommand final : public ICommand
    {
    public:
        CObservingCommand(IAction& action, ICommand& listener, int& deletions)
            : action(action), listener(listener), deletions(deletions)
        {
        }
        // Uses both events of the action while the action is being destroyed. If the events went
        // before the owned command, these calls would reach dead objects.
        ~CObservingCommand() override
        {
            action.GetEnabledChangedEvent().RemoveListener(listener);
            action.GetExecutionEvent().RemoveListener(listener);
            ++deletions;
        }
        void Execute() override {}

    private:
        IAction& action;
        ICommand& listener;
        int& deletions;
    };

    int deletions = 0;
    int listenerDeletions = 0;
    CCommandProbe listener(listenerDeletions);
    {
        // Created without a command because the command's constructor needs a reference to the
        // action.
        auto action = std::make_unique<CAction>(nullptr, false);
        action->GetEnabledChangedEvent().AddListener(listener);
        action->GetExecutionEvent().AddListener(listener);
        action->SetCommand(new CObservingCommand(*action, listener, deletions), true);
        // Destroys the action through its read-only interface, so the whole object, owned command
        // included, must go by way of a virtual destructor.
        std::unique_ptr<IConstAction> asConstAction = std::move(action);
        asConstAction.reset();
    }
    EXPECT_EQ(deletions, 1);
    // Neither setting the command nor destroying the action may notify listeners.
    EXPECT_EQ(listener.GetRuns(), 0);
}

TEST(ActionTest, RunsThroughEveryFace)
{
    int deletions = 0;
    CCommandProbe command(deletions);
    CAction action(&command, false);
    // Three interfaces of one object: disabling it through one must stop runs through the others.
    IConstAction& asConstAction = action;
    IAction& asAction = action;
    ICommand& asCommand = action;

    asConstAction.Execute();
    asCommand.Execute();
    asAction.SetEnabled(false);
    asCommand.Execute();

    // The first two calls run the command, and the third comes after the action was disabled.
    EXPECT_EQ(command.GetRuns(), 2);
    EXPECT_FALSE(asConstAction.IsEnabled());
}

TEST(ActionTest, TypeRecordNamesTheReadOnlyFace)
{
    const Mirren::Runtime::IRTTypeInfo& record = Mirren::Runtime::TTypeInfo<IConstAction>::Get();
    EXPECT_STREQ(record.GetName(), "Mirren::DataModel::Objects::IConstAction");
    EXPECT_STREQ(record.GetId(), "{4C631B07-8FDD-4987-9124-736B79C0F3E0}");
    // Compares addresses: a second call must return the same record and not an equal one.
    EXPECT_EQ(&record, &Mirren::Runtime::TTypeInfo<IConstAction>::Get());
}

} // namespace
