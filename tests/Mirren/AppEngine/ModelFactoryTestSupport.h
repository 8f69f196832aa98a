// What the model factory tests share: a parser, a model and a log on the test thread, the tests'
// own element creators (registered for the time a test lives), fake action factories and script
// engines, and the id sets read back as sorted lists.
#pragma once

#include "Mirren/AppEngine/AppScriptEngine.h"
#include "Mirren/AppEngine/ConnectCommand.h"
#include "Mirren/AppEngine/CustomAction.h"
#include "Mirren/AppEngine/PendingSkinCollection.h"
#include "Mirren/AppEngine/SkinModelFactory.h"
#include "Mirren/AppEngine/SkinModelFactoryHooks.h"
#include "Mirren/AppEngine/SkinModelImpl.h"
#include "Mirren/AppEngine/SkinParser.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/CoreUtilities/MemMessageLog.h"
#include "Mirren/DataModel/CaptureParam.h"
#include "Mirren/DataModel/CaptureParamLink.h"
#include "Mirren/System/MessageLoop.h"
#include "Mirren/System/MutexThreadInvoker.h"

#include "tests/Mirren/AppEngine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Mirren::AppEngine::Testing
{

inline std::string ModelFixture(const std::string& name)
{
    return SkinFixture("model/" + name);
}

// The entries of an id set, sorted.
inline std::vector<std::string> SortedIds(const ISkinModelExposure& set)
{
    struct CCollect final : public Core::TIArgCommand<const char*>
    {
        void Execute(const char* id) override { ids.emplace_back(id); }
        std::vector<std::string> ids;
    } collect;
    set.Enumerate(collect, nullptr, nullptr);
    std::sort(collect.ids.begin(), collect.ids.end());
    return collect.ids;
}

// The information messages of a log, in order.
inline std::vector<std::string> ProgressTexts(const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> texts;
    for (const auto& entry : log.GetEntries())
    {
        if (entry.type == Core::kMessageTypeInformation)
            texts.emplace_back(entry.message.c_str());
    }
    return texts;
}

// An action that binds nothing and runs nothing.
class CIdleAction final : public CBaseCustomAction
{
public:
    bool Bind(IAppModelConnect*) override { return true; }
    void Unbind() override {}
    void Execute() override {}
};

// An action factory that makes idle actions; counts its live instances and its clones.
class CFakeActionFactory final : public ICustomActionFactory
{
public:
    explicit CFakeActionFactory(int* liveCount, bool isClonable = true)
        : liveCount(liveCount), isClonable(isClonable)
    {
        ++*liveCount;
    }
    ~CFakeActionFactory() override { --*liveCount; }

    ICustomActionFactory* Clone() const override
    {
        return isClonable ? new CFakeActionFactory(liveCount, isClonable) : nullptr;
    }
    Core::IMessageLog* SwapStoredPointer(Core::IMessageLog* newLog) override
    {
        Core::IMessageLog* const previous = storedLog;
        storedLog = newLog;
        return previous;
    }
    ICustomAction* CreateAction(const Containers::IConstNamedAttributes&) override
    {
        return new CIdleAction();
    }

    Core::IMessageLog* storedLog = nullptr;

private:
    int* liveCount;
    bool isClonable;
};

// A script engine with a loader that records what the build asks of it.
class CRecordingScriptEngine final : public IAppScriptEngine, public IScriptLoader
{
public:
    explicit CRecordingScriptEngine(std::vector<std::string>& calls) : calls(calls) {}

    void Disconnect() override {}
    bool PreCompileModel(const Runtime::IConstDynamicObjectsDictionary& objects,
                         Core::IMessageLog*) override
    {
        std::string line = "precompile";
        for (const char* id : {"a", "b", "hidden"})
            if (objects.GetObject(id) != nullptr)
                line += std::string(" ") + id;
        calls.push_back(line);
        return true;
    }
    bool BuildScriptModel(const Runtime::IConstDynamicObjectsDictionary&, int) override
    {
        calls.emplace_back("build script model");
        return true;
    }
    bool CompileScripts(Core::IMessageLog*) override
    {
        calls.emplace_back("compile");
        return true;
    }

private:
    std::vector<std::string>& calls;
};

class CRecordingScriptEngineFactory final : public IAppScriptEngineFactory
{
public:
    IAppScriptEngine* CreateScriptEngine(bool, bool) override
    {
        return new CRecordingScriptEngine(calls);
    }
    std::vector<std::string> calls;
};

// A collection as the build sees it, writing its calls into a journal.
class CJournalCollection final : public IPendingSkinCollection
{
public:
    CJournalCollection(std::vector<std::string>& journal, const char* name, bool isBuilt = true)
        : journal(journal), name(name), isBuilt(isBuilt)
    {
    }

    bool Precompile() override
    {
        journal.push_back(name + " precompile");
        return isBuilt;
    }
    void DisconnectPrecompiledItem() override { journal.push_back(name + " disconnect"); }
    void ReleasePrecompiledItem() override { journal.push_back(name + " release"); }
    void SetItemFactory(ISkinCollectionItemFactory* factory) override
    {
        journal.push_back(name + " builder");
        builder.reset(factory);
    }

private:
    std::vector<std::string>& journal;
    std::string name;
    bool isBuilt;
    std::unique_ptr<ISkinCollectionItemFactory> builder;
};

// A command that writes its name and answers as told.
class CJournalCommand final : public Core::TIReturnCommand<bool>
{
public:
    CJournalCommand(std::vector<std::string>& journal, const char* name, bool result = true)
        : journal(journal), name(name), result(result)
    {
    }
    bool Execute() override
    {
        journal.push_back(name);
        return result;
    }

private:
    std::vector<std::string>& journal;
    std::string name;
    bool result;
};

// The tests' own creators: "MODEL" (its "id"; "prototype" true makes a prototype build),
// "PARAM" (a parameter registered through the required ids, with its flags) and "PARAM_LINK"
// (a parameter link whose ends are bound in the linking step). They serve the factory under
// test while an instance lives.
class CTestCreators
{
public:
    CTestCreators()
        : model("MODEL", &CreateModel), param("PARAM", &CreateParam),
          link("PARAM_LINK", &CreateLink)
    {
    }

private:
    static bool CreateModel(CSkinModelFactory& factory,
                            const Containers::IConstNamedAttributes& attributes)
    {
        factory.GetModel()->SetId(attributes.GetValue("id"));
        factory.SetPrototypeBuild(attributes.IsTrue("prototype"));
        return true;
    }

    static bool CreateParam(CSkinModelFactory& factory,
                            const Containers::IConstNamedAttributes& attributes)
    {
        const char* const id = attributes.GetValue("id");
        if (id == nullptr)
            return false;
        factory.RegisterObjectFlags(id, attributes);
        auto* const param = new DataModel::Objects::CCaptureParam();
        param->GetWritableInfo().SetMax(1.0);
        return factory.GetModel()->AddCaptureParam(id, param, factory.GetRequiredIds(), true);
    }

    static bool CreateLink(CSkinModelFactory& factory,
                           const Containers::IConstNamedAttributes& attributes)
    {
        using Link = DataModel::Objects::CCaptureParamLink;
        using Base = DataModel::TBaseCaptureObjectLink<DataModel::Objects::ParamLinkSource,
                                                       DataModel::Objects::ParamLinkTarget>;
        Core::CCharString from;
        Core::CCharString to;
        if (!factory.CheckLink(attributes, from, to))
            return false;
        auto* const link = new Link();
        link->SetEnabled(true);
        factory.GetTargetModel()->AddDisconnectAndPause(link, true);
        factory.AddLinkCommand(new TConnectCommand<Base, DataModel::Objects::ParamLinkSource>(
            factory.GetObjects(), link, &Base::Connect, from.c_str(), true));
        factory.AddLinkCommand(new TConnectCommand<Base, DataModel::Objects::ParamLinkTarget>(
            factory.GetObjects(), link, &Base::ConnectTarget, to.c_str(), true));
        return true;
    }

    CModelElementCreatorRegistration model;
    CModelElementCreatorRegistration param;
    CModelElementCreatorRegistration link;
};

// A parser, a model and a log on the test thread, with the tests' creators.
class ModelFactoryTestBase : public ::testing::Test
{
protected:
    [[nodiscard]] std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const auto& entry : log.GetEntries())
            if (entry.type == Core::kMessageTypeError)
                errors.emplace_back(entry.message.c_str());
        return errors;
    }

    CTestCreators creators;
    System::CMutexThreadInvoker invoker;
    System::CMessageLoop timers;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser{&log};
    CSkinModel model{&timers, &invoker, nullptr, &log};
};

// Every message of log but the progress texts, as "<severity>|<text>".
[[nodiscard]] inline std::vector<std::string> ReportedMessages(
    const CoreUtilities::CMemMessageLog& log)
{
    std::vector<std::string> lines;
    for (const auto& entry : log.GetEntries())
        if (entry.type != Core::kMessageTypeInformation)
            lines.push_back(std::to_string(entry.type) + "|" + entry.message.c_str());
    return lines;
}

// A GUI capture whose state the test sets; counts the gestures begun and ended on it.
class CCountingGuiCapture final : public Core::ICapture
{
public:
    Core::IEventProvider& GetBeginCaptureEvent() override { return beginEvent; }
    Core::IEventProvider& GetEndCaptureEvent() override { return endEvent; }
    bool IsCaptured() const override { return isCaptured; }
    void BeginCapture() override { ++begins; }
    void EndCapture() override { ++ends; }

    bool isCaptured = false;
    int begins = 0;
    int ends = 0;

private:
    Core::CEventProvider beginEvent;
    Core::CEventProvider endEvent;
};

} // namespace Mirren::AppEngine::Testing
