// Code actions through the model factory: the pre-parse pass asking the action for its ids, the
// full pass registering the wrapped action, the linking step binding it, the model's clear and
// release; and the running state of the wrapper, with and without an end event.
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include "Mirren/AppEngine/AppModelConnect.h"
#include "Mirren/AppEngine/CustomActionType.h"
#include "Mirren/AppEngine/CustomActionWrapper.h"
#include "Mirren/DataModel/Action.h"
#include "Mirren/DataModel/Collection.h"
#include "Mirren/Runtime/DynamicObject.h"

#include <algorithm>
#include <sstream>

namespace Mirren::AppEngine::Testing
{
namespace
{

using CActionJournal = std::vector<std::string>;

// Writes every call into a journal: "create", "bind" (with the log it had and the ids it found),
// "unbind", "execute" and "destroy", each followed by the action's id.
class CRecorderAction final : public CBaseCustomAction
{
public:
    CRecorderAction(CActionJournal& journal, const Containers::IConstNamedAttributes& attributes,
                    Core::IMessageLog* factoryLog)
        : journal(journal), factoryLog(factoryLog)
    {
        const char* const value = attributes.GetValue("id");
        id = value != nullptr ? value : "";
        if (const char* const binds = attributes.GetValue("binds"); binds != nullptr)
        {
            std::istringstream list(binds);
            for (std::string item; std::getline(list, item, ';');)
                asked.push_back(item);
        }
        journal.push_back("create " + id);
    }
    ~CRecorderAction() override { journal.push_back("destroy " + id); }

    bool Bind(IAppModelConnect* connector) override
    {
        std::string line = "bind " + id;
        line += GetLog() == nullptr ? " log=none" : GetLog() == factoryLog ? " log=factory" : " log=?";
        for (const std::string& name : asked)
            if (connector->GetObject(name.c_str()) != nullptr)
                line += " found " + name;
        journal.push_back(line);
        return true;
    }
    void Unbind() override { journal.push_back("unbind " + id); }
    void Execute() override { journal.push_back("execute " + id); }

private:
    CActionJournal& journal;
    Core::IMessageLog* factoryLog;
    std::string id;
    std::vector<std::string> asked;
};

class CRecorderFactory final : public CBaseCustomActionFactory
{
public:
    CRecorderFactory(CActionJournal& journal, Core::IMessageLog* factoryLog)
        : journal(journal), factoryLog(factoryLog)
    {
    }
    ICustomActionFactory* Clone() const override
    {
        return new CRecorderFactory(journal, factoryLog);
    }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override
    {
        if (attributes.IsTrue("refuse"))
            return nullptr;
        return new CRecorderAction(journal, attributes, factoryLog);
    }

private:
    CActionJournal& journal;
    Core::IMessageLog* factoryLog;
};

// The ACTION element of the full pass, as the model's element creators hand it over.
bool CreateCodeAction(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes)
{
    CCustomActionType* const entry = factory.FindActionType(attributes.GetValue("type"));
    return entry != nullptr && entry->CreateAction(attributes);
}

class CustomActionFrameworkTest : public ModelFactoryTestBase
{
protected:
    CustomActionFrameworkTest()
    {
        EXPECT_TRUE(factory.RegisterCustomActionFactory(
            "Recorder", new CRecorderFactory(journal, &log), true));
    }

    // The journal's lines from index on.
    [[nodiscard]] CActionJournal From(std::size_t index) const
    {
        return CActionJournal(journal.begin() + static_cast<std::ptrdiff_t>(index), journal.end());
    }

    CActionJournal journal;
    CModelElementCreatorRegistration actionCreator{"ACTION", &CreateCodeAction};
    CSkinModelFactory factory{&log, &parser, &model, nullptr};
};

TEST_F(CustomActionFrameworkTest, PreParseBindsEachActionOnceWithoutLogAndRequiresWhatItAsks)
{
    ASSERT_TRUE(factory.PreParseModel(ModelFixture("custom-actions.xml").c_str()));

    EXPECT_EQ(journal, (CActionJournal{"create act", "bind act log=none", "unbind act", "destroy act",
                                 "create lonely", "bind lonely log=none", "unbind lonely",
                                 "destroy lonely"}));
    const ISkinModelExposure& required = model.GetRequiredIds();
    EXPECT_TRUE(required.IsExposed("a"));
    EXPECT_TRUE(required.IsExposed("b[3].x"));
    EXPECT_TRUE(required.IsExposed("c"));
    EXPECT_FALSE(required.IsExposed("lonely"));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(CustomActionFrameworkTest, TheReferencedActionIsRegisteredBoundClearedAndReleasedOnce)
{
    ASSERT_TRUE(factory.ParseModel(ModelFixture("custom-actions.xml").c_str(), true));
    EXPECT_TRUE(Errors().empty());
    // After the pre-parse pass: "lonely" is made and dropped, "act" is bound in the linking
    // step with the factory's log and finds what exists.
    EXPECT_EQ(From(8), (CActionJournal{"create act", "create lonely", "destroy lonely",
                                 "bind act log=factory found a"}));

    Runtime::IDynamicObject* const object = model.GetObjects().GetObject("act");
    auto* const action = Runtime::QueryInterface<DataModel::Objects::IConstAction>(object);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(model.GetObjects().GetObject("lonely"), nullptr);
    EXPECT_STREQ(action->GetInfo()->GetName(), "Act");
    EXPECT_STREQ(action->GetInfo()->GetComment(), "Runs the recorder");

    // "act.enabled" drives the action's enabled state.
    auto* const enabled =
        Runtime::QueryInterface<DataModel::ParamObject>(model.GetObjects().GetObject("act.enabled"));
    ASSERT_NE(enabled, nullptr);
    EXPECT_EQ(enabled->GetValue(), 1.0);
    action->Execute();
    enabled->SetValue(0.0);
    EXPECT_FALSE(action->IsEnabled());
    action->Execute();
    EXPECT_EQ(journal.back(), "execute act");

    const std::size_t beforeClear = journal.size();
    model.Clear();
    model.Clear();
    EXPECT_EQ(From(beforeClear), (CActionJournal{"unbind act"}));
    model.ReleaseObjects();
    EXPECT_EQ(From(beforeClear), (CActionJournal{"unbind act", "destroy act"}));
}

TEST_F(CustomActionFrameworkTest, AnActionWithoutIdOrWithoutActionFailsTheModel)
{
    const struct
    {
        const char* file;
        std::vector<std::string> errors;
    } kCases[] = {
        {"custom-action-no-id.xml", {"Cannot create action of type Recorder: id field is empty."}},
        {"custom-action-refused.xml", {}},
    };
    for (const auto& test : kCases)
    {
        SCOPED_TRACE(test.file);
        log.Clear();
        CSkinModel fresh{&timers, &invoker, nullptr, &log};
        CSkinModelFactory builder{&log, &parser, &fresh, nullptr};
        ASSERT_TRUE(builder.RegisterCustomActionFactory(
            "Recorder", new CRecorderFactory(journal, &log), true));
        EXPECT_FALSE(builder.ParseModel(ModelFixture(test.file).c_str(), true));
        std::vector<std::string> ours;
        for (const std::string& error : Errors())
            if (error.rfind("Cannot create", 0) == 0)
                ours.push_back(error);
        EXPECT_EQ(ours, test.errors);
        EXPECT_EQ(fresh.GetObjects().GetObject("act"), nullptr);
    }
}

// An id given twice is the model dictionary's refusal, reported once; the element itself is
// built (its action is owned by the model, unreachable by the id), so the model still loads.
TEST_F(CustomActionFrameworkTest, ASecondActionUnderATakenIdIsReportedButTheModelLoads)
{
    EXPECT_TRUE(factory.ParseModel(ModelFixture("custom-action-taken-id.xml").c_str(), true));
    EXPECT_EQ(Errors(), (std::vector<std::string>{
                            "'act' : this object identifier already exists, use another "
                            "identifier."}));
    EXPECT_NE(Runtime::QueryInterface<DataModel::Objects::IConstAction>(
                  model.GetObjects().GetObject("act")),
              nullptr);

    const std::size_t beforeRelease = journal.size();
    model.ReleaseObjects();
    EXPECT_EQ(std::count(journal.begin() + static_cast<std::ptrdiff_t>(beforeRelease),
                         journal.end(), std::string("destroy act")),
              2);
}

// A collection's items build their code actions with a type the host registered (through
// ICustomAppModel, as a plug-in editor does): each item's action is made, registered in the item
// and bound to the model's objects, without a message.
TEST_F(CustomActionFrameworkTest, ACollectionItemMakesTheActionsOfTheHostsTypes)
{
    ICustomAppModel& host = factory;
    ASSERT_TRUE(host.RegisterCustomActionFactory("HostRecorder",
                                                 new CRecorderFactory(journal, &log), true));
    ASSERT_TRUE(factory.ParseModel(ModelFixture("custom-actions-collection.xml").c_str(), true));
    EXPECT_TRUE(Errors().empty()) << Errors().front();
    for (const std::string id : {"items[0].act", "items[1].act"})
    {
        SCOPED_TRACE(id);
        EXPECT_NE(std::find_if(journal.begin(), journal.end(),
                               [&id](const std::string& line)
                               { return line.rfind("bind " + id + " ", 0) == 0 &&
                                        line.find("found a") != std::string::npos; }),
                  journal.end());
        auto* const action = Runtime::QueryInterface<DataModel::Objects::IConstAction>(
            model.GetObjects().GetObject(id.c_str()));
        ASSERT_NE(action, nullptr);
        action->Execute();
        EXPECT_EQ(journal.back(), "execute " + id);
    }
    // The actions write into the journal until they go.
    model.Clear();
    model.ReleaseObjects();
}

// An action whose runs end on a notification of its own end event, which counts its listeners.
class CLateEndingAction final : public CBaseCustomAction, public Core::IEventProvider
{
public:
    ~CLateEndingAction() override
    {
        if (listenersLeft != nullptr)
            *listenersLeft = static_cast<int>(listeners.size());
        // As a real event does not, so that a leak stays a leak only under the sanitizer.
        for (Core::ICommand* listener : owned)
            delete listener;
    }
    bool Bind(IAppModelConnect*) override { return true; }
    void Unbind() override { ++unbinds; }
    void Execute() override { ++runs; }
    Core::IEventProvider* GetEndEvent() override { return hasEndEvent ? this : nullptr; }

    void AddListener(Core::ICommand& listener) override { listeners.push_back(&listener); }
    void AddListener(Core::ICommand* listener) override
    {
        listeners.push_back(listener);
        owned.push_back(listener);
    }
    void RemoveListener(Core::ICommand& listener) override { Remove(&listener); }
    void RemoveListener(Core::ICommand*& listener, bool destroy) override
    {
        Remove(listener);
        std::erase(owned, listener);
        if (destroy)
        {
            delete listener;
            listener = nullptr;
        }
    }
    void End()
    {
        for (Core::ICommand* listener : CListenerList(listeners))
            listener->Execute();
    }

    bool hasEndEvent = true;
    // Where the destructor writes how many listeners are still registered; null for nowhere.
    int* listenersLeft = nullptr;
    int runs = 0;
    int unbinds = 0;
    std::vector<Core::ICommand*> listeners;

private:
    using CListenerList = std::vector<Core::ICommand*>;
    void Remove(Core::ICommand* listener) { std::erase(listeners, listener); }
    std::vector<Core::ICommand*> owned;
};

// Records IsExecuting at each run of the action it watches.
class CRunningProbe final : public Core::ICommand
{
public:
    explicit CRunningProbe(DataModel::Objects::IConstAction& action) : action(action) {}
    void Execute() override { states.push_back(action.IsExecuting()); }
    DataModel::Objects::IConstAction& action;
    std::vector<bool> states;
};

TEST(CustomActionWrapperTest, WithoutEndEventTheActionRunsOnlyDuringExecuteAndNotWhileDisabled)
{
    auto* const code = new CLateEndingAction();
    code->hasEndEvent = false;
    CCustomActionWrapper wrapper(code);
    CRunningProbe probe(wrapper);
    wrapper.GetExecutionEvent().AddListener(probe);

    wrapper.Execute();
    EXPECT_EQ(code->runs, 1);
    EXPECT_EQ(probe.states, (std::vector<bool>{true, false}));
    EXPECT_FALSE(wrapper.IsExecuting());

    wrapper.SetEnabled(false);
    wrapper.Execute();
    EXPECT_EQ(code->runs, 1);
    EXPECT_EQ(probe.states.size(), 2U);
    wrapper.GetExecutionEvent().RemoveListener(probe);
}

TEST(CustomActionWrapperTest, WithAnEndEventTwoRunsKeepItRunningUntilTheSecondEnd)
{
    auto* const code = new CLateEndingAction();
    CCustomActionWrapper wrapper(code);
    CRunningProbe probe(wrapper);
    wrapper.GetExecutionEvent().AddListener(probe);

    wrapper.Execute();
    wrapper.Execute();
    EXPECT_EQ(code->runs, 2);
    EXPECT_EQ(code->listeners.size(), 1U);
    EXPECT_TRUE(wrapper.IsExecuting());
    EXPECT_EQ(probe.states, (std::vector<bool>{true}));

    code->End();
    EXPECT_TRUE(wrapper.IsExecuting());
    code->End();
    EXPECT_FALSE(wrapper.IsExecuting());
    EXPECT_EQ(probe.states, (std::vector<bool>{true, false}));

    wrapper.Disconnect();
    EXPECT_TRUE(code->listeners.empty());
    EXPECT_EQ(code->unbinds, 1);
    wrapper.GetExecutionEvent().RemoveListener(probe);
}

// A wrapper deleted without Disconnect after a run removes its end listener from the action's
// end event and destroys it: an event never owns its listeners.
TEST(CustomActionWrapperTest, DeletedWithoutDisconnectItTakesItsEndListenerAlong)
{
    for (const bool hasEnded : {true, false})
    {
        SCOPED_TRACE(hasEnded ? "the run ended" : "the run still going");
        int listenersLeft = -1;
        {
            auto* const code = new CLateEndingAction();
            code->listenersLeft = &listenersLeft;
            CCustomActionWrapper wrapper(code);
            wrapper.Execute();
            ASSERT_EQ(code->listeners.size(), 1U);
            if (hasEnded)
                code->End();
        }
        EXPECT_EQ(listenersLeft, 0);
    }
}

// The typed lookups through a connector log as the dictionary lookups do.
class CMapConnect final : public IAppModelConnect
{
public:
    Runtime::IDynamicObject* GetObject(const char* id) override
    {
        return std::string(id) == "p" ? object : nullptr;
    }
    System::IThreadInvoker* GetThreadInvoker() override { return nullptr; }
    System::ITimerProvider* GetTimerProvider() override { return nullptr; }
    Runtime::IDynamicObject* object = nullptr;
};

TEST(AppModelConnectTest, CollectionLookupLogsMissingAndMistypedIds)
{
    CoreUtilities::CMemMessageLog log;
    CMapConnect connector;
    CSkinModel holder{nullptr, nullptr, nullptr, &log};
    ASSERT_TRUE(holder.AddCaptureParam("p", new DataModel::Objects::CCaptureParam(), nullptr, true));
    connector.object = holder.GetObjects().GetObject("p");

    EXPECT_EQ(FindCollectionObject(connector, "missing", &log, "collection"), nullptr);
    EXPECT_EQ(FindCollectionObject(connector, "p", &log, "collection"), nullptr);
    EXPECT_EQ(FindCollectionObject(connector, "quiet", nullptr, "collection"), nullptr);
    EXPECT_NE(FindParamObject(connector, "p", &log, "param"), nullptr);
    ASSERT_EQ(log.GetEntries().size(), 2U);
    EXPECT_STREQ(log.GetEntries()[0].message.c_str(),
                 "missing: Unknown identifier (object does not exist).");
    EXPECT_STREQ(log.GetEntries()[1].message.c_str(),
                 "p: Unknown collection identifier (wrong object type).");
    EXPECT_EQ(log.GetEntries()[1].type, Core::kMessageTypeError);
}

} // namespace
} // namespace Mirren::AppEngine::Testing
