// What the GUI action tests share: the headless desktop whose dialogs the test answers, a model
// read by the real parser and factory from a model file the test writes, with the GUI action
// factories registered as a skin with a user interface registers them, the GUI capture behind
// "gui.BeginCapture" and "gui.EndCapture", and a journal of what reaches the model's objects.
#pragma once

#include "tests/Mirren/AppEngine/ModelActions/ModelActionsTestSupport.h"
#include "tests/Mirren/GUI/GuiTestSupport.h"

#include "Mirren/AppEngine/GUIActions/LaunchColorDialogAction.h"
#include "Mirren/AppEngine/GUIActions/LaunchFileDialogAction.h"
#include "Mirren/AppEngine/GUIActions/LaunchFolderSelectDialogAction.h"
#include "Mirren/AppEngine/GUIActions/OpenURLAction.h"
#include "Mirren/AppEngine/GUIActions/ShowMessageBoxAction.h"
#include "Mirren/AppEngine/OpenUrlCommand.h"
#include "Mirren/Core/Capture.h"
#include "Mirren/Core/Command.h"

#include "Platform/DialogProvider.h"
#include "Platform/Headless/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Mirren::AppEngine::GUIActions::Testing
{

using ModelActions::Testing::CTempFolder;
using ModelActions::Testing::MakeFile;
using ModelActions::Testing::WriteModelFile;

// What the model's build adds after an action whose Bind failed.
inline constexpr const char* kBindFailedBuildMessage = "0|Fatal error: model parsing failed";

// A value as the journal shows it: every digit a double needs.
inline std::string FormatJournalValue(double value)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A listener that calls a function.
class CJournalCommand final : public Core::ICommand
{
public:
    explicit CJournalCommand(std::function<void()> call) : call(std::move(call)) {}
    void Execute() override { call(); }

private:
    std::function<void()> call;
};

// The factories in the order a skin's user interface registers them, those built so far.
inline void RegisterGuiActionFactories(CSkinModelFactory& factory)
{
    factory.RegisterCustomActionFactory("DisplayColorDialog", new CLaunchColorDialogActionFactory(),
                                        true);
    factory.RegisterCustomActionFactory("DisplayFileOpenDialog",
                                        new CLaunchFileOpenDialogActionFactory(), true);
    factory.RegisterCustomActionFactory("DisplayFileSaveDialog",
                                        new CLaunchFileSaveDialogActionFactory(), true);
    factory.RegisterCustomActionFactory("DisplayFolderSelectDialog",
                                        new CLaunchFolderSelectDialogActionFactory(), true);
    factory.RegisterCustomActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(),
                                        true);
    factory.RegisterCustomActionFactory("OpenUrl", new COpenURLActionFactory(), true);
    factory.RegisterCustomActionFactory("OpenDirectory", new COpenDirectoryActionFactory(), true);
}

// The model of one model file on the test's thread, with the GUI capture given to its factory;
// registerMore adds factories after the common ones.
class CGuiActionModel
{
public:
    explicit CGuiActionModel(const std::string& path,
                             const std::function<void(CSkinModelFactory&)>& registerMore = {})
        : model(&timers, &invoker, nullptr, &log)
    {
        CSkinModelFactory factory(&log, &parser, &model, nullptr);
        factory.SetGuiCapture(&guiCapture);
        RegisterGuiActionFactories(factory);
        if (registerMore)
            registerMore(factory);
        isParsed = factory.ParseModel(path.c_str(), false);
        model.SetEnabled(true);
    }
    CGuiActionModel(const CGuiActionModel&) = delete;
    CGuiActionModel& operator=(const CGuiActionModel&) = delete;
    ~CGuiActionModel()
    {
        for (const auto& [provider, listener] : listeners)
            provider->RemoveListener(*listener);
    }

    template<typename T>
    [[nodiscard]] T* Find(const std::string& id)
    {
        return model.GetObjects().GetTypedObject<T>(id.c_str(), false);
    }

    void Run(const std::string& id)
    {
        auto* const action = Find<DataModel::Objects::IConstAction>(id);
        ASSERT_NE(action, nullptr) << id;
        action->Execute();
    }

    [[nodiscard]] DataModel::ParamObject& Param(const std::string& id)
    {
        auto* const param = Find<DataModel::ParamObject>(id);
        EXPECT_NE(param, nullptr) << id;
        return *param;
    }
    [[nodiscard]] DataModel::StringObject& String(const std::string& id)
    {
        auto* const string = Find<DataModel::StringObject>(id);
        EXPECT_NE(string, nullptr) << id;
        return *string;
    }

    // Writes "<id> begin", "<id> = <value>" and "<id> end" into the journal for the parameter's
    // gestures and changes, and "gui begin" and "gui end" for the GUI capture's.
    void JournalParam(const std::string& id)
    {
        DataModel::ParamObject& param = Param(id);
        Listen(param.GetBeginCaptureEvent(), [this, id] { journal.push_back(id + " begin"); });
        Listen(param.GetEndCaptureEvent(), [this, id] { journal.push_back(id + " end"); });
        Listen(param.GetValueChangedEvent(), [this, id, &param]
               { journal.push_back(id + " = " + FormatJournalValue(param.GetValue())); });
    }
    void JournalString(const std::string& id)
    {
        DataModel::StringObject& string = String(id);
        Listen(string.GetBeginCaptureEvent(), [this, id] { journal.push_back(id + " begin"); });
        Listen(string.GetEndCaptureEvent(), [this, id] { journal.push_back(id + " end"); });
        Listen(string.GetValueChangedEvent(), [this, id, &string]
               { journal.push_back(id + " = " + string.GetValue()); });
    }
    void JournalGuiCapture()
    {
        Listen(guiCapture.GetBeginCaptureEvent(), [this] { journal.emplace_back("gui begin"); });
        Listen(guiCapture.GetEndCaptureEvent(), [this] { journal.emplace_back("gui end"); });
    }

    // The errors and warnings the log received, as "<type>|<text>".
    [[nodiscard]] std::vector<std::string> Messages() const
    {
        return ModelActions::Testing::LoggedProblems(log);
    }

    System::Testing::CManualTimerProvider timers;
    System::CMutexThreadInvoker invoker;
    CoreUtilities::CMemMessageLog log;
    Core::CCapture guiCapture;
    CSkinParser parser{&log};
    CSkinModel model;
    bool isParsed = false;
    std::vector<std::string> journal;

private:
    void Listen(Core::IEventProvider& provider, std::function<void()> call)
    {
        listeners.emplace_back(&provider, std::make_unique<CJournalCommand>(std::move(call)));
        provider.AddListener(*listeners.back().second);
    }

    std::vector<std::pair<Core::IEventProvider*, std::unique_ptr<CJournalCommand>>> listeners;
};

// The headless desktop with a failure for every dialog the test did not script, and the
// engine's launcher replaced by one that records the commands.
class CGuiActionTest : public GUI::Testing::CGuiTest
{
protected:
    void SetUp() override
    {
        CGuiTest::SetUp();
        Platform::Headless::SetUnscriptedReporter(
            [](const std::string& what) { ADD_FAILURE() << "unexpected " << what; });
        previousLauncher = SetAppShellLauncher(
            [this](const std::vector<std::string>& arguments)
            {
                launches.push_back(arguments);
                return true;
            });
    }
    void TearDown() override
    {
        (void)SetAppShellLauncher(std::move(previousLauncher));
        CGuiTest::TearDown();
    }

    // Answers file dialogs with the function, recording each request.
    using FileChooser = std::function<std::optional<std::string>(const Platform::CFileRequest&)>;
    void AnswerFiles(FileChooser answer)
    {
        Platform::Headless::CDialogResponder responder;
        responder.file = [this, answer](const Platform::CFileRequest& request)
        {
            fileRequests.push_back(request);
            Platform::CFileAnswer result;
            result.path = answer(request);
            return result;
        };
        Platform::Headless::SetDialogResponder(std::move(responder));
    }

    CTempFolder temp;
    std::vector<Platform::CFileRequest> fileRequests;
    std::vector<std::vector<std::string>> launches;

private:
    System::ShellLauncher previousLauncher;
};

} // namespace Mirren::AppEngine::GUIActions::Testing
