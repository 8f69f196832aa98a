// The action, trigger, function, timer and script elements read from real model files: what they
// create, what they hand the script engine and the launcher, and their messages.
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/System/MessageLoop.h"
#include "tests/Mirren/AppEngine/ActionElementsTestSupport.h"
#include "tests/Mirren/DataModel/CaptureProbes.h"
#include "tests/Mirren/DataModel/FunctionCommand.h"
#include "tests/Mirren/DataModel/TimeLinkProbes.h"

#include <future>
#include <memory>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CTexts = std::vector<std::string>;
using DataModel::Objects::IConstAction;
using DataModel::Testing::CEventCounter;
using DataModel::Testing::RunOn;

class ModelActionElementsTest : public ::testing::Test
{
protected:
    ModelActionElementsTest()
    {
        // The launcher is global to the program, so the previous one is kept and put back in the
        // destructor; otherwise later tests would call a lambda whose fixture is gone.
        previousLauncher = SetAppShellLauncher(
            [this](const std::vector<std::string>& arguments)
            {
                // Only the last argument is kept, which is where the tests find the opened
                // address; the list must not be empty, or back() is undefined.
                launched.push_back(arguments.back());
                return true;
            });
    }
    ~ModelActionElementsTest() override { (void)SetAppShellLauncher(previousLauncher); }

    void Run(CElementModel& parsed, const char* id)
    {
        IConstAction* const action = parsed.Find<IConstAction>(id);
        ASSERT_NE(action, nullptr) << id;
        action->Execute();
    }

    System::ShellLauncher previousLauncher;
    CTexts launched;
    DataModel::Testing::CManualClock clock;
    DataModel::Testing::CManualTimerProvider timers{clock};
    System::CMutexThreadInvoker invoker;
    CJournalScriptEngineFactory engines;
};

TEST_F(ModelActionElementsTest, ScriptActionsCompileThroughTheEngineAndHostTypesComeFirst)
{
    for (const bool isPreParsing : {false, true})
    {
        SCOPED_TRACE(isPreParsing);
        engines.journal.calls.clear();
        CTexts made;
        int liveCount = 0;
        CElementModel parsed(&timers, &invoker);
        ASSERT_TRUE(parsed.Parse(
            "actions.xml", isPreParsing, &engines, nullptr,
            [&](CSkinModelFactory& factory)
            {
                // The two registrations use the same object and the same name, but the static type
                // decides the registry: through ICustomAppModel the factory goes to the host's,
                // through CSkinModelFactory to the engine's.
                ICustomAppModel& host = factory;
                (void)host.RegisterCustomActionFactory(
                    "Picked", new CNamedActionFactory(made, "host", &liveCount), true);
                (void)factory.RegisterCustomActionFactory(
                    "Picked", new CNamedActionFactory(made, "engine", &liveCount), true);
            }));
        EXPECT_EQ(parsed.Messages(), CTexts{});
        // Without pre-parse every id counts as referenced, so the unused action is made too.
        CTexts compiled{"command print(1)|run|actions.xml|5"};
        // An entry gives the code, the action's id and the file it was read from; with pre-parse
        // only the one for "run" remains.
        if (!isPreParsing)
            compiled.emplace_back("command never()|unused|actions.xml|6");
        EXPECT_EQ(engines.journal.calls, compiled);
        EXPECT_EQ(parsed.Find<IConstAction>("unused") != nullptr, !isPreParsing);
        // The pre-parse asks the host's type too, for the ids its action binds.
        EXPECT_EQ(made, isPreParsing ? CTexts({"host", "host"}) : CTexts({"host"}));
        EXPECT_NE(parsed.Find<IConstAction>("picked"), nullptr);
        EXPECT_TRUE(parsed.model.GetExposedIds().IsExposed("shown"));

        IConstAction* const run = parsed.Find<IConstAction>("run");
        ASSERT_NE(run, nullptr);
        EXPECT_STREQ(run->GetInfo()->GetName(), "Run it");
        engines.journal.calls.clear();
        run->Execute();
        EXPECT_EQ(engines.journal.calls, CTexts{"run print(1)"});
    }
}

// A MODEL element of a collection item: its scripts are off.
bool CreateItemModel(CSkinModelFactory& factory,
                     const Containers::IConstNamedAttributes& attributes)
{
    return factory.ApplyModelAttributes(attributes, true);
}

TEST_F(ModelActionElementsTest, WithTheScriptsOffAScriptActionIsMadeWithoutCommand)
{
    // Has to exist before the parse, so that the MODEL element of the file reaches CreateItemModel
    // instead of the usual handling.
    const CModelElementCreatorRegistration itemModel("MODEL", &CreateItemModel);
    int liveCount = 0;
    CElementModel parsed(&timers, &invoker);
    ASSERT_TRUE(parsed.Parse("actions.xml", true, &engines, nullptr,
                             [&](CSkinModelFactory& factory)
                             {
                                 (void)factory.RegisterCustomActionFactory(
                                     "Picked", new CFakeActionFactory(&liveCount), true);
                             }));
    // Run checks that the action exists before it executes it, so the empty journal means an
    // action without a command; the engine was passed to Parse, so its absence is not the reason.
    Run(parsed, "run");
    EXPECT_EQ(engines.journal.calls, CTexts{});
}

TEST_F(ModelActionElementsTest, FailingElementsSayWhyAndTriggersFallBackToTheirAction)
{
    // One file is parsed with and without an engine. Without it the script trigger uses its
    // action_id, so one event opens the address twice; with it that trigger runs "fallback" in the
    // engine and only the trigger with the broken condition opens the address.
    const struct
    {
        bool hasEngine;
        CTexts messages;
        CTexts calls;
        int opens;
    } kCases[] = {
        {false,
         {"0|script: unkown action type",
          "0|no script engine available, cannot use script actions.", "0|: unkown action type",
          "0|Cannot create action trigger: empty 'action_id' and 'script' attributes.",
          "0|Cannot create action trigger: 'event_id' field is empty.",
          "0|Cannot create action trigger, invalid condition formula.",
          "0|no script engine available, cannot use script actions.",
          "0|Cannot create action, id field is empty.",
          "0|Cannot create action, 'function' field is empty.",
          "0|Cannot create action, 'arg_url' field is empty.", "0|Launch: unkown function",
          "0|Fatal error: model parsing failed"},
         {},
         2},
        {true,
         {"0|script: unkown action type", "0|cannot create script action, id field is empty",
          "0|: unkown action type",
          "0|Cannot create action trigger: empty 'action_id' and 'script' attributes.",
          "0|Cannot create action trigger: 'event_id' field is empty.",
          "0|Cannot create action trigger, invalid condition formula.",
          "0|Cannot create action, id field is empty.",
          "0|Cannot create action, 'function' field is empty.",
          "0|Cannot create action, 'arg_url' field is empty.", "0|Launch: unkown function",
          "0|Fatal error: model parsing failed"},
         {"command fallback|-|action-failures.xml|13", "run fallback"},
         1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.hasEngine);
        engines.journal.calls.clear();
        launched.clear();
        CElementModel parsed(&timers, &invoker);
        EXPECT_FALSE(parsed.Parse("action-failures.xml", false, c.hasEngine ? &engines : nullptr));
        EXPECT_EQ(parsed.Messages(), c.messages);
        // The trigger with the invalid condition runs unconditionally.
        parsed.Fire("tick.elapsed");
        EXPECT_EQ(engines.journal.calls, c.calls);
        EXPECT_EQ(launched, CTexts(c.opens, "https://example.org"));
    }
}

// Without an engine a script trigger falls back to its action_id; when it has none, the binding
// reports the empty id as missing, as for any id that names nothing.
TEST_F(ModelActionElementsTest, AScriptTriggerWithoutEngineOrActionIdReportsTheMissingAction)
{
    CElementModel parsed(&timers, &invoker);
    EXPECT_FALSE(parsed.Parse("trigger-script-no-engine.xml", false, nullptr));
    // Nothing stands before the colon in the second message because the missing id is empty.
    EXPECT_EQ(parsed.Messages(), (CTexts{"0|no script engine available, cannot use script actions.",
                                         "0|: Unknown identifier (object does not exist).",
                                         "0|Fatal error: model parsing failed"}));
}

TEST_F(ModelActionElementsTest, RemovingACustomActionTypeTouchesOnlyTheHostsRegistry)
{
    CElementModel parsed(&timers, &invoker);
    CSkinModelFactory factory(&parsed.log, &parsed.parser, &parsed.model, nullptr);
    CTexts made;
    int liveCount = 0;
    ICustomAppModel& host = factory;
    ASSERT_TRUE(host.RegisterCustomActionFactory(
        "Picked", new CNamedActionFactory(made, "host", &liveCount), true));
    ASSERT_TRUE(factory.RegisterCustomActionFactory(
        "Picked", new CNamedActionFactory(made, "engine", &liveCount), true));
    ASSERT_TRUE(factory.RegisterCustomActionFactory(
        "EngineOnly", new CNamedActionFactory(made, "engine only", &liveCount), true));
    // The equal names do not replace each other because they are in different registries: all
    // three factories are alive.
    ASSERT_EQ(liveCount, 3);

    EXPECT_TRUE(factory.RemoveCustomActionFactory("Picked"));
    EXPECT_EQ(liveCount, 2); // the host's factory went with its entry
    // With the host's entry gone, the lookup falls through to the engine's entry of the same name.
    const CCustomActionType* const left = factory.FindActionType("Picked");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->GetFactory(), factory.FindActionType("Picked")->GetFactory());
    // Names the host's registry does not hold: "Picked" was just removed, "EngineOnly" was
    // registered with the engine only, "picked" differs in case, and empty and null name nothing.
    const struct
    {
        const char* name;
    } kAbsent[] = {{"Picked"}, {"EngineOnly"}, {"picked"}, {""}, {nullptr}};
    for (const auto& c : kAbsent)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        EXPECT_FALSE(factory.RemoveCustomActionFactory(c.name));
    }
    EXPECT_EQ(liveCount, 2);
    EXPECT_NE(factory.FindActionType("EngineOnly"), nullptr);
    EXPECT_EQ(factory.GetApplicationRegistry().GetCount(), 0);
}

TEST_F(ModelActionElementsTest, TriggersRunUnderTheirConditionAndOnceAfterAPause)
{
    CElementModel parsed(&timers, &invoker);
    ASSERT_TRUE(parsed.Parse("triggers.xml", true, &engines));
    EXPECT_EQ(parsed.Messages(), CTexts{});
    // The action "count" is compiled once although two events run it; the inline script has no
    // action id, so "-" stands in its place.
    EXPECT_EQ(engines.journal.calls,
              (CTexts{"command count|count|triggers.xml|7", "command inline|-|triggers.xml|8"}));
    EXPECT_TRUE(parsed.model.GetExposedIds().IsExposed("gate"));
    engines.journal.calls.clear();
    ISkinModel::Param* const gate = parsed.Find<ISkinModel::Param>("gate");
    ASSERT_NE(gate, nullptr);

    // A condition at 0 runs nothing, and its change alone runs nothing either.
    parsed.Fire("a.elapsed");
    gate->SetValue(1.0);
    EXPECT_EQ(engines.journal.calls, CTexts{});
    // Both events share the action and the condition; the script trigger has no condition.
    parsed.Fire("a.elapsed");
    parsed.Fire("b.elapsed");
    // The inline script belongs to b.elapsed: it has no condition, so had a.elapsed run it, the
    // journal would not have been empty after the first event above.
    EXPECT_EQ(engines.journal.calls, (CTexts{"run count", "run count", "run inline"}));

    engines.journal.calls.clear();
    // Events during the pause are not counted but remembered as one pending run: with the gate
    // still at 1, three a.elapsed give one "run count", and only when the model is enabled again.
    parsed.model.SetEnabled(false);
    for (int i = 0; i < 3; ++i)
        parsed.Fire("a.elapsed");
    EXPECT_EQ(engines.journal.calls, CTexts{});
    parsed.model.SetEnabled(true);
    EXPECT_EQ(engines.journal.calls, CTexts{"run count"});
}

// The model lives on a message-loop thread, as a skin's model lives on the GUI thread.
class AsyncTriggerTest : public ::testing::Test
{
protected:
    // EXPECT rather than ASSERT, because ASSERT returns from the function and a constructor does
    // not allow that.
    AsyncTriggerTest() { EXPECT_TRUE(loop.Start(-1)); }
    // The loop stops before the members are destroyed, so a test has to release parsed on the
    // loop's thread itself before it ends.
    ~AsyncTriggerTest() override { loop.Stop(); }

    void Build()
    {
        RunOn(loop,
              [this]
              {
                  // The loop is both timer provider and thread invoker of the model, so a posted
                  // run comes back to the thread that built the model.
                  parsed = std::make_unique<CElementModel>(&loop, &loop);
                  EXPECT_TRUE(parsed->Parse("trigger-async.xml", true, &engines, &capture));
              });
    }

    System::CMessageLoop loop;
    CJournalScriptEngineFactory engines;
    // Declared before parsed, so capture and engines, whose addresses Build gives to Parse,
    // outlive the model.
    CCountingGuiCapture capture;
    std::unique_ptr<CElementModel> parsed;
};

TEST_F(AsyncTriggerTest, TheActionRunsAfterTheEventOnTheModelsThreadInsideTheGesture)
{
    Build();
    std::promise<bool> ran;
    // Called by the engine as the command runs and tells which thread that is; set_value throws on
    // a second call, so the action may run only once.
    engines.journal.onRun = [&] { ran.set_value(loop.IsInvokerThread()); };
    CTexts atReturn;
    int beginsAtReturn = -1;
    capture.isCaptured = true;
    RunOn(loop,
          [&]
          {
              engines.journal.calls.clear();
              parsed->Fire("tick.elapsed");
              // Taken inside the same task: the loop is busy with it, so a posted run cannot start
              // before these copies are made.
              atReturn = engines.journal.calls;
              beginsAtReturn = capture.begins;
          });
    // Waits for the run itself; without this the journal could be read too early.
    EXPECT_TRUE(ran.get_future().get());
    RunOn(loop); // the run's own end, after the command
    EXPECT_EQ(atReturn, CTexts{});
    // The gesture is begun at the event and ended after the command, so it spans the gap between
    // event and run.
    EXPECT_EQ(beginsAtReturn, 1);
    EXPECT_EQ(engines.journal.calls, CTexts{"run work"});
    EXPECT_EQ(capture.ends, 1);
    RunOn(loop, [this] { parsed.reset(); });
}

TEST_F(AsyncTriggerTest, AModelReleasedBeforeThePostedRunRunsNothing)
{
    Build();
    RunOn(loop,
          [this]
          {
              engines.journal.calls.clear();
              parsed->Fire("tick.elapsed");
              // Released in the task that fired the event, so the posted run can only get its turn
              // after the model is gone.
              parsed.reset();
          });
    RunOn(loop); // anything posted has had its turn
    EXPECT_EQ(engines.journal.calls, CTexts{});
}

TEST_F(ModelActionElementsTest, OpenUrlActionsOpenALiteralOrTheTextOfAString)
{
    for (const bool isPreParsing : {false, true})
    {
        SCOPED_TRACE(isPreParsing);
        launched.clear();
        CElementModel parsed(&timers, &invoker);
        ASSERT_TRUE(parsed.Parse("functions.xml", isPreParsing, nullptr));
        EXPECT_EQ(parsed.Messages(), CTexts{});
        Run(parsed, "literal");
        Run(parsed, "bound");
        Run(parsed, "quote");
        ISkinModel::String* const site = parsed.Find<ISkinModel::String>("site");
        ASSERT_NE(site, nullptr);
        // "bound" reads the string at the time it runs: the earlier call opened the mailto text,
        // the next one opens the changed address without a new parse.
        site->SetValue("https://changed.example.org");
        Run(parsed, "bound");
        EXPECT_EQ(launched, (CTexts{"https://example.org", "mailto:a@example.org",
                                    "https://quote.example.org", "https://changed.example.org"}));
    }
}

TEST_F(ModelActionElementsTest, TimersRunWhileEnabledAtTheirPeriodAndAreAllMade)
{
    for (const bool isPreParsing : {false, true})
    {
        SCOPED_TRACE(isPreParsing);
        // Each pass gets its own clock and timers, so that timer counts and elapsed time start
        // anew.
        DataModel::Testing::CManualClock ownClock;
        DataModel::Testing::CManualTimerProvider ownTimers{ownClock};
        CElementModel parsed(&ownTimers, &invoker);
        ASSERT_TRUE(parsed.Parse("timers.xml", isPreParsing, nullptr));
        EXPECT_EQ(parsed.Messages(), CTexts{});
        // "plain" (period 0) and "fast" run; "off" waits.
        EXPECT_EQ(ownTimers.GetTimerCount(), 2);
        // With pre-parse the id of "plain" is not found because nothing refers to it, yet its
        // timer counts among the 2 that run.
        EXPECT_EQ(parsed.Find<Core::IEventProvider>("plain.elapsed") != nullptr, !isPreParsing);

        Core::IEventProvider* const fast = parsed.Find<Core::IEventProvider>("fast.elapsed");
        Core::IEventProvider* const off = parsed.Find<Core::IEventProvider>("off.elapsed");
        ASSERT_NE(fast, nullptr);
        ASSERT_NE(off, nullptr);
        CEventCounter fastTicks(*fast);
        CEventCounter offTicks(*off);
        ownTimers.AdvanceMs(20);
        // Two ticks in 20 ms fit a period of 10 ms.
        EXPECT_EQ(fastTicks.GetCount(), 2);
        EXPECT_EQ(offTicks.GetCount(), 0);

        parsed.Find<ISkinModel::Param>("off.enabled")->SetValue(1.0);
        EXPECT_EQ(ownTimers.GetTimerCount(), 3);
        // A new period restarts the running timer with it.
        const int removes = ownTimers.GetRemoveCount();
        parsed.Find<ISkinModel::Param>("fast.refresh_time_ms")->SetValue(5.0);
        EXPECT_EQ(ownTimers.GetRemoveCount(), removes + 1);
        // The restarted timer ticks every 5 ms: 20 / 5 = 4 more, and 2 + 4 = 6. "off" has ticked
        // once since it was enabled.
        ownTimers.AdvanceMs(20);
        EXPECT_EQ(fastTicks.GetCount(), 6);
        EXPECT_EQ(offTicks.GetCount(), 1);
    }
}

TEST_F(ModelActionElementsTest, ScriptsReachTheEngineAsFilesAndNumberedSections)
{
    for (const bool isPreParsing : {false, true})
    {
        SCOPED_TRACE(isPreParsing);
        engines.journal.calls.clear();
        CElementModel parsed(&timers, &invoker);
        // Parse fails because of the missing file and the missing src, yet it reads on after them:
        // the script classes that follow still reach the engine.
        EXPECT_FALSE(parsed.Parse("scripts.xml", isPreParsing, &engines));
        // Sections are numbered within their own file, so the text of expanded.as starts again at
        // #1; a plain file is handed over by name and not as text.
        EXPECT_EQ(engines.journal.calls,
                  (CTexts{"section scripts.xml#1|first()|6", "section scripts.xml#2|second()|7",
                          "file scripts/plain.as",
                          "section scripts/expanded.as#1|void greet() { say(\"hello\"); }\n|0",
                          "class knob Knob", "class knob Dial"}));
        EXPECT_EQ(parsed.Messages(),
                  (CTexts{"0|Failed to open file '" + ModelFixture("scripts/missing.as") + "'",
                          "0|SCRIPT: missing mandatory src attribute.",
                          "0|Fatal error: model parsing failed"}));
        EXPECT_TRUE(parsed.model.GetExposedIds().IsExposed("knob"));
    }
}

TEST_F(ModelActionElementsTest, AnObjectsScriptClassIsSetOnce)
{
    const struct
    {
        const char* file;
        bool isParsed;
    } kCases[] = {{"script-classes.xml", true}, {"script-class-twice.xml", false}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.file);
        CElementModel parsed(&timers, &invoker);
        // A second class for the same object makes Parse return false instead of replacing the
        // first.
        EXPECT_EQ(parsed.Parse(c.file, false, &engines), c.isParsed);
    }
}

TEST_F(ModelActionElementsTest, ScriptsNeedAnEngineAndATopLevelModel)
{
    CElementModel parsed(&timers, &invoker);
    EXPECT_FALSE(parsed.Parse("scripts.xml", false, nullptr));
    const std::string kNoEngine = "1|SCRIPT: current engine does not supports scripts.";
    const std::string kNoClass = "1|SCRIPT_OBJECT_CLASS: current engine does not supports scripts.";
    // Five SCRIPT elements are refused for want of an engine; the sixth reports its missing src
    // instead, so that check comes before the engine check.
    EXPECT_EQ(parsed.Messages(), (CTexts{kNoEngine, kNoEngine, kNoEngine, kNoEngine, kNoEngine,
                                         "0|SCRIPT: missing mandatory src attribute.", kNoClass,
                                         kNoClass, "0|Fatal error: model parsing failed"}));

    // Read as a collection item into a parent model: nothing is loaded.
    CElementModel parent(&timers, &invoker);
    (void)parent.model.SetScriptEngineFactory(&engines);
    CoreUtilities::CMemMessageLog itemLog;
    CSkinParser itemParser(&itemLog);
    CSkinModel item(&timers, &invoker, nullptr, &itemLog);
    // The last argument makes the difference: a parent model turns the parse into that of a
    // collection item, where scripts are ignored with a message.
    CSkinModelFactory factory(&itemLog, &itemParser, &item, &parent.model);
    EXPECT_FALSE(factory.ParseModel(ModelFixture("scripts.xml").c_str(), false));
    const std::string kInItem = "0|cannot use SCRIPT tag inside of a collection - tag is ignored.";
    CTexts messages;
    for (const auto& entry : itemLog.GetEntries())
        if (entry.type != Core::kMessageTypeInformation)
            messages.push_back(std::to_string(entry.type) + "|" + entry.message.c_str());
    EXPECT_EQ(messages, (CTexts{kInItem, kInItem, kInItem, kInItem, kInItem,
                                "0|SCRIPT: missing mandatory src attribute.",
                                "0|Fatal error: model parsing failed"}));
    // The classes get through to the engine of the parent, as the item has none of its own; the
    // first parse had no engine and so added nothing to the journal.
    EXPECT_EQ(engines.journal.calls, (CTexts{"class knob Knob", "class knob Dial"}));
}

} // namespace
} // namespace Mirren::AppEngine::Testing
