// What the tests of the action, trigger, timer, script and worker elements share: a skin model
// read from a fixture by the real parser, factory and creators, a script engine that writes what
// the elements hand it into a journal, and host action types that say which one made an action.
#pragma once

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "tests/Mirren/AppEngine/ModelFactoryTestSupport.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

// path without the fixtures' folder, so that journals read the same on every machine.
inline std::string FixtureRelative(const char* path)
{
    const std::string text(path != nullptr ? path : "");
    const std::string folder = ModelFixture("");
    return text.compare(0, folder.size(), folder) == 0 ? text.substr(folder.size()) : text;
}

// The journal of a script engine: what it was given and which of its commands ran. onRun (may be
// empty) is called after each run is written, on the running thread.
struct SScriptJournal
{
    std::vector<std::string> calls;
    std::function<void()> onRun;
};

// A command of the recording engine: writes "run <script>" when run.
class CJournalScriptCommand final : public Core::ICommand
{
public:
    CJournalScriptCommand(SScriptJournal& journal, const char* script)
        : journal(journal), script(script)
    {
    }
    void Execute() override
    {
        journal.calls.push_back("run " + script);
        if (journal.onRun)
            journal.onRun();
    }

private:
    SScriptJournal& journal;
    std::string script;
};

// Writes every compilation, load and class it is given into the journal, paths relative to the
// fixtures.
class CJournalScriptEngine final : public IAppScriptEngine,
                                   public IScriptCommandCompiler,
                                   public IScriptSectionLoader,
                                   public IScriptModuleProvider
{
public:
    explicit CJournalScriptEngine(SScriptJournal& journal) : journal(journal) {}
    void Disconnect() override {}
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary&,
                         Core::IMessageLog*) override
    {
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        return true;
    }
    Core::ICommand* CreateScriptCommand(const char* script, const char* objectId, const char* file,
                                        int line) override
    {
        journal.calls.push_back("command " + std::string(script) + "|" +
                                (objectId != nullptr ? objectId : "-") + "|" +
                                FixtureRelative(file) + "|" + std::to_string(line));
        return new CJournalScriptCommand(journal, script);
    }
    bool LoadScriptFile(const char* path, Core::IMessageLog*) override
    {
        journal.calls.push_back("file " + FixtureRelative(path));
        return true;
    }
    bool LoadScript(const char* sectionName, const char* text, Core::IMessageLog*,
                    int lineOffset) override
    {
        journal.calls.push_back("section " + FixtureRelative(sectionName) + "|" + text + "|" +
                                std::to_string(lineOffset));
        return true;
    }
    bool SetObjectClass(const char* objectId, const char* className) override
    {
        journal.calls.push_back("class " + std::string(objectId) + " " + className);
        return classes.insert_or_assign(objectId, className).second;
    }
    bool RequireModule(const char* name) override
    {
        journal.calls.push_back("module " + std::string(name != nullptr ? name : "-"));
        return true;
    }

private:
    SScriptJournal& journal;
    std::map<std::string, std::string> classes;
};

class CJournalScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        return new CJournalScriptEngine(journal);
    }
    SScriptJournal journal;
};

// An action type that writes its name into a journal for each action it makes.
class CNamedActionFactory final : public ICustomActionFactory
{
public:
    CNamedActionFactory(std::vector<std::string>& journal, const char* name, int* liveCount)
        : journal(journal), name(name), liveCount(liveCount)
    {
        ++*liveCount;
    }
    ~CNamedActionFactory() override { --*liveCount; }
    ICustomActionFactory* Clone() const override { return nullptr; }
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* log) override { return log; }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        journal.push_back(name);
        return new CIdleAction();
    }

private:
    std::vector<std::string>& journal;
    std::string name;
    int* liveCount;
};

// A skin model on the given timer provider and invoker, read from a fixture with or without
// pre-parse and then enabled, as its owner does after the build.
class CElementModel
{
public:
    using SetUp = std::function<void(CSkinModelFactory&)>;

    CElementModel(System::ITimerProvider* timers, System::IThreadInvoker* invoker)
        : model(timers, invoker, nullptr, &log)
    {
    }

    // engines (may be null: no engine) and capture (may be null) are borrowed; setUp runs on the
    // factory before the parse.
    bool Parse(const char* fixture, bool isPreParsing, IAppScriptEngineFactory* engines,
               Core::ICapture* capture = nullptr, const SetUp& setUp = {})
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        (void)factory.ExchangeScriptEngineFactory(engines);
        factory.SetGuiCapture(capture);
        if (setUp)
            setUp(factory);
        const bool isParsed = factory.ParseModel(ModelFixture(fixture).c_str(), isPreParsing);
        model.SetEnabled(true);
        return isParsed;
    }

    template<typename T>
    [[nodiscard]] T* Find(const char* id)
    {
        return model.GetObjects().GetTypedObject<T>(id, false);
    }

    // Fires the event registered under id, as its owner does.
    void Fire(const char* id)
    {
        auto* const event = dynamic_cast<Core::INotify*>(Find<Core::IEventProvider>(id));
        ASSERT_NE(event, nullptr) << id;
        event->Notify();
    }

    // Every message but the progress texts, as "<severity>|<text>".
    [[nodiscard]] std::vector<std::string> Messages() const { return ReportedMessages(log); }

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CSkinModel model;
};

} // namespace Mirren::AppEngine::Testing
